// A small sandbox scene for the player tests: a flat world of 3 x 3 x 3
// chunks (bedrock at y = 0, stone up to 15, grass at 16, so the ground's top
// is at y = 17), the player with its body, motor, block interaction and a
// camera, the pause menu, the sound manager, the two reticles and the
// inventory panel, from the tests' one sandbox builder. Unless a generated world is asked for, the world's own
// generation chain is cancelled so each test shapes the blocks it needs, and
// chunks are made for every visible position.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "player/DestroyWithDelay.h"
#include "support/SandboxBuilder.h"
#include "support/TestSupport.h"

namespace bh::test {

class SandboxRig : public Sandbox {
 public:
  static constexpr float kDt = 0.02f;  // one physics step per frame
  static constexpr float kGroundTop = 17.0f;

  enum class Terrain { Flat, Generated };
  explicit SandboxRig(Terrain terrain = Terrain::Flat) {
    engine.SetDataPath(data.path());
    engine.fixedDeltaTime = kDt;
    SandboxSetup setup;
    setup.width = 3;
    setup.height = 3;
    setup.viewDistance = 0.0f;  // streaming stays out of the tests' way
    setup.playerAt = {};
    setup.bodyHeight = 2.0f;
    setup.bodyCenter = {};
    setup.hotbar = {5, 13, 14, 15, 5, 23, 24, 1, 2};
    setup.interaction = true;
    setup.generationThreads = 0;
    Build(engine, setup);
    musicSource = music;
    if (terrain == Terrain::Generated) return;  // the world's own start-up chain runs
    // The tests shape their own blocks; no timed generation.
    world->CancelInvoke();
    FillFlat();
  }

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

  // Sounds requested so far whose clip name starts with prefix.
  int SoundsPlayed(const std::string& prefix) const {
    int n = 0;
    for (Transform* t : sounds->transform().children())
      if (auto* s = t->gameObject().GetComponent<AudioSource>(); s && s->clip && s->clip->name.rfind(prefix, 0) == 0)
        ++n;
    return n;
  }
  int Bursts() const {
    int n = 0;
    for (GameObject* o : engine.AllObjects())
      if (o->name == "particles(Clone)") ++n;
    return n;
  }

  Engine engine;
  TempDir data;
  AudioSource* musicSource = nullptr;
};

}  // namespace bh::test
