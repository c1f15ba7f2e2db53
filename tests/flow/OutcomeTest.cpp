/*
 * Plays the ways a level can end and checks what is stored and which scene follows. `Open` builds
 * a scene from a test's builder under a chosen name, and the name matters because the level number
 * is taken from it. A win is recorded at once, the objects are cleared at the end of the frame,
 * and the next scene opens one frame later; a loss takes the same path without a record. A dead
 * zone only shows a panel. Triggers are called directly, except in the last test, where a walking
 * body meets them through physics.
 */
#include <gtest/gtest.h>

#include "flow/ButtonTimer.h"
#include "flow/Collide.h"
#include "flow/DoorWin.h"
#include "flow/FinishLevel.h"
#include "flow/GameEnd.h"
#include "flow/GameOverTimer.h"
#include "flow/LevelResult.h"
#include "flow/TextTimer.h"
#include "flow/WinControl.h"
#include "flow/WinTimer.h"
#include "platform/engine/MemoryPrefs.h"
#include "platform/physics/Physics.h"
#include "support/TestSupport.h"

namespace bh {
namespace {

// Five scene names share the one builder in `level`, so the same content can run under different
// names.
class OutcomeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Positions count from zero, and tests rely on `Loading` being 1 and `LV2` being 3, so a new
    // entry above them breaks those checks.
    engine.SetBuildList({{"Title", nullptr},
                         {"Loading", nullptr},
                         {"LV1", [this](Engine& e) { Level(e); }},
                         {"LV2", [this](Engine& e) { Level(e); }},
                         {"LV", [this](Engine& e) { Level(e); }},
                         {"LV2b", [this](Engine& e) { Level(e); }},
                         {"Arena", [this](Engine& e) { Level(e); }},
                         {"Win", nullptr},
                         {"GameOver", nullptr}});
  }
  void Level(Engine& e) {
    if (level) level(e);
  }
  void Open(const std::string& name, std::function<void(Engine&)> build) {
    level = std::move(build);
    engine.LoadSceneNow(name);
  }
  // `Find` passes over inactive objects, so false means destroyed or merely hidden.
  bool Has(const std::string& name) const { return engine.Find(name) != nullptr; }
  int Saves() { return static_cast<MemoryPreferenceStore&>(engine.prefs()).saveCount; }

  Engine engine;
  std::function<void(Engine&)> level;
};

// The level rises by one only while it is below 4: a missing value counts as 0 and gives 1, 3
// gives 4, 4 stays, and 7 is not pulled down. A negative value rises too, -2 to -1.
TEST_F(OutcomeTest, WinScreenRaisesTheLevelUpToTheLastAndReturnsToTheHub) {
  struct Case {
    std::optional<int> before;
    int after;
  };
  for (Case c : {Case{std::nullopt, 1}, Case{3, 4}, Case{4, 4}, Case{7, 7}, Case{-2, -1}}) {
    engine.prefs().DeleteAll();
    if (c.before) engine.prefs().SetInt("LEVEL", *c.before);
    Open("Arena", [](Engine& e) { e.CreateObject("win").AddComponent<WinControl>(); });
    // Taken after the scene is open, so only the button's own save is counted. One is made even
    // when the level stays the same.
    int saves = Saves();
    auto& win = *engine.FindObjectOfType<WinControl>();
    win.Tolevelselect();
    EXPECT_EQ(win.levelx, c.after);
    EXPECT_EQ(engine.prefs().GetInt("LEVEL"), c.after);
    EXPECT_EQ(Saves(), saves + 1);
    engine.Step(0.02f);
    EXPECT_EQ(engine.activeSceneIndex(), 1);
  }
}

TEST_F(OutcomeTest, LossTimerFiresInTheFirstFramePastItsValueAndClearsEverything) {
  Open("LV1", [](Engine& e) {
    auto& t = e.CreateObject("clock");
    t.AddComponent<GameEnd>();
    t.AddComponent<GameOverTimer>();
    e.CreateObject("scenery");
    e.DontDestroyOnLoad(e.CreateObject("survivor"));
  });
  auto& timer = *engine.FindObjectOfType<GameOverTimer>();
  // Ten frames of 0.5 take the timer from its default 5 to exactly 0. Halves are exact in binary,
  // so no rounding blurs the edge.
  for (int i = 0; i < 10; ++i) engine.Step(0.5f);
  EXPECT_EQ(timer.timeLeft, 0.0f);  // exactly 0 does not fire
  EXPECT_TRUE(Has("scenery"));
  EXPECT_TRUE(Has("survivor"));
  engine.Step(0.5f);
  // Cleared at the end of that frame, the survivor included.
  EXPECT_FALSE(Has("scenery"));
  // `DontDestroyOnLoad` keeps an object through a scene change, not through this clearing.
  EXPECT_FALSE(Has("survivor"));
  EXPECT_FALSE(Has("clock"));
  EXPECT_EQ(engine.activeSceneName(), "LV1");
  engine.Step(0.5f);
  EXPECT_EQ(engine.activeSceneName(), "GameOver");
  EXPECT_FALSE(engine.prefs().HasKey("isFinished1"));  // a loss records nothing
}

