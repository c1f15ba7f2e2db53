// The tests' one sandbox scene, put together in the order the game's own
// scene does: the pause menu and the player's block interaction before the
// world, because the world's start-up writes the saved hotbar and options
// into them. World tests, player tests and the benchmarks all build it; what
// each needs is an option of it, so a field the world gains is wired here
// once. It stays lighter than the game's scene on purpose: stand-in clips,
// textures and materials with names the tests check ("block3_1",
// "particle7", "fast"), and only the parts the tests reach.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Components.h"
#include "platform/engine/Engine.h"
#include "platform/physics/Physics.h"
#include "player/AddReticule.h"
#include "player/FixBug.h"
#include "player/PauseMenu.h"
#include "player/PlayerController.h"
#include "player/PlayerIO.h"
#include "player/SoundManager.h"
#include "player/WorldLink.h"
#include "support/TestSupport.h"
#include "world/Chunk.h"
#include "world/World.h"

namespace bh::test {

inline std::string StemOf(int id) { return "block" + std::to_string(id) + "_"; }

class SandboxRig {
 public:
  static constexpr float kDt = 0.02f;         // one physics step per frame
  static constexpr float kGroundTop = 17.0f;  // the flat terrain's top

  // The world's own generation chain runs (Generated), or is cancelled and
  // the blocks laid flat: bedrock at y = 0, stone up to 15, grass at 16.
  enum class Terrain { Generated, Flat };

  struct Options {
    int width = 2;               // chunks along x and z
    int height = 2;              // chunks along y
    float viewDistance = -1.0f;  // below 0: the world's own default
    Vector3 playerAt{8, 20, 8};
    float bodyHeight = 1.8f;
    Vector3 bodyCenter{0, 0.4f, 0};
    std::array<uint8_t, 9> hotbar{3, 3, 3, 3, 3, 3, 3, 3, 3};
    // The interaction parts: menu panels, sound manager, camera, reticles,
    // hotbar sprites and the inventory panel.
    bool interaction = false;
    bool withParticles = true;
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

  PauseMenu* menu = nullptr;
  SoundManager* sounds = nullptr;
  GameObject* player = nullptr;
  CharacterController* body = nullptr;
  PlayerController* motor = nullptr;
  PlayerIO* io = nullptr;
  Camera* camera = nullptr;
  AddReticule* reticule = nullptr;
  CameraEffect* bloom = nullptr;
  CameraEffect* blur = nullptr;
  CameraEffect* occlusion = nullptr;
  Light* sun = nullptr;
  AudioSource* music = nullptr;  // the world's and the pause menu's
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
    auto* r = all.back()->gameObject().GetComponent<MeshRenderer>();
    return r && r->material && r->material->mainTexture ? r->material->mainTexture->name : "";
  }

 private:
  // One construction batch, as a scene is loaded.
  void Build(const Options& o) {
    engine.BeginConstruction();
    BuildMenu(o);
    if (o.interaction) BuildSounds();
    BuildPlayer(o);
    BuildWorld(o);
    engine.EndConstruction();
  }

  void BuildMenu(const Options& o) {
    GameObject& m = engine.CreateObject("PauseMenu");
    menu = &m.AddComponent<PauseMenu>();
    GameObject& fx = engine.CreateObject("Music");
    music = &fx.AddComponent<AudioSource>();
    music->clip = std::make_shared<AudioClip>();
    music->clip->name = "music";
    music->clip->lengthOverride = 600.0f;
    menu->_music = music;
    if (!o.interaction) return;
    auto panel = [&](const char* name) {
      GameObject& p = engine.CreateObject(name);
      p.transform().SetParent(&m.transform(), false);
      p.SetActive(false);
      return Ref<GameObject>(&p);
    };
    menu->menuObj = panel("Menu");
    menu->mainObj = panel("Main");
    menu->optionsObj = panel("Options");
    menu->newLvlObj = panel("NewLevel");
    auto text = [&](const char* name) {
      GameObject& t = engine.CreateObject(name);
      return Ref<Text>(&t.AddComponent<Text>());
    };
    menu->musicTexts = {text("music1"), text("music2")};
    menu->graphicsTexts = {text("graphics")};
    menu->invMouseTexts = {text("invert")};
  }

