// The tests' sandbox: the game's own "World" scene (content::BuildSandbox),
// the one wiring of it, with the game's atlas, sounds and materials. What a
// unit test needs differently is an option of that builder, set before the
// world wakes: the world's size, where the player stands and its body, the
// hotbar, generation threads, and the parts of the game's scene that would
// move the test's ground under it switched off (landing the player on the
// surface, resuming the saved position, autosave). World tests, player tests
// and the benchmarks all build it, so a field the world gains is wired once.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "content/assets/GameAssets.h"
#include "content/scenes/SandboxScene.h"
#include "platform/engine/Components.h"
#include "platform/engine/Engine.h"
#include "platform/physics/Physics.h"
#include "player/AddReticule.h"
#include "player/PauseMenu.h"
#include "player/PlayerController.h"
#include "player/PlayerIO.h"
#include "player/SoundManager.h"
#include "player/ViewBob.h"
#include "support/TestSupport.h"
#include "world/BlockKinds.h"
#include "world/Chunk.h"
#include "world/World.h"

namespace bh::test {

// The stem of a block's dig, place and step sounds, as the game names them
// ("stone" for stone: "stone1" .. "stone4").
inline std::string StemOf(int id) { return blocks::Kind(uint8_t(id)).soundStem; }

// The scene's parts (menu, sounds, player, body, motor, io, bob, held,
// camera, reticule, effects, sun, music, loading texts, world ...) are the
// rig's own members.
class SandboxRig : public content::SandboxParts {
 public:
  static constexpr float kDt = 0.02f;         // one physics step per frame
  static constexpr float kGroundTop = 17.0f;  // the flat terrain's top

  // The world's own generation chain runs (Generated), or is cancelled and
  // the blocks laid flat: bedrock at y = 0, stone up to 15, grass at 16.
  enum class Terrain { Generated, Flat };

  struct Options {
    int width = 2;   // chunks along x and z
    int height = 2;  // chunks along y
    float viewDistance = content::SandboxSize{}.viewDistance;
    Vector3 playerAt{8, 20, 8};
    float bodyHeight = 1.8f;
    Vector3 bodyCenter{0, 0.4f, 0};
    std::array<uint8_t, 9> hotbar{3, 3, 3, 3, 3, 3, 3, 3, 3};
    int generationThreads = 2;
    Terrain terrain = Terrain::Generated;
    std::function<void(World&)> configure;  // more scene values, before start-up
    std::filesystem::path dataDir;          // empty: the rig's own temporary folder
  };

  SandboxRig() : SandboxRig(Options()) {}
  explicit SandboxRig(const Options& o) {
    engine.SetDataPath(o.dataDir.empty() ? dir.path() : o.dataDir);
    engine.fixedDeltaTime = kDt;
    Build(o);
    if (o.terrain == Terrain::Generated) return;
    // The tests shape their own blocks; no timed generation.
    world->CancelInvoke();
    FillFlat();
  }
  SandboxRig(const SandboxRig&) = delete;
  SandboxRig& operator=(const SandboxRig&) = delete;

  // The folder first, so it outlives the engine that writes into it.
  TempDir dir;
  Engine engine;

  // The game's chunk materials of the three graphics modes.
  std::shared_ptr<Material> fastMat = assets::Assets().fastChunkMat;
  std::shared_ptr<Material> fancyMat = assets::Assets().standardChunkMat;
  std::shared_ptr<Material> insaneMat = assets::Assets().epicImageEffectsChunkMat;

  // ---- blocks and chunks ----------------------------------------------------
  void FillFlat() {
    int w = world->worldBlockWidth();
    for (int x = 0; x < w; ++x)
      for (int z = 0; z < w; ++z) {
        world->TrySetBlock(x, 0, z, 4);
        for (int y = 1; y < 16; ++y) world->TrySetBlock(x, y, z, 3);
        world->TrySetBlock(x, 16, z, 2);
      }
  }
  // Clears the block array to air (Awake made it; tests paint their own).
  void ClearBlocks() {
    world->world = BlockArray(world->worldBlockWidth(), world->worldBlockHeight(), world->worldBlockWidth());
  }

  // Chunks for every visible position, built on the next frame.
  void MakeChunks() {
    for (int cx = 0; cx < world->worldWidth; ++cx)
      for (int cy = 0; cy < world->worldHeight; ++cy)
        for (int cz = 0; cz < world->worldWidth; ++cz)
          if (!world->InvisibleChunk(cx, cy, cz) && !world->ChunkExistsAt(cx, cy, cz)) world->CreateChunk({cx, cy, cz});
  }

  Chunk* ChunkAt(int cx, int cy, int cz) {
    return world->ChunkExistsAt(cx, cy, cz) ? world->chunks(cx, cy, cz).get() : nullptr;
  }

