// "LV1" to "LV4": courses from the spawn point to the exit door (see
// LevelCourse.cpp for the four layouts). Pits drop into a dead zone (the
// game-over panel), towers fire bullets that wear the character's health
// down (the last one shows the same panel), ferries
// carry the character over pits too wide to jump, and the door opens only
// once every crate of the level is smashed. The loss timer ends the level
// when it runs out; Escape or P pauses it.
#include <vector>

#include "campaign/CharacterSelect.h"
#include "content/assets/CampaignAssets.h"
#include "content/assets/GameAssets.h"
#include "content/behaviours/CampaignAudio.h"
#include "content/behaviours/CharacterRig.h"
#include "content/behaviours/KillTarget.h"
#include "content/behaviours/LevelCamera.h"
#include "content/behaviours/LevelFeedback.h"
#include "content/behaviours/LevelMotor.h"
#include "content/behaviours/LevelPause.h"
#include "content/behaviours/LevelPieces.h"
#include "content/behaviours/LevelReward.h"
#include "content/behaviours/MenuKeys.h"
#include "content/behaviours/TimerLabel.h"
#include "content/behaviours/TouchControls.h"
#include "content/scenes/LevelCourse.h"
#include "content/scenes/LevelLook.h"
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
#include "platform/physics/Physics.h"
#include "platform/services/SettingsService.h"

