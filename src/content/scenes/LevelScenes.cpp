// "LV1" to "LV4": short runs along +z from the spawn point to the exit door.
// Gaps in the floor drop into a dead zone (the game-over panel), towers fire
// bullets that count as dead zones too, crates wait to be smashed, and the
// loss timer ends the level when it runs out. Each level is a plan of boxes
// built by one function, so the four differ only in their numbers.
#include <vector>

#include "campaign/CharacterSelect.h"
#include "content/assets/GameAssets.h"
#include "content/behaviours/KillTarget.h"
#include "content/behaviours/LevelCamera.h"
#include "content/behaviours/LevelMotor.h"
#include "content/behaviours/LevelReward.h"
#include "content/behaviours/MenuKeys.h"
#include "content/behaviours/TimerLabel.h"
#include "content/behaviours/TouchControls.h"
#include "content/scenes/CampaignAssets.h"
#include "content/scenes/SceneCommon.h"
#include "content/scenes/Scenes.h"
#include "flow/ButtonTimer.h"
#include "flow/Collide.h"
#include "flow/DoorWin.h"
#include "flow/FinishLevel.h"
#include "flow/GameEnd.h"
#include "flow/GameOverTimer.h"
#include "flow/LoadNewScene.h"
#include "flow/TextTimer.h"
#include "flow/WinTimer.h"
#include "level/EffectPlay.h"
#include "level/FireBullet.h"
#include "level/ItemDropX.h"
#include "level/KillPlus.h"
#include "level/ParticleAutoDestroy.h"
#include "level/SoundPlay.h"
#include "platform/Physics.h"
#include "player/DestroyWithDelay.h"

