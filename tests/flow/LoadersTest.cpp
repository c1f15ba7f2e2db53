/*
 * Drives the components that move the game from scene to scene, on an engine stepped by hand.
 * `Open` puts a test's builder in `scene` and rebuilds `Start` at once; the test then finds the
 * components, steps the clock and reads the label, the preferences and the active scene's name. A
 * load asked for by a component shows only once a frame has been stepped, so checks often come in
 * pairs, the old scene and then the new one. Preferences that a component reads on creation must
 * be set before `Open`.
 */
#include <gtest/gtest.h>

#include "campaign/LevelSelectionLogic.h"
#include "flow/LoadLevel.h"
#include "flow/LoadMenu.h"
#include "flow/LoadNewScene.h"
#include "flow/LoadScene.h"
#include "flow/LoadingText.h"
#include "flow/SceneControl.h"
#include "flow/SceneLoader.h"
#include "flow/TitleScreenManager.h"
#include "platform/engine/MemoryPrefs.h"
#include "support/TestSupport.h"

namespace bh {
namespace {

// Empty named scenes stand for the real ones; the first builds whatever the
// test puts in `scene`.
class FlowTest : public ::testing::Test {
 public:
  void SetUp() override {
    // Looks up `scene` each time `Start` is built, so a test changes the content without a new
    // build list.
    std::vector<SceneEntry> list{{"Start", [this](Engine& e) {
                                    if (scene) scene(e);
                                  }}};
    // Positions follow this order from zero, so `Loading` is scene 1, which the title test checks.
    for (const char* name : {"Loading", "MyHome", "Shop", "Story1", "Story2", "Story3", "SelectLevel", "LV0", "LV1",
                             "LV3", "Win", "GameOver", "Elsewhere"})
      list.push_back({name, nullptr});
    engine.SetBuildList(list);
  }
  void Open(std::function<void(Engine&)> build) {
    scene = std::move(build);
    engine.LoadSceneNow("Start");
  }
  // Text and colour differ from what a loader writes, so an untouched label can be told from a
  // changed one, and a pulse that altered more than alpha would show.
  Text& Label(Engine& e) {
    auto& t = e.CreateObject("label").AddComponent<Text>();
    t.text = "scene text";
    t.color = Color{0.2f, 0.4f, 0.6f, 1.0f};
    return t;
  }
  // Frames of 0.25 s until the game clock reads t.
  void RunTo(double t) {
    while (engine.time() + 1e-9 < t) engine.Step(0.25f);
  }
  int Saves() { return static_cast<MemoryPreferenceStore&>(engine.prefs()).saveCount; }
  HeadlessPlatform& Device() { return static_cast<HeadlessPlatform&>(engine.platform()); }