// Past its value each timer sets its target again every frame, so a change made from outside lasts
// only until the next one. The text goes at 3.25 and the buttons come at 5.25, the first frames
// beyond 3 and 5.
TEST_F(OutcomeTest, RevealTimersActInTheFirstFramePastTheirValueAndKeepActing) {
  Open("Arena", [](Engine& e) {
    auto& mission = e.CreateObject("mission").AddComponent<Text>();
    auto& buttons = e.CreateObject("buttons");
    buttons.SetActive(false);
    auto& tt = e.CreateObject("tt").AddComponent<TextTimer>();
    tt.Missiontext = mission;
    auto& bt = e.CreateObject("bt").AddComponent<ButtonTimer>();
    bt.gameObjects = &buttons;
  });
  Text& mission = *engine.Find("mission")->GetComponent<Text>();
  GameObject* buttons = nullptr;
  // The buttons start hidden, where `Find` does not see them, so all objects are searched by name.
  for (GameObject* o : engine.AllObjects())
    if (o->name == "buttons") buttons = o;
  ASSERT_NE(buttons, nullptr);
  for (int i = 0; i < 12; ++i) engine.Step(0.25f);  // 3.0 s: mission line still there
  EXPECT_TRUE(mission.enabled);
  engine.Step(0.25f);
  EXPECT_FALSE(mission.enabled);
  mission.enabled = true;  // something shows it again: the next frame hides it again
  engine.Step(0.25f);
  EXPECT_FALSE(mission.enabled);
  while (engine.time() < 5.0 - 1e-9) engine.Step(0.25f);
  EXPECT_FALSE(buttons->activeSelf());
  engine.Step(0.25f);
  EXPECT_TRUE(buttons->activeSelf());
  buttons->SetActive(false);
  engine.Step(0.25f);
  EXPECT_TRUE(buttons->activeSelf());
}

// Each frame takes off 4: from 10 to 6, to 2, then to -2, which becomes 300 in the same frame, and
// then 296.
TEST_F(OutcomeTest, WinTimerOnlyEverRestartsAtThreeHundred) {
  Open("Arena", [](Engine& e) { e.CreateObject("wt").AddComponent<WinTimer>().timeLeft = 10; });
  auto& wt = *engine.FindObjectOfType<WinTimer>();
  std::vector<float> seen;
  for (int i = 0; i < 4; ++i) {
    engine.Step(4.0f);
    seen.push_back(wt.timeLeft);
  }
  EXPECT_EQ(seen, (std::vector<float>{6, 2, 300, 296}));
  wt.timeLeft = 4;
  engine.Step(4.0f);  // reaching exactly 0 restarts too
  EXPECT_EQ(wt.timeLeft, 300.0f);
  // Twelve frames of 50 make two whole countdowns from 300, and neither may change the scene.
  engine.RunFor(600, 50.0f);
  EXPECT_EQ(engine.activeSceneName(), "Arena");
  wt.PopupClosedMethod();
  EXPECT_TRUE(engine.log.Contains("Popup Closed -> Resume Game"));
}

