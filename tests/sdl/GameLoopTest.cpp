// The desktop frame loop without a window: scripted input reaches the game
// and interface buttons the same way device input does.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "gl/GlTestContext.h"
#include "platform/backends/gl/UiEventSystem.h"
#include "platform/backends/sdl/GameLoop.h"

namespace bh::sdl {
namespace {

// Each test drives the one engine, button and click count through scripted frames. `ui` is a frame
// listener on the engine, so presses are turned into clicks while the loop runs frames.
class LoopTest : public ::testing::Test {
 protected:
  // A canvas with one button that counts its clicks.
  void SetUp() override {
    engine.screen = {1280, 720};
    engine.AddFrameListener(&ui);
    engine.BeginConstruction();
    GameObject& canvas = engine.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    canvas.AddComponent<CanvasScaler>();
    auto& crt = canvas.AddComponent<RectTransform>();
    crt.anchorMin = {0, 0};
    crt.anchorMax = {1, 1};
    crt.sizeDelta = {0, 0};
    GameObject& button = engine.CreateObject("ModeButton");
    button.transform().SetParent(&canvas.transform(), false);
    auto& rt = button.AddComponent<RectTransform>();
    // With anchors and pivot all at zero, the position is the offset of the button's own lower
    // left corner, so its centre is 20 + 240 / 2 = 140 across and 20 + 64 / 2 = 52 up, the point
    // the tests click.
    rt.anchorMin = rt.anchorMax = rt.pivot = {0, 0};
    rt.SetAnchoredPosition({20, 20});
    rt.sizeDelta = {240, 64};
    button.AddComponent<Image>();
    button.AddComponent<Button>().onClick = [this] { ++clicks; };
    engine.EndConstruction();
  }
  // `seconds` is the engine time to stop at, not a length. The engine's clock runs on between
  // calls, so a second script in the same test needs later times: after a run to 0.6, the next one
  // clicks at 0.7 and ends at 1.0.
  void Run(const std::string& script, double seconds) {
    sc = InputScript::Parse(script, engine.log);
    LoopOptions o;
    o.script = &sc;
    GameLoop loop(engine, nullptr);
    // A finger stands in for the mouse only while the interface does not read touches itself, so
    // set `useTouches` before calling Run.
    loop.mapper().emulateTouchWithMouse = !ui.useTouches;
    while (engine.time() < seconds) loop.Frame(1.0f / 60.0f, o);
  }
  Engine engine;
  gl::UiEventSystem ui;
  InputScript sc;
  int clicks = 0;
};

// The button sits at 20..260 x 20..84 (bottom left).
TEST_F(LoopTest, AScriptedClickOnAButtonCallsItsOperation) {
  Run("0.2 click 140 52\n", 0.5);
  EXPECT_EQ(clicks, 1);
}

TEST_F(LoopTest, PressesThatDoNotStartAndEndOnTheButtonDoNotClick) {
  // At 0.2 the move is written before the release, so the press that began on the button ends at
  // 600 400, outside it. The second half is the reverse.
  Run("0.1 move 140 52\n0.1 mouse 0 down\n0.2 move 600 400\n0.2 mouse 0 up\n"   // dragged off
      "0.3 move 600 400\n0.3 mouse 0 down\n0.4 move 140 52\n0.4 mouse 0 up\n",  // dragged on
      0.6);
  EXPECT_EQ(clicks, 0);
  // An inactive button must ignore even a click that starts and ends inside its rectangle.
  engine.Find("ModeButton")->SetActive(false);
  Run("0.7 click 140 52\n", 1.0);
  EXPECT_EQ(clicks, 0);
}

TEST_F(LoopTest, AButtonsOwnImagesPassThePressOnAndAPanelOverItBlocksIt) {
  // Makes an image that fills its parent, or, with no parent, a canvas of its own; `order` counts
  // only in that second case.
  auto cover = [&](Transform* parent, int order) {
    GameObject& o = engine.CreateObject("cover");
    if (parent) {
      o.transform().SetParent(parent, false);
    } else {
      o.AddComponent<Canvas>().sortingOrder = order;
    }
    auto& rt = o.AddComponent<RectTransform>();
    rt.anchorMin = {0, 0};
    rt.anchorMax = {1, 1};
    rt.sizeDelta = {0, 0};
    o.AddComponent<Image>();
    return &o;
  };
  cover(&engine.Find("ModeButton")->transform(), 0);  // an icon filling the button
  Run("0.1 click 140 52\n", 0.3);
  EXPECT_EQ(clicks, 1);
  GameObject* panel = cover(nullptr, 10);  // a full-screen panel on top
  Run("0.4 click 140 52\n", 0.6);
  EXPECT_EQ(clicks, 1);
  // The panel still covers the button, but its image no longer takes presses, so the same click
  // gets through and the count goes from 1 to 2.
  panel->GetComponent<Image>()->raycastTarget = false;
  Run("0.7 click 140 52\n", 0.9);
  EXPECT_EQ(clicks, 2);
}

TEST_F(LoopTest, TouchesTapButtonsOnTouchScreens) {
  ui.useTouches = true;
  // With the mouse off, the click can only have come from the touch.
  ui.useMouse = false;
  Run("0.1 touch 4 down 100 40\n0.2 touch 4 up 100 40\n", 0.4);
  EXPECT_EQ(clicks, 1);
}

TEST_F(LoopTest, LongFramesAreClampedToATenthOfASecond) {
  LoopOptions o;
  GameLoop loop(engine, nullptr);
  loop.Frame(3.0f, o);
  EXPECT_FLOAT_EQ(engine.deltaTime(), 0.1f);
  // The clamped 0.1 s and another 0.1 s bring the game to about 0.2 s, past 0.15, so Frame returns
  // false to end the loop.
  o.quitAfter = 0.15;
  EXPECT_FALSE(loop.Frame(0.1f, o));
}

TEST(PointerLockTest, TheGamesLockWishReachesSdlAndIsReleased) {
  BH_REQUIRE_GL(window);
  if (std::string(SDL_GetCurrentVideoDriver()) == "offscreen")
    GTEST_SKIP() << "the offscreen video driver has no pointer to lock (run under Xvfb)";
  Engine engine;
  GameLoop loop(engine, window);
  LoopOptions o;
  engine.input.cursorLockState = CursorLockMode::Locked;
  engine.input.cursorVisible = false;
  // The wish is only a value on the engine's input until a frame carries it to SDL, so a frame has
  // to run before each check.
  loop.Frame(1.0f / 60.0f, o);
  EXPECT_TRUE(loop.sdlInput().pointerLocked());
  EXPECT_TRUE(loop.sdlInput().SdlPointerLocked());
  engine.input.cursorLockState = CursorLockMode::None;
  engine.input.cursorVisible = true;
  loop.Frame(1.0f / 60.0f, o);
  EXPECT_FALSE(loop.sdlInput().SdlPointerLocked());
}

}  // namespace
}  // namespace bh::sdl
