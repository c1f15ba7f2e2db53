// Player costs: one dig-and-refresh frame (the column pass rebuilds every
// chunk from the hit layer down) and a sound request against a full clip list.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/engine/Components.h"
#include "platform/engine/Engine.h"
#include "platform/physics/Physics.h"
#include "player/PauseMenu.h"
#include "player/PlayerController.h"
#include "player/PlayerIO.h"
#include "player/SoundManager.h"
#include "player/WorldLink.h"
#include "world/Chunk.h"
#include "world/World.h"

namespace bh {
namespace {

std::shared_ptr<AudioClip> Clip(const std::string& name) {
  auto c = std::make_shared<AudioClip>();
  c->name = name;
  c->lengthOverride = 0.3f;
  return c;
}

void AddSoundManager(Engine& engine) {
  auto& sm = engine.CreateObject("SoundManager").AddComponent<SoundManager>();
  for (int id = 1; id <= 40; ++id)
    for (int d = 1; d <= 4; ++d) sm.clips.push_back(Clip("block" + std::to_string(id) + "_" + std::to_string(d)));
}

// A 2 x height x 2-chunk world of stone with a grass top; the player looks
// straight down at the top from above.
struct DigScene {
  Engine engine;
  World* world = nullptr;
  PlayerIO* io = nullptr;
  int top = 0;

  explicit DigScene(int height) {
    engine.BeginConstruction();
    engine.CreateObject("PauseMenu").AddComponent<PauseMenu>();
    AddSoundManager(engine);
    GameObject& p = engine.CreateObject("Player");
    p.tag = "Player";
    p.AddComponent<CharacterController>();
    p.AddComponent<PlayerController>().SetEnabled(false);
    io = &p.AddComponent<PlayerIO>();
    for (int id = 1; id <= 40; ++id) io->blockSounds.push_back("block" + std::to_string(id) + "_");
    io->hotbarBlocks = {2, 3, 5, 13, 14, 15, 23, 24, 1};
    GameObject& w = engine.CreateObject("World");
    world = &w.AddComponent<World>();
    world->worldWidth = 2;
    world->worldHeight = height;
    world->viewDistance = 0;
    world->player = &p;
    LinkWorldToPlayer(*world);
    world->chunk = World::DefaultChunkTemplate();
    world->particles.name = "particles";
    world->particles.build = [](GameObject& g) { g.AddComponent<ParticleSystem>(); };
    for (int i = 0; i < 40; ++i) world->particleTextures.push_back(std::make_shared<Texture>());
    engine.EndConstruction();
    world->CancelInvoke();
    top = height * 16 - 2;
    for (int x = 0; x < 32; ++x)
      for (int z = 0; z < 32; ++z) {
        for (int y = 0; y < top; ++y) world->TrySetBlock(x, y, z, y == 0 ? 4 : 3);
        world->TrySetBlock(x, top, z, 2);
      }
    for (int cy = 0; cy < height; ++cy)
      for (int cx = 0; cx < 2; ++cx)
        for (int cz = 0; cz < 2; ++cz) world->CreateChunk({cx, cy, cz});
    p.transform().SetPosition({40, float(top + 3), 40});
    GameObject& cam = engine.CreateObject("Main Camera");
    cam.AddComponent<Camera>();
    cam.transform().SetPosition({8.5f, float(top + 3), 7.5f});
    cam.transform().SetEulerAngles({90, 0, 0});
    engine.Step(0.02f);
    world->worldInitialized = true;
  }
  void Frame(int button) {
    engine.input.SetMouseButton(button, true);
    engine.Step(0.02f);
    engine.input.SetMouseButton(button, false);
    engine.Step(0.02f);
  }
};

// Dig the top block, then place it back: two refreshes of the whole column,
// four frames in all (press and release for each).
void BM_DigAndPlaceColumn(benchmark::State& state) {
  DigScene scene(static_cast<int>(state.range(0)));
  int64_t digs = 0;
  for (auto _ : state) {
    scene.Frame(0);
    digs += scene.world->GetBlock(8, scene.top, 8) == 0;
    scene.Frame(1);
  }
  // Every dig must have landed, or the figure measures an idle frame.
  state.counters["digs_per_iter"] = benchmark::Counter(double(digs) / double(state.iterations()));
  state.SetLabel(std::to_string(state.range(0)) + " chunks high");
}
BENCHMARK(BM_DigAndPlaceColumn)->Arg(3)->Arg(8)->Unit(benchmark::kMillisecond);

void BM_PlayAudioLookup(benchmark::State& state) {
  Engine engine;
  AddSoundManager(engine);
  for (auto _ : state) {
    SoundManager::PlayAudio("block40_4", 0.2f, 1.0f);
    engine.Step(0.5f);  // the temporary players end
  }
}
BENCHMARK(BM_PlayAudioLookup);

}  // namespace
}  // namespace bh
