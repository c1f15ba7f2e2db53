// A small sandbox for world tests: pause menu, a player standing still and a
// world of a few chunks, from the tests' one sandbox builder.
#pragma once

#include <functional>
#include <memory>

#include "support/SandboxBuilder.h"
#include "support/TestSupport.h"

namespace bh::test {

struct WorldRigOptions {
  int width = 2;   // chunks along x and z
  int height = 2;  // chunks along y
  Vector3 playerAt{8, 20, 8};
  bool withParticles = true;
  std::function<void(World&)> configure;  // more scene values, before start-up
  std::filesystem::path dataDir;          // empty: the rig's own temporary folder
};

inline WorldRigOptions Sized(int width, int height) {
  WorldRigOptions o;
  o.width = width;
  o.height = height;
  return o;
}
inline WorldRigOptions PlayerAt(Vector3 at, int width = 2, int height = 2) {
  WorldRigOptions o = Sized(width, height);
  o.playerAt = at;
  return o;
}

class WorldRig : public Sandbox {
 public:
  explicit WorldRig(const WorldRigOptions& o = {}) {
    engine.SetDataPath(o.dataDir.empty() ? dir.path() : o.dataDir);
    SandboxSetup setup;
    setup.width = o.width;
    setup.height = o.height;
    setup.playerAt = o.playerAt;
    setup.withParticles = o.withParticles;
    setup.configure = o.configure;
    Build(engine, setup);
    pauseMenu = menu;
  }

  // Particle bursts alive now.
  int Bursts() const { return static_cast<int>(engine.FindObjectsOfType<ParticleSystem>(true).size()); }
  std::string LastBurstTexture() const {
    auto all = engine.FindObjectsOfType<ParticleSystem>(true);
    if (all.empty()) return "";
    auto* r = all.back()->gameObject().GetComponent<MeshRenderer>();
    return r && r->material && r->material->mainTexture ? r->material->mainTexture->name : "";
  }
  // Clears the block array to air (Awake made it; tests paint their own).
  void ClearBlocks() {
    world->world = BlockArray(world->worldBlockWidth(), world->worldBlockHeight(), world->worldBlockWidth());
  }

  TempDir dir;
  Engine engine;
  PauseMenu* pauseMenu = nullptr;
};

}  // namespace bh::test
