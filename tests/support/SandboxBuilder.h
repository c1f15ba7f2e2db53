// The one way the tests put a sandbox scene together, in the order the game's
// own scene does: the pause menu and the player's block interaction before the
// world, because the world's start-up writes the saved hotbar and options into
// them. The world and player rigs are settings of this builder, so a field the
// world gains is wired in one place.
#pragma once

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
#include "world/Chunk.h"
#include "world/World.h"

namespace bh::test {

// Builds a sandbox scene inside an engine and keeps pointers to its parts, so a test can reach
// them without searching. Build runs one step per group of parts, and later steps read fields that
// earlier ones filled: the menu step makes the music source and the player step the camera
// effects, and the world step hands both to the World. Without the interaction option the sounds
// and reticule pointers stay null. StemOf gives the prefix that ties a block's clips to the
// player's sound list: StemOf(3) is "block3_", and its first clip is "block3_1".
inline std::string StemOf(int id) { return "block" + std::to_string(id) + "_"; }

struct SandboxSetup {
  int width = 2;               // chunks along x and z
  int height = 2;              // chunks along y
  float viewDistance = -1.0f;  // below 0: the world's own default
  Vector3 playerAt{8, 20, 8};
  float bodyHeight = 1.8f;
  Vector3 bodyCenter{0, 0.4f, 0};
  // One block id for each of the nine slots; the indicator positions and slot images are made for
  // nine as well.
  std::vector<uint8_t> hotbar = {3, 3, 3, 3, 3, 3, 3, 3, 3};
  // The interaction parts: menu panels, sound manager, camera, reticles,
  // hotbar sprites and the inventory panel.
  bool interaction = false;
  bool withParticles = true;
  int generationThreads = 2;
  std::function<void(World&)> configure;  // more scene values, before start-up
};

// The raw pointers refer to objects made through the engine and are not owned here, so use them
// only while the engine keeps those objects. They are null until Build has run, whereas the
// materials exist from the start.
struct Sandbox {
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

  // One construction batch, as a scene is loaded.
  void Build(Engine& engine, const SandboxSetup& o) {
    // The batch is closed only after the last step, so the links between menu, player and world
    // are all set by then.
    engine.BeginConstruction();
    BuildMenu(engine, o);
    if (o.interaction) BuildSounds(engine);
    BuildPlayer(engine, o);
    BuildWorld(engine, o);
    engine.EndConstruction();
  }

 private:
  // The music source is made even without the interaction parts, because the pause menu and the
  // world are both given this same one.
  void BuildMenu(Engine& engine, const SandboxSetup& o) {
    GameObject& m = engine.CreateObject("PauseMenu");
    menu = &m.AddComponent<PauseMenu>();
    GameObject& fx = engine.CreateObject("Music");
    music = &fx.AddComponent<AudioSource>();
    music->clip = std::make_shared<AudioClip>();
    music->clip->name = "music";
    music->clip->lengthOverride = 600.0f;
    menu->_music = music;
    if (!o.interaction) return;
    // Panels hang under the menu object and start inactive; the text labels made further down get
    // no parent and are left active.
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

  // Makes 142 clips: two for falls, then four for each id from 1 to 35, "block1_1" to "block35_4".
  void BuildSounds(Engine& engine) {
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

  // The camera is a child of the player, so it moves with the body, and the motor is handed its
  // transform.
  void BuildPlayer(Engine& engine, const SandboxSetup& o) {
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
    io->hotbarBlocks = o.hotbar;

    GameObject& c = engine.CreateObject("Main Camera");
    c.transform().SetParent(&p.transform(), false);
    c.transform().localPosition = {0, 0.7f, 0};
    camera = &c.AddComponent<Camera>();
    motor->cam = &c.transform();
    // Three components of one type share the camera object, so a lookup by type alone cannot tell
    // them apart; these pointers do.
    bloom = &c.AddComponent<CameraEffect>();
    blur = &c.AddComponent<CameraEffect>();
    occlusion = &c.AddComponent<CameraEffect>();
    if (!o.interaction) return;

    // Stems and sprites are appended from id 1 upwards, so in a list that starts empty id 3 sits
    // at index 2. Both run to 40, while clips are made only for ids up to 35.
    for (int id = 1; id <= 40; ++id) io->blockSounds.push_back(StemOf(id));
    // Nine positions 40 apart and centred on 0: slot 0 at -160, slot 4 at 0, slot 8 at 160.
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
    // A trigger a little under one block wide on each axis, 0.98 against 1.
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

  // Runs last because it reads the player, music and camera effects from the fields; called
  // earlier, it would hand the world null pointers.
  void BuildWorld(Engine& engine, const SandboxSetup& o) {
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
    // Zero is a real setting and is passed on; only a negative value keeps the default.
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
    // The same material objects as the Sandbox's own fields, so a test can tell by pointer which
    // of the three is in use.
    world->fastChunkMat = fastMat;
    world->standardChunkMat = fancyMat;
    world->epicImageEffectsChunkMat = insaneMat;
    world->generationThreads = o.generationThreads;
    if (o.withParticles) {
      world->particles.name = "particles";
      // A recipe rather than an object: it adds the parts to whichever object it is given, and
      // none is made here.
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
    // Comes after the settings above, so it can override any of them, and still runs inside the
    // construction batch. An empty function is skipped.
    if (o.configure) o.configure(*world);
  }
};

}  // namespace bh::test
