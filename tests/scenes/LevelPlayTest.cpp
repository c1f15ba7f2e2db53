// The levels played in a headless engine: a bot drives each level's
// intended route and must win in a fair share of the time, a player who only
// holds forward and jumps must not, and the pieces the route relies on (the
// locked door, pickups, the pause) do what they promise.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "campaign/Prize.h"
#include "content/BuildList.h"
#include "content/behaviours/CampaignAudio.h"
#include "content/behaviours/KillTarget.h"
#include "content/behaviours/LevelFeedback.h"
#include "content/behaviours/LevelMotor.h"
#include "content/behaviours/LevelPause.h"
#include "content/behaviours/LevelPieces.h"
#include "content/scenes/LevelCourse.h"
#include "flow/GameOverTimer.h"
#include "level/FireBullet.h"
#include "platform/services/SettingsService.h"
#include "scenes/RouteBot.h"
#include "support/TestSupport.h"

namespace bh {
namespace {

using content::LevelCourse;
using content::LevelMotor;
using content::MovingPlatform;

class LevelPlayTest : public ::testing::Test {
 protected:
  LevelPlayTest() { engine.SetBuildList(content::GameBuildList()); }

  void Open(int level) {
    engine.LoadSceneNow("LV" + std::to_string(level));
    engine.Step(1.0f / 60);
  }
  GameObject* Player() const { return engine.FindWithTag("Player"); }
  LevelMotor* Motor() const {
    GameObject* p = Player();
    return p ? p->GetComponent<LevelMotor>() : nullptr;
  }
  GameOverTimer* Timer() const { return engine.FindObjectOfType<GameOverTimer>(); }
  bool PanelShown() const { return engine.Find("GameoverPanel") != nullptr; }
  void Release() {
    engine.input.SetAxis("Horizontal", 0);
    engine.input.SetAxis("Vertical", 0);
    engine.input.SetButton("Jump", false);
    engine.input.SetKey(KeyCode::LeftShift, false);
  }
  // A bullet through the character, as a tower's passes; empty once spent.
  Ref<GameObject> ShootThroughPlayer() {
    GameObject& b = engine.CreateObject("TestBullet");
    b.tag = content::kBulletTag;
    b.transform().SetPosition(Player()->transform().position());
    b.AddComponent<BoxCollider>().isTrigger = true;
    b.AddComponent<Rigidbody>().useGravity = false;
    Ref<GameObject> bullet(&b);
    engine.RunFor(0.1);
    return bullet;
  }
  void Press(KeyCode k) {
    engine.input.SetKey(k, true);
    engine.Step(1.0f / 60);
    engine.input.SetKey(k, false);
    engine.Step(1.0f / 60);
  }