namespace bh::content {

namespace {

constexpr float kDeadZoneY = -3.5f;

std::string StepClip(Surface s) {
  switch (s) {
    case Surface::Stone:
      return "stepStone";
    case Surface::Metal:
      return "stepMetal";
    case Surface::Grass:
      break;
  }
  return "stepGrass";
}

// The bullets' colours: a bright core in a dark rim, so they stand out from
// the lava by brightness and shape and not by hue alone.
struct HazardColours {
  Color core, halo, trail, rim;
};
HazardColours HazardPalette(Engine& e) {
  if (SettingsService::Of(e).Get(setting::kHazardPalette) == "colourSafe")
    return {{1, 1, 1, 1}, {0.92f, 0.95f, 1, 1}, {1, 1, 1, 0.55f}, {0, 0, 0, 1}};
  return {{1, 0.98f, 0.75f, 1}, {1, 0.78f, 0.25f, 1}, {1, 0.7f, 0.2f, 0.55f}, {0.1f, 0.04f, 0.08f, 1}};
}

// A box seen from inside: drawn only where it stands out past what it
// wraps, which makes a dark rim round the bullet's core from every side.
void Inside(GameObject& look) {
  auto* f = look.GetComponent<MeshFilter>();
  if (!f || !f->mesh) return;
  std::vector<int>& t = f->mesh->triangles;
  for (size_t i = 0; i + 2 < t.size(); i += 3) std::swap(t[i + 1], t[i + 2]);
  f->mesh->MarkChanged();
}

Template BulletTemplate(Vector3 direction, float speed, float range, const HazardColours& c) {
  Template t;
  t.name = "Bullet";
  t.tag = kBulletTag;
  t.build = [direction, speed, range, c](GameObject& o) {
    o.tag = kBulletTag;
    Engine& e = o.engine();
    GameObject& core = AddBoxMesh(e, o, {0.3f, 0.3f, 0.3f}, c.core);
    GlowLook(core, c.core);
    GameObject& rim = AddBoxMesh(e, core, {1.6f, 1.6f, 1.6f}, c.rim);
    rim.transform().localScale = {1.6f, 1.6f, 1.6f};
    GlowLook(rim, c.rim);
    Inside(rim);
    // A short trail behind, fading.
    const Vector3 back = direction.normalized() * -1.0f;
    for (int i = 1; i <= 3; ++i) {
      const float k = float(i);
      GameObject& bit = AddBoxMesh(e, o, Vector3{1, 1, 1} * (0.24f - 0.05f * k), c.trail);
      bit.transform().localPosition = back * (0.3f * k);
      GlowLook(bit, {c.trail.r, c.trail.g, c.trail.b, c.trail.a * (1.1f - 0.3f * k)});
    }
    auto& box = o.AddComponent<BoxCollider>();
    box.size = {0.35f, 0.35f, 0.35f};
    box.isTrigger = true;
    auto& body = o.AddComponent<Rigidbody>();
    body.useGravity = false;
    auto& flight = o.AddComponent<BulletFlight>();
    flight.velocity = direction.normalized() * speed;
    flight.look = &core.transform();
    o.AddComponent<Lifetime>().seconds = flight.chargeSeconds + range / speed;
  };
  return t;
}

Template BurstTemplate(const std::string& name, int count, float speed, int textureIndex, bool drops);

// Where a coin or gem is taken: a quick burst in its colour.
Template SparksTemplate(Color c) {
  Template t = BurstTemplate("Sparks", 12, 2.5f, 13, false);
  t.build = [base = t.build, c](GameObject& o) {
    base(o);
    auto* ps = o.GetComponent<ParticleSystem>();
    ps->startLifetime = 0.5f;
    ps->startSize = 0.1f;
    o.GetComponent<Renderer>()->material->color = c;
  };
  return t;
}

Template DropTemplate(const char* name, Color c, float size, int gold) {
  Template it;
  it.name = name;
  it.build = [c, size, gold](GameObject& g) {
    Vector3 dims{size, size, size * 0.3f};
    GameObject& look = AddBoxMesh(g.engine(), g, dims, c);
    GlowLook(look, c);
    auto& box = g.AddComponent<BoxCollider>();
    box.size = {size * 1.6f, size * 1.6f, size * 1.6f};
    box.isTrigger = true;
    auto& pickup = g.AddComponent<Pickup>();
    pickup.gold = gold;
    pickup.sparks = SparksTemplate(c);
    g.AddComponent<Lifetime>().seconds = 30.0f;
  };
  return it;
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
    drop.itemDropSetting = {{DropTemplate("Coin", {1, 0.82f, 0.2f, 1}, 0.35f, 5), 70},
                            {DropTemplate("Gem", {0.4f, 0.9f, 1, 1}, 0.3f, 20), 25}};
  };
  return t;
}

Template PlayerTemplate(int k, const Ref<GameObject>& panel, const Ref<Text>& message, const Ref<Button>& retry,
                        const Ref<Text>& reason) {
  Template t;
  t.name = "Player" + std::to_string(k);
  t.tag = "Player";
  t.build = [k, panel, message, retry, reason](GameObject& o) {
    o.tag = "Player";
    auto& body = o.AddComponent<CharacterController>();
    body.height = 2.0f;
    body.radius = 0.4f;
    auto& collide = o.AddComponent<Collide>();
    collide.gameover = message;
    collide.restart = retry;
    if (panel) collide.GameoverPanel = panel->GetComponent<RectTransform>();
    auto& motor = o.AddComponent<LevelMotor>();
    motor.restWhileShown = panel;
    GameObject& model = BuildCharacterRig(o.engine(), o, k);
    model.GetComponent<CharacterRig>()->motor = &motor;
    auto& hit = o.AddComponent<HitReaction>();
    hit.reason = reason;
    hit.rig = model.GetComponent<CharacterRig>();
    hit.panel = panel;
    hit.message = message;
  };
  return t;
}

void BuildLevel(Engine& e, const Course& plan) {
  e.BeginConstruction();
  AddCampaignBasics(e, "levelMusic");
  const std::string levelName = "LV" + std::to_string(plan.number);
  // The game time the course starts from: the ferries' and towers' clocks
  // count from here, which is what a replayed run must line up with.
  e.log.Info("Level clock: " + levelName + " opens at " + std::to_string(e.time()));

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
  auto& warning = timerObj.AddComponent<TimeWarning>();
  warning.timer = &timer;
  warning.level = plan.number;

  GameObject& cam = MakeCamera(e, "Main Camera", {0, 5.5f, -8.5f}, {25, 0, 0}, {0.55f, 0.72f, 0.95f, 1});
  cam.AddComponent<LevelCamera>();
  LightLevel(e, plan);

  // ---- the course --------------------------------------------------------------
  for (size_t i = 0; i < plan.floor.size(); ++i) {
    const CourseBox& b = plan.floor[i];
    GameObject& box = MakeBox(e, "Floor" + std::to_string(i), b.center, b.size, Color::white());
    SurfaceLook(box, b.surface, b.size);
    box.AddComponent<FloorSound>().clip = StepClip(b.surface);
    if (b.crumbles) {
      // Cracked and darker than the floor round it, so it reads as unsafe.
      if (GameObject* look = LookOf(box))
        if (auto* r = look->GetComponent<MeshRenderer>(); r && r->material) {
          r->material = std::make_shared<Material>(*r->material);
          r->material->color = {0.72f, 0.55f, 0.45f, 1};
        }
      box.AddComponent<CrumbleTile>();
    }
  }
  // ---- switches and their gates --------------------------------------------------
  for (size_t i = 0; i < plan.switches.size(); ++i) {
    const CourseSwitch& sw = plan.switches[i];
    GameObject& gate = MakeBox(e, "SwitchGate" + std::to_string(i), sw.gate + Vector3{0, 1.5f, 0},
                               {sw.gateWidth, 3, 0.3f}, Color::white());
    GateLook(gate);
    GameObject& plate = MakeBox(e, "SwitchPlate" + std::to_string(i), sw.plate + Vector3{0, 0.06f, 0},
                                {1.2f, 0.12f, 1.2f}, {0.95f, 0.75f, 0.2f, 1}, {.trigger = true});
    if (GameObject* look = LookOf(plate)) GlowLook(*look, {1, 0.8f, 0.25f, 1});
    plate.GetComponent<BoxCollider>()->size = {1.2f, 1.2f, 1.2f};
    plate.AddComponent<SwitchPlate>().gate = &gate;
  }
  // ---- wind ----------------------------------------------------------------------
  for (size_t i = 0; i < plan.winds.size(); ++i) {
    const CourseWind& w = plan.winds[i];
    GameObject& zone = e.CreateObject("Wind" + std::to_string(i));
    zone.transform().SetPosition(w.center);
    auto& wind = zone.AddComponent<WindZone>();
    wind.size = w.size;
    wind.force = w.force;
    for (int k = 0; k < 14; ++k) {
      const float fx = float((k * 37) % 100) / 100.0f - 0.5f, fz = float((k * 61) % 100) / 100.0f - 0.5f;
      const float fy = float((k * 23) % 100) / 100.0f - 0.5f;
      GameObject& streak = MakeBox(e, "WindStreak", w.center + Vector3{fx * w.size.x, fy * 2.5f + 0.3f, fz * w.size.z},
                                   {1.4f, 0.04f, 0.04f}, {}, {.collider = false});
      if (GameObject* look = LookOf(streak)) GlowLook(*look, {1, 1, 1, 0.45f});
      wind.streaks.emplace_back(&streak.transform());
    }
    CampaignAudio::LoopOn(zone, "whiz", 0.25f, 6.0f);
  }
  // ---- bonus gems up the harder ways ---------------------------------------------
  for (size_t i = 0; i < plan.bonus.size(); ++i) {
    GameObject& gem =
        e.Instantiate(DropTemplate("BonusGem", {0.8f, 0.5f, 1, 1}, 0.5f, 50), plan.bonus[i], Quaternion::identity());
    if (auto* life = gem.GetComponent<Lifetime>()) life->SetEnabled(false);
  }
  for (size_t i = 0; i < plan.ferries.size(); ++i) {
    const CourseFerry& f = plan.ferries[i];
    GameObject& box = MakeBox(e, "Ferry" + std::to_string(i), f.from, f.size, Color::white());
    SurfaceLook(box, Surface::Metal, f.size);
    box.AddComponent<FloorSound>().clip = StepClip(Surface::Metal);
    auto& move = box.AddComponent<MovingPlatform>();
    move.motor = CampaignAudio::LoopOn(box, "ferry", 0.3f, 3.0f);
    move.from = f.from;
    move.to = f.to;
    move.travelSeconds = f.travelSeconds;
    move.waitSeconds = f.waitSeconds;
    move.phase = f.phase;
  }
  // Lava far below the pits, and the dead zone just above it under the whole
  // course: a fall anywhere ends on the game-over panel.
  const Vector3 mid = (plan.min + plan.max) * 0.5f;
  // On the sky course it glows far below through the haze; the dead zone is
  // where it always is.
  const float lavaY = plan.number == 4 ? -40.0f : kDeadZoneY - 1.5f;
  GameObject& lava = MakeBox(e, "Lava", {mid.x, lavaY, mid.z}, {400, 1, 400}, Color::white(), {.collider = false});
  LavaLook(lava);
  MakeBox(e, "DeadZone", {mid.x, kDeadZoneY, mid.z}, {400, 1, 400}, {},
          {.tag = "DeadZone", .trigger = true, .visible = false});
  Scenery(e, plan);

  // ---- checkpoints: a post and a banner beside the way ------------------------------
  auto& checkpoints = level.AddComponent<Checkpoints>();
  for (size_t i = 0; i < plan.checkpoints.size(); ++i) {
    const Vector3 at = plan.checkpoints[i];
    GameObject& zone = MakeBox(e, "Checkpoint" + std::to_string(i), at + Vector3{0, 1.0f, 0}, {6, 2, 1.5f}, {},
                               {.trigger = true, .visible = false});
    MakeBox(e, "CheckpointPost" + std::to_string(i), at + Vector3{-2.2f, 1.0f, 0}, {0.15f, 2, 0.15f},
            {0.85f, 0.85f, 0.8f, 1}, {.collider = false});
    GameObject& banner = MakeBox(e, "CheckpointBanner" + std::to_string(i), at + Vector3{-1.85f, 1.7f, 0},
                                 {0.6f, 0.4f, 0.05f}, {0.55f, 0.55f, 0.55f, 1}, {.collider = false});
    auto& flag = zone.AddComponent<CheckpointFlag>();
    flag.checkpoints = &checkpoints;
    flag.banner = LookOf(banner);
  }

  // ---- crates --------------------------------------------------------------------
  GameObject& crateSounds = e.CreateObject("CrateSounds");
  crateSounds.AddComponent<AudioSource>();
  auto& crateSound = crateSounds.AddComponent<SoundPlay>();
  crateSound.soundplay = assets::Assets().FindClip("wood1");
  std::vector<Ref<GameObject>> crates;
  for (size_t i = 0; i < plan.crates.size(); ++i) {
    GameObject& crate =
        MakeBox(e, "Crate" + std::to_string(i), plan.crates[i], {1, 1, 1}, Color::white(), {.trigger = true});
    CrateLook(crate);
    auto& effect = crate.AddComponent<EffectPlay>();
    effect.spawn = BurstTemplate("Sparkle", 8, 1.0f, 13, false);
    effect.explode = BurstTemplate("CrateBurst", 30, 3.0f, 4, true);
    auto& target = crate.AddComponent<KillTarget>();
    target.counter = &kills;
    target.sound = &crateSound;
    crates.emplace_back(&crate);
  }

  // ---- the exit door: a frame, the gate while locked, the trigger inside -----------
  const Vector3 d = plan.door;
  const Color frame{0.45f, 0.3f, 0.18f, 1};
  MakeBox(e, "DoorPostL", d + Vector3{-1.8f, 1.5f, 0}, {0.4f, 3, 0.4f}, frame);
  MakeBox(e, "DoorPostR", d + Vector3{1.8f, 1.5f, 0}, {0.4f, 3, 0.4f}, frame);
  MakeBox(e, "DoorLintel", d + Vector3{0, 3.2f, 0}, {4, 0.4f, 0.4f}, frame);
  GameObject& gate = MakeBox(e, "DoorGate", d + Vector3{0, 1.5f, 0}, {3.2f, 3, 0.3f}, Color::white());
  GateLook(gate);
  GameObject& door =
      MakeBox(e, "ExitDoor", d + Vector3{0, 1.5f, 0}, {3.2f, 3, 0.6f}, {0.3f, 0.9f, 0.5f, 0.6f}, {.trigger = true});
  if (GameObject* glow = LookOf(door)) GlowLook(*glow, {0.3f, 1.0f, 0.55f, 0.6f});
  auto& note = door.AddComponent<WinNote>();
  note.level = plan.number;
  note.timer = &timer;
  note.startValue = plan.timeLimit;
  door.AddComponent<DoorWin>();

  const HazardColours palette = HazardPalette(e);
  // ---- guns ----------------------------------------------------------------------
  for (size_t i = 0; i < plan.guns.size(); ++i) {
    const CourseGun& g = plan.guns[i];
    GameObject& tower =
        MakeBox(e, "Tower" + std::to_string(i), g.position - Vector3{0, 2.5f, 0}, {1.4f, 5.5f, 1.4f}, Color::white());
    SurfaceLook(tower, Surface::Metal, {1.4f, 5.5f, 1.4f});
    GameObject& gun = MakeBox(e, "Gun" + std::to_string(i), g.position + Vector3{0, 0.6f, 0}, {0.9f, 0.6f, 0.9f},
                              {0.2f, 0.2f, 0.22f, 1}, {.collider = false});
    GameObject& muzzle = e.CreateObject("BulletPoint");
    // Out of the tower's box, at the height of a walking character.
    muzzle.transform().SetPosition(g.position + g.direction.normalized() * 1.0f);
    auto& fire = gun.AddComponent<FireBullet>();
    fire.bullet = BulletTemplate(g.direction, g.bulletSpeed, g.range, palette);
    fire.bulletPoint = &muzzle.transform();
    fire.shotsPerSeconds = g.shotsPerSecond;
  }

  // ---- interface -------------------------------------------------------------------
  GameObject& hud = MakeScreenCanvas(e, "LevelCanvas");
  // Shaded strips under the top lines and the key hints, dark enough that
  // they read over a bright sky or grass.
  MakePanel(e, hud, "TopStrip", {{0, 1}, {1, 1}, {0.5f, 1}}, {0, 0}, {0, 124}, {0, 0, 0, 0.72f});
  MakePanel(e, hud, "BottomStrip", {{0, 0}, {1, 0}, {0.5f, 0}}, {0, 0}, {0, 56}, {0, 0, 0, 0.72f});
  MakeLabel(e, hud, "LevelName", "Level " + std::to_string(plan.number), Anchor::TopLeft(), {20, -16}, {300, 50}, 36,
            {1, 0.9f, 0.55f, 1}, TextAnchor::UpperLeft);
  // Health and stamina under the level's name.
  auto& vitals = hud.AddComponent<VitalsBars>();
  auto bar = [&](const std::string& name, float y, Ref<RectTransform>& fill, Ref<Text>& text) {
    GameObject& back = MakePanel(e, hud, name, Anchor::TopLeft(), {20, y}, {268, 22}, {0, 0, 0, 0.55f});
    GameObject& f =
        MakePanel(e, back, name + "Fill", {{0, 0.5f}, {0, 0.5f}, {0, 0.5f}}, {4, 0}, {260, 14}, Color::white());
    fill = f.GetComponent<RectTransform>();
    text = &MakeLabel(e, hud, name + "Text", "", Anchor::TopLeft(), {298, y + 4}, {200, 30}, 22, {1, 1, 1, 0.9f},
                      TextAnchor::UpperLeft);
  };
  bar("HealthBar", -64, vitals.healthFill, vitals.healthText);
  bar("StaminaBar", -92, vitals.staminaFill, vitals.staminaText);
  Text& clock = MakeLabel(e, hud, "Timer", "", Anchor::Top(), {0, -16}, {300, 50}, 36);
  auto& clockLabel = hud.AddComponent<TimerLabel>();
  clockLabel.timer = &timer;
  clockLabel.label = &clock;
  timerObj.GetComponent<TimeWarning>()->label = &clock;
  Text& crateCount = MakeLabel(e, hud, "CrateCount", "", {{1, 1}, {1, 1}, {1, 1}}, {-20, -18}, {360, 44}, 30,
                               {1, 0.85f, 0.45f, 1}, TextAnchor::UpperRight);
  // Beside the door, not on it: the lock switches the doorway off.
  auto& lock = e.CreateObject("DoorLock").AddComponent<DoorLock>();
  lock.crates = crates;
  lock.gate = &gate;
  lock.doorway = &door;
  lock.label = &crateCount;
  Text& mission = MakeLabel(e, hud, "Mission", plan.mission, Anchor::Top(), {0, -72}, {1200, 42}, 30);
  // The timers run in level time, so they live outside the interface (a
  // pause stops what is not interface).
  GameObject& hudTimers = e.CreateObject("HudTimers");
  auto& missionTimer = hudTimers.AddComponent<TextTimer>();
  missionTimer.Missiontext = &mission;
  missionTimer.timeLeft = 5.0f;
  Text& keysHint = MakeLabel(e, hud, "Keys", "WASD or arrows: move   Space: jump   Shift: run   Esc / P: pause",
                             Anchor::Bottom(), {0, 14}, {1200, 32}, 22, {1, 1, 1, 0.85f});

  auto& nav = hud.AddComponent<LoadNewScene>();
  Ref<LoadNewScene> n(&nav);
  Ref<GameEnd> end(timerObj.GetComponent<GameEnd>());
  Ref<TimeWarning> warn(&warning);
  // Shown after a few seconds: a way out for a player who is stuck.
  Button& giveUp = MakeButton(
      e, hud, "GiveUp", "Give up", {{1, 1}, {1, 1}, {1, 1}}, {-20, -20}, {220, 56},
      [end, warn] {
        if (!end) return;
        if (warn) warn->NoteLoss("You gave up.");
        end->GameLose();
      },
      24);
  giveUp.gameObject().SetActive(false);
  auto& giveUpTimer = hudTimers.AddComponent<ButtonTimer>();
  giveUpTimer.gameObjects = &giveUp.gameObject();
  giveUpTimer.timeLeft = 5.0f;

  GameObject& panel =
      MakePanel(e, hud, "GameoverPanel", Anchor::Centre(), {0, 0}, {640, 380}, {0.08f, 0.05f, 0.06f, 0.92f});
  Text& message = MakeLabel(e, panel, "Message", "", Anchor::Top(), {0, -30}, {600, 90}, 64, {1, 0.4f, 0.35f, 1});
  Text& reason = MakeLabel(e, panel, "Reason", "", Anchor::Top(), {0, -125}, {600, 50}, 30, {1, 0.85f, 0.8f, 1});
  Ref<Checkpoints> cps(&checkpoints);
  Button& retry = MakeButton(e, panel, "Retry", "Retry", Anchor::Bottom(), {-150, 50}, {260, 70}, [n, levelName, cps] {
    // From the last flag when one was reached, else from the start.
    if (cps && cps->Respawn()) return;
    if (n) n->LoadAnyScene(levelName);
  });
  Button& home = MakeButton(e, panel, "Home", "Home", Anchor::Bottom(), {150, 50}, {260, 70}, [n] {
    if (n) n->LoadAnyScene("MyHome");
  });
  panel.SetActive(false);
  checkpoints.tryAgainPanel = &panel;
  // Digits count the shown buttons: 1 and 2 on the panel, else 1 gives up.
  AddMenuKeys(hud, {&retry, &home, &giveUp});
  // The arrows and a pad's A walk and jump until the panel is up.
  hud.GetComponent<MenuKeys>()->navigateOnlyWhile = &panel;

  // The pause panel has its own keys (it is only updated while shown); the
  // level's keys rest meanwhile, so a digit presses one button only.
  GameObject& pausePanel =
      MakePanel(e, hud, "PausePanel", Anchor::Centre(), {0, 0}, {520, 420}, {0.06f, 0.07f, 0.1f, 0.92f});
  MakeLabel(e, pausePanel, "Title", "Paused", Anchor::Top(), {0, -30}, {500, 80}, 60, {1, 0.9f, 0.55f, 1});
  auto& pause = hud.AddComponent<LevelPause>();
  Ref<LevelPause> pauseRef(&pause);
  Button& resume = MakeButton(e, pausePanel, "Resume", "Resume", Anchor::Top(), {0, -130}, {360, 66}, [pauseRef] {
    if (pauseRef) pauseRef->Resume();
  });
  Button& again = MakeButton(e, pausePanel, "Retry", "Retry", Anchor::Top(), {0, -210}, {360, 66}, [n, levelName] {
    if (n) n->LoadAnyScene(levelName);
  });
  Button& leave = MakeButton(e, pausePanel, "Home", "Home", Anchor::Top(), {0, -290}, {360, 66}, [n] {
    if (n) n->LoadAnyScene("MyHome");
  });
  AddMenuKeys(pausePanel, {&resume, &again, &leave});
  pausePanel.SetActive(false);
  pause.panel = &pausePanel;
  pause.tryAgainPanel = &panel;
  pause.levelKeys = hud.GetComponent<MenuKeys>();

  // Touch: a stick and a jump button, off while a panel is up.
  auto& touch = hud.AddComponent<TouchControls>();
  touch.canvas = &hud;
  touch.blockers = {&panel, &pausePanel};
  touch.keyHints = {&keysHint.gameObject()};
  touch.buttons = {{.name = "TouchJump",
                    .icon = TouchIcon::Jump,
                    .label = "Jump",
                    .offset = {-170, 190},
                    .size = 190,
                    .button = "Jump"},
                   {.name = "TouchPause",
                    .icon = TouchIcon::Pause,
                    .corner = {1, 1},
                    .offset = {-75, -210},
                    .size = 96,
                    .key = KeyCode::P}};

  // ---- the player ----------------------------------------------------------------
  GameObject& spawn = e.CreateObject("SpawnPoint");
  spawn.transform().SetPosition({0, 1.05f, 0});
  auto& select = e.CreateObject("CharacterSelect").AddComponent<CharacterSelect>();
  select.spawnpoint = &spawn.transform();
  for (int k = 0; k < CampaignAssets::kCharacterCount; ++k)
    *select.CharTemplate(k) = PlayerTemplate(k, &panel, &message, &retry, &reason);
  e.EndConstruction();
}

}  // namespace

void BuildLevel1Scene(Engine& e) { BuildLevel(e, LevelCourse(1)); }
void BuildLevel2Scene(Engine& e) { BuildLevel(e, LevelCourse(2)); }
void BuildLevel3Scene(Engine& e) { BuildLevel(e, LevelCourse(3)); }
void BuildLevel4Scene(Engine& e) { BuildLevel(e, LevelCourse(4)); }

}  // namespace bh::content