  // ---- the player -----------------------------------------------------------
  // Chunks made, player put at `feet` (the bottom of its body), the world
  // marked as started and the motor on when asked.
  void Start(Vector3 feet, bool motorOn = true) {
    MakeChunks();
    PlaceFeet(feet);
    engine.Step(kDt);  // chunks start and build their meshes
    world->worldInitialized = true;
    if (motorOn) motor->SetEnabled(true);
  }
  void PlaceFeet(Vector3 feet) { player->transform().SetPosition(feet + Vector3{0, body->height * 0.5f, 0}); }
  float Feet() const { return player->transform().position().y - body->height * 0.5f; }

  // Points the camera from `eye` straight at a direction, motor off so it
  // keeps the pose (block interaction tests).
  void Aim(Vector3 eye, Vector3 eulerDegrees) {
    motor->SetEnabled(false);
    camera->transform().SetParent(nullptr);
    camera->transform().SetPosition(eye);
    camera->transform().SetEulerAngles(eulerDegrees);
  }
  static constexpr Vector3 kDown{90, 0, 0};

  // One frame with these mouse buttons pressed (released in the frame after).
  void Click(std::initializer_list<int> buttons) {
    for (int b : buttons) engine.input.SetMouseButton(b, true);
    engine.Step(kDt);
    for (int b : buttons) engine.input.SetMouseButton(b, false);
    engine.Step(kDt);
  }
  void Tap(KeyCode k) {
    engine.input.SetKey(k, true);
    engine.Step(kDt);
    engine.input.SetKey(k, false);
    engine.Step(kDt);
  }

  // ---- what the scene did ---------------------------------------------------
  // Sounds requested so far whose clip name starts with prefix.
  int SoundsPlayed(const std::string& prefix) const {
    int n = 0;
    for (Transform* t : sounds->transform().children())
      if (auto* s = t->gameObject().GetComponent<AudioSource>(); s && s->clip && s->clip->name.rfind(prefix, 0) == 0)
        ++n;
    return n;
  }
  // Particle bursts alive now.
  int Bursts() const { return static_cast<int>(engine.FindObjectsOfType<ParticleSystem>(true).size()); }
  std::string LastBurstTexture() const {
    auto all = engine.FindObjectsOfType<ParticleSystem>(true);
    if (all.empty()) return "";
    auto* r = all.back()->gameObject().GetComponent<Renderer>();
    return r && r->material && r->material->mainTexture ? r->material->mainTexture->name : "";
  }

 private:
  void Build(const Options& o) {
    const content::SandboxSize size{o.width, o.height, o.viewDistance};
    static_cast<content::SandboxParts&>(*this) = content::BuildSandbox(engine, size, [&](content::SandboxParts& p) {
      p.player->transform().SetPosition(o.playerAt);
      // Whatever body the test gives the player, the eye stays as high over
      // the feet as the game's.
      Transform& eye = p.camera->transform();
      const float eyeOverFeet = eye.localPosition.y - (p.body->center.y - p.body->height * 0.5f);
      p.body->height = o.bodyHeight;
      p.body->center = o.bodyCenter;
      eye.localPosition.y = eyeOverFeet + (p.body->center.y - p.body->height * 0.5f);
      p.io->hotbarBlocks.assign(o.hotbar.begin(), o.hotbar.end());
      World& w = *p.world;
      w.generationThreads = o.generationThreads;
      // The test says where the player stands and what the ground is.
      w.spawnOnSurface = false;
      w.resumes = false;
      w.autosaveSeconds = 0.0f;
      if (o.configure) o.configure(w);
    });
  }
};

// The world tests' sizes and places.
inline SandboxRig::Options Sized(int width, int height) {
  SandboxRig::Options o;
  o.width = width;
  o.height = height;
  return o;
}
inline SandboxRig::Options PlayerAt(Vector3 at, int width = 2, int height = 2) {
  SandboxRig::Options o = Sized(width, height);
  o.playerAt = at;
  return o;
}

// The player tests' playground: a world of 3 x 3 x 3 chunks (flat unless a
// generated one is asked for, the ground's top then at kGroundTop),
// streaming held still so it stays out of the tests' way.
inline SandboxRig::Options Playground(SandboxRig::Terrain terrain = SandboxRig::Terrain::Flat) {
  SandboxRig::Options o = Sized(3, 3);
  o.viewDistance = 0.0f;
  o.playerAt = {};
  o.bodyHeight = 2.0f;
  o.bodyCenter = {};
  o.hotbar = {5, 13, 14, 15, 5, 23, 24, 1, 2};
  o.generationThreads = 0;
  o.terrain = terrain;
  return o;
}

}  // namespace bh::test