  Engine engine;
};

// The route is the level's real way through: every jump, ride and dodge is
// made by the same motor and physics a player has. At this good pace each
// level takes between half and four fifths of its timer.
TEST_F(LevelPlayTest, ABotWinsEachLevelAlongItsRouteInAFairShareOfTheTime) {
  for (int n = 1; n <= 4; ++n) {
    SCOPED_TRACE("LV" + std::to_string(n));
    const float limit = LevelCourse(n).timeLimit;
    Open(n);
    const double start = engine.time();
    test::RouteBot bot(engine, n);
    ASSERT_EQ(bot.Play(limit + 2), test::RouteBot::State::Won) << bot.trouble;
    const double seconds = engine.time() - start;
    const double share = seconds / limit;
    std::printf("LV%d route: %.1f s of %.0f s (%.0f %%)\n", n, seconds, limit, share * 100);
    EXPECT_GE(share, 0.5);
    EXPECT_LE(share, 0.8);
    EXPECT_EQ(engine.prefs().GetInt("isFinished" + std::to_string(n)), 1);
  }
}

// The lazy ways through never reach the door: holding forward (running),
// forward and to one side, with jumps whenever possible or every half
// second. The crates lie off the way and the wide pits need the ferries.
TEST_F(LevelPlayTest, HoldingForwardAndJumpingLosesEveryLevel) {
  struct Lazy {
    const char* what;
    float sideways;
    int jumpEvery;  // frames; 0 never
  };
  for (const Lazy& lazy : {Lazy{"forward, jumping all the time", 0, 20},
                           {"forward", 0, 0},
                           {"forward and left", -0.5f, 0},
                           {"forward and right", 0.5f, 0},
                           {"forward, a jump every half second", 0, 30},
                           {"forward and right, a jump every half second", 0.5f, 30}}) {
    for (int n = 1; n <= 4; ++n) {
      SCOPED_TRACE(std::string(lazy.what) + ", LV" + std::to_string(n));
      Open(n);
      const float limit = LevelCourse(n).timeLimit;
      engine.input.SetAxis("Vertical", 1);
      engine.input.SetAxis("Horizontal", lazy.sideways);
      engine.input.SetKey(KeyCode::LeftShift, true);
      bool lost = false;
      for (int frame = 0; frame < int((limit + 2) * 60) && !lost; ++frame) {
        engine.input.SetButton("Jump", lazy.jumpEvery > 0 && frame % lazy.jumpEvery < lazy.jumpEvery / 2);
        engine.Step(1.0f / 60);
        ASSERT_NE(engine.activeSceneName(), "Win");
        lost = PanelShown() || engine.activeSceneName() == "GameOver";
      }
      Release();
      EXPECT_TRUE(lost);
    }
  }
}

TEST_F(LevelPlayTest, TheDoorStaysShutUntilEveryCrateIsSmashedAndCountsThem) {
  Open(1);
  const content::Course& course = LevelCourse(1);
  const std::string total = std::to_string(course.crates.size());
  ASSERT_GE(course.crates.size(), 2u);
  GameObject* count = engine.Find("CrateCount");
  ASSERT_NE(count, nullptr);
  EXPECT_EQ(count->GetComponent<Text>()->text, "Crates 0 / " + total);
  // Straight to the doorway: the gate is solid and the door does nothing.
  Player()->transform().SetPosition(course.door + Vector3{0, 1.05f, -2.5f});
  engine.input.SetAxis("Vertical", 1);
  engine.RunFor(1.5);
  Release();
  EXPECT_EQ(engine.activeSceneName(), "LV1");
  EXPECT_LT(Player()->transform().position().z, course.door.z);
  // All but one smashed: still shut, and the count follows.
  for (size_t i = 0; i + 1 < course.crates.size(); ++i) {
    Player()->transform().SetPosition(course.crates[i] + Vector3{0, 0.55f, 0});
    engine.RunFor(0.2);
    EXPECT_EQ(count->GetComponent<Text>()->text, "Crates " + std::to_string(i + 1) + " / " + total);
  }
  EXPECT_NE(engine.Find("DoorGate"), nullptr);
  Player()->transform().SetPosition(course.crates.back() + Vector3{0, 0.55f, 0});
  engine.RunFor(0.2);
  EXPECT_EQ(engine.Find("DoorGate"), nullptr);
  EXPECT_EQ(count->GetComponent<Text>()->text, "Door open - go!");
  Player()->transform().SetPosition(course.door + Vector3{0, 1.05f, -2.5f});
  engine.input.SetAxis("Vertical", 1);
  EXPECT_TRUE(test::RunUntil(
      engine, [&] { return engine.activeSceneName() == "Win"; }, 2));
  Release();
}

TEST_F(LevelPlayTest, APickupAddsItsGoldOnTouchOnceAndCratesDropPickups) {
  Open(1);
  engine.prefs().SetInt("MONEY", 100);
  const Vector3 at = Player()->transform().position() + Vector3{0, 0, 3};
  engine.BeginConstruction();
  GameObject& coin = engine.CreateObject("Coin");
  coin.transform().SetPosition(at);
  auto& box = coin.AddComponent<BoxCollider>();
  box.size = {0.6f, 0.6f, 0.6f};
  box.isTrigger = true;
  coin.AddComponent<content::Pickup>().gold = 7;
  engine.EndConstruction();
  engine.RunFor(0.1);
  EXPECT_EQ(engine.prefs().GetInt("MONEY"), 100);  // not touched yet
  engine.input.SetAxis("Vertical", 1);
  engine.RunFor(1.0);
  Release();
  EXPECT_EQ(engine.prefs().GetInt("MONEY"), 107);
  EXPECT_EQ(engine.Find("Coin"), nullptr);
  engine.RunFor(0.5);
  EXPECT_EQ(engine.prefs().GetInt("MONEY"), 107);

  // A crate's remains are pickups: smash every crate of the level, walk over
  // the drops and the gold rises. The drops are drawn; the engine's one seed
  // makes every run of the test the same run, and with a coin at 70 % and a
  // gem at 25 % a crate only rarely leaves nothing, let alone all of them.
  engine.random.InitState(20270104);
  int before = engine.prefs().GetInt("MONEY");
  bool dropped = false;
  for (const Vector3& c : LevelCourse(1).crates) {
    Player()->transform().SetPosition(c + Vector3{0, 0.55f, 0});
    engine.RunFor(1.0);  // the drops settle under the player and are taken
    if (engine.prefs().GetInt("MONEY") > before) dropped = true;
  }
  EXPECT_TRUE(dropped);
  EXPECT_GT(engine.prefs().GetInt("MONEY"), before);
}

TEST_F(LevelPlayTest, PauseStopsTimeAndResumeGoesOnWhereItStopped) {
  Open(2);
  engine.input.SetAxis("Vertical", 1);
  engine.RunFor(0.5);
  Press(KeyCode::Escape);
  auto* pause = engine.FindObjectOfType<content::LevelPause>();
  ASSERT_TRUE(pause && pause->paused());
  ASSERT_NE(engine.Find("PausePanel"), nullptr);
  const float timeLeft = Timer()->timeLeft;
  const Vector3 at = Player()->transform().position();
  std::vector<std::pair<GameObject*, Vector3>> moving;
  for (GameObject* o : engine.AllActiveObjects())
    if (o->GetComponent<MovingPlatform>() || o->GetComponent<Rigidbody>())
      moving.push_back({o, o->transform().position()});
  ASSERT_FALSE(moving.empty());
  engine.RunFor(3.0);  // the forward key is still held
  EXPECT_EQ(Timer()->timeLeft, timeLeft);
  EXPECT_EQ(Player()->transform().position(), at);
  for (auto& [o, p] : moving) EXPECT_EQ(o->transform().position(), p) << o->name;
  EXPECT_EQ(engine.FindObjectsOfType<FireBullet>(false).size(), LevelCourse(2).guns.size());

  Press(KeyCode::Alpha1);  // Resume
  EXPECT_FALSE(pause->paused());
  EXPECT_EQ(engine.Find("PausePanel"), nullptr);
  engine.RunFor(0.5);
  EXPECT_NEAR(Timer()->timeLeft, timeLeft - 0.5f - 2.0f / 60, 0.05f);
  EXPECT_GT(Player()->transform().position().z, at.z + 1.0f);
  Release();

  // P pauses too, and P again resumes.
  Press(KeyCode::P);
  EXPECT_TRUE(pause->paused());
  Press(KeyCode::P);
  EXPECT_FALSE(pause->paused());
}

// Whatever a level adds around them, its door and its timer keep the rules:
// once the crates have opened it, the player inside the door's volume opens
// "Win" (a touch, no walk through needed), and the timer running out opens
// "GameOver", also while the Try Again panel shows.
TEST_F(LevelPlayTest, EveryLevelIsWonInsideItsDoorAndLostWhenItsTimerRunsOut) {
  for (int n = 1; n <= 4; ++n) {
    SCOPED_TRACE("LV" + std::to_string(n));
    Open(n);
    for (const Vector3& c : LevelCourse(n).crates) {
      Player()->transform().SetPosition(c + Vector3{0, 0.55f, 0});
      engine.RunFor(0.2);
    }
    ASSERT_EQ(engine.Find("DoorGate"), nullptr);
    Player()->transform().SetPosition(LevelCourse(n).door + Vector3{0, 1.05f, 0});
    EXPECT_TRUE(test::RunUntil(
        engine, [&] { return engine.activeSceneName() == "Win"; }, 0.5));

    Open(n);
    Player()->transform().SetPosition({0, -3.2f, 0});
    for (int i = 0; i < 60 && !PanelShown(); ++i) engine.Step(1.0f / 60);
    Timer()->timeLeft = 0.25f;
    EXPECT_TRUE(test::RunUntil(
        engine, [&] { return engine.activeSceneName() == "GameOver"; }, 1));
  }
}

// The panel after a fall is no pause: the loss timer counts on under it and
// still opens "GameOver" when it runs out.
TEST_F(LevelPlayTest, TheTryAgainPanelLeavesTheTimerRunningAndEscapeStillReachesTheAdManager) {
  Open(3);
  Player()->transform().SetPosition({0, -3.2f, 0});
  ASSERT_TRUE(test::RunUntil(
      engine, [&] { return PanelShown(); }, 1));
  EXPECT_NE(engine.Find("Reason")->GetComponent<Text>()->text.find("lava"), std::string::npos);
  const float timeLeft = Timer()->timeLeft;
  engine.RunFor(2.0);
  EXPECT_NEAR(Timer()->timeLeft, timeLeft - 2.0f, 0.05f);
  // No pause over the panel; the back key is the ad manager's as ever.
  Press(KeyCode::Escape);
  EXPECT_FALSE(engine.FindObjectOfType<content::LevelPause>()->paused());
  EXPECT_EQ(engine.activeSceneName(), "LV3");
  Timer()->timeLeft = 0.5f;
  ASSERT_TRUE(PanelShown());
  EXPECT_TRUE(test::RunUntil(
      engine, [&] { return engine.activeSceneName() == "GameOver"; }, 1.5));
}

}  // namespace
}  // namespace bh

