// Player costs: one dig-and-refresh frame in the game's sandbox scene (the
// column pass rebuilds every chunk from the hit layer down) and a sound
// request against the game's clip list.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "content/assets/GameAssets.h"
#include "platform/engine/Components.h"
#include "platform/engine/Engine.h"
#include "player/SoundManager.h"
#include "support/SandboxRig.h"
#include "world/World.h"

namespace bh {
namespace {

// The game's sandbox scene (the tests' rig), its world 2 x height x 2
// chunks of stone with a grass top; the camera looks straight down at the top
// from above, the player stands aside.
struct DigScene {
  test::SandboxRig rig;
  World* world = nullptr;
  int top = 0;

  static test::SandboxRig::Options Of(int height) {
    test::SandboxRig::Options o = test::Sized(2, height);
    o.viewDistance = 0;
    o.playerAt = {40, float(height * 16 + 1), 40};
    o.hotbar = {2, 3, 5, 13, 14, 15, 23, 24, 1};
    o.terrain = test::SandboxRig::Terrain::Flat;
    return o;
  }

  explicit DigScene(int height) : rig(Of(height)), world(rig.world), top(height * 16 - 2) {
    for (int x = 0; x < 32; ++x)
      for (int z = 0; z < 32; ++z) {
        for (int y = 0; y < top; ++y) world->TrySetBlock(x, y, z, y == 0 ? 4 : 3);
        world->TrySetBlock(x, top, z, 2);
      }
    for (int cy = 0; cy < height; ++cy)
      for (int cx = 0; cx < 2; ++cx)
        for (int cz = 0; cz < 2; ++cz) world->CreateChunk({cx, cy, cz});
    rig.Aim({8.5f, float(top + 3), 7.5f}, test::SandboxRig::kDown);
    rig.engine.Step(0.02f);
    world->worldInitialized = true;
  }
  void Frame(int button) {
    rig.engine.input.SetMouseButton(button, true);
    rig.engine.Step(0.02f);
    rig.engine.input.SetMouseButton(button, false);
    rig.engine.Step(0.02f);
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
  auto& sm = engine.CreateObject("SoundManager").AddComponent<SoundManager>();
  sm.clips = assets::Assets().clips;  // the game's whole list
  const std::string last = sm.clips.back()->name;
  for (auto _ : state) {
    SoundManager::PlayAudio(last, 0.2f, 1.0f);
    engine.Step(0.5f);  // the temporary players end
  }
}
BENCHMARK(BM_PlayAudioLookup);

}  // namespace
}  // namespace bh
