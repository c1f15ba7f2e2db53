/*
 * Plays the campaign through a real Engine without a window and checks what a player would meet.
 * The usual path is to store some prefs, load a scene by name, step once so that its objects are
 * set up, act through keys, pointer, axes or a direct Click, and then read prefs, log lines,
 * labels and the active scene. Progress passes between scenes through the prefs ("LEVEL", "MONEY",
 * "SOUL", "Story" and others), so what a test stores has to be there before the scene or button
 * that reads it. The last test looks at the campaign's assets alone and needs no engine.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>

#include "ads/AdsMgr.h"
#include "campaign/LevelSelectionLogic.h"
#include "campaign/Prize.h"
#include "campaign/StatusControl.h"
#include "content/BuildList.h"
#include "content/assets/CampaignAssets.h"
#include "content/behaviours/CampaignAudio.h"
#include "content/behaviours/CharacterRig.h"
#include "content/behaviours/LevelMotor.h"
#include "content/behaviours/MenuKeys.h"
#include "content/behaviours/OptionsMenu.h"
#include "content/scenes/LevelCourse.h"
#include "content/scenes/Scenes.h"
#include "flow/Collide.h"
#include "flow/GameOverTimer.h"
#include "flow/SceneLoader.h"
#include "platform/backends/gl/UiTree.h"
#include "platform/backends/hostbridge/SimHostBridge.h"
#include "platform/backends/settings/Settings.h"
#include "platform/engine/MemoryPrefs.h"
#include "platform/physics/Physics.h"
#include "platform/services/HostBridge.h"
#include "platform/services/Notices.h"
#include "player/UIScaleCorrection.h"
#include "progress/Statistic.h"
#include "support/TestSupport.h"

namespace bh {
namespace {

using content::Campaign;
using content::CampaignAssets;

// GoogleTest makes a new fixture for each test, so prefs, log and scene never leak from one test
// to the next. Inside a test that loops over cases the same engine goes on, and the loop itself
// has to reset whatever the next round depends on.
class ScenesTest : public ::testing::Test {
 protected:
  // Both calls come before any load, because scenes are looked up by name in this list.
  // SceneInsteadOf picks the scene for a name that the list does not hold: "LV7" becomes "LV4" and
  // "Shopp" becomes "MyHome" in the tests below.
  ScenesTest() {
    engine.SetBuildList(content::GameBuildList());
    engine.SetMissingScene(content::SceneInsteadOf);
  }

  // Error lines other than the ad layer's request lines (written as errors
  // by design) and the remote switch's missing host in a test.
  std::vector<std::string> Errors() const {
    std::vector<std::string> out;
    for (const LogLine& l : engine.log.lines()) {
      if (l.level != LogLevel::Error) continue;
      // rfind with position 0 can match only at the start of the text, so this is a prefix test.
      // An error that merely mentions one of these words further on is still returned.
      if (l.text.rfind("OnAdRequest------", 0) == 0 || l.text.rfind("OAControl:", 0) == 0) continue;
      out.push_back(l.text);
    }
    return out;
  }
  // The whole line has to be equal, not just a part of it. Lines logged earlier in the same test
  // count too, so a match does not show when the line was written.
  bool Logged(const std::string& text) const {
    for (const LogLine& l : engine.log.lines())
      if (l.text == text) return true;
    return false;
  }
  // The key is down for one frame and up for the next, so that a second Press of the same key is a
  // new press and not one long hold. Each call moves the game on by 2/60 s, about 0.033 s, which
  // matters where a test checks something before a delay has run out.
  void Press(KeyCode k) {
    engine.input.SetKey(k, true);
    engine.Step(1.0f / 60);
    engine.input.SetKey(k, false);
    engine.Step(1.0f / 60);
  }
  // The seconds are a limit and not a fixed wait: the run ends as soon as the scene is active. The
  // result has to be checked, or a test would go on in the wrong scene.
  bool RunUntilScene(const std::string& name, double seconds) {
    return test::RunUntil(
        engine, [&] { return engine.activeSceneName() == name; }, seconds);
  }
  // Hidden buttons are searched too, and the first one with the name wins. Names that repeat, such
  // as the "Unlock" and "Equip" of the shop cards, therefore have to be looked up through their
  // card instead. The result is null when no button has the name.
  Button* ButtonNamed(const std::string& name) {
    for (Button* b : engine.FindObjectsOfType<Button>(true))
      if (b->gameObject().name == name) return b;
    return nullptr;
  }

  Engine engine;
};

// The list is compared whole, so a scene that is added, dropped or moved has to be changed here as
// well. Title has to stay at index 0 and Loading at 1.
TEST_F(ScenesTest, BuildListHoldsEveryCampaignSceneInOrder) {
  std::vector<std::string> names;
  for (const SceneEntry& s : content::GameScenes()) names.push_back(s.name);
  const std::vector<std::string> expected = {"Title",  "Loading",     "MyHome", "World",    "Story1",
                                             "Story2", "SelectLevel", "Shop",   "LV1",      "LV2",
                                             "LV3",    "LV4",         "Win",    "GameOver", "Worlds"};
  EXPECT_EQ(names, expected);
  EXPECT_EQ(engine.SceneIndexOf("Title"), 0);
  EXPECT_EQ(engine.SceneIndexOf("Loading"), 1);
}

// Every campaign scene builds, keeps the progress keys and an ad manager,
// wires every button, offers the keyboard and runs without error lines.
TEST_F(ScenesTest, EveryCampaignSceneBuildsWiredAndRunsCleanly) {
  // Thirteen of the fifteen listed scenes; "World" and "Worlds" are not part of this round.
  for (const char* scene : {"Title", "Loading", "MyHome", "Story1", "Story2", "SelectLevel", "Shop", "LV1", "LV2",
                            "LV3", "LV4", "Win", "GameOver"}) {
    SCOPED_TRACE(scene);
    // Prefs and log are emptied before the load, so "LEVEL" has to be created by this very scene
    // and any error line found below belongs to it.
    engine.prefs().DeleteAll();
    engine.log.Clear();
    engine.LoadSceneNow(scene);
    engine.Step(1.0f / 60);
    EXPECT_NE(engine.FindObjectOfType<Statistic>(), nullptr);
    EXPECT_TRUE(engine.prefs().HasKey("LEVEL"));
    EXPECT_TRUE(AdsMgr::ins);
    auto buttons = engine.FindObjectsOfType<Button>(true);
    // The loading screen alone has nothing to press.
    EXPECT_EQ(buttons.empty(), std::string(scene) == "Loading");
    for (Button* b : buttons) EXPECT_TRUE(static_cast<bool>(b->onClick)) << b->gameObject().name;
    auto keys = engine.FindObjectsOfType<content::MenuKeys>(true);  // a hidden panel has its own
    EXPECT_EQ(keys.empty(), buttons.empty());
    // Collects the buttons from both kinds of keyboard owner, the MenuKeys and the rows of the
    // options menu. The check below runs over hidden buttons as well, so a new button that joins
    // neither is reported by name.
    std::set<Button*> reachable;
    for (auto* k : keys)
      for (auto& b : k->buttons) reachable.insert(b.get());
    // The options screen's keys reach its own buttons.
    for (auto* m : engine.FindObjectsOfType<content::OptionsMenu>(true))
      for (auto& r : m->rows) reachable.insert(r.button.get());
    for (Button* b : buttons) EXPECT_TRUE(reachable.count(b)) << b->gameObject().name << " has no key";
    // Every interface root scales with the screen.
    for (Canvas* c : engine.FindObjectsOfType<Canvas>())
      EXPECT_NE(c->gameObject().GetComponent<UIScaleCorrection>(), nullptr);
    // A second of play brings out errors that come only after the first frame. Loading is left out
    // of the scene check that follows because it moves on by itself.
    engine.RunFor(1.0);
    if (std::string(scene) != "Loading") {
      EXPECT_EQ(engine.activeSceneName(), scene);
    }
    EXPECT_EQ(Errors(), std::vector<std::string>{});
  }
}

TEST_F(ScenesTest, TitleThroughLoadingAndHubStoryToTheMapByKeys) {
  engine.LoadSceneNow("Title");
  engine.Step(1.0f / 60);
  Press(KeyCode::Alpha1);  // Play: the title's delay, then position 1
  ASSERT_TRUE(RunUntilScene("Loading", 0.5));
  ASSERT_TRUE(RunUntilScene("MyHome", 3.5));
  Press(KeyCode::Alpha2);  // Levels: the story first while "Story" is below 2
  ASSERT_TRUE(RunUntilScene("Story1", 0.2));
  for (int page = 0; page < 3; ++page) Press(KeyCode::Alpha1);
  ASSERT_TRUE(RunUntilScene("Story2", 0.2));
  // "Story" goes up as each story ends: three page presses finish Story1 and store 1, two more
  // finish Story2 and store 2. From 2 on, the levels button of the hub skips the story, which the
  // end of this test relies on.
  EXPECT_EQ(engine.prefs().GetInt("Story"), 1);
  for (int page = 0; page < 2; ++page) Press(KeyCode::Alpha1);
  ASSERT_TRUE(RunUntilScene("SelectLevel", 0.2));
  EXPECT_EQ(engine.prefs().GetInt("Story"), 2);
  EXPECT_TRUE(Logged("Level map: LV1 open; LV2 locked; LV3 locked; LV4 locked"));

  // Back home, the levels button now opens the map at once.
  ButtonNamed("Back")->Click();
  ASSERT_TRUE(RunUntilScene("MyHome", 0.2));
  Press(KeyCode::Alpha2);
  ASSERT_TRUE(RunUntilScene("SelectLevel", 0.2));
}

TEST_F(ScenesTest, VisitSiteOpensOnlyWebAddressesFromTheSettings) {
  // A null value leaves the setting untouched, so the default address applies. That is a different
  // case from a setting stored as an empty text.
  struct Case {
    const char* value;
    const char* opened;  // empty: the button is disabled
  };
  const Case cases[] = {{nullptr, "https://example.org/blockhaven"},
                        {"https://blockhaven.test/news", "https://blockhaven.test/news"},
                        {"http://127.0.0.1:8000/", "http://127.0.0.1:8000/"},
                        {"file:///etc/passwd", ""},
                        {"javascript:alert(1)", ""},
                        {"", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(default)");
    // Settings and platform are new for each case and in place before Title loads, so the scene is
    // built with this case's address and openedUrls holds nothing from the round before.
    auto settings = std::make_shared<Settings>();
    if (c.value) settings->Set(setting::kTitleVisitUrl, c.value);
    engine.SetService<SettingsService>(settings);
    auto platform = std::make_shared<HeadlessPlatform>();
    engine.SetPlatform(platform);
    engine.LoadSceneNow("Title");
    engine.Step(1.0f / 60);
    Button* site = ButtonNamed("VisitSite");
    ASSERT_NE(site, nullptr);
    EXPECT_EQ(site->interactable, *c.opened != 0);
    // The click is sent even when the button is disabled, to show that a refused address is not
    // opened by that way either.
    site->Click();
    std::vector<std::string> expected;
    if (*c.opened) expected.push_back(c.opened);
    EXPECT_EQ(platform->openedUrls, expected);
  }
}

TEST_F(ScenesTest, TabAndReturnReachTheButtonsAndDigitsCountShownOnes) {
  engine.LoadSceneNow("MyHome");
  engine.Step(1.0f / 60);
  auto* keys = engine.FindObjectOfType<content::MenuKeys>();
  ASSERT_NE(keys, nullptr);
  EXPECT_EQ(keys->focus, 0) << "the first button is lit as the screen opens";
  Press(KeyCode::Tab);
  Press(KeyCode::Tab);
  // Focus counts from 0: it starts on the first button, and two Tabs take it to index 2, the third
  // one. Return then presses that button, which leads to the shop.
  EXPECT_EQ(keys->focus, 2);
  Image* lit = keys->buttons[2]->gameObject().GetComponent<Image>();
  EXPECT_EQ(lit->color, keys->focusColor);
  Press(KeyCode::Return);  // the upgrade room
  ASSERT_TRUE(RunUntilScene("Shop", 0.2));
}

// Continue asks for "LV" and the stored "LEVEL", whatever it holds ("LV0"
// when absent). A level the build does not have opens the nearest one, with
// a notice, instead of a loading screen that waits forever.
TEST_F(ScenesTest, ContinueShowsTheLoaderScreenThatOpensTheCampaignLevel) {
  // An empty level means that the "LEVEL" key is deleted, not that 0 is stored. The opened names
  // show the limits of the build, levels 1 to 4: 7 comes down to 4, while 0 and -3 go up to 1.
  struct Case {
    std::optional<int> level;
    const char* asked;
    const char* opened;
  } cases[] = {{2, "LV2", "LV2"}, {7, "LV7", "LV4"}, {std::nullopt, "LV0", "LV1"}, {-3, "LV-3", "LV1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    engine.LoadSceneNow("MyHome");
    engine.Step(1.0f / 60);
    while (!Notices(engine).empty()) Notices(engine).Choose(0);
    // The notices were dismissed just above and the log is emptied here, because the checks at the
    // end of the round ask whether this press caused either. Leftovers from the "LV7" round would
    // answer for the next one.
    engine.log.Clear();
    if (c.level)
      engine.prefs().SetInt("LEVEL", *c.level);
    else
      engine.prefs().DeleteKey("LEVEL");
    ButtonNamed("Continue")->Click();
    engine.Step(1.0f / 60);
    GameObject* screen = engine.Find("ContinueScreen");
    ASSERT_NE(screen, nullptr);
    EXPECT_FALSE(engine.Find("Menu"));  // nothing under the press but the screen
    engine.input.SetMouseButton(0, true);
    engine.Step(1.0f / 60);
    engine.input.SetMouseButton(0, false);
    EXPECT_EQ(screen->transform().Find("LoadingText")->gameObject().GetComponent<Text>()->text, "Loading...");
    EXPECT_TRUE(RunUntilScene(c.opened, 3.5));
    // Asked and opened names differ exactly when the level is not in the build. For "LV7" both the
    // log line and the notice have to be there; for "LV2" neither may appear.
    const bool missing = std::string(c.asked) != c.opened;
    EXPECT_EQ(engine.log.Contains(std::string("Scene '") + c.asked +
                                  "' couldn't be loaded because it has not been added to the build list"),
              missing);
    EXPECT_EQ(!Notices(engine).empty(), missing);
  }
}

// Any other name the build does not have returns to the hub, said in a notice.
TEST_F(ScenesTest, AnUnknownSceneNameReturnsToTheHub) {
  engine.LoadSceneNow("Shop");
  engine.Step(1.0f / 60);
  engine.LoadSceneAsync("Shopp");
  EXPECT_TRUE(RunUntilScene("MyHome", 0.2));
  ASSERT_FALSE(Notices(engine).empty());
  EXPECT_NE(Notices(engine).Current()->text.find("\"Shopp\""), std::string::npos);
  // The hub is already active at this point, so the log line checked below is what shows that this
  // second name was replaced too. The name starts like a level but has no number, so it goes to
  // the hub and not to the nearest level.
  engine.LoadScene("LVx");  // not a level number
  EXPECT_TRUE(RunUntilScene("MyHome", 0.2));
  EXPECT_TRUE(engine.log.Contains("Opening 'MyHome' in place of the missing scene 'LVx'"));
}

// Smashing the crates and reaching the door wins: the result is recorded
// and the win screen shows the stars just earned and the time left.
TEST_F(ScenesTest, WinningRecordsTheStarsAndTheWinScreenShowsThem) {
  engine.LoadSceneNow("LV1");
  engine.Step(1.0f / 60);
  const content::Course& course = content::LevelCourse(1);
  // Taken before the crates break, since the test checks how far "KillLeft" falls, one for each
  // crate, and not a fixed value.
  int killsBefore = engine.prefs().GetInt("KillLeft");
  for (const Vector3& c : course.crates) {
    // Sets the player down just above the crate, and the 0.2 s that follow let physics make the
    // contact. The test does not depend on steering from crate to crate.
    engine.FindWithTag("Player")->transform().SetPosition(c + Vector3{0, 0.55f, 0});
    engine.RunFor(0.2);
  }
  // The player is put 2.5 units short of the door and walks the rest on the Vertical axis, so the
  // door is entered by movement as in play.
  engine.FindWithTag("Player")->transform().SetPosition(course.door + Vector3{0, 1.05f, -2.5f});
  const float left = engine.FindObjectOfType<GameOverTimer>()->timeLeft;
  engine.input.SetAxis("Vertical", 1);
  ASSERT_TRUE(RunUntilScene("Win", 3));
  // The axis keeps its value until it is set again, so it is released before the test goes on in
  // the next scene.
  engine.input.SetAxis("Vertical", 0);
  EXPECT_EQ(engine.prefs().GetInt("isFinished1"), 1);
  EXPECT_EQ(engine.prefs().GetInt("startsCount1"), 3);
  EXPECT_EQ(engine.prefs().GetInt("KillLeft"), killsBefore - int(course.crates.size()));
  EXPECT_EQ(engine.prefs().GetInt("PlayTime"), 50);
  engine.Step(1.0f / 60);
  GameObject* result = engine.Find("Result");
  ASSERT_NE(result, nullptr);
  const std::string text = result->GetComponent<Text>()->text;
  EXPECT_EQ(text.rfind("Level 1: 3 stars, ", 0), 0u) << text;
  // Reads the number behind the first ", ". In "Level 1: 3 stars, 47 ..." the search finds the
  // comma, 2 steps past it and the blank, and stoi stops after 47.
  const int shownLeft = std::stoi(text.substr(text.find(", ") + 2));
  // The time was read before the walk to the door and the label shows whole seconds, so the two
  // may differ by up to 2.
  EXPECT_NEAR(shownLeft, left, 2);
  EXPECT_EQ(engine.Find("Stars")->GetComponent<Image>()->sprite, Campaign().levelPictures[0].ThreeStars);
}

TEST_F(ScenesTest, FallingIntoAPitShowsThePanelWithTheReason) {
  engine.LoadSceneNow("LV2");
  engine.Step(1.0f / 60);
  // Find passes over inactive objects. The panel exists from the start, since the player's Collide
  // already refers to it, so null here means hidden and not absent.
  GameObject* panel = engine.Find("GameoverPanel");
  EXPECT_EQ(panel, nullptr);  // hidden until a fall
  engine.input.SetAxis("Vertical", 1);
  // The log line "Chetroi" marks the moment of the fall. Walking straight ahead from the start has
  // to bring it within 5 s.
  ASSERT_TRUE(test::RunUntil(
      engine, [&] { return Logged("Chetroi"); }, 5));
  engine.input.SetAxis("Vertical", 0);
  panel = engine.Find("GameoverPanel");
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->transform().Find("Message")->gameObject().GetComponent<Text>()->text, "Try Again");
  EXPECT_EQ(panel->transform().Find("Reason")->gameObject().GetComponent<Text>()->text, "You fell into the lava.");
  // The character rests while the panel shows, and the level goes on.
  Vector3 at = engine.FindWithTag("Player")->transform().position();
  engine.RunFor(0.5);
  // Compared exactly: with the panel open the player may not drift forward at all, even though
  // half a second of the level has run.
  EXPECT_EQ(engine.FindWithTag("Player")->transform().position().z, at.z);
  EXPECT_EQ(engine.activeSceneName(), "LV2");
  EXPECT_FALSE(engine.prefs().HasKey("isFinished2"));
}

// The game-over screen says why: the time, or giving up.
TEST_F(ScenesTest, LosingALevelEndsOnTheGameOverScreenThatSaysWhy) {
  engine.LoadSceneNow("LV4");
  engine.Step(1.0f / 60);
  auto* timer = engine.FindObjectOfType<GameOverTimer>();
  ASSERT_NE(timer, nullptr);
  // The limit comes from the level's own timer plus one second, so the test still fits when the
  // time given for LV4 changes.
  ASSERT_TRUE(RunUntilScene("GameOver", timer->timeLeft + 1));
  engine.Step(1.0f / 60);
  EXPECT_EQ(engine.Find("Subtitle")->GetComponent<Text>()->text, "The time ran out before you reached the door.");

  engine.LoadSceneNow("LV1");
  // The wait has to pass the five seconds first. Digits count only the buttons that are shown, so
  // before that the 1 key would not mean Give up.
  engine.RunFor(5.5);
  Press(KeyCode::Alpha1);  // Give up, shown after five seconds
  ASSERT_TRUE(RunUntilScene("GameOver", 1));
  engine.Step(1.0f / 60);
  EXPECT_EQ(engine.Find("Subtitle")->GetComponent<Text>()->text, "You gave up.");
}

TEST_F(ScenesTest, RetryOnThePanelReloadsTheLevel) {
  engine.LoadSceneNow("LV3");
  engine.Step(1.0f / 60);
  // Puts the player straight down to y -3.2, which brings up the panel without a walk to a pit.
  engine.FindWithTag("Player")->transform().SetPosition({0, -3.2f, 0});
  ASSERT_TRUE(test::RunUntil(
      engine, [&] { return engine.Find("GameoverPanel") != nullptr; }, 1));
  Press(KeyCode::Alpha1);  // Retry is the first shown button
  engine.RunFor(0.1);
  EXPECT_EQ(engine.activeSceneName(), "LV3");
  EXPECT_EQ(engine.Find("GameoverPanel"), nullptr);
}

TEST_F(ScenesTest, DoubleWaitsForTheRewardVideoAndCollectPaysOnce) {
  auto host = std::make_shared<SimHostBridge>();
  // The Press below takes about 0.033 s, less than this delay, so the first check of the prize
  // falls before the reply. The 0.5 s run after it goes well past the delay, and only then may the
  // prize be doubled.
  host->replyDelay = 0.2f;
  InstallHostBridge(engine, host);
  engine.prefs().SetInt("PlayTime", 50);
  engine.prefs().SetInt("MONEY", 100);
  engine.prefs().SetInt("LEVEL", 1);
  engine.LoadSceneNow("Win");
  engine.Step(1.0f / 60);
  auto* prize = engine.FindObjectOfType<Prize>();
  ASSERT_NE(prize, nullptr);
  int gold = prize->goldprize, souls = prize->soulprize;
  EXPECT_GE(gold, 500);
  Press(KeyCode::Alpha1);
  EXPECT_EQ(prize->goldprize, gold);  // not before the video has been watched
  engine.RunFor(0.5);
  EXPECT_EQ(prize->goldprize, 2 * gold);
  EXPECT_EQ(prize->soulprize, 2 * souls);
  ButtonNamed("Collect")->Click();
  ButtonNamed("Collect")->Click();  // a second press in the same frame pays nothing
  // With a prize of 500 this is 100 + 1000 = 1100. A second payment would make it 2100, and
  // "LEVEL" would show 3 if the repeated press counted as another win.
  EXPECT_EQ(engine.prefs().GetInt("MONEY"), 100 + 2 * gold);
  EXPECT_EQ(engine.prefs().GetInt("LEVEL"), 2);
  EXPECT_TRUE(RunUntilScene("Loading", 0.2));
}

TEST_F(ScenesTest, GameOverRetriesTheCampaignLevelWithinTheLevelsThatExist) {
  for (auto [stored, opened] : std::vector<std::pair<int, std::string>>{{3, "LV3"}, {0, "LV1"}, {9, "LV4"}}) {
    SCOPED_TRACE(stored);
    engine.LoadSceneNow("GameOver");
    // Stored after the load but before the first step and the key press. Values outside the build
    // are brought to the nearest level, 0 to LV1 and 9 to LV4.
    engine.prefs().SetInt("LEVEL", stored);
    engine.Step(1.0f / 60);
    Press(KeyCode::Alpha1);
    EXPECT_TRUE(RunUntilScene(opened, 0.2));
  }
  // The log is not emptied between rounds, so this one check covers all three.
  EXPECT_EQ(Errors(), std::vector<std::string>{});
}

TEST_F(ScenesTest, MapShowsStoredResultsAndOpensOnlyOpenLevelsByKey) {
  engine.prefs().SetInt("isFinished1", 1);
  engine.prefs().SetInt("startsCount1", 2);
  engine.LoadSceneNow("SelectLevel");
  engine.Step(1.0f / 60);
  auto* map = engine.FindObjectOfType<LevelSelectionLogic>();
  ASSERT_NE(map, nullptr);
  ASSERT_EQ(map->levelList.size(), 4u);
  const auto& pics = Campaign().levelPictures;
  // Lists and pictures count from 0 while levels count from 1, so index 0 is LV1. Its two stored
  // stars choose TwoStars, and its finished mark is what opens LV2 at index 1.
  EXPECT_EQ(map->levelList[0].Stats->sprite, pics[0].TwoStars);
  EXPECT_TRUE(map->levelList[1].unlocked);
  EXPECT_EQ(map->levelList[1].LevelObject->sprite, pics[1].LevelUnlocked);
  EXPECT_EQ(map->levelList[2].LevelObject->sprite, pics[2].LevelLocked);
  EXPECT_TRUE(Logged("Level map: LV1 finished (2 stars); LV2 open; LV3 locked; LV4 locked"));
  Press(KeyCode::Alpha3);  // locked
  engine.RunFor(0.1);
  EXPECT_EQ(engine.activeSceneName(), "SelectLevel");
  EXPECT_FALSE(map->text);
  Press(KeyCode::Alpha2);
  EXPECT_TRUE(engine.prefs().HasKey("currentCamPos"));
  EXPECT_TRUE(RunUntilScene("LV2", 0.2));
}

TEST_F(ScenesTest, MapTapOnAnIconOpensItsLevel) {
  engine.screen = {1280, 720};
  engine.LoadSceneNow("SelectLevel");
  engine.Step(1.0f / 60);
  Camera* cam = Camera::main();
  ASSERT_NE(cam, nullptr);
  EXPECT_TRUE(cam->orthographic);
  Vector2 spot = Campaign().mapSpots[0];
  // The icon's place on the map is turned into pixels by the scene's own camera, so the tap still
  // lands on it if the camera starts elsewhere. The screen size is set before the load for the
  // same reason.
  Vector3 screen = cam->WorldToScreenPoint({spot.x, spot.y, 0});
  engine.input.SetPointer({screen.x, screen.y});
  engine.input.SetMouseButton(0, true);
  engine.Step(1.0f / 60);
  engine.input.SetMouseButton(0, false);
  engine.Step(1.0f / 60);
  EXPECT_TRUE(RunUntilScene("LV1", 0.2));
}

// The clips the campaign's effect player was asked to play since the last call.
std::vector<std::string> PlayedClips() {
  std::vector<std::string> out;
  // Without a campaign audio object the list is simply empty. Taking the commands also removes
  // them, so each call reports only what came after the one before.
  if (auto* audio = content::CampaignAudio::ins.get())
    for (auto& c : audio->effects->TakeCommands())
      if (c.clip) out.push_back(c.clip->name);
  return out;
}
bool Played(const std::vector<std::string>& clips, const std::string& name) {
  return std::find(clips.begin(), clips.end(), name) != clips.end();
}

TEST_F(ScenesTest, ShopBuysHealthUnlocksAndEquipsWithPricesOnTheCards) {
  // The amounts are chosen to allow one purchase of each kind: health costs 1000 gold and leaves
  // 500, too little for a second go, and character 1 costs 900 souls and leaves 100.
  engine.prefs().SetInt("MONEY", 1500);
  engine.prefs().SetInt("SOUL", 1000);
  engine.LoadSceneNow("Shop");
  engine.Step(1.0f / 60);
  auto* shop = engine.FindObjectOfType<StatusControl>();
  ASSERT_NE(shop, nullptr);
  for (int k = 1; k < 22; ++k) {
    // AxeLabel gives a pointer to a reference, so the * reaches the reference and the check is
    // that it has been set. Character 0 is skipped because it is owned from the start and has no
    // price.
    ASSERT_TRUE(*shop->AxeLabel(k));
    EXPECT_EQ((*shop->AxeLabel(k))->text, std::to_string(StatusControl::Price(k)));
  }
  EXPECT_EQ((*shop->EquipLabel(0))->text, "EQUIPPED");
  // Called only to throw away sounds from the opening of the shop, so the next call holds just
  // those of the key press.
  PlayedClips();
  Press(KeyCode::Alpha1);  // +10 health
  EXPECT_EQ(engine.prefs().GetInt("HP"), 110);
  EXPECT_EQ(engine.prefs().GetInt("MONEY"), 500);
  EXPECT_TRUE(Played(PlayedClips(), "buy"));
  Press(KeyCode::Alpha1);  // not enough gold left: refused, and said so
  EXPECT_EQ(engine.prefs().GetInt("HP"), 110);
  EXPECT_TRUE(Played(PlayedClips(), "refuse"));
  EXPECT_EQ(engine.Find("Message")->GetComponent<Text>()->text, "Not enough gold");
  // The cards are reached by Tab (the digits are the four top buttons').
  auto* keys = engine.FindObjectOfType<content::MenuKeys>();
  // Tabs until the target has the focus, then presses Return. Focus may be negative when nothing
  // is lit, which is tested before it is used as an index. Sixty presses are more than the room's
  // 47 buttons, so a full round fits and an unreachable target cannot loop forever. The ASSERT
  // leaves only this lambda; the test itself goes on after a failure.
  auto tabTo = [&](Button* target) {
    for (int i = 0; i < 60 && !(keys->focus >= 0 && keys->buttons[size_t(keys->focus)].get() == target); ++i)
      Press(KeyCode::Tab);
    ASSERT_EQ(keys->buttons[size_t(keys->focus)].get(), target);
    Press(KeyCode::Return);
  };
  Press(KeyCode::Alpha6);  // no digit beyond the top four: nothing happens
  EXPECT_EQ(engine.prefs().GetInt("CharacterUnlock"), 0);
  // Locked: Pip's EQUIP cannot be pressed; his unlock can.
  Button* equip1 = engine.Find("Card1")->transform().Find("Equip")->gameObject().GetComponent<Button>();
  EXPECT_FALSE(equip1->interactable);
  tabTo(engine.Find("Card1")->transform().Find("Unlock")->gameObject().GetComponent<Button>());  // 900 souls
  EXPECT_EQ(engine.prefs().GetInt("CharacterUnlock"), 1);
  EXPECT_EQ(engine.prefs().GetInt("SOUL"), 100);
  EXPECT_EQ((*shop->AxeLabel(1))->text, "UNLOCKED");
  EXPECT_EQ(engine.Find("Card1")->transform().Find("Unlock")->gameObject().activeSelf(), false);
  EXPECT_TRUE(equip1->interactable);
  tabTo(equip1);  // now his EQUIP
  EXPECT_EQ(engine.prefs().GetInt("Character"), 1);
  EXPECT_EQ((*shop->EquipLabel(1))->text, "EQUIPPED");
  EXPECT_EQ(engine.FindObjectsOfType<Image>().size() >= 22, true);
}

// Owned characters offer no unlock (buying one again would charge its price
// and lower the unlock level), so pressing every button of the room again
// and again never takes souls but for a character not yet owned.
TEST_F(ScenesTest, OwnedCardsOfferNoUnlockAndPressingAroundNeverLowersTheSouls) {
  engine.prefs().SetInt("CharacterUnlock", 5);
  engine.prefs().SetInt("SOUL", 70000);  // enough for 6 (59900) once, not twice
  engine.LoadSceneNow("Shop");
  engine.Step(1.0f / 60);
  for (int k = 1; k < 22; ++k) {
    SCOPED_TRACE(k);
    // Find on a transform returns inactive children as well, which the activeSelf checks need.
    // Going to the parent of Unlock gives the object that directly holds the card's parts.
    Transform* card = engine.Find("Card" + std::to_string(k))->transform().Find("Unlock")->parent();
    const bool owned = k <= 5;
    EXPECT_EQ(card->Find("Unlock")->gameObject().activeSelf(), !owned);
    EXPECT_EQ(card->Find("Padlock")->gameObject().activeSelf(), !owned);
    EXPECT_EQ(card->Find("Equip")->gameObject().GetComponent<Button>()->interactable, owned);
    EXPECT_EQ(card->Find("Status")->gameObject().GetComponent<Text>()->text,
              owned ? "UNLOCKED" : std::to_string(StatusControl::Price(k)));
  }
  for (int round = 0; round < 3; ++round) {
    // The list is built anew each round and leaves out hidden buttons, so the Unlock of character
    // 6 drops out once it is bought.
    for (Button* b : engine.FindObjectsOfType<Button>()) {
      // Home would leave the shop, and the pointers still to be clicked in this list belong to
      // that scene.
      if (b->gameObject().name == "Home") continue;
      b->Click();
      engine.Step(1.0f / 60);
    }
  }
  // Exactly one purchase in three rounds: 10100 souls are left and the unlock level has moved from
  // 5 to 6.
  EXPECT_EQ(engine.prefs().GetInt("SOUL"), 70000 - 59900);
  EXPECT_EQ(engine.prefs().GetInt("CharacterUnlock"), 6);
  EXPECT_EQ(engine.Find("Message")->GetComponent<Text>()->text, "Not enough souls");
}

TEST_F(ScenesTest, ARefusedPurchaseShakesItsButtonAndItComesBackToRest) {
  engine.LoadSceneNow("Shop");
  engine.Step(1.0f / 60);
  Button* unlock = engine.Find("Card3")->transform().Find("Unlock")->gameObject().GetComponent<Button>();
  RectTransform* rect = unlock->gameObject().GetComponent<RectTransform>();
  const Vector2 home = rect->anchoredPosition();
  unlock->Click();
  // Keeps the largest sideways offset of ten frames, because a shake swings through its rest
  // position and a single frame could catch it there.
  float moved = 0;
  for (int i = 0; i < 10; ++i) {
    engine.Step(1.0f / 60);
    moved = std::max(moved, std::fabs(rect->anchoredPosition().x - home.x));
  }
  EXPECT_GT(moved, 2.0f);
  engine.RunFor(1.0);
  // Exact equality on purpose: a button that came back only roughly would wander a little further
  // with each refusal.
  EXPECT_EQ(rect->anchoredPosition(), home);
  EXPECT_EQ(engine.prefs().GetInt("SOUL"), 0);
}

// The window can be any shape; every shop button has to be on screen and be
// the one a click on it reaches.
TEST_F(ScenesTest, ShopButtonsAreOnScreenAndClickableFromFourThreeToWide) {
  const struct { int w, h; } sizes[] = {{1024, 768}, {1280, 800}, {1280, 720}, {1920, 1080}, {720, 1280}};
  for (auto size : sizes) {
    SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
    engine.screen = {size.w, size.h};
    engine.LoadSceneNow("Shop");
    engine.Step(1.0f / 60);
    auto buttons = engine.FindObjectsOfType<Button>();
    // Four buttons at the top, an Unlock for each of characters 1 to 21, and an EQUIP for all 22
    // characters.
    ASSERT_EQ(buttons.size(), 4u + 21 + 22);
    for (Button* b : buttons) {
      if (!b->interactable) continue;  // a locked card's EQUIP
      Rect r = b->gameObject().GetComponent<RectTransform>()->ScreenRect();
      // The parent's name is put in front, since "Unlock" alone would not tell which of 21 cards
      // failed.
      std::string where = b->transform().parent()->gameObject().name + "/" + b->gameObject().name;
      EXPECT_GE(r.x, 0) << where;
      EXPECT_GE(r.y, 0) << where;
      EXPECT_LE(r.x + r.width, float(size.w)) << where;
      EXPECT_LE(r.y + r.height, float(size.h)) << where;
      // Asks which button a click on the middle would reach. One that is on screen but covered by
      // another fails here although it passed the four edge checks.
      EXPECT_EQ(gl::ButtonAt(engine, {r.x + r.width / 2, r.y + r.height / 2}), b) << where;
    }
  }
}

TEST_F(ScenesTest, LevelSpawnsTheEquippedCharacter) {
  engine.prefs().SetInt("Character", 5);
  engine.LoadSceneNow("LV4");
  engine.Step(1.0f / 60);
  GameObject* player = engine.FindWithTag("Player");
  ASSERT_NE(player, nullptr);
  // The model is the character's rig: its parts, each on its joint.
  auto* rig = player->GetComponentInChildren<content::CharacterRig>();
  ASSERT_NE(rig, nullptr);
  std::vector<std::shared_ptr<Mesh>> parts;
  for (MeshFilter* f : rig->gameObject().GetComponentsInChildren<MeshFilter>()) parts.push_back(f->mesh);
  // Compares pointers, so the rig has to show the very meshes of character 5, in the same order
  // and not as copies.
  EXPECT_EQ(parts, Campaign().characters[5].parts);
  EXPECT_NE(player->GetComponent<Collide>()->GameoverPanel.get(), nullptr);
}

TEST(CampaignAssets, TwentyTwoDistinctCharactersAndDistinctMapPictures) {
  const CampaignAssets& a = Campaign();
  ASSERT_EQ(a.characters.size(), 22u);
  std::set<std::vector<float>> shapes;
  std::set<std::string> names;
  for (const auto& c : a.characters) {
    ASSERT_TRUE(c.mesh && c.preview && c.preview->texture);
    EXPECT_EQ(c.mesh->vertices.size(), c.mesh->colors.size());
    EXPECT_EQ(c.mesh->triangles.size() % 3, 0u);
    // Flattens a character into five numbers for each box: width, height and the three colour
    // parts. Depth and position are left out, so two characters that differ only in those count as
    // the same and the set of shapes comes out short of 22.
    std::vector<float> key;
    for (const auto& b : c.boxes) key.insert(key.end(), {b.size.x, b.size.y, b.color.r, b.color.g, b.color.b});
    shapes.insert(key);
    names.insert(c.name);
    // Feet on the floor of the 2-unit body the levels give it.
    EXPECT_NEAR(c.mesh->bounds.min().y, -1.0f, 1e-4f);
  }
  EXPECT_EQ(shapes.size(), 22u);
  EXPECT_EQ(names.size(), 22u);
  ASSERT_EQ(a.levelPictures.size(), 4u);
  const LevelSettings& s = a.levelPictures[0];
  std::set<const Texture*> pictures = {s.LevelUnlocked->texture.get(), s.LevelLocked->texture.get(),
                                       s.OneStar->texture.get(), s.TwoStars->texture.get(),
                                       s.ThreeStars->texture.get()};
  EXPECT_EQ(pictures.size(), 5u);
  // The set above proves only that the textures are separate objects. Comparing pixels shows that
  // the pictures themselves differ.
  EXPECT_NE(s.OneStar->texture->pixels, s.TwoStars->texture->pixels);
  EXPECT_NE(a.levelPictures[0].LevelUnlocked->texture->pixels, a.levelPictures[1].LevelUnlocked->texture->pixels);
  // Pixels divided by pixels per unit give the width in world units, so a map picture of another
  // size needs its pixelsPerUnit changed in step to stay 40 units wide.
  EXPECT_EQ(a.map->texture->width / a.map->pixelsPerUnit, 40.0f);
}

}  // namespace
}  // namespace bh