namespace bh {
namespace {

std::vector<std::string> EffectsPlayed() {
  std::vector<std::string> out;
  if (auto* audio = content::CampaignAudio::ins.get())
    for (auto& c : audio->effects->TakeCommands())
      if (c.clip) out.push_back(c.clip->name);
  return out;
}
bool Has(const std::vector<std::string>& v, const std::string& s) {
  return std::find(v.begin(), v.end(), s) != v.end();
}

TEST_F(LevelPlayTest, LevelsPlayTheirMusicAndSoundTheJumpLandingAndLastSeconds) {
  Open(1);
  auto* audio = content::CampaignAudio::ins.get();
  ASSERT_NE(audio, nullptr);
  ASSERT_TRUE(audio->musicPlayer->clip);
  EXPECT_EQ(audio->musicPlayer->clip->name, "levelMusic");
  EXPECT_TRUE(audio->musicPlayer->music);
  EXPECT_TRUE(audio->musicPlayer->isPlaying());
  engine.RunFor(0.5);  // standing on the pad
  EffectsPlayed();
  engine.input.SetButton("Jump", true);
  engine.Step(1.0f / 60);
  engine.input.SetButton("Jump", false);
  engine.RunFor(1.5);
  std::vector<std::string> played = EffectsPlayed();
  EXPECT_TRUE(Has(played, "jump"));
  EXPECT_TRUE(Has(played, "land"));
  EXPECT_FALSE(Has(played, "tick"));
  Timer()->timeLeft = 10.5f;
  engine.RunFor(2.0);
  played = EffectsPlayed();
  EXPECT_EQ(std::count(played.begin(), played.end(), "tick"), 2);  // at 10 and at 9

  // The menus have their own piece; with the music off none plays.
  engine.LoadSceneNow("MyHome");
  engine.Step(1.0f / 60);
  EXPECT_EQ(content::CampaignAudio::ins->musicPlayer->clip->name, "menuMusic");
  content::CampaignAudio::musicLevel = 0;
  engine.LoadSceneNow("MyHome");
  engine.Step(1.0f / 60);
  content::CampaignAudio::musicLevel = 1;
  EXPECT_FALSE(content::CampaignAudio::ins->musicPlayer->isPlaying());
}

}  // namespace
}  // namespace bh

