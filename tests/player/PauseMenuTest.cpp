/*
 * Taps keys and calls the pause menu's methods in a simulated sandbox scene, then checks the
 * menu's state, panels, option labels, music player, ad requests and the way back to the title.
 * Cases on the fixture begin with a started world; the others build their own rig or engine to
 * control what exists when the menu first runs. Calls such as ToggleMusic act at once, while label
 * texts and the delayed quit need engine frames, so the order of calls and steps matters.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "ads/AdsMgr.h"
#include "support/SandboxRig.h"

namespace bh {
namespace {

using test::Playground;
using test::SandboxRig;

class PauseMenuTest : public ::testing::Test {
 protected:
  void SetUp() override { rig.Start({24.5f, SandboxRig::kGroundTop, 24.5f}); }
  bool Shown(const Ref<GameObject>& o) { return o && o->activeSelf(); }
  std::string Label(const std::vector<Ref<Text>>& texts) { return texts.at(0)->text; }
  SandboxRig rig{Playground()};
};

TEST(PauseMenuStartTest, EscapeIsIgnoredUntilTheWorldHasStarted) {
  SandboxRig rig{Playground()};
  EXPECT_EQ(PauseMenu::pauseMenu.get(), rig.menu);
  rig.MakeChunks();
  rig.Tap(KeyCode::Escape);
  EXPECT_FALSE(rig.menu->paused);
  EXPECT_FALSE(rig.menu->menuObj->activeSelf());
  // Chunks alone are not enough: only this flag separates the ignored press above from the one
  // below that opens the menu.
  rig.world->worldInitialized = true;
  rig.Tap(KeyCode::Escape);
  EXPECT_TRUE(rig.menu->paused);
  EXPECT_TRUE(rig.menu->menuObj->activeSelf());
}

TEST(PauseMenuStartTest, MusicOffAtCreationStopsThePlayer) {
  Engine engine;
  auto& src = engine.CreateObject("music").AddComponent<AudioSource>();
  src.clip = std::make_shared<AudioClip>();
  src.clip->lengthOverride = 10;
  src.Play();
  // The fields must be in place before EndConstruction: the player is checked right after it, with
  // no Step in between, so the menu has to act on music and _music during construction.
  engine.BeginConstruction();
  auto& m = engine.CreateObject("menu").AddComponent<PauseMenu>();
  m.music = false;
  m._music = &src;
  engine.EndConstruction();
  EXPECT_FALSE(src.isPlaying());
}

TEST_F(PauseMenuTest, EscapeOpensOnTheMainPanelAndClosesEverything) {
  rig.Tap(KeyCode::Escape);
  EXPECT_TRUE(rig.menu->paused);
  EXPECT_EQ(rig.menu->mode, 0);
  EXPECT_TRUE(Shown(rig.menu->menuObj));
  EXPECT_TRUE(Shown(rig.menu->mainObj));
  EXPECT_FALSE(Shown(rig.menu->optionsObj));

  rig.menu->ViewOptions();
  EXPECT_EQ(rig.menu->mode, 1);
  EXPECT_TRUE(Shown(rig.menu->optionsObj));
  EXPECT_FALSE(Shown(rig.menu->mainObj));
  // Shown by hand, as nothing above opens this panel, to prove that Escape closes it along with
  // the others.
  rig.menu->newLvlObj->SetActive(true);

  rig.Tap(KeyCode::Escape);  // from the options panel: the whole menu closes
  EXPECT_FALSE(rig.menu->paused);
  EXPECT_EQ(rig.menu->mode, 0);
  for (auto* p : {&rig.menu->menuObj, &rig.menu->mainObj, &rig.menu->optionsObj, &rig.menu->newLvlObj})
    EXPECT_FALSE(Shown(*p));

  rig.Tap(KeyCode::Escape);
  EXPECT_TRUE(Shown(rig.menu->mainObj)) << "reopens on the main panel";
  EXPECT_FALSE(Shown(rig.menu->optionsObj));
}

TEST_F(PauseMenuTest, OptionsPanelSwapsAndResumeLeavesTheExtraPanel) {
  rig.Tap(KeyCode::Escape);
  rig.menu->ViewOptions();
  rig.menu->CloseOptions();
  EXPECT_EQ(rig.menu->mode, 0);
  EXPECT_TRUE(Shown(rig.menu->mainObj));
  EXPECT_FALSE(Shown(rig.menu->optionsObj));
  rig.menu->newLvlObj->SetActive(true);
  rig.menu->UnPauseGame();
  EXPECT_FALSE(rig.menu->paused);
  EXPECT_FALSE(Shown(rig.menu->menuObj));
  EXPECT_FALSE(Shown(rig.menu->mainObj));
  EXPECT_TRUE(Shown(rig.menu->newLvlObj)) << "resume does not touch it";
}

TEST_F(PauseMenuTest, OptionLabelsFollowChangesWithinOneFrame) {
  // A second widget showing the music option beside the scene's button.
  rig.menu->musicTexts.emplace_back(&rig.engine.CreateObject("MusicLabel").AddComponent<Text>());
  rig.Tap(KeyCode::Escape);
  rig.menu->ViewOptions();
  rig.engine.Step(SandboxRig::kDt);
  EXPECT_EQ(Label(rig.menu->graphicsTexts), "Graphics: Fancy");
  EXPECT_EQ(Label(rig.menu->musicTexts), "Music: ON");
  EXPECT_EQ(rig.menu->musicTexts.at(1)->text, "Music: ON") << "every widget of the group";
  EXPECT_EQ(Label(rig.menu->invMouseTexts), "Invert Mouse Y: OFF");

  // Starts from Fancy, so three changes go through the whole cycle and return to it. The texts are
  // rewritten by the frame step, so each change needs a Step before its label is read.
  const char* cycle[] = {"Graphics: Insane", "Graphics: Fast", "Graphics: Fancy"};
  for (const char* expected : cycle) {
    rig.menu->ChangeGraphicsMode();
    rig.engine.Step(SandboxRig::kDt);
    EXPECT_EQ(Label(rig.menu->graphicsTexts), expected);
  }
  rig.menu->ToggleMusic();
  rig.menu->ToggleInvertMouse();
  rig.engine.Step(SandboxRig::kDt);
  EXPECT_EQ(Label(rig.menu->musicTexts), "Music: OFF");
  EXPECT_EQ(Label(rig.menu->invMouseTexts), "Invert Mouse Y: ON");

  // The labels are refreshed only while the options panel is open.
  rig.menu->CloseOptions();
  // Music goes from off back to on here, yet the text keeps the OFF written at the last refresh.
  rig.menu->ToggleMusic();
  rig.engine.Step(SandboxRig::kDt);
  EXPECT_EQ(Label(rig.menu->musicTexts), "Music: OFF");
}

TEST_F(PauseMenuTest, ToggleMusicPausesAndRestartsThePlayer) {
  rig.music->Play();
  rig.engine.RunFor(1.0, SandboxRig::kDt);
  ASSERT_TRUE(rig.music->isPlaying());
  rig.menu->ToggleMusic();
  EXPECT_FALSE(rig.menu->music);
  EXPECT_FALSE(rig.music->isPlaying());
  rig.menu->ToggleMusic();
  EXPECT_TRUE(rig.menu->music);
  EXPECT_TRUE(rig.music->isPlaying());
  // One from the Play above and one from switching music back on; switching it off adds none.
  EXPECT_EQ(rig.music->playCount(), 2);
}

TEST_F(PauseMenuTest, QuitToTitleSavesTheWorldBeforeSceneZeroOpens) {
  bool savedBeforeTitle = false;
  const std::string path = rig.world->SaveFilePath();
  rig.engine.SetBuildList({{"Title",
                            [&](Engine& e) {
                              // Runs while scene zero is being built and looks at the disk at that
                              // moment; a check after the run could not tell whether the save came
                              // before the title or after it.
                              savedBeforeTitle = std::filesystem::exists(path);
                              e.CreateObject("TitleScreen");
                            }},
                           {"World", nullptr}});
  ASSERT_FALSE(std::filesystem::exists(path));
  rig.world->TrySetBlock(3, 20, 3, 27);  // a change the save must carry
  rig.Tap(KeyCode::Escape);
  rig.menu->QuitToTitle();
  EXPECT_TRUE(rig.engine.log.ContainsError("QuitToTitle"));
  // The quit takes effect 0.25 s after the call: 0.2 s of frames stay short of it, and the next
  // 0.1 s bring the total to 0.3 s.
  rig.engine.RunFor(0.2, SandboxRig::kDt);
  EXPECT_FALSE(std::filesystem::exists(path)) << "nothing before 0.25 s";
  EXPECT_EQ(rig.engine.Find("TitleScreen"), nullptr);
  rig.engine.RunFor(0.1, SandboxRig::kDt);
  EXPECT_TRUE(savedBeforeTitle);
  EXPECT_NE(rig.engine.Find("TitleScreen"), nullptr);
  EXPECT_EQ(rig.engine.activeSceneIndex(), 0);
}

// The interstitial goes through the ad manager's instance: on pausing with
// Escape, on resuming with the button and when the inventory opens; never
// when Escape closes the menu.
TEST_F(PauseMenuTest, InterstitialRequestsGoThroughTheAdManager) {
  const std::string adLine = "显示插屏1";
  // No ad manager (the scene's own taken away): everything goes ahead
  // without a request.
  rig.engine.Destroy(*rig.engine.Find("SDKManager"));
  // Gives the engine a frame to finish the destruction, after which AdsMgr::ins must be empty.
  rig.engine.Step(SandboxRig::kDt);
  ASSERT_FALSE(AdsMgr::ins);
  rig.Tap(KeyCode::Escape);
  EXPECT_TRUE(rig.menu->paused);
  rig.menu->UnPauseGame();
  EXPECT_EQ(rig.engine.log.Count(adLine), 0);

  GameObject& sdk = rig.engine.CreateObject("SDKManager");
  // Its own back-key handling would quit the game; this test is about the menu.
  sdk.AddComponent<AdsMgr>().isUpdateToQuit = false;
  rig.engine.Step(SandboxRig::kDt);
  ASSERT_TRUE(AdsMgr::ins);
  // Counting starts here, so lines logged while the manager started do not matter. The first
  // opening adds one, the second opening another and the resume button a third, which makes base +
  // 3.
  int base = rig.engine.log.Count(adLine);
  rig.Tap(KeyCode::Escape);  // opens: one request
  EXPECT_EQ(rig.engine.log.Count(adLine), base + 1);
  rig.Tap(KeyCode::Escape);  // closes: none
  EXPECT_EQ(rig.engine.log.Count(adLine), base + 1);
  rig.Tap(KeyCode::Escape);
  rig.menu->UnPauseGame();  // resume button: one more
  EXPECT_EQ(rig.engine.log.Count(adLine), base + 3);
  rig.Tap(KeyCode::E);  // the inventory opens: one more
  EXPECT_EQ(rig.engine.log.Count(adLine), base + 4);
  rig.Tap(KeyCode::E);
  EXPECT_EQ(rig.engine.log.Count(adLine), base + 4);
}

// The menu stands alone in a bare engine, so its frame step must cope with having no world: the
// held Escape is ignored.
TEST(PauseMenuNoWorldTest, FrameStepDoesNothingWithoutAWorld) {
  Engine engine;
  auto& m = engine.CreateObject("menu").AddComponent<PauseMenu>();
  engine.input.SetKey(KeyCode::Escape, true);
  engine.Step(0.02f);
  EXPECT_FALSE(m.paused);
}

}  // namespace
}  // namespace bh
