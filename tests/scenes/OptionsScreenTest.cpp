// The options screen over the title, driven as a player would: by keyboard
// (the gamepad's d-pad and A/B press the same keys) and by touch.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "content/BuildList.h"
#include "content/behaviours/MenuKeys.h"
#include "content/behaviours/OptionsMenu.h"
#include "platform/backends/gl/UiEventSystem.h"
#include "platform/backends/settings/Settings.h"
#include "platform/engine/MemoryPrefs.h"
#include "support/TestSupport.h"

namespace bh {
namespace {

using content::OptionsMenu;

// Runs the real title and its options menu on settings kept in a temporary folder, so a test can
// compare the live value with the text on disk. Members are destroyed in reverse order, so `dir`
// outlives the engine that was given its path.
class OptionsScreenTest : public ::testing::Test {
 protected:
  // The screen size, the data path and the settings are in place before the title loads, so the
  // menu is built with them. The menu is found while its screen is still closed.
  void SetUp() override {
    engine.screen.width = 1280;
    engine.screen.height = 720;
    engine.SetDataPath(dir.path());
    InstallSettings(engine, dir.path(), {});
    engine.SetBuildList(content::GameBuildList());
    engine.AddFrameListener(&ui);
    ui.useTouches = true;
    engine.LoadSceneNow("Title");
    engine.Step(kDt);
    menu = engine.FindObjectOfType<OptionsMenu>();
    ASSERT_NE(menu, nullptr);
  }
  // `ui` is declared after `engine` and is destroyed before it, so it is taken off the listeners
  // first; otherwise the engine would be left holding a dead listener.
  void TearDown() override { engine.RemoveFrameListener(&ui); }
  // One press takes two frames, one down and one up, so `times` presses are separate presses and
  // not one key held longer.
  void Press(KeyCode k, int times = 1) {
    for (int i = 0; i < times; ++i) {
      engine.input.SetKey(k, true);
      engine.Step(kDt);
      engine.input.SetKey(k, false);
      engine.Step(kDt);
    }
  }
  // Moves the focus down to the row whose setting is `key`.
  void FocusOn(const std::string& key) {
    // The limit of 30 ends the search when no row has the key; the check after the loop then fails
    // instead of the test hanging.
    for (int i = 0; i < 30 && Row().key != key; ++i) Press(KeyCode::DownArrow);
    ASSERT_EQ(Row().key, key);
  }
  void FocusOn(InputAction a) {
    // The kind is tested along with the action, since the action field of a row that binds nothing
    // could hold the same value.
    for (int i = 0; i < 30 && !(Row().kind == OptionsMenu::Row::Kind::Bind && Row().action == a); ++i)
      Press(KeyCode::DownArrow);
    ASSERT_EQ(Row().action, a);
  }
  // A negative focus, meaning none, is read as row 0. `at` throws if there are no rows or the
  // focus lies past them.
  const OptionsMenu::Row& Row() const { return menu->rows.at(size_t(std::max(menu->focus(), 0))); }
  // Reads the file anew at each call. A missing file gives an empty string, so a search in it
  // finds nothing and the check fails.
  std::string Saved() const {
    std::ifstream in(dir.path() / Settings::kFileName);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  Vector2 Centre(const RectTransform& rt) const {
    Rect r = rt.ScreenRect();
    return {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
  }
  // One finger: down at `from`, moved to `to`, lifted.
  void Drag(Vector2 from, Vector2 to) {
    // The same finger id runs through all phases, which makes them one gesture. The last frame has
    // no touches, so the next drag starts with a new finger.
    engine.input.SetTouches({Touch{1, from, {}, TouchPhase::Began}});
    engine.Step(kDt);
    engine.input.SetTouches({Touch{1, to, to - from, TouchPhase::Moved}});
    engine.Step(kDt);
    engine.input.SetTouches({Touch{1, to, {}, TouchPhase::Ended}});
    engine.Step(kDt);
    engine.input.SetTouches({});
    engine.Step(kDt);
  }
  // The finger still passes through a Moved phase, but with no distance covered.
  void Tap(Vector2 at) { Drag(at, at); }

  static constexpr float kDt = 1.0f / 60;
  test::TempDir dir;
  Engine engine;
  gl::UiEventSystem ui;
  OptionsMenu* menu = nullptr;
};

TEST_F(OptionsScreenTest, KeysOpenItChangeSlidersAndSwitchesAndSaveAtOnce) {
  auto* titleKeys = engine.Find("TitleCanvas")->GetComponent<content::MenuKeys>();
  Press(KeyCode::Alpha4);  // the title's fourth button
  ASSERT_TRUE(menu->isOpen());
  EXPECT_FALSE(titleKeys->enabled()) << "the title's keys rest under the screen";

  FocusOn(setting::kFieldOfView);
  Press(KeyCode::RightArrow, 2);
  EXPECT_EQ(SettingsService::Of(engine).Get(setting::kFieldOfView), "80");
  // Looked for while the screen is still open, which shows that the key itself saves and not the
  // closing of the screen.
  EXPECT_NE(Saved().find("video.fieldOfView = 80\n"), std::string::npos) << Saved();
  Press(KeyCode::RightArrow, 10);  // held at the top of the range
  EXPECT_EQ(SettingsService::Of(engine).Get(setting::kFieldOfView), "110");

  FocusOn(setting::kMusicVolume);
  Press(KeyCode::LeftArrow, 3);
  EXPECT_EQ(SettingsService::Of(engine).Get(setting::kMusicVolume), "85");
  // The row adds the percent sign; the setting keeps the bare number, "85".
  EXPECT_EQ(menu->rows[size_t(menu->focus())].value->text, "85%");

  FocusOn(setting::kVsync);
  Press(KeyCode::Return);
  EXPECT_EQ(SettingsService::Of(engine).Get(setting::kVsync), "off");
  EXPECT_NE(Saved().find("video.vsync = off\n"), std::string::npos) << Saved();

  Press(KeyCode::Escape);
  EXPECT_FALSE(menu->isOpen());
  EXPECT_FALSE(engine.Find("OptionsCanvas")) << "the screen is hidden again";
  // The pointer taken before opening is still good: the title's keys were only switched off, not
  // destroyed.
  EXPECT_TRUE(titleKeys->enabled());
  EXPECT_EQ(engine.activeSceneName(), "Title");
}

TEST_F(OptionsScreenTest, TheControlsPageRebindsRefusesAClashNamingBothAndResets) {
  menu->Open();
  EXPECT_EQ(Row().key, setting::kLookSensitivity) << "the page's first row has the focus, not a tab";
  Press(KeyCode::UpArrow, 3);  // past the World and Accessibility tabs to Controls
  Press(KeyCode::Return);
  ASSERT_EQ(menu->page(), 1);
  EXPECT_EQ(Row().kind, OptionsMenu::Row::Kind::Bind) << "the focus goes with the page";

  FocusOn(InputAction::Jump);
  Press(KeyCode::Return);
  ASSERT_EQ(menu->waitingFor(), InputAction::Jump);
  Press(KeyCode::Escape);  // keeps the old key, and the screen stays open
  EXPECT_EQ(menu->waitingFor(), std::nullopt);
  EXPECT_TRUE(menu->isOpen());
  EXPECT_EQ(engine.input.bindings.Get(InputAction::Jump), InputControl::Key(KeyCode::Space));

  Press(KeyCode::Return);
  Press(KeyCode::H);
  EXPECT_EQ(engine.input.bindings.Get(InputAction::Jump), InputControl::Key(KeyCode::H));
  EXPECT_EQ(Row().value->text, "H");
  EXPECT_NE(Saved().find("input.bind.jump = H\n"), std::string::npos) << Saved();

  // W is moving forward's: refused, and the hint names both actions.
  Press(KeyCode::Return);
  Press(KeyCode::W);
  EXPECT_EQ(engine.input.bindings.Get(InputAction::Jump), InputControl::Key(KeyCode::H));
  EXPECT_EQ(engine.input.bindings.Get(InputAction::MoveForward), InputControl::Key(KeyCode::W));
  const std::string hint = engine.Find("Hint")->GetComponent<Text>()->text;
  EXPECT_NE(hint.find("Move forward"), std::string::npos) << hint;
  EXPECT_NE(hint.find("Jump"), std::string::npos) << hint;

  // A mouse button can be bound too, once its action has another.
  FocusOn(InputAction::Pick);
  Press(KeyCode::Return);
  Press(KeyCode::G);
  FocusOn(InputAction::Run);
  Press(KeyCode::Return);
  engine.input.SetMouseButton(2, true);
  engine.Step(kDt);
  engine.input.SetMouseButton(2, false);
  engine.Step(kDt);
  EXPECT_EQ(engine.input.bindings.Get(InputAction::Run), InputControl::Mouse(2));
  EXPECT_EQ(engine.input.bindings.Get(InputAction::Pick), InputControl::Key(KeyCode::G));

  // What was saved is what the next run reads, and the new key drives the action.
  Settings next;
  next.LoadFile(dir.path() / Settings::kFileName, engine.log);
  EXPECT_EQ(next.Bindings(), engine.input.bindings);

  // Reset puts every control back, the swapped-away ones too, and saves.
  for (int i = 0; i < 30 && !(Row().button && Row().button->gameObject().name == "ResetControls"); ++i)
    Press(KeyCode::DownArrow);
  ASSERT_TRUE(Row().button && Row().button->gameObject().name == "ResetControls");
  Press(KeyCode::Return);
  EXPECT_EQ(engine.input.bindings, InputBindings{});
  Settings reset;
  reset.LoadFile(dir.path() / Settings::kFileName, engine.log);
  EXPECT_EQ(reset.Bindings(), InputBindings{});

  Press(KeyCode::Escape);
  engine.Step(kDt);
  engine.input.SetKey(KeyCode::Space, true);
  engine.Step(kDt);
  EXPECT_TRUE(engine.input.GetActionDown(InputAction::Jump));
}

TEST_F(OptionsScreenTest, FingersDragSlidersAndTapSwitchesTabsAndBack) {
  Tap(Centre(*engine.Find("Options")->GetComponent<RectTransform>()));
  ASSERT_TRUE(menu->isOpen());

  const OptionsMenu::Row* volume = nullptr;
  for (const auto& r : menu->rows)
    if (r.key == setting::kMasterVolume) volume = &r;
  ASSERT_NE(volume, nullptr);
  // Measured once, so both drags use the same track.
  Rect track = volume->track->ScreenRect();
  const float y = track.y + track.height * 0.5f;
  // The finger ends at a quarter of the width and the value is 25, so the place under the finger
  // counts, not the distance of 65 percent it moved.
  Drag({track.x + track.width * 0.9f, y}, {track.x + track.width * 0.25f, y});
  EXPECT_EQ(SettingsService::Of(engine).Get(setting::kMasterVolume), "25");
  EXPECT_NE(Saved().find("audio.masterVolume = 25\n"), std::string::npos) << Saved();
  // Past the end of the track: the end of the range.
  Drag({track.x + 5, y}, {track.x - 200, y});
  // The finger went down 5 inside the track, so the slider keeps following it after it leaves the
  // track, and the value stops at 0.
  EXPECT_EQ(SettingsService::Of(engine).Get(setting::kMasterVolume), "0");

  for (const auto& r : menu->rows)
    if (r.key == setting::kShowFps) Tap(Centre(*r.button->gameObject().GetComponent<RectTransform>()));
  EXPECT_EQ(SettingsService::Of(engine).Get(setting::kShowFps), "off");

  Tap(Centre(*engine.Find("ControlsTab")->GetComponent<RectTransform>()));
  EXPECT_EQ(menu->page(), 1);
  Tap(Centre(*engine.Find("Back")->GetComponent<RectTransform>()));
  EXPECT_FALSE(menu->isOpen());
}

// The screen holds the keys while open; leaving the scene with it open (a
// scene change from elsewhere) gives them back, or no pause menu would open
// again for the rest of the run.
TEST_F(OptionsScreenTest, LeavingTheSceneWithTheScreenOpenGivesTheKeysBack) {
  menu->Open();
  engine.Step(kDt);
  EXPECT_TRUE(engine.input.actionsSuspended);
  engine.LoadSceneNow("MyHome");
  engine.Step(kDt);
  EXPECT_FALSE(engine.input.actionsSuspended);
}

}  // namespace
}  // namespace bh