namespace bh {
namespace {

// The shop's two upgrades are read by the level: "STAMINA" sizes the run
// meter and "HP" the health the towers' bullets take.
TEST_F(LevelPlayTest, EachUpgradeChangesWhatItNames) {
  struct StaminaCase {
    int stamina;
    double runSeconds;  // drained at 25 a second
  };
  for (StaminaCase c : {StaminaCase{100, 4.0}, {150, 6.0}, {200, 8.0}}) {
    SCOPED_TRACE("STAMINA " + std::to_string(c.stamina));
    engine.prefs().SetInt("STAMINA", c.stamina);
    Open(1);
    engine.input.SetAxis("Vertical", 1);
    engine.input.SetKey(KeyCode::LeftShift, true);
    const double start = engine.time();
    // Kept on the start pad: running on the spot until winded.
    ASSERT_TRUE(test::RunUntil(
        engine,
        [&] {
          Player()->transform().SetPosition({0, 1.05f, 0});
          return Motor()->winded;
        },
        c.runSeconds + 2));
    EXPECT_NEAR(engine.time() - start, c.runSeconds, 0.1);
    EXPECT_EQ(Motor()->stamina, 0);
    // Walking while winded; standing refills it.
    engine.RunFor(0.5);
    EXPECT_FALSE(Motor()->running);
    Release();
    engine.RunFor(c.stamina / 30.0 + 0.2);
    EXPECT_FLOAT_EQ(Motor()->stamina, float(c.stamina));
  }

  struct HealthCase {
    int hp, hitsToFall;
  };
  for (HealthCase c : {HealthCase{100, 3}, {110, 4}, {200, 6}}) {
    SCOPED_TRACE("HP " + std::to_string(c.hp));
    engine.prefs().SetInt("HP", c.hp);
    Open(2);
    engine.log.Clear();
    int hits = 0;
    while (!PanelShown() && hits < 20) {
      // Once the character can be hurt again.
      Ref<GameObject> bullet = ShootThroughPlayer();
      ++hits;
      EXPECT_FALSE(bullet) << "a hit spends the bullet";
      engine.RunFor(1.0);
    }
    EXPECT_EQ(hits, c.hitsToFall);
    EXPECT_NE(engine.Find("Reason")->GetComponent<Text>()->text.find("bullets"), std::string::npos);
    // Bullets are not dead zones: Collide never saw them.
    EXPECT_FALSE(engine.log.Contains("Chetroi"));
  }
  engine.prefs().DeleteKey("HP");
  engine.prefs().DeleteKey("STAMINA");
}

// Two bullets in one moment cost one hit: the character is unharmed for a
// second after each.
TEST_F(LevelPlayTest, AHitLeavesTheCharacterUnharmedForAMoment) {
  Open(2);
  auto* hit = Player()->GetComponent<content::HitReaction>();
  ASSERT_NE(hit, nullptr);
  auto shoot = [&] { ShootThroughPlayer(); };
  shoot();
  EXPECT_FLOAT_EQ(hit->health, hit->maxHealth - hit->bulletDamage);
  shoot();
  EXPECT_FLOAT_EQ(hit->health, hit->maxHealth - hit->bulletDamage);
  engine.RunFor(1.0);
  shoot();
  EXPECT_FLOAT_EQ(hit->health, hit->maxHealth - 2 * hit->bulletDamage);
  // The HUD's bar follows.
  auto* fill = engine.Find("HealthBarFill")->GetComponent<RectTransform>();
  EXPECT_NEAR(fill->sizeDelta.x / 260.0f, hit->health / hit->maxHealth, 0.01f);
}

}  // namespace
}  // namespace bh