  Engine engine;
  std::function<void(Engine&)> scene;
};

// Alpha climbs from 0 to 1 in one second and falls back in the next: at 1.25 it is 2 - 1.25 =
// 0.75, and at 101, an odd whole second, it is 1.
TEST_F(FlowTest, PulseIsATriangleWaveOfTheGameClock) {
  struct Case {
    double t;
    float alpha;
  };
  for (Case c : {Case{0, 0}, Case{0.5, 0.5}, Case{1, 1}, Case{1.25, 0.75}, Case{2, 0}, Case{2.5, 0.5}, Case{3, 1},
                 Case{3.5, 0.5}, Case{101, 1}})
    EXPECT_FLOAT_EQ(LoadingPulseAlpha(c.t), c.alpha) << "t " << c.t;
}

// The pulse follows the game clock, so each case starts a fresh game.
void PressAnywhere(FlowTest& f, Engine& engine, std::optional<int> stored, const std::string& target) {
  if (stored) engine.prefs().SetInt("LEVEL", *stored);
  f.Open([&f](Engine& e) { e.CreateObject("loader").AddComponent<SceneLoader>().loadingText = f.Label(e); });
  auto& loader = *engine.FindObjectOfType<SceneLoader>();
  Text& label = *engine.Find("label")->GetComponent<Text>();
  engine.RunFor(1.0, 0.25f);
  EXPECT_FALSE(loader.loadScene);  // waits for a press
  EXPECT_EQ(label.text, "scene text");
  EXPECT_EQ(label.color.a, 1.0f);

  engine.input.SetMouseButton(0, true);
  engine.Step(0.25f);  // pressed at t = 1.25
  EXPECT_TRUE(loader.loadScene);
  EXPECT_EQ(label.text, "Loading...");
  // The clock stands at 1.25, on the falling half of the wave. A pulse timed from the press itself
  // would start at 0 here.
  EXPECT_FLOAT_EQ(label.color.a, 0.75f);
  EXPECT_FLOAT_EQ(label.color.g, 0.4f);
  EXPECT_EQ(loader.levelx, stored.value_or(0));

  // A second press during the wait starts nothing: a second routine would
  // read the changed counter and load another level.
  engine.prefs().SetInt("LEVEL", 1);
  // Released for one frame, so that the next one sees a fresh press and not a button held down.
  engine.input.SetMouseButton(0, false);
  engine.Step(0.25f);
  engine.input.SetMouseButton(0, true);
  engine.Step(0.25f);
  EXPECT_EQ(loader.levelx, stored.value_or(0));
  f.RunTo(2.5);
  EXPECT_FLOAT_EQ(label.color.a, 0.5f);
  f.RunTo(3.0);
  EXPECT_FLOAT_EQ(label.color.a, 1.0f);
  f.RunTo(3.5);
  EXPECT_FLOAT_EQ(label.color.a, 0.5f);
  f.RunTo(4.0);
  EXPECT_EQ(engine.activeSceneName(), "Start");
  engine.Step(0.25f);  // 4.25: three seconds after the press the load starts
  EXPECT_EQ(engine.activeSceneName(), "Start");
  // A load started in one frame shows in the next, so the scene changes at 4.5.
  engine.Step(0.25f);
  EXPECT_EQ(engine.activeSceneName(), target);
}

// The counter becomes 1 during the wait, so a loader that read it late would end in `LV1`, not
// `LV0`.
TEST_F(FlowTest, PressAnywhereWithNoStoredLevelLoadsLevelZero) { PressAnywhere(*this, engine, std::nullopt, "LV0"); }
TEST_F(FlowTest, PressAnywhereLoadsTheStoredLevelOnceAfterThreeSeconds) { PressAnywhere(*this, engine, 3, "LV3"); }

// These loaders need no press, so the three seconds run from their first frame: opened at 0, begun
// at 0.25, load started at 3.25, new scene at 3.5.
TEST_F(FlowTest, MenuAndNamedLoadersStartAtOnceAndOpenTheirTargets) {
  struct Case {
    std::function<void(Engine&, Text&)> place;
    const char* target;
  };
  std::vector<Case> cases = {
      {[](Engine& e, Text& t) { e.CreateObject("m").AddComponent<LoadMenu>().loadingText = t; }, "MyHome"},
      {[](Engine& e, Text& t) {
         auto& l = e.CreateObject("s").AddComponent<LoadScene>();
         l.tscene = "Elsewhere";
         l.loadingText = t;
       },
       "Elsewhere"},
  };
  for (const Case& c : cases) {
    Open([&](Engine& e) { c.place(e, Label(e)); });
    // The clock runs on from one case to the next, so the wait is counted from here.
    double opened = engine.time();
    Text& label = *engine.Find("label")->GetComponent<Text>();
    engine.Step(0.25f);
    EXPECT_EQ(label.text, "Loading...");
    EXPECT_FLOAT_EQ(label.color.a, LoadingPulseAlpha(engine.time()));
    while (engine.time() < opened + 3.25 - 1e-9) engine.Step(0.25f);
    EXPECT_EQ(engine.activeSceneName(), "Start");
    engine.Step(0.25f);
    EXPECT_EQ(engine.activeSceneName(), c.target);
  }
}

// `LoadingText` watches the flag `text` of the map object it points to, and changes the label once
// that is set. It starts no load, so `Start` is still open ten seconds later.
TEST_F(FlowTest, LoadingTextWaitsForTheMapAndLoadsNothingItself) {
  Open([this](Engine& e) {
    auto& map = e.CreateObject("map").AddComponent<LevelSelectionLogic>();
    auto& lt = e.CreateObject("lt").AddComponent<LoadingText>();
    lt.Level = map;
    lt.loadingText = Label(e);
  });
  auto& map = *engine.FindObjectOfType<LevelSelectionLogic>();
  auto& lt = *engine.FindObjectOfType<LoadingText>();
  Text& label = *engine.Find("label")->GetComponent<Text>();
  engine.RunFor(5.0, 0.25f);
  EXPECT_FALSE(lt.loadScene);
  EXPECT_EQ(label.text, "scene text");
  EXPECT_EQ(label.color.a, 1.0f);
  map.text = true;
  engine.Step(0.25f);
  EXPECT_TRUE(lt.loadScene);
  EXPECT_EQ(label.text, "Loading...");
  engine.RunFor(10.0, 0.25f);
  EXPECT_EQ(engine.activeSceneName(), "Start");
  EXPECT_TRUE(engine.log.lines().empty());
}

TEST_F(FlowTest, StoryCounterCountsEachStorySceneAndSavesFirst) {
  // Three story scenes in a row, each with its "next" control.
  std::vector<SceneEntry> list = engine.buildList();
  for (int i = 1; i <= 3; ++i) {
    std::string next = i < 3 ? "Story" + std::to_string(i + 1) : "Loading";
    // `next` is captured by value, since the loop's string is gone by the time the scene is built.
    list[engine.SceneIndexOf("Story" + std::to_string(i))].build = [next](Engine& e) {
      e.CreateObject("next").AddComponent<SceneControl>().scene = next;
    };
  }
  engine.SetBuildList(list);
  engine.LoadSceneNow("Story1");
  for (int i = 1; i <= 3; ++i) {
    auto* control = engine.FindObjectOfType<SceneControl>();
    ASSERT_NE(control, nullptr);
    // The control already holds the counter when it is found: 0, 1 and 2, before its own call
    // makes it 1, 2 and 3.
    EXPECT_EQ(control->story, i - 1);
    control->LoadScene();
    EXPECT_EQ(engine.prefs().GetInt("Story"), i);
    EXPECT_EQ(Saves(), i);
    EXPECT_EQ(engine.activeSceneName(), "Story" + std::to_string(i));  // switches at the end of the frame
    engine.Step(0.02f);
  }
  EXPECT_EQ(engine.activeSceneName(), "Loading");
  EXPECT_EQ(engine.prefs().GetInt("Story"), 3);
}

// Below 2 the counter leads to `Story1`, from 2 on to the map; 1 and 2 test the edge. It must be
// stored before `Open`, because the hub does not read it again.
TEST_F(FlowTest, HubButtonsPickStoryOrMapByTheCounterTakenAtCreation) {
  struct Case {
    bool stored;
    int story;
    const char* target;
  };
  for (Case c : {Case{false, 0, "Story1"}, Case{true, 1, "Story1"}, Case{true, 2, "SelectLevel"},
                 Case{true, 5, "SelectLevel"}}) {
    engine.prefs().DeleteAll();
    if (c.stored) engine.prefs().SetInt("Story", c.story);
    Open([](Engine& e) { e.CreateObject("hub").AddComponent<LoadNewScene>(); });
    engine.FindObjectOfType<LoadNewScene>()->Tolevelselect();
    engine.Step(0.02f);
    EXPECT_EQ(engine.activeSceneName(), c.target) << "story " << c.story;
  }

  // A counter raised after the hub object exists is not seen by it.
  engine.prefs().SetInt("Story", 1);
  Open([](Engine& e) {
    e.CreateObject("hub").AddComponent<LoadNewScene>();
    e.CreateObject("ctl").AddComponent<SceneControl>().scene = "Shop";
  });
  engine.FindObjectOfType<SceneControl>()->LoadScene();
  EXPECT_EQ(engine.prefs().GetInt("Story"), 2);
  // The story counter stops at the edge of the int range rather than wrapping.
  engine.prefs().SetInt("Story", INT32_MAX);
  Open([](Engine& e) { e.CreateObject("ctl").AddComponent<SceneControl>().scene = "Shop"; });
  engine.FindObjectOfType<SceneControl>()->LoadScene();
  EXPECT_EQ(engine.prefs().GetInt("Story"), INT32_MAX);
  // The hub is created while the counter is 1, then the control raises it to 2. A hub that read it
  // afresh would open `SelectLevel`.
  engine.prefs().SetInt("Story", 1);
  Open([](Engine& e) {
    e.CreateObject("hub").AddComponent<LoadNewScene>();
    e.CreateObject("ctl").AddComponent<SceneControl>().scene = "Shop";
  });
  engine.FindObjectOfType<SceneControl>()->LoadScene();
  engine.FindObjectOfType<LoadNewScene>()->Tolevelselect();  // asked last in the frame, so it wins
  engine.Step(0.02f);
  EXPECT_EQ(engine.activeSceneName(), "Story1");

  Open([](Engine& e) { e.CreateObject("hub").AddComponent<LoadNewScene>(); });
  engine.FindObjectOfType<LoadNewScene>()->UpgradeRoom();
  engine.Step(0.02f);
  EXPECT_EQ(engine.activeSceneName(), "Shop");
  Open([](Engine& e) { e.CreateObject("hub").AddComponent<LoadNewScene>(); });
  engine.FindObjectOfType<LoadNewScene>()->LoadAnyScene("Elsewhere");
  engine.Step(0.02f);
  EXPECT_EQ(engine.activeSceneName(), "Elsewhere");
}

// Creating the component is enough to start the load. The frame in between is not checked, only
// the state before the first and after the second.
TEST_F(FlowTest, LoadLevelOpensTheMapInTheBackground) {
  Open([](Engine& e) { e.CreateObject("ll").AddComponent<LoadLevel>(); });
  EXPECT_EQ(engine.activeSceneName(), "Start");
  engine.Step(0.02f);
  engine.Step(0.02f);
  EXPECT_EQ(engine.activeSceneName(), "SelectLevel");
}

TEST_F(FlowTest, TitleStartsAfterAQuarterSecondAndReachesTheDevice) {
  Open([](Engine& e) { e.CreateObject("title").AddComponent<TitleScreenManager>(); });
  auto& title = *engine.FindObjectOfType<TitleScreenManager>();
  title.LoadGame();
  engine.Step(0.1f);
  title.LoadGame();  // twice within the delay: two calls, same scene
  EXPECT_EQ(title.IsInvoking("loadscene"), true);
  // At 0.2 neither call is due: made at 0 and 0.1, they wait until 0.25 and 0.35.
  engine.Step(0.1f);
  EXPECT_EQ(engine.activeSceneName(), "Start");
  engine.Step(0.1f);  // 0.3 s: the first call ran
  EXPECT_EQ(engine.activeSceneName(), "Loading");
  EXPECT_EQ(engine.activeSceneIndex(), 1);

  Open([](Engine& e) { e.CreateObject("title").AddComponent<TitleScreenManager>(); });
  auto& again = *engine.FindObjectOfType<TitleScreenManager>();
  again.VisitURL("https://example.org/privacy");
  EXPECT_EQ(Device().openedUrls, (std::vector<std::string>{"https://example.org/privacy"}));
  EXPECT_FALSE(Device().quit);
  again.QuitGame();
  EXPECT_TRUE(Device().quit);
}

}  // namespace
}  // namespace bh
