// The "World" scene: the block sandbox. Creation order matters: the pause
// menu and the player's block interaction exist before the world wakes,
// because the world's start-up writes the saved hotbar and options into them.
#include "content/scenes/SandboxScene.h"

#include "ads/AdsMgr.h"
#include "content/assets/GameAssets.h"
#include "content/behaviours/BlockNames.h"
#include "content/behaviours/CaveLight.h"
#include "content/behaviours/LoadingProgressBar.h"
#include "content/behaviours/MenuKeys.h"
#include "content/behaviours/SandboxSky.h"
#include "content/behaviours/ScreenshotKey.h"
#include "content/behaviours/TouchControls.h"
#include "content/behaviours/Ui.h"
#include "content/behaviours/ViewSettings.h"
#include "content/scenes/OptionsScreen.h"
#include "platform/physics/Physics.h"
#include "platform/services/SettingsService.h"
#include "player/AddReticule.h"
#include "player/DestroyWithDelay.h"
#include "player/FixBug.h"
#include "player/HeldBlock.h"
#include "player/PauseMenu.h"
#include "player/PlayerController.h"
#include "player/PlayerIO.h"
#include "player/SoundManager.h"
#include "player/UIScaleCorrection.h"
#include "player/ViewBob.h"
#include "player/WorldLink.h"
#include "world/Chunk.h"
#include "world/World.h"
#include "world/WorldList.h"
#include "world/WorldStatsDisplay.h"
#include "world/save/WorldData.h"

namespace bh::content {

namespace {

// The block ids the inventory offers: every cube a player may place (bedrock
// and the ores are not placeable) and the plants.
const std::vector<int>& PlaceableBlocks() {
  static const std::vector<int> ids = {1,  2,  3,  5,  6,  7,  13, 14, 15, 16, 17, 18, 19,
                                       20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31};
  return ids;
}

// The controls for the pause menu's help line, named as the player bound
// them. Inside an entry the spaces do not break, so a narrow screen wraps the
// line between entries, never inside one.
std::string HelpLine(const InputBindings& b) {
  auto key = [&](InputAction a) { return ControlLabel(b.Get(a)); };
  const std::string entries[] = {
      key(InputAction::MoveForward) + "/" + key(InputAction::MoveLeft) + "/" + key(InputAction::MoveBack) + "/" +
          key(InputAction::MoveRight) + " and mouse: move and look",
      key(InputAction::Jump) + ": jump", key(InputAction::Run) + ": run", key(InputAction::Dig) + ": dig",
      key(InputAction::Place) + ": place", key(InputAction::Pick) + ": pick",
      key(InputAction::HotbarNext) + "/" + key(InputAction::HotbarPrevious) + " or 1-9: choose a slot",
      key(InputAction::Inventory) + ": inventory",
      key(InputAction::Fly) + ": fly (" + key(InputAction::Jump) + " up, " + key(InputAction::Descend) + " down)",
      key(InputAction::Screenshot) + ": screenshot (Shift: no interface)",
      // Escape always pauses too.
      (b.Get(InputAction::Pause) == InputControl::Key(KeyCode::Escape) ? std::string("Escape")
                                                                       : key(InputAction::Pause) + " or Escape") +
          ": pause"};
  std::string line;
  for (const std::string& entry : entries) {
    if (!line.empty()) line += "   ";
    for (char c : entry) line += c == ' ' ? std::string("\u00A0") : std::string(1, c);
  }
  return line;
}

// Keeps the help line true when the controls are rebound (the options screen
// opens over the pause menu).
class BindingsHelp : public Behaviour {
 public:
  const char* KindName() const override { return "BindingsHelp"; }
  Ref<Text> text;
  void Update() override {
    const InputBindings& now = GameInput().bindings;
    if (text && (!written_ || now != shown_)) {
      text->text = HelpLine(now);
      shown_ = now;
      written_ = true;
    }
  }