namespace bh {
namespace {

// Past a ferry a flag is reached; a fall after it retries from there in the
// same level with the clock running on, and before any flag Retry builds the
// level again from the start.
TEST_F(LevelPlayTest, RetryStartsFromTheLastCheckpointAndTheClockRunsOn) {
  const content::Course& course = LevelCourse(1);
  ASSERT_FALSE(course.checkpoints.empty());
  auto fallAndRetry = [&] {
    Player()->transform().SetPosition({Player()->transform().position().x, -3.2f, 0});
    EXPECT_TRUE(test::RunUntil(
        engine, [&] { return PanelShown(); }, 1));
    engine.Find("Retry")->GetComponent<Button>()->Click();
    engine.Step(1.0f / 60);
    engine.Step(1.0f / 60);
  };
  // No flag yet: a fresh level, its timer full again.
  Open(1);
  engine.RunFor(3.0);
  fallAndRetry();
  EXPECT_NEAR(Timer()->timeLeft, course.timeLimit, 0.1f);

  const Vector3 flag = course.checkpoints[0];
  Player()->transform().SetPosition(flag + Vector3{0, 1.05f, 0});
  engine.RunFor(0.5);
  const float before = Timer()->timeLeft;
  auto* crates = engine.FindObjectOfType<content::DoorLock>();
  fallAndRetry();
  EXPECT_EQ(engine.activeSceneName(), "LV1");
  EXPECT_EQ(engine.FindObjectOfType<content::DoorLock>(), crates) << "the same level goes on";
  EXPECT_FALSE(PanelShown());
  const Vector3 at = Player()->transform().position();
  EXPECT_LT(Vector3::Distance({at.x, 0, at.z}, {flag.x, 0, flag.z}), 0.3f);
  EXPECT_LT(Timer()->timeLeft, before) << "a checkpoint neither resets nor holds the loss timer";
  EXPECT_FLOAT_EQ(Player()->GetComponent<content::HitReaction>()->health,
                  Player()->GetComponent<content::HitReaction>()->maxHealth);
  // It walks on from there.
  engine.input.SetAxis("Vertical", 1);
  engine.RunFor(0.5);
  Release();
  EXPECT_GT(Player()->transform().position().z, flag.z + 1.0f);
}

}  // namespace
}  // namespace bh