namespace bh::content {

namespace {

struct Platform {
  Vector3 center, size;
};
struct Gun {
  Vector3 position;
  Vector3 direction;  // of the bullets
  float shotsPerSecond;
  float bulletSpeed;
  float range;
};

struct LevelPlan {
  int number;
  std::string mission;
  float timeLimit;
  int rewardMultiplier;
  Color floorColor, sky;
  std::vector<Platform> floor;
  std::vector<Vector3> crates;
  std::vector<Gun> guns;
  float doorZ;
};

constexpr float kDeadZoneY = -3.5f;

Template BulletTemplate(Vector3 direction, float speed, float range) {
  Template t;
  t.name = "Bullet";
  t.tag = "DeadZone";
  t.build = [direction, speed, range](GameObject& o) {
    o.tag = "DeadZone";
    AddBoxMesh(o.engine(), o, {0.35f, 0.35f, 0.35f}, {1, 0.25f, 0.1f, 1});
    auto& box = o.AddComponent<BoxCollider>();
    box.size = {0.35f, 0.35f, 0.35f};
    box.isTrigger = true;
    auto& body = o.AddComponent<Rigidbody>();
    body.useGravity = false;
    body.velocity = direction.normalized() * speed;
    o.AddComponent<DestroyWithDelay>().delay = range / speed;
  };
  return t;
}

Template BurstTemplate(const std::string& name, int count, float speed, int textureIndex, bool drops) {
  Template t;
  t.name = name;
  t.build = [count, speed, textureIndex, drops](GameObject& o) {
    const auto& a = assets::Assets();
    auto& ps = o.AddComponent<ParticleSystem>();
    ps.burstCount = count;
    ps.duration = 0.05f;
    ps.startLifetime = 0.9f;
    ps.startSpeed = speed;
    ps.startSize = 0.15f;
    auto& r = o.AddComponent<Renderer>();
    r.material = std::make_shared<Material>(*a.particleMat);
    if (!a.particleTextures.empty())
      r.material->mainTexture = a.particleTextures[size_t(textureIndex) % a.particleTextures.size()];
    o.AddComponent<ParticleAutoDestroy>();
    if (!drops) return;
    // The crate's remains: a coin most of the time, a gem now and then.
    auto& drop = o.AddComponent<ItemDropX>();
    drop.randomPosition = 1.0f;
    drop.dropUpward = 0.5f;
    auto item = [](const char* itemName, Color c, float size) {
      Template it;
      it.name = itemName;
      it.build = [c, size](GameObject& g) {
        Vector3 dims{size, size * 0.3f, size};
        AddBoxMesh(g.engine(), g, dims, c);
        auto& box = g.AddComponent<BoxCollider>();
        box.size = dims;
        box.isTrigger = true;
        g.AddComponent<Rigidbody>();
        g.AddComponent<DestroyWithDelay>().delay = 6.0f;
      };
      return it;
    };
    drop.itemDropSetting = {{item("Coin", {1, 0.82f, 0.2f, 1}, 0.35f), 70},
                            {item("Gem", {0.4f, 0.9f, 1, 1}, 0.3f), 25}};
  };
  return t;
}

Template PlayerTemplate(int k, Ref<GameObject> panel, Ref<Text> message, Ref<Button> retry) {
  Template t;
  t.name = "Player" + std::to_string(k);
  t.tag = "Player";
  t.build = [k, panel, message, retry](GameObject& o) {
    o.tag = "Player";
    auto& body = o.AddComponent<CharacterController>();
    body.height = 2.0f;
    body.radius = 0.4f;
    auto& collide = o.AddComponent<Collide>();
    collide.gameover = message;
    collide.restart = retry;
    if (panel) collide.GameoverPanel = panel->GetComponent<RectTransform>();
    GameObject& model = o.engine().CreateObject("Model");
    model.transform().SetParent(&o.transform(), false);
    const CharacterModel& m = Campaign().characters[size_t(k)];
    model.AddComponent<MeshFilter>().mesh = m.mesh;
    model.AddComponent<MeshRenderer>().material = m.material;
    auto& motor = o.AddComponent<LevelMotor>();
    motor.restWhileShown = panel;
    motor.model = &model.transform();
  };
  return t;
}

void BuildLevel(Engine& e, const LevelPlan& plan) {
  e.BeginConstruction();
  AddCampaignBasics(e);
  const std::string levelName = "LV" + std::to_string(plan.number);

  GameObject& level = e.CreateObject(levelName);
  level.AddComponent<LevelReward>().playTime = plan.rewardMultiplier;
  level.AddComponent<FinishLevel>().nextLevelIndex =
      plan.number < 4 ? e.SceneIndexOf("LV" + std::to_string(plan.number + 1)) : e.SceneIndexOf("Win");
  level.AddComponent<WinTimer>();
  auto& kills = level.AddComponent<KillPlus>();
  GameObject& timerObj = e.CreateObject("LevelTimer");
  timerObj.AddComponent<GameEnd>();
  auto& timer = timerObj.AddComponent<GameOverTimer>();
  timer.timeLeft = plan.timeLimit;

  GameObject& cam = MakeCamera(e, "Main Camera", {0, 5.5f, -8.5f}, {25, 0, 0}, plan.sky);
  cam.AddComponent<LevelCamera>();

  // ---- the course --------------------------------------------------------------
  for (size_t i = 0; i < plan.floor.size(); ++i)
    MakeBox(e, "Floor" + std::to_string(i), plan.floor[i].center, plan.floor[i].size, plan.floorColor);
  // Lava far below the gaps, and the dead zone just above it under the whole
  // course: a fall anywhere ends on the game-over panel.
  MakeBox(e, "Lava", {0, kDeadZoneY - 1.5f, plan.doorZ / 2}, {60, 1, plan.doorZ + 40}, {0.85f, 0.25f, 0.05f, 1},
          {.collider = false});
  MakeBox(e, "DeadZone", {0, kDeadZoneY, plan.doorZ / 2}, {200, 1, plan.doorZ + 200}, {},
          {.tag = "DeadZone", .trigger = true, .visible = false});

  // The exit door: a frame and the trigger inside it.
  Color frame{0.45f, 0.3f, 0.18f, 1};
  MakeBox(e, "DoorPostL", {-1.8f, 1.5f, plan.doorZ}, {0.4f, 3, 0.4f}, frame);
  MakeBox(e, "DoorPostR", {1.8f, 1.5f, plan.doorZ}, {0.4f, 3, 0.4f}, frame);
  MakeBox(e, "DoorLintel", {0, 3.2f, plan.doorZ}, {4, 0.4f, 0.4f}, frame);
  GameObject& door =
      MakeBox(e, "ExitDoor", {0, 1.5f, plan.doorZ}, {3.2f, 3, 0.6f}, {0.3f, 0.9f, 0.5f, 0.6f}, {.trigger = true});
  door.AddComponent<DoorWin>();

  // ---- crates --------------------------------------------------------------------
  GameObject& crateSounds = e.CreateObject("CrateSounds");
  crateSounds.AddComponent<AudioSource>();
  auto& crateSound = crateSounds.AddComponent<SoundPlay>();
  crateSound.soundplay = assets::Assets().FindClip("wood1");
  for (size_t i = 0; i < plan.crates.size(); ++i) {
    GameObject& crate =
        MakeBox(e, "Crate" + std::to_string(i), plan.crates[i], {1, 1, 1}, {0.7f, 0.5f, 0.25f, 1}, {.trigger = true});
    auto& effect = crate.AddComponent<EffectPlay>();
    effect.spawn = BurstTemplate("Sparkle", 8, 1.0f, 13, false);
    effect.explode = BurstTemplate("CrateBurst", 30, 3.0f, 4, true);
    auto& target = crate.AddComponent<KillTarget>();
    target.counter = &kills;
    target.sound = &crateSound;
  }

  // ---- guns ----------------------------------------------------------------------
  for (size_t i = 0; i < plan.guns.size(); ++i) {
    const Gun& g = plan.guns[i];
    MakeBox(e, "Tower" + std::to_string(i), g.position - Vector3{0, 0.75f, 0}, {1.2f, 3.5f, 1.2f},
            {0.35f, 0.35f, 0.4f, 1});
    GameObject& gun = MakeBox(e, "Gun" + std::to_string(i), g.position + Vector3{0, 1.2f, 0}, {0.8f, 0.5f, 0.8f},
                              {0.2f, 0.2f, 0.22f, 1}, {.collider = false});
    GameObject& muzzle = e.CreateObject("BulletPoint");
    // Out of the tower's box, at the height of a walking character.
    muzzle.transform().SetPosition(g.position + g.direction.normalized() * 1.0f);
    auto& fire = gun.AddComponent<FireBullet>();
    fire.bullet = BulletTemplate(g.direction, g.bulletSpeed, g.range);
    fire.bulletPoint = &muzzle.transform();
    fire.shotsPerSeconds = g.shotsPerSecond;
  }

  // ---- interface -------------------------------------------------------------------
  GameObject& hud = MakeScreenCanvas(e, "LevelCanvas");
  MakeLabel(e, hud, "LevelName", "Level " + std::to_string(plan.number), Anchor::TopLeft(), {20, -16}, {300, 50}, 36,
            {1, 0.9f, 0.55f, 1}, TextAnchor::UpperLeft);
  Text& clock = MakeLabel(e, hud, "Timer", "", Anchor::Top(), {0, -16}, {300, 50}, 36);
  auto& clockLabel = hud.AddComponent<TimerLabel>();
  clockLabel.timer = &timer;
  clockLabel.label = &clock;
  Text& mission = MakeLabel(e, hud, "Mission", plan.mission, Anchor::Top(), {0, -80}, {1200, 50}, 32);
  auto& missionTimer = hud.AddComponent<TextTimer>();
  missionTimer.Missiontext = &mission;
  missionTimer.timeLeft = 4.0f;
  Text& keysHint = MakeLabel(e, hud, "Keys", "WASD or arrows: move   Space: jump   Shift: run", Anchor::Bottom(),
                             {0, 14}, {1000, 36}, 22, {1, 1, 1, 0.7f});

  auto& nav = hud.AddComponent<LoadNewScene>();
  Ref<LoadNewScene> n(&nav);
  Ref<GameEnd> end(timerObj.GetComponent<GameEnd>());
  // Shown after a few seconds: a way out for a player who is stuck.
  Button& giveUp = MakeButton(
      e, hud, "GiveUp", "Give up", {{1, 1}, {1, 1}, {1, 1}}, {-20, -20}, {220, 56},
      [end] {
        if (end) end->GameLose();
      },
      24);
  giveUp.gameObject().SetActive(false);
  auto& giveUpTimer = hud.AddComponent<ButtonTimer>();
  giveUpTimer.gameObjects = &giveUp.gameObject();
  giveUpTimer.timeLeft = 5.0f;

  GameObject& panel =
      MakePanel(e, hud, "GameoverPanel", Anchor::Centre(), {0, 0}, {640, 360}, {0.08f, 0.05f, 0.06f, 0.92f});
  Text& message = MakeLabel(e, panel, "Message", "", Anchor::Top(), {0, -40}, {600, 90}, 64, {1, 0.4f, 0.35f, 1});
  Button& retry = MakeButton(e, panel, "Retry", "1  Retry", Anchor::Bottom(), {-150, 50}, {260, 70}, [n, levelName] {
    if (n) n->LoadAnyScene(levelName);
  });
  Button& home = MakeButton(e, panel, "Home", "2  Home", Anchor::Bottom(), {150, 50}, {260, 70}, [n] {
    if (n) n->LoadAnyScene("MyHome");
  });
  panel.SetActive(false);
  // Digits count the shown buttons: 1 and 2 on the panel, else 1 gives up.
  AddMenuKeys(hud, {&retry, &home, &giveUp});
  // The arrows and a pad's A walk and jump until the panel is up.
  hud.GetComponent<MenuKeys>()->navigateOnlyWhile = &panel;

  // Touch: a stick and a jump button, off while the game-over panel is up.
  auto& touch = hud.AddComponent<TouchControls>();
  touch.canvas = &hud;
  touch.blockers = {&panel};
  touch.keyHints = {&keysHint.gameObject()};
  touch.buttons = {{.name = "TouchJump",
                    .icon = TouchIcon::Jump,
                    .label = "Jump",
                    .offset = {-170, 190},
                    .size = 190,
                    .button = "Jump"}};

  // ---- the player ----------------------------------------------------------------
  GameObject& spawn = e.CreateObject("SpawnPoint");
  spawn.transform().SetPosition({0, 1.05f, 0});
  auto& select = e.CreateObject("CharacterSelect").AddComponent<CharacterSelect>();
  select.spawnpoint = &spawn.transform();
  for (int k = 0; k < CampaignAssets::kCharacterCount; ++k)
    *select.CharTemplate(k) = PlayerTemplate(k, &panel, &message, &retry);
  e.EndConstruction();
}

const Color kGrass{0.36f, 0.6f, 0.32f, 1}, kStone{0.55f, 0.55f, 0.58f, 1}, kSand{0.8f, 0.72f, 0.5f, 1},
    kDark{0.4f, 0.36f, 0.42f, 1};

}  // namespace

void BuildLevel1Scene(Engine& e) {
  // A straight walk to the door; the pit lies beside the path.
  BuildLevel(e, {1,
                 "Mission: smash the crate and reach the exit door",
                 90,
                 50,
                 kGrass,
                 {0.5f, 0.7f, 0.95f, 1},
                 {{{0, -0.5f, 14}, {6, 1, 32}}, {{6, -0.5f, 8}, {6, 1, 8}}, {{6, -0.5f, 21}, {6, 1, 6}}},
                 {{0, 0.5f, 12}},
                 {},
                 28});
}

void BuildLevel2Scene(Engine& e) {
  // Two gaps to jump and one tower firing across the middle.
  BuildLevel(e, {2,
                 "Mission: jump the gaps, dodge the bullets, reach the door",
                 60,
                 60,
                 kSand,
                 {0.95f, 0.75f, 0.5f, 1},
                 {{{0, -0.5f, 3.5f}, {6, 1, 11}}, {{0, -0.5f, 16.75f}, {6, 1, 10.5f}}, {{0, -0.5f, 29.5f}, {6, 1, 9}}},
                 {{1.5f, 0.5f, 14}, {-1.5f, 0.5f, 27}},
                 {{{-8, 1, 18}, {1, 0, 0}, 0.6f, 7, 18}},
                 32});
}

void BuildLevel3Scene(Engine& e) {
  // A raised middle, three gaps and two towers.
  BuildLevel(e, {3,
                 "Mission: climb the steps and cross the broken bridge",
                 60,
                 70,
                 kStone,
                 {0.6f, 0.65f, 0.8f, 1},
                 {{{0, -0.5f, 3}, {6, 1, 10}},
                  {{0, 0.0f, 13}, {5, 1, 6}},
                  {{0, -0.5f, 22}, {4, 1, 7}},
                  {{0, -0.5f, 31}, {4, 1, 6}},
                  {{0, -0.5f, 39.5f}, {6, 1, 7}}},
                 {{0, 1.0f, 13}, {1, 0.5f, 22}, {-1, 0.5f, 38}},
                 {{{-8, 1, 20}, {1, 0, 0}, 0.7f, 8, 18}, {{8, 1, 31}, {-1, 0, 0}, 0.7f, 8, 18}},
                 41});
}

void BuildLevel4Scene(Engine& e) {
  // A narrow path over four gaps, three towers firing faster.
  BuildLevel(e, {4,
                 "Mission: the last core lies behind this door. Hurry!",
                 50,
                 80,
                 kDark,
                 {0.35f, 0.3f, 0.45f, 1},
                 {{{0, -0.5f, 3}, {4, 1, 10}},
                  {{0, -0.5f, 12.5f}, {3, 1, 5}},
                  {{0, 0.2f, 20}, {3, 1, 5}},
                  {{0, -0.5f, 28}, {3, 1, 6}},
                  {{0, -0.5f, 36.5f}, {3, 1, 5}},
                  {{0, -0.5f, 45}, {6, 1, 7}}},
                 {{0, 0.5f, 12.5f}, {0, 1.2f, 20}, {0, 0.5f, 36.5f}},
                 {{{-8, 1, 12.5f}, {1, 0, 0}, 0.9f, 9, 18},
                  {{8, 1, 28}, {-1, 0, 0}, 0.9f, 9, 18},
                  {{-8, 1, 40}, {1, 0, 0}, 1.0f, 10, 18}},
                 46});
}

}  // namespace bh::content