  void BuildSounds() {
    sounds = &engine.CreateObject("SoundManager").AddComponent<SoundManager>();
    auto add = [&](const std::string& name) {
      auto c = std::make_shared<AudioClip>();
      c->name = name;
      c->lengthOverride = 0.5f;
      sounds->clips.push_back(c);
    };
    add("fallsmall");
    add("fallbig");
    for (int id = 1; id <= 35; ++id)
      for (int d = 1; d <= 4; ++d) add(StemOf(id) + std::to_string(d));
  }

  void BuildPlayer(const Options& o) {
    GameObject& p = engine.CreateObject("Player");
    p.tag = "Player";
    p.transform().SetPosition(o.playerAt);
    player = &p;
    body = &p.AddComponent<CharacterController>();
    body->height = o.bodyHeight;
    body->radius = 0.4f;
    body->center = o.bodyCenter;
    motor = &p.AddComponent<PlayerController>();
    // The scene starts with the motor off; the world turns it on once the
    // player stands on the ground.
    motor->SetEnabled(false);
    io = &p.AddComponent<PlayerIO>();
    io->hotbarBlocks.assign(o.hotbar.begin(), o.hotbar.end());

    GameObject& c = engine.CreateObject("Main Camera");
    c.transform().SetParent(&p.transform(), false);
    c.transform().localPosition = {0, 0.7f, 0};
    camera = &c.AddComponent<Camera>();
    motor->cam = &c.transform();
    bloom = &c.AddComponent<CameraEffect>();
    blur = &c.AddComponent<CameraEffect>();
    occlusion = &c.AddComponent<CameraEffect>();
    if (!o.interaction) return;

    for (int id = 1; id <= 40; ++id) io->blockSounds.push_back(StemOf(id));
    for (int i = 0; i < 9; ++i) io->indicatorXPositions[i] = -160.0f + 40.0f * i;
    for (int id = 1; id <= 40; ++id) {
      auto s = std::make_shared<Sprite>();
      s->name = "icon" + std::to_string(id);
      io->spritesByBlockID.push_back(s);
    }
    for (int i = 0; i < 9; ++i) {
      GameObject& slot = engine.CreateObject("slot" + std::to_string(i));
      io->hotbarBlockSprites[i] = &slot.AddComponent<Image>();
    }
    GameObject& ind = engine.CreateObject("Indicator");
    ind.transform().localPosition = {0, -300, 0};
    io->indicator = &ind.transform();

    io->retDel = &engine.CreateObject("RetDel");
    GameObject& add = engine.CreateObject("RetAdd");
    auto& trigger = add.AddComponent<BoxCollider>();
    trigger.isTrigger = true;
    trigger.size = {0.98f, 0.98f, 0.98f};
    reticule = &add.AddComponent<AddReticule>();
    io->retAdd = &add;

    GameObject& inv = engine.CreateObject("Inventory");
    inv.AddComponent<FixBug>();
    inv.SetActive(false);
    io->inventory = &inv;
  }

  void BuildWorld(const Options& o) {
    GameObject& s = engine.CreateObject("Sun");
    sun = &s.AddComponent<Light>();
    GameObject& screen = engine.CreateObject("LoadingScreen");
    info = &screen.AddComponent<Text>();
    infoShadow = &screen.AddComponent<Text>();
    loadingScreen = &screen;

    GameObject& w = engine.CreateObject("World");
    world = &w.AddComponent<World>();
    world->worldWidth = o.width;
    world->worldHeight = o.height;
    if (o.viewDistance >= 0.0f) world->viewDistance = o.viewDistance;
    world->player = player;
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
    world->generationThreads = o.generationThreads;
    if (o.withParticles) {
      world->particles.name = "particles";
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
// generated one is asked for, the ground's top then at kGroundTop), the
// player with its block interaction, the sound manager, the reticles and the
// inventory panel, streaming held still so it stays out of the tests' way.
inline SandboxRig::Options Playground(SandboxRig::Terrain terrain = SandboxRig::Terrain::Flat) {
  SandboxRig::Options o = Sized(3, 3);
  o.viewDistance = 0.0f;
  o.playerAt = {};
  o.bodyHeight = 2.0f;
  o.bodyCenter = {};
  o.hotbar = {5, 13, 14, 15, 5, 23, 24, 1, 2};
  o.interaction = true;
  o.generationThreads = 0;
  o.terrain = terrain;
  return o;
}

}  // namespace bh::test