namespace bh {
namespace {

// Each level's own piece does what it shows: the night course's cracked
// tiles give way under the feet and come back, the fort's plate opens its
// gate, and the sky course's wind pushes a character who does not lean.
TEST_F(LevelPlayTest, EachLevelsOwnMechanicWorks) {
  {
    SCOPED_TRACE("crumbling floor, LV2");
    Open(2);
    const content::Course& course = LevelCourse(2);
    auto it = std::find_if(course.floor.begin(), course.floor.end(), [](auto& b) { return b.crumbles; });
    ASSERT_NE(it, course.floor.end());
    Player()->transform().SetPosition(it->center + Vector3{0, 0.5f + 1.05f, 0});
    engine.RunFor(0.3);
    EXPECT_GT(Player()->transform().position().y, it->center.y) << "it holds for a moment";
    ASSERT_TRUE(test::RunUntil(
        engine, [&] { return PanelShown(); }, 3));
    const auto tiles = engine.FindObjectsOfType<content::CrumbleTile>();
    ASSERT_FALSE(tiles.empty());
    EXPECT_TRUE(
        std::any_of(tiles.begin(), tiles.end(), [](auto* t) { return t->state == content::CrumbleTile::State::Gone; }));
    engine.RunFor(4.0);
    EXPECT_TRUE(std::all_of(tiles.begin(), tiles.end(),
                            [](auto* t) { return t->state == content::CrumbleTile::State::Whole; }));
  }
  {
    SCOPED_TRACE("a plate opens the gate, LV3");
    Open(3);
    const content::Course& course = LevelCourse(3);
    ASSERT_EQ(course.switches.size(), 1u);
    const content::CourseSwitch& sw = course.switches[0];
    auto walkAtGate = [&] {
      Player()->transform().SetPosition(sw.gate + Vector3{0, 1.05f, -1.5f});
      engine.input.SetAxis("Vertical", 1);
      engine.RunFor(0.8);
      Release();
      return Player()->transform().position().z;
    };
    EXPECT_LT(walkAtGate(), sw.gate.z) << "shut before the plate";
    Player()->transform().SetPosition(sw.plate + Vector3{0, 1.05f, 0});
    engine.RunFor(1.5);
    EXPECT_EQ(engine.Find("SwitchGate0"), nullptr) << "sunk out of sight";
    EXPECT_GT(walkAtGate(), sw.gate.z + 0.5f);
  }
  {
    SCOPED_TRACE("wind, LV4");
    Open(4);
    const content::Course& course = LevelCourse(4);
    ASSERT_FALSE(course.winds.empty());
    const content::CourseWind& w = course.winds[0];
    Player()->transform().SetPosition({w.center.x, 1.05f + course.floor[0].center.y + 0.5f, w.center.z});
    const float x0 = Player()->transform().position().x;
    engine.RunFor(0.5);
    const float drift = Player()->transform().position().x - x0;
    EXPECT_GT(drift * w.force.x, 0.0f) << "pushed the way it blows";
    EXPECT_GT(std::fabs(drift), 0.3f);
  }
}

}  // namespace
}  // namespace bh

