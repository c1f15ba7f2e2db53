// A small sandbox scene for the player tests: a flat world of 3 x 3 x 3
// chunks (bedrock at y = 0, stone up to 15, grass at 16, so the ground's top
// is at y = 17), the player with its body, motor, block interaction and a
// camera, the pause menu, the sound manager, the two reticles and the
// inventory panel. Unless a generated world is asked for, the world's own
// generation chain is cancelled so each test shapes the blocks it needs, and
// chunks are made for every visible position.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/Components.h"
#include "platform/Engine.h"
#include "platform/Physics.h"
#include "player/AddReticule.h"
#include "player/DestroyWithDelay.h"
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
  static constexpr float kDt = 0.02f;  // one physics step per frame
  static constexpr float kGroundTop = 17.0f;

  enum class Terrain { Flat, Generated };
  explicit SandboxRig(Terrain terrain = Terrain::Flat) {
    engine.SetDataPath(data.path());
    engine.fixedDeltaTime = kDt;
    engine.BeginConstruction();
    BuildPauseMenu();
    BuildSoundManager();
    BuildPlayer();
    BuildWorld();
    engine.EndConstruction();
    if (terrain == Terrain::Generated) return;  // the world's own start-up chain runs
    // The tests shape their own blocks; no timed generation.
    world->CancelInvoke();
    FillFlat();
  }

  // ---- scene parts ----------------------------------------------------------
  void BuildPauseMenu() {
    GameObject& o = engine.CreateObject("PauseMenu");
    menu = &o.AddComponent<PauseMenu>();
    auto panel = [&](const char* name) {
      GameObject& p = engine.CreateObject(name);
      p.transform().SetParent(&o.transform(), false);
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
    GameObject& m = engine.CreateObject("Music");
    musicSource = &m.AddComponent<AudioSource>();
    auto clip = std::make_shared<AudioClip>();
    clip->name = "music";
    clip->lengthOverride = 100.0f;
    musicSource->clip = clip;
    menu->_music = musicSource;
  }

  void BuildSoundManager() {
    GameObject& o = engine.CreateObject("SoundManager");
    sounds = &o.AddComponent<SoundManager>();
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

  void BuildPlayer() {
    GameObject& p = engine.CreateObject("Player");
    p.tag = "Player";
    player = &p;
    body = &p.AddComponent<CharacterController>();
    body->height = 2.0f;
    body->radius = 0.4f;
    motor = &p.AddComponent<PlayerController>();
    // The scene starts with the motor off; the world turns it on once the
    // player stands on the ground.
    motor->SetEnabled(false);
    io = &p.AddComponent<PlayerIO>();
    for (int id = 1; id <= 40; ++id) io->blockSounds.push_back(StemOf(id));
    io->hotbarBlocks = {5, 13, 14, 15, 5, 23, 24, 1, 2};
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

    GameObject& c = engine.CreateObject("Main Camera");
    c.transform().SetParent(&p.transform(), false);
    c.transform().localPosition = {0, 0.7f, 0};
    camera = &c.AddComponent<Camera>();
    motor->cam = &c.transform();

    GameObject& del = engine.CreateObject("RetDel");
    io->retDel = &del;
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

  void BuildWorld() {
    GameObject& o = engine.CreateObject("World");
    world = &o.AddComponent<World>();
    world->worldWidth = 3;
    world->worldHeight = 3;
    world->viewDistance = 0.0f;  // streaming stays out of the tests' way
    world->player = player;
    LinkWorldToPlayer(*world);
    world->fastChunkMat = std::make_shared<Material>();
    world->standardChunkMat = std::make_shared<Material>();
    world->epicImageEffectsChunkMat = std::make_shared<Material>();
    world->chunk = World::DefaultChunkTemplate();
    world->particles.name = "particles";
    world->particles.build = [](GameObject& g) {
      g.AddComponent<ParticleSystem>();
      g.AddComponent<Renderer>();
    };
    for (int id = 1; id <= 40; ++id) {
      auto t = std::make_shared<Texture>();
      t->name = "particle" + std::to_string(id);
      world->particleTextures.push_back(t);
    }
    GameObject& music = engine.CreateObject("WorldMusic");
    world->music = &music.AddComponent<AudioSource>();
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
  PauseMenu* menu = nullptr;
  AudioSource* musicSource = nullptr;
  SoundManager* sounds = nullptr;
  GameObject* player = nullptr;
  CharacterController* body = nullptr;
  PlayerController* motor = nullptr;
  PlayerIO* io = nullptr;
  Camera* camera = nullptr;
  AddReticule* reticule = nullptr;
  World* world = nullptr;
};

}  // namespace bh::test