TEST_F(OutcomeTest, DoorIgnoresEverythingButThePlayer) {
  Open("LV2", [](Engine& e) {
    auto& door = e.CreateObject("door");
    door.AddComponent<BoxCollider>().isTrigger = true;
    door.AddComponent<DoorWin>();
    auto& crate = e.CreateObject("crate");
    crate.tag = "Enemy";
    crate.AddComponent<BoxCollider>();
    auto& untagged = e.CreateObject("ball");
    untagged.AddComponent<BoxCollider>();
    auto& player = e.CreateObject("hero");
    player.tag = "Player";
    player.AddComponent<BoxCollider>();
  });
  auto& door = *engine.FindObjectOfType<DoorWin>();
  door.OnTriggerEnter(*engine.Find("crate")->GetComponent<Collider>());
  door.OnTriggerEnter(*engine.Find("ball")->GetComponent<Collider>());
  // Two frames, because after a win the scene changes only in the second.
  engine.Step(0.02f);
  engine.Step(0.02f);
  EXPECT_EQ(engine.activeSceneName(), "LV2");
  EXPECT_TRUE(Has("door"));
  EXPECT_FALSE(engine.prefs().HasKey("isFinished2"));

  door.OnTriggerEnter(*engine.Find("hero")->GetComponent<Collider>());
  // Read before any step: the record is written within the trigger call, while the level still
  // stands.
  EXPECT_EQ(engine.prefs().GetInt("isFinished2"), 1);
  EXPECT_EQ(engine.prefs().GetInt("startsCount2"), 3);  // no loss timer in this level
  engine.Step(0.02f);
  EXPECT_FALSE(Has("door"));
  EXPECT_FALSE(Has("hero"));
  engine.Step(0.02f);
  EXPECT_EQ(engine.activeSceneName(), "Win");
}

TEST_F(OutcomeTest, DeadZoneShowsThePanelAndKeepsTheLevel) {
  Open("LV1", [](Engine& e) {
    auto& panel = e.CreateObject("panel");
    auto& rect = panel.AddComponent<RectTransform>();
    panel.SetActive(false);
    auto& message = e.CreateObject("message").AddComponent<Text>();
    auto& player = e.CreateObject("hero");
    player.tag = "Player";
    auto& collide = player.AddComponent<Collide>();
    collide.GameoverPanel = rect;
    collide.gameover = message;
    auto& pit = e.CreateObject("pit");
    pit.tag = "DeadZone";
    pit.AddComponent<BoxCollider>().isTrigger = true;
    auto& water = e.CreateObject("water");
    water.tag = "Deadzone";  // the tag must match exactly
    water.AddComponent<BoxCollider>().isTrigger = true;
  });
  engine.prefs().DeleteAll();
  auto& collide = *engine.FindObjectOfType<Collide>();
  Text& message = *engine.Find("message")->GetComponent<Text>();
  collide.OnTriggerEnter(*engine.Find("water")->GetComponent<Collider>());
  EXPECT_FALSE(engine.log.Contains("Chetroi"));
  EXPECT_EQ(engine.Find("panel"), nullptr);  // still hidden
  collide.OnTriggerEnter(*engine.Find("pit")->GetComponent<Collider>());
  EXPECT_TRUE(engine.log.Contains("Chetroi"));
  ASSERT_NE(engine.Find("panel"), nullptr);
  EXPECT_EQ(message.text, "Try Again");
  // Emptied to show that a second entry writes the message again.
  message.text = "";
  collide.OnTriggerEnter(*engine.Find("pit")->GetComponent<Collider>());
  EXPECT_EQ(message.text, "Try Again");
  EXPECT_EQ(engine.log.Count("Chetroi"), 2);
  engine.RunFor(1.0);
  EXPECT_EQ(engine.activeSceneName(), "LV1");
  EXPECT_TRUE(engine.prefs().Entries().empty());
}

// Stars follow the share of the start time that is left: two thirds or more gives 3, one third or
// more 2, less 1. From 90 the edges are 60 and 30. Without a timer the win earns 3, and a scene
// name without a level number records nothing but still leads to `Win`.
TEST_F(OutcomeTest, WinRecordsTheLevelWithStarsFromTheTimeLeft) {
  struct Case {
    const char* scene;
    std::optional<float> start;  // no loss timer when empty
    float left;
    std::optional<int> stars;  // nothing recorded when empty
    int level;
  };
  std::vector<Case> cases = {
      {"LV1", 90, 60, 3, 1},     // exactly two thirds
      {"LV1", 90, 59.5f, 2, 1},  // just under
      {"LV2", 90, 30, 2, 2},     // exactly one third
      {"LV2", 90, 29.5f, 1, 2},
      {"LV2", 5, 0, 1, 2},
      {"LV1", std::nullopt, 0, 3, 1},
      {"LV", 90, 80, std::nullopt, 0},
      {"LV2b", 90, 80, std::nullopt, 2},
      {"Arena", 90, 80, std::nullopt, 0},
  };
  for (const Case& c : cases) {
    engine.prefs().DeleteAll();
    Open(c.scene, [&c](Engine& e) {
      // `GameWin` is called on this object and not on the timer's, so the time left has to be
      // found across the scene.
      auto& end = e.CreateObject("end");
      end.AddComponent<GameEnd>();
      if (c.start) {
        auto& clock = e.CreateObject("clock");
        clock.AddComponent<GameEnd>();
        clock.AddComponent<GameOverTimer>().timeLeft = *c.start;
      }
    });
    // A frame of no length costs the timer nothing. If `timeLeft` were changed before it, the
    // remaining time would be taken for the start and the share would be wrong.
    engine.Step(0.0f);  // the timer takes its start value
    if (auto* t = engine.FindObjectOfType<GameOverTimer>()) t->timeLeft = c.left;
    engine.Find("end")->GetComponent<GameEnd>()->GameWin();
    SCOPED_TRACE(std::string(c.scene) + " left " + std::to_string(c.left));
    if (!c.stars) {
      EXPECT_TRUE(engine.prefs().Entries().empty());
    } else {
      std::string idx = std::to_string(c.level);
      EXPECT_EQ(engine.prefs().GetInt("isFinished" + idx), 1);
      EXPECT_EQ(engine.prefs().GetInt("startsCount" + idx), *c.stars);
    }
    engine.Step(0.02f);
    engine.Step(0.02f);
    EXPECT_EQ(engine.activeSceneName(), "Win");
  }
}