namespace bh {
namespace {

// The win screen's own counters run up to what Prize drew, and on again
// after a doubling, while Prize's widgets hold its exact numbers all along;
// the game-over screen names the level's time left and its best win.
TEST_F(LevelPlayTest, ResultScreensCountTheRewardsUpAndNameTheTimes) {
  engine.prefs().SetInt("PlayTime", 50);
  engine.prefs().SetInt(content::kWinLevelKey, 1);
  engine.prefs().SetFloat(content::kWinTimeLeftKey, 20);
  engine.LoadSceneNow("Win");
  engine.Step(1.0f / 60);
  auto* prize = engine.FindObjectOfType<Prize>();
  ASSERT_NE(prize, nullptr);
  ASSERT_GT(prize->goldprize, 0);
  auto text = [&](const char* name) { return engine.Find(name)->GetComponent<Text>()->text; };
  engine.RunFor(1.0);
  const int midway = std::stoi(text("GoldCount"));
  EXPECT_GT(midway, 0);
  EXPECT_LT(midway, prize->goldprize);
  ASSERT_TRUE(prize->goldnumber);
  EXPECT_EQ(prize->goldnumber->text, std::to_string(prize->goldprize));
  engine.RunFor(1.5);
  EXPECT_EQ(text("GoldCount"), std::to_string(prize->goldprize));
  EXPECT_EQ(text("SoulCount"), std::to_string(prize->soulprize));
  prize->Double();
  engine.RunFor(2.0);
  EXPECT_EQ(text("GoldCount"), std::to_string(prize->goldprize));

  engine.prefs().SetInt(content::kLossLevelKey, 2);
  engine.prefs().SetFloat(content::kLossTimeLeftKey, 0);
  engine.prefs().SetFloat(std::string(content::kBestTimeLeftPrefix) + "2", 14.2f);
  engine.LoadSceneNow("GameOver");
  engine.Step(1.0f / 60);
  EXPECT_EQ(text("Times"), "Level 2: 0 s left   -   best win: 15 s left");

  // Times the store hands back that no timer gives are shown as 0 and said.
  engine.prefs().SetFloat(content::kLossTimeLeftKey, std::numeric_limits<float>::quiet_NaN());
  engine.prefs().SetFloat(content::BestTimeLeftKey(2), std::numeric_limits<float>::infinity());
  engine.LoadSceneNow("GameOver");
  engine.Step(1.0f / 60);
  EXPECT_EQ(text("Times"), "Level 2: 0 s left   -   best win: 0 s left");
  EXPECT_TRUE(
      engine.log.ContainsError("The stored time \"LastLossTimeLeft\" is nan, which no level gives; shown as 0"));
}

}  // namespace
}  // namespace bh

namespace bh {
namespace {

// The towers' bullets: tagged for the hit handling, never "DeadZone"; a
// bright core in a darker rim in either palette, white on black in the
// colour-safe one.
TEST_F(LevelPlayTest, BulletsReadByBrightnessInEitherPalette) {
  auto luminance = [](Color c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; };
  for (const char* palette : {"standard", "colourSafe"}) {
    SCOPED_TRACE(palette);
    ASSERT_EQ(SettingsService::Writable(engine).Change(setting::kHazardPalette, palette), "");
    Open(2);
    auto* gun = engine.FindObjectOfType<FireBullet>();
    ASSERT_NE(gun, nullptr);
    GameObject& b = engine.Instantiate(gun->bullet, {0, 20, 0}, Quaternion::identity());
    EXPECT_EQ(b.tag, content::kBulletTag);
    std::vector<float> lights;
    for (MeshRenderer* r : b.GetComponentsInChildren<MeshRenderer>())
      if (r->material) lights.push_back(luminance(r->material->color));
    ASSERT_GE(lights.size(), 2u);
    const float core = *std::max_element(lights.begin(), lights.end());
    const float rim = *std::min_element(lights.begin(), lights.end());
    EXPECT_GT(core, 0.9f);
    EXPECT_LT(rim, 0.1f);
    if (std::string(palette) == "colourSafe") {
      EXPECT_FLOAT_EQ(core, 1.0f);
      EXPECT_FLOAT_EQ(rim, 0.0f);
    }
  }
  ASSERT_EQ(SettingsService::Writable(engine).Change(setting::kHazardPalette, "standard"), "");
}

}  // namespace
}  // namespace bh