 private:
  InputBindings shown_;
  bool written_ = false;
};

Template ParticleTemplate() {
  Template t;
  t.name = "BlockParticles";
  t.build = [](GameObject& o) {
    ParticleSystem& ps = assets::BuildBlockBurst(o);
    // The burst removes itself once its particles have died.
    o.AddComponent<DestroyWithDelay>().delay = ps.duration + ps.startLifetime;
  };
  return t;
}

GameObject& MakeReticle(Engine& e, const std::string& name, bool trigger) {
  GameObject& r = e.CreateObject(name);
  r.transform().localScale = {1.02f, 1.02f, 1.02f};
  BuildPrimitive(*r.AddComponent<MeshFilter>().mesh, PrimitiveShape::Cube);
  auto& mr = r.AddComponent<MeshRenderer>();
  mr.material = assets::Assets().reticleMat;
  mr.castShadows = false;
  if (trigger) {
    auto& box = r.AddComponent<BoxCollider>();
    box.isTrigger = true;
    box.size = {0.96f, 0.96f, 0.96f};
    r.AddComponent<AddReticule>();
    // The place marker is an invisible probe that stays active: a hidden
    // object gets no trigger reports, and its overlap with the player is
    // what stops a block being placed inside them.
    mr.enabled = false;
  } else {
    r.SetActive(false);  // shown while a block is targeted
  }
  return r;
}

}  // namespace

void BuildSandboxScene(Engine& e) { BuildSandbox(e, SandboxSize{}); }

std::function<void(Engine&)> SandboxSceneOfSize(SandboxSize size) {
  return [size](Engine& e) { BuildSandbox(e, size); };
}

SandboxParts BuildSandbox(Engine& e, const SandboxSize& size, const std::function<void(SandboxParts&)>& beforeWake) {
  const SandboxLaunch launch = LaunchOf(e);
  const auto& a = assets::Assets();
  SandboxParts parts;
  e.BeginConstruction();

  // ---- sound and ads ------------------------------------------------------
  GameObject& sounds = e.CreateObject("SoundManager");
  parts.sounds = &sounds.AddComponent<SoundManager>();
  parts.sounds->clips = a.clips;
  GameObject& ads = e.CreateObject("SDKManager");
  ads.AddComponent<AdsMgr>();

  // ---- one canvas for everything, scaled with the screen's shorter side ----------
  // Children draw in order: the HUD, the inventory, the pause menu, and the
  // loading screen over all of them.
  GameObject& canvas = MakeCanvas(e, "Canvas", 0);
  canvas.AddComponent<UIScaleCorrection>();
  GameObject& hud = MakeChild(e, canvas, "HUD", Anchor::Fill(), {0, 0}, {0, 0});
  MakePanel(e, hud, "Crosshair H", Anchor::Centre(), {0, 0}, {22, 3}, {1, 1, 1, 0.85f});
  MakePanel(e, hud, "Crosshair V", Anchor::Centre(), {0, 0}, {3, 22}, {1, 1, 1, 0.85f});
  // On a plate: the sky behind it is bright.
  Text& fps =
      MakePlateLabel(e, hud, "FPS", "", Anchor::TopLeft(), {8, -8}, 22, {1, 1, 1, 0.95f}, 150, TextAnchor::MiddleLeft);

  // Hotbar: nine slots along the bottom, a frame that follows the selection.
  GameObject& hotbar = MakePanel(e, hud, "Hotbar", Anchor::Bottom(), {0, 12}, {9 * 64 + 8, 72}, {0, 0, 0, 0.45f});
  std::vector<Ref<Image>> slotIcons;
  std::vector<float> slotX;
  for (int i = 0; i < 9; ++i) {
    float x = -4 * 64 + i * 64.0f;
    slotX.push_back(x);
    GameObject& slot = MakeChild(e, hotbar, "Slot" + std::to_string(i + 1), Anchor::Centre(), {x, 0}, {52, 52});
    auto& img = slot.AddComponent<Image>();
    img.sprite = a.blockIcons[0];
    slotIcons.emplace_back(&img);
  }
  // The selected slot is framed, not covered, so its icon keeps its colours.
  GameObject& frame = MakeChild(e, hotbar, "Selection", Anchor::Centre(), {slotX[0], 0}, {64, 64});
  const Color frameColor{1, 0.93f, 0.7f, 0.95f};
  MakePanel(e, frame, "Top", {{0, 1}, {1, 1}, {0.5f, 1}}, {0, 0}, {0, 4}, frameColor);
  MakePanel(e, frame, "Bottom", {{0, 0}, {1, 0}, {0.5f, 0}}, {0, 0}, {0, 4}, frameColor);
  MakePanel(e, frame, "Left", {{0, 0}, {0, 1}, {0, 0.5f}}, {0, 0}, {4, 0}, frameColor);
  MakePanel(e, frame, "Right", {{1, 0}, {1, 1}, {1, 0.5f}}, {0, 0}, {4, 0}, frameColor);
  Text& hotbarName = MakeLabel(e, hud, "HotbarName", "", Anchor::Bottom(), {0, 92}, {600, 36}, 26, {1, 0.95f, 0.8f, 1});
  // Where the last screenshot went, for a few seconds.
  Text& shotToast = MakeLabel(e, hud, "ScreenshotToast", "", Anchor::Top(), {0, -14}, {900, 36}, 24, {1, 1, 1, 0.92f});
  shotToast.enabled = false;
  // A quiet word in the corner when an autosave has landed; the world shows
  // it for a moment.
  Text& savedMark = MakeLabel(e, hud, "SavedMark", "Saved", {{1, 1}, {1, 1}, {1, 1}}, {-16, -10}, {180, 36}, 22,
                              {1, 1, 1, 0.75f}, TextAnchor::UpperRight);
  savedMark.gameObject().SetActive(false);

  // ---- inventory panel (hidden; E opens it) -------------------------------------
  GameObject& inventory =
      MakePanel(e, canvas, "Inventory", Anchor::Centre(), {0, 30}, {760, 470}, {0.1f, 0.1f, 0.14f, 0.92f});
  MakeLabel(e, inventory, "Title", "Inventory", Anchor::Top(), {0, -10}, {400, 48}, 34);
  Text& inventoryName =
      MakeLabel(e, inventory, "BlockName", "", Anchor::Bottom(), {0, 80}, {600, 36}, 26, {1, 0.88f, 0.45f, 1});

  // ---- pause menu (created before the world wakes) --------------------------------
  GameObject& menuRoot = MakePanel(e, canvas, "PauseMenu", Anchor::Fill(), {0, 0}, {0, 0}, {0, 0, 0, 0.55f});

  // ---- loading screen -------------------------------------------------------
  GameObject& loading = MakePanel(e, canvas, "LoadingScreen", Anchor::Fill(), {0, 0}, {0, 0}, {0.18f, 0.13f, 0.09f, 1});
  MakeLabel(e, loading, "Title", "Blockhaven", Anchor::Centre(), {0, 160}, {800, 90}, 64, {1, 0.9f, 0.55f, 1});
  Text& statusShadow =
      MakeLabel(e, loading, "StatusShadow", "", Anchor::Centre(), {3, -3}, {800, 50}, 34, {0, 0, 0, 0.8f});
  Text& status = MakeLabel(e, loading, "Status", "", Anchor::Centre(), {0, 0}, {800, 50}, 34);
  GameObject& barBack = MakePanel(e, loading, "ProgressBack", Anchor::Centre(), {0, -70}, {600, 18}, {0, 0, 0, 0.6f});
  GameObject& barFill =
      MakePanel(e, barBack, "ProgressFill", {{0, 0}, {0, 1}, {0, 0.5f}}, {0, 0}, {0, 0}, {0.45f, 0.8f, 0.35f, 1});
  auto& bar = loading.AddComponent<LoadingProgressBar>();
  bar.status = &status;
  bar.fill = &barFill.transform();

  GameObject& mainPanel = MakeChild(e, menuRoot, "Main", Anchor::Centre(), {0, 40}, {520, 420});
  GameObject& optionsPanel = MakeChild(e, menuRoot, "Options", Anchor::Centre(), {0, 40}, {520, 420});
  GameObject& newWorldPanel = MakeChild(e, menuRoot, "NewWorld", Anchor::Centre(), {0, 40}, {620, 300});
  // As wide as the screen less a margin and two lines high: one line on wide
  // screens, wrapped in two on narrower ones rather than cut off at the sides.
  Text& help = MakeLabel(e, menuRoot, "Help", HelpLine(e.input.bindings), {{0, 0}, {1, 0}, {0.5f, 0}}, {0, 100},
                         {-60, 60}, 20, {1, 1, 1, 0.85f});
  help.gameObject().AddComponent<BindingsHelp>().text = &help;

  GameObject& menuHolder = e.CreateObject("PauseMenuControl");
  auto& pause = menuHolder.AddComponent<PauseMenu>();
  pause.menuObj = &menuRoot;
  pause.mainObj = &mainPanel;
  pause.optionsObj = &optionsPanel;
  pause.newLvlObj = &newWorldPanel;
  Ref<PauseMenu> pm(&pause);

  MakeLabel(e, mainPanel, "Paused", "Paused", Anchor::Top(), {0, 0}, {400, 60}, 44);
  MakeButton(e, mainPanel, "Resume", "Resume", Anchor::Top(), {0, -80}, {380, 60}, [pm] {
    if (pm) pm->UnPauseGame();
  });
  MakeButton(e, mainPanel, "OptionsButton", "Options", Anchor::Top(), {0, -150}, {380, 60}, [pm] {
    if (pm) pm->ViewOptions();
  });
  MakeButton(e, mainPanel, "NewWorldButton", "New World", Anchor::Top(), {0, -220}, {380, 60},
             [nw = Ref<GameObject>(&newWorldPanel), mp = Ref<GameObject>(&mainPanel)] {
               if (nw) nw->SetActive(true);
               if (mp) mp->SetActive(false);
             });
  MakeButton(e, mainPanel, "Quit", "Quit to Title", Anchor::Top(), {0, -290}, {380, 60}, [pm] {
    if (pm) pm->QuitToTitle();
  });
  // A picture of the world without the menu over it; on a touch screen the
  // only way to the screenshot key.
  GameObject& shotHolder = e.CreateObject("ScreenshotKey");
  auto& shot = shotHolder.AddComponent<ScreenshotKey>();
  shot.toast = &shotToast;
  MakeButton(e, mainPanel, "Screenshot", "Screenshot", Anchor::Top(), {0, -360}, {380, 60},
             [k = Ref<ScreenshotKey>(&shot)] {
               if (k) k->Take(false);
             });

  Button& musicBtn = MakeButton(e, optionsPanel, "Music", "Music: ON", Anchor::Top(), {0, -10}, {420, 60}, [pm] {
    if (pm) pm->ToggleMusic();
  });
  Button& gfxBtn = MakeButton(e, optionsPanel, "Graphics", "Graphics: Fancy", Anchor::Top(), {0, -80}, {420, 60}, [pm] {
    if (pm) pm->ChangeGraphicsMode();
  });
  Button& invBtn =
      MakeButton(e, optionsPanel, "InvertMouse", "Invert Mouse Y: OFF", Anchor::Top(), {0, -150}, {420, 60}, [pm] {
        if (pm) pm->ToggleInvertMouse();
      });
  // Beside the three options of the pause menu, the game's options screen.
  OptionsMenu& more = BuildOptionsScreen(e);
  more.closeWith = &menuRoot;
  more.onClose = [root = Ref<GameObject>(&menuRoot), panel = Ref<GameObject>(&optionsPanel)] {
    if (root && panel && root->activeSelf()) panel->SetActive(true);
  };
  // Above Back: the way out stays the last button, as on every other panel.
  MakeButton(e, optionsPanel, "MoreOptions", "More options", Anchor::Top(), {0, -240}, {420, 60},
             [om = Ref<OptionsMenu>(&more), panel = Ref<GameObject>(&optionsPanel)] {
               if (!om) return;
               if (panel) panel->SetActive(false);
               om->Open();
             });
  MakeButton(e, optionsPanel, "Back", "Back", Anchor::Top(), {0, -310}, {420, 60}, [pm] {
    if (pm) pm->CloseOptions();
  });
  pause.musicTexts = {ButtonLabel(musicBtn)};
  pause.graphicsTexts = {ButtonLabel(gfxBtn)};
  pause.invMouseTexts = {ButtonLabel(invBtn)};

  MakeLabel(e, newWorldPanel, "Question", "Start a new world? This one will be lost.", Anchor::Top(), {0, -10},
            {600, 60}, 30);
  MakeButton(e, newWorldPanel, "Confirm", "Yes, new world", Anchor::Top(), {-150, -120}, {280, 60}, [] {
    if (World* w = World::currentWorld.get()) w->GenerateNewWorld();
  });
  MakeButton(e, newWorldPanel, "Cancel", "Cancel", Anchor::Top(), {150, -120}, {280, 60},
             [nw = Ref<GameObject>(&newWorldPanel), mp = Ref<GameObject>(&mainPanel)] {
               if (nw) nw->SetActive(false);
               if (mp) mp->SetActive(true);
             });

  // ---- the player (tag "Player"), before the world --------------------------------
  GameObject& player = e.CreateObject("Player");
  player.tag = "Player";
  // Start above the middle of the world; the world moves the player just
  // above the ground of that column before it builds the start chunks, and
  // sets them down once those exist.
  const float mid = float(size.worldWidth * 16) * 0.5f + 0.5f;
  player.transform().localPosition = {mid, float(size.worldHeight * 16) - 2.0f, mid};
  auto& body = player.AddComponent<CharacterController>();
  body.height = 1.8f;
  body.radius = 0.4f;
  body.center = {0, 0.4f, 0};  // feet 0.5 below the object's position
  GameObject& camObj = e.CreateObject("Main Camera");
  camObj.tag = "MainCamera";
  camObj.transform().SetParent(&player.transform(), false);
  camObj.transform().localPosition = {0, 1.1f, 0};
  auto& cam = camObj.AddComponent<Camera>();
  cam.fieldOfView = 70.0f;
  cam.nearClipPlane = 0.1f;
  cam.farClipPlane = 400.0f;
  auto effect = [&](const char* name) -> CameraEffect& {
    auto& fx = camObj.AddComponent<CameraEffect>();
    fx.effectName = name;
    fx.enabled = false;
    return fx;
  };
  CameraEffect& bloom = effect("bloom");
  CameraEffect& blur = effect("motionBlur");
  CameraEffect& occlusion = effect("ambientOcclusion");

  auto& motor = player.AddComponent<PlayerController>();
  motor.cam = &camObj.transform();
  motor.SetEnabled(false);  // the world enables it once the player stands on the ground

  auto& io = player.AddComponent<PlayerIO>();
  io.retDel = &MakeReticle(e, "retDel", false);
  io.retAdd = &MakeReticle(e, "retAdd", true);
  io.blockSounds = assets::DefaultBlockSoundStems();
  io.hotbarBlocks = kNewWorldHotbar;
  io.indicatorXPositions = slotX;
  io.indicator = &frame.transform();
  io.spritesByBlockID = a.blockIcons;
  io.hotbarBlockSprites = slotIcons;
  io.inventory = &inventory;
  Ref<PlayerIO> ioRef(&io);

  // The selected block in hand, lower right, and the stride's bob and steps.
  GameObject& heldObj = e.CreateObject("HeldBlock");
  heldObj.transform().SetParent(&camObj.transform(), false);
  heldObj.transform().localScale = {0.2f, 0.2f, 0.2f};
  auto& heldFilter = heldObj.AddComponent<MeshFilter>();
  auto& heldRenderer = heldObj.AddComponent<MeshRenderer>();
  heldRenderer.castShadows = false;
  heldRenderer.receiveShadows = false;
  heldRenderer.overWorld = true;  // never cut by a block the camera stands against
  auto& held = heldObj.AddComponent<HeldBlock>();
  held.io = &io;
  held.filter = &heldFilter;
  held.renderer = &heldRenderer;
  auto& bob = player.AddComponent<ViewBob>();
  bob.cam = &camObj.transform();
  bob.io = &io;
  io.onBlockAction = [h = Ref<HeldBlock>(&held)](bool placed, Vector3Int cell, int block) {
    if (h) h->Swing();
    // A puff where a block lands, in its own colours, on the side facing the
    // player (inside the new block it would be hidden).
    World* w = World::currentWorld.get();
    if (!w || !placed || block <= 0 || w->GetBlock(cell.x, cell.y, cell.z) != block) return;
    Vector3 at = PlayerIO::CellCentre(cell);
    if (Camera* c = Camera::main()) at = at + (c->transform().position() - at).normalized() * 0.65f;
    w->SpawnBurst(at, uint8_t(block));
  };

  std::vector<BlockNames::Cell> inventoryCells;
  // One button per placeable block, in rows of ten.
  const auto& ids = PlaceableBlocks();
  for (size_t i = 0; i < ids.size(); ++i) {
    int id = ids[i];
    float x = -315.0f + float(i % 10) * 70.0f;
    float y = 140.0f - float(i / 10) * 80.0f;
    GameObject& cell =
        MakePanel(e, inventory, "Block" + std::to_string(id), Anchor::Centre(), {x, y}, {60, 60}, {1, 1, 1, 0.12f});
    GameObject& icon = MakeChild(e, cell, "Icon", Anchor::Fill(), {0, 0}, {-8, -8});
    icon.AddComponent<Image>().sprite = a.blockIcons[id - 1];
    cell.AddComponent<Button>().onClick = [ioRef, id] {
      if (ioRef) ioRef->SetHotbarBlock(id);
    };
    inventoryCells.push_back({cell.GetComponent<RectTransform>(), id});
  }
  auto& names = player.AddComponent<BlockNames>();
  names.io = ioRef;
  names.hotbarLabel = &hotbarName;
  names.inventoryLabel = &inventoryName;
  names.inventoryCells = std::move(inventoryCells);
  for (const Ref<Image>& slot : slotIcons)
    names.hotbarSlots.emplace_back(slot->gameObject().GetComponent<RectTransform>());
  MakeButton(e, inventory, "Close", "Close", Anchor::Bottom(), {0, 14}, {220, 56}, [ioRef] {
    if (ioRef) ioRef->CloseInventory();
  });
  inventory.AddComponent<FixBug>();
  inventory.SetActive(false);

  // ---- sun and music ---------------------------------------------------------
  GameObject& sunObj = e.CreateObject("Sun");
  sunObj.transform().SetLocalEulerAngles({50, 160, 0});
  auto& sun = sunObj.AddComponent<Light>();
  sun.intensity = 1.0f;
  GameObject& musicObj = e.CreateObject("Music");
  auto& music = musicObj.AddComponent<AudioSource>();
  music.clip = a.music;
  music.loop = true;
  music.music = true;
  music.volume = 0.35f;
  pause._music = &music;

  // ---- the world, last ----------------------------------------------------------
  GameObject& worldObj = e.CreateObject("World");
  auto& world = worldObj.AddComponent<World>();
  world.worldWidth = size.worldWidth;
  world.worldHeight = size.worldHeight;
  world.viewDistance = size.viewDistance;
  world.chunk = World::DefaultChunkTemplate();  // face colours: the chunk's own defaults
  world.player = &player;
  LinkWorldToPlayer(world);
  if (const auto& id = launch.worldId; id && worlds::IsWorldId(*id)) {
    if (auto chosen = worlds::Find(e.dataPath(), *id)) {
      world.saveFolder = chosen->relativeFolder();
      world.chosenSeed = chosen->saved ? -1 : launch.chosenSeed;
      // The list shows the seed a world was last generated from, the pause
      // menu's new world included.
      world.links.generating = [dataDir = e.dataPath(), id = *id](int s) {
        if (auto w = worlds::Find(dataDir, id)) {
          std::string error;
          worlds::SetSeed(*w, s, error);
        }
      };
    }
  }
  if (!launch.worldId) world.chosenSeed = launch.chosenSeed;
  // Nothing a player does is lost: a saved world is entered where it was
  // left, changes are saved on their own, and the ground is solid before
  // it is drawn (the world's boundary). The mark stays out of headless and
  // recorded runs, where it would only differ between pictures.
  world.spawnOnSurface = true;
  world.resumes = true;
  world.autosaveSeconds = float(SettingsService::Of(e).GetNumber(setting::kWorldAutosaveSeconds, 60.0));
  if (!e.recording) world.savedMark = &savedMark.gameObject();
  world.particles = ParticleTemplate();
  world.particleTextures = a.particleTextures;
  world.fastChunkMat = a.fastChunkMat;
  world.standardChunkMat = a.standardChunkMat;
  world.epicImageEffectsChunkMat = a.epicImageEffectsChunkMat;
  world.bloomEffect = &bloom;
  world.motionBlurEffect = &blur;
  world.occlusionEffect = &occlusion;
  world.sun = &sun;
  world.loadingWorldInfo = &status;
  world.loadingWorldInfoShadow = &statusShadow;
  world.loadingScreen = &loading;
  world.music = &music;

  auto& sky = worldObj.AddComponent<SandboxSky>();
  sky.world = &world;
  sky.camera = &cam;
  sky.sun = &sun;
  auto& caves = worldObj.AddComponent<CaveLight>();
  caves.world = &world;
  caves.camera = &cam;

  GameObject& stats = e.CreateObject("Stats");
  stats.AddComponent<WorldStatsDisplay>().statsText = &fps;
  auto& view = stats.AddComponent<ViewSettings>();
  view.camera = &cam;
  view.fpsText = &fps;
  view.world = &world;

  // ---- touch controls, over the HUD (off while a menu covers the game) ----------------
  auto& touch = e.CreateObject("TouchControlsHost").AddComponent<TouchControls>();
  touch.canvas = &canvas;
  touch.look = true;
  for (const Ref<Image>& slot : slotIcons)
    touch.hotbarSlots.emplace_back(slot->gameObject().GetComponent<RectTransform>());
  // The strip, its slots, the selection frame and the block's name above it
  // all grow together about the strip's bottom edge.
  touch.fitHotbar = [bar = Ref<RectTransform>(hotbar.GetComponent<RectTransform>()), slots = touch.hotbarSlots,
                     selection = Ref<RectTransform>(frame.GetComponent<RectTransform>()), ioRef,
                     name = Ref<RectTransform>(hotbarName.gameObject().GetComponent<RectTransform>()), slotX](float s) {
    if (bar) bar->sizeDelta = Vector2{9 * 64 + 8, 72} * s;
    for (size_t i = 0; i < slots.size() && i < slotX.size(); ++i)
      if (slots[i]) {
        slots[i]->SetAnchoredPosition({slotX[i] * s, 0});
        slots[i]->sizeDelta = Vector2{52, 52} * s;
      }
    if (selection) selection->sizeDelta = Vector2{64, 64} * s;
    if (ioRef)
      for (size_t i = 0; i < slotX.size() && i < ioRef->indicatorXPositions.size(); ++i)
        ioRef->indicatorXPositions[i] = slotX[i] * s;
    if (name) name->SetAnchoredPosition({0, 12 + 72 * s + 8});
  };
  touch.blockers = {&menuRoot, &inventory, &loading};
  const Color dig{1, 0.8f, 0.55f, 1}, place{0.62f, 0.86f, 1, 1};
  // Spaced for thumbs: 67 reference pixels (8 mm on a 720-pixel phone) at
  // least between any two controls, the hotbar included, on screens from
  // 5:3 to 16:9.
  touch.buttons = {
      {.name = "TouchJump",
       .icon = TouchIcon::Jump,
       .label = "Jump",
       .offset = {-150, 175},
       .size = 175,
       .button = "Jump"},
      {.name = "TouchDig",
       .icon = TouchIcon::Dig,
       .label = "Dig",
       .offset = {-380, 250},
       .size = 150,
       .accent = dig,
       .mouseButton = 0},
      {.name = "TouchPlace",
       .icon = TouchIcon::Place,
       .label = "Place",
       .offset = {-170, 440},
       .size = 140,
       .accent = place,
       .mouseButton = 1},
      {.name = "TouchInventory",
       .icon = TouchIcon::Inventory,
       .corner = {0.5f, 0},
       .offset = {470, 48},
       .size = 84,
       .key = KeyCode::E},
      // Flying: on and off, and the way down (Jump is the way up).
      {.name = "TouchFly",
       .icon = TouchIcon::Fly,
       .label = "Fly",
       .corner = {1, 0},
       .offset = {-380, 605},
       .size = 96,
       .key = KeyCode::F},
      {.name = "TouchDescend",
       .icon = TouchIcon::Descend,
       .label = "Down",
       .offset = {-380, 440},
       .size = 96,
       .key = KeyCode::LeftControl},
      {.name = "TouchPause",
       .icon = TouchIcon::Pause,
       .corner = {1, 1},
       .offset = {-75, -75},
       .size = 96,
       .key = KeyCode::Escape},
  };

  // Every button of the menus by keyboard or pad: the arrows (d-pad) move the
  // focus, Return (A) presses; the digits stay the hotbar's.
  auto menuKeys = [](GameObject& host, GameObject& menu, int columns) {
    auto& keys = host.AddComponent<MenuKeys>();
    for (Button* b : menu.GetComponentsInChildren<Button>(true)) keys.buttons.emplace_back(b);
    keys.numberKeys = false;
    keys.columns = columns;
  };
  menuKeys(menuHolder, menuRoot, 0);
  menuKeys(inventory, inventory, 10);

  // Menus start hidden; the pause menu shows them.
  menuRoot.SetActive(false);
  mainPanel.SetActive(false);
  optionsPanel.SetActive(false);
  newWorldPanel.SetActive(false);

  parts.menu = &pause;
  parts.player = &player;
  parts.body = &body;
  parts.motor = &motor;
  parts.io = &io;
  parts.bob = &bob;
  parts.held = &held;
  parts.camera = &cam;
  parts.reticule = io.retAdd->GetComponent<AddReticule>();
  parts.bloom = &bloom;
  parts.blur = &blur;
  parts.occlusion = &occlusion;
  parts.sun = &sun;
  parts.music = &music;
  parts.info = &status;
  parts.infoShadow = &statusShadow;
  parts.loadingScreen = &loading;
  parts.world = &world;
  parts.sky = &sky;
  parts.caves = &caves;
  parts.view = &view;
  parts.touch = &touch;
  if (beforeWake) beforeWake(parts);
  e.EndConstruction();
  return parts;
}

}  // namespace bh::content