// The whole name must be `LV` in capitals and then digits only: a sign, a trailing space or a
// letter in front gives no level. 0 is a level, distinct from none, and a number too large for an
// int is refused, not wrapped.
TEST(LevelResultRule, LevelNumberComesFromTheSceneName) {
  struct Case {
    const char* name;
    std::optional<int> level;
  };
  for (Case c : {Case{"LV1", 1}, Case{"LV12", 12}, Case{"LV0", 0}, Case{"LV", std::nullopt}, Case{"Lv1", std::nullopt},
                 Case{"LV-1", std::nullopt}, Case{"LV1 ", std::nullopt}, Case{"XLV1", std::nullopt},
                 Case{"LV99999999999", std::nullopt}, Case{"SelectLevel", std::nullopt}})
    EXPECT_EQ(LevelNumberOfScene(c.name), c.level) << c.name;
}

TEST_F(OutcomeTest, FinishLevelNotesTheScenePosition) {
  Open("LV2", [](Engine& e) { e.CreateObject("fin").AddComponent<FinishLevel>(); });
  // `LV2` is fourth in the build list, position 3 from zero; the 2 in its name plays no part.
  EXPECT_EQ(engine.FindObjectOfType<FinishLevel>()->levelIndex, 3);
}

// ---- through the physics step ----------------------------------------------------

// Walks its character body along +x every physics step.
class Walker : public Behaviour {
 public:
  // Needs a `CharacterController` on the same object.
  void FixedUpdate() override { gameObject().GetComponent<CharacterController>()->Move({0.1f, 0, 0}); }
};

// One walk meets both triggers: the pit centred at x 3, then the door at x 8, which is 80 steps of
// 0.1 from the start. `Collide` sits on the walker and `DoorWin` on the trigger, so both sides of
// a contact must be told of it.
TEST_F(OutcomeTest, WalkingIntoTheDoorAndIntoADeadZoneThroughPhysics) {
  Open("LV1", [](Engine& e) {
    auto& panel = e.CreateObject("panel");
    auto& rect = panel.AddComponent<RectTransform>();
    panel.SetActive(false);
    auto& player = e.CreateObject("hero");
    player.tag = "Player";
    player.transform().SetPosition({0, 1, 0});
    player.AddComponent<CharacterController>();
    player.AddComponent<Walker>();
    // `gameover` is left unset here, and the panel must show all the same.
    player.AddComponent<Collide>().GameoverPanel = rect;
    auto& pit = e.CreateObject("pit");
    pit.tag = "DeadZone";
    pit.transform().SetPosition({3, 1, 0});
    pit.AddComponent<BoxCollider>().isTrigger = true;
    auto& door = e.CreateObject("door");
    door.transform().SetPosition({8, 1, 0});
    door.AddComponent<BoxCollider>().isTrigger = true;
    door.AddComponent<DoorWin>();
  });
  ASSERT_TRUE(test::RunUntil(
      engine, [&] { return engine.log.Contains("Chetroi"); }, 3.0));
  EXPECT_NE(engine.Find("panel"), nullptr);
  EXPECT_EQ(engine.activeSceneName(), "LV1");
  ASSERT_TRUE(test::RunUntil(
      engine, [&] { return engine.activeSceneName() == "Win"; }, 5.0));
  EXPECT_EQ(engine.prefs().GetInt("isFinished1"), 1);
}

}  // namespace
}  // namespace bh
