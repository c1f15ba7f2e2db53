// A small sandbox for world tests: pause menu, a player standing still and a
// world of a few chunks, built in one construction batch as a scene would.
#pragma once

#include <functional>
#include <memory>

#include "platform/Components.h"
#include "platform/Engine.h"
#include "platform/Physics.h"
#include "player/PauseMenu.h"
#include "player/PlayerController.h"
#include "player/PlayerIO.h"
#include "player/WorldLink.h"
#include "support/TestSupport.h"
#include "world/Chunk.h"
#include "world/World.h"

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

class WorldRig {
 public:
  explicit WorldRig(WorldRigOptions o = {}) {
    engine.SetDataPath(o.dataDir.empty() ? dir.path() : o.dataDir);
    engine.BeginConstruction();
    GameObject& menuObj = engine.CreateObject("PauseMenu");
    pauseMenu = &menuObj.AddComponent<PauseMenu>();

    GameObject& p = engine.CreateObject("Player");
    p.tag = "Player";
    p.transform().SetPosition(o.playerAt);
    auto& body = p.AddComponent<CharacterController>();
    body.height = 1.8f;
    body.radius = 0.4f;
    body.center = Vector3(0, 0.4f, 0);
    io = &p.AddComponent<PlayerIO>();
    io->hotbarBlocks = {3, 3, 3, 3, 3, 3, 3, 3, 3};
    motor = &p.AddComponent<PlayerController>();
    motor->SetEnabled(false);
    player = &p;

    GameObject& fx = engine.CreateObject("Effects");
    bloom = &fx.AddComponent<CameraEffect>();
    blur = &fx.AddComponent<CameraEffect>();
    occlusion = &fx.AddComponent<CameraEffect>();
    sun = &fx.AddComponent<Light>();
    music = &fx.AddComponent<AudioSource>();
    music->clip = std::make_shared<AudioClip>();
    music->clip->name = "music";
    music->clip->lengthOverride = 600.0f;

    GameObject& screen = engine.CreateObject("LoadingScreen");
    info = &screen.AddComponent<Text>();
    infoShadow = &screen.AddComponent<Text>();
    loadingScreen = &screen;

    GameObject& w = engine.CreateObject("World");
    world = &w.AddComponent<World>();
    world->worldWidth = o.width;
    world->worldHeight = o.height;
    world->player = &p;
    LinkWorldToPlayer(*world);
    world->bloomEffect = bloom;
    world->motionBlurEffect = blur;
    world->occlusionEffect = occlusion;
    world->sun = sun;
    world->music = music;
    world->loadingWorldInfo = info;
    world->loadingWorldInfoShadow = infoShadow;
    world->loadingScreen = &screen;
    world->fastChunkMat = fastMat;
    world->standardChunkMat = fancyMat;
    world->epicImageEffectsChunkMat = insaneMat;
    world->generationThreads = 2;
    if (o.withParticles) {
      world->particles.name = "Burst";
      world->particles.build = [](GameObject& g) {
        g.AddComponent<ParticleSystem>();
        g.AddComponent<MeshRenderer>();
      };
      for (int id = 1; id <= 40; ++id) {
        auto t = std::make_shared<Texture>();
        t->name = "particle" + std::to_string(id);
        world->particleTextures.push_back(t);
      }
    }
    if (o.configure) o.configure(*world);
    engine.EndConstruction();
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
  GameObject* player = nullptr;
  PlayerIO* io = nullptr;
  PlayerController* motor = nullptr;
  CameraEffect* bloom = nullptr;
  CameraEffect* blur = nullptr;
  CameraEffect* occlusion = nullptr;
  Light* sun = nullptr;
  AudioSource* music = nullptr;
  Text* info = nullptr;
  Text* infoShadow = nullptr;
  GameObject* loadingScreen = nullptr;
  World* world = nullptr;
  static std::shared_ptr<Material> Mat(const char* name) {
    auto m = std::make_shared<Material>();
    m->name = name;
    return m;
  }
  std::shared_ptr<Material> fastMat = Mat("fast");
  std::shared_ptr<Material> fancyMat = Mat("fancy");
  std::shared_ptr<Material> insaneMat = Mat("insane");
};

}  // namespace bh::test
