/*
 * Feeds keys, mouse, fingers and a gamepad into an InputMapper and checks what the game then reads
 * from an InputState. Events gather in the mapper until a frame flushes them into the input and
 * freezes it; the queries answer for that frame. Both objects keep their state between frames, so
 * the steps inside a test depend on their order: what is held stays held until something releases
 * it. The last two tests look at the layer in front, where SDL scancodes and events are turned
 * into mapper calls.
 */
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "platform/backends/sdl/SdlInput.h"
#include "platform/input/InputMapper.h"

namespace bh::sdl {
namespace {

// gtest builds a new fixture for each test, so held keys, changed bindings and a switched-off
// emulateTouchWithMouse do not carry over to the next one.
class MapperTest : public ::testing::Test {
 protected:
  // One game frame: the mapper writes, the engine freezes the frame.
  void Frame() {
    // The flush has to come first. The other way round BeginFrame would freeze the state without
    // this frame's events, and the checks would see them a frame late.
    mapper.Flush(input);
    input.BeginFrame();
  }
  InputMapper mapper;
  // Tests set its bindings and touchLayout directly; the mapper here meets it through Flush alone.
  InputState input;
};

// Opposite keys cancel out, and two keys for one direction do not add up: W with UpArrow gives 1,
// not 2.
TEST_F(MapperTest, KeysDriveTheMovementAxes) {
  struct Case {
    std::vector<KeyCode> held;
    float vertical, horizontal;
  } cases[] = {
      {{KeyCode::W}, 1, 0},
      {{KeyCode::UpArrow}, 1, 0},
      {{KeyCode::S}, -1, 0},
      {{KeyCode::DownArrow}, -1, 0},
      {{KeyCode::A}, 0, -1},
      {{KeyCode::LeftArrow}, 0, -1},
      {{KeyCode::D}, 0, 1},
      {{KeyCode::RightArrow}, 0, 1},
      {{KeyCode::W, KeyCode::S}, 0, 0},
      {{KeyCode::W, KeyCode::UpArrow, KeyCode::D}, 1, 1},
      {{}, 0, 0},
  };
  for (const Case& c : cases) {
    for (KeyCode k : c.held) mapper.Key(k, true);
    Frame();
    EXPECT_EQ(input.GetAxis("Vertical"), c.vertical);
    EXPECT_EQ(input.GetAxis("Horizontal"), c.horizontal);
    // The release gets no frame of its own and takes effect in the next case's flush. W is
    // therefore let go and pressed again between the W+S case and the one after it, which must
    // count as held. The empty last case shows that nothing sticks.
    for (KeyCode k : c.held) mapper.Key(k, false);
  }
}

// The arrows stay a second set of movement keys next to the bound ones: with MoveForward on I, W
// goes dead but UpArrow still walks. Binding an arrow to an action takes it out of that set, so
// LeftArrow gives 0 here.
TEST_F(MapperTest, RebindingMovesTheAxesAndJumpToTheNewKeys) {
  input.bindings.Set(InputAction::MoveForward, InputControl::Key(KeyCode::I));
  input.bindings.Set(InputAction::Jump, InputControl::Key(KeyCode::F));
  // An arrow key given to an action stops moving.
  input.bindings.Set(InputAction::Run, InputControl::Key(KeyCode::LeftArrow));
  struct Case {
    KeyCode held;
    float vertical, horizontal;
    bool jump;
  } cases[] = {
      {KeyCode::I, 1, 0, false},         {KeyCode::W, 0, 0, false}, {KeyCode::UpArrow, 1, 0, false},
      {KeyCode::LeftArrow, 0, 0, false}, {KeyCode::F, 0, 0, true},  {KeyCode::Space, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(KeyName(c.held));
    mapper.Key(c.held, true);
    Frame();
    EXPECT_EQ(input.GetAxis("Vertical"), c.vertical);
    EXPECT_EQ(input.GetAxis("Horizontal"), c.horizontal);
    EXPECT_EQ(input.GetButton("Jump"), c.jump);
    mapper.Key(c.held, false);
    // Lets the release through, so the next case starts with nothing held.
    Frame();
  }
}

TEST_F(MapperTest, MouseMotionAndWheelAreDeltasOfTheFrame) {
  mapper.MouseMove({110, 50}, {10, -4});
  // Deltas of one frame add up while the position is the latest one: 10 + 5 = 15 pixels, read as
  // 1.5 at a tenth per pixel, with x at 115. The wheel has the same factor, 2 steps giving 0.2.
  mapper.MouseMove({115, 50}, {5, 0});
  mapper.Wheel(2);
  Frame();
  EXPECT_FLOAT_EQ(input.GetAxis("Mouse X"), 1.5f);
  EXPECT_FLOAT_EQ(input.GetAxis("Mouse Y"), -0.4f);
  EXPECT_FLOAT_EQ(input.GetAxis("Mouse ScrollWheel"), 0.2f);
  EXPECT_EQ(input.mousePosition().x, 115);
  // A frame without motion reads 0; unlike a held key, a delta does not last.
  Frame();
  EXPECT_EQ(input.GetAxis("Mouse X"), 0);
  EXPECT_EQ(input.GetAxis("Mouse ScrollWheel"), 0);
}

TEST_F(MapperTest, SpaceIsJumpAndPointerButtonsAreNumbered) {
  mapper.Key(KeyCode::Space, true);
  for (int b : {0, 1, 2}) mapper.MouseButton(b, true);
  Frame();
  EXPECT_TRUE(input.GetButtonDown("Jump"));
  EXPECT_TRUE(input.GetKey(KeyCode::Space));
  for (int b : {0, 1, 2}) EXPECT_TRUE(input.GetMouseButtonDown(b));
  mapper.Key(KeyCode::Space, false);
  mapper.MouseButton(1, false);
  Frame();
  EXPECT_TRUE(input.GetButtonUp("Jump"));
  EXPECT_TRUE(input.GetMouseButtonUp(1));
  // Button 0 was not released, so it stays down while button 1 goes up.
  EXPECT_TRUE(input.GetMouseButton(0));
  // A scripted named button is held until released.
  mapper.SetButton("Jump", true);
  Frame();
  EXPECT_TRUE(input.GetButton("Jump"));
  mapper.SetButton("Jump", false);
  Frame();
  EXPECT_FALSE(input.GetButton("Jump"));
}

TEST_F(MapperTest, LeftMouseDragsAsTheFirstFingerWithPhases) {
  // Puts the pointer in place before the press, so that the later move to {14, 13} is a delta of
  // {4, 3}.
  mapper.MouseMove({10, 10}, {});
  mapper.MouseButton(0, true);
  Frame();
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).fingerId, 0);
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Began);
  Frame();
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Stationary);
  mapper.MouseMove({14, 13}, {4, 3});
  Frame();
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Moved);
  EXPECT_EQ(input.GetTouch(0).deltaPosition, (Vector2{4, 3}));
  mapper.MouseButton(0, false);
  Frame();
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended);
  // The Ended touch is shown for one frame and is gone in the next.
  Frame();
  EXPECT_EQ(input.touchCount(), 0);

  // A tap shorter than a frame still shows its press before its release.
  mapper.MouseButton(0, true);
  mapper.MouseButton(0, false);
  Frame();
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Began);
  Frame();
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended);

  // With a real touch screen the mouse is only a mouse.
  mapper.emulateTouchWithMouse = false;
  // Clears out the Ended touch of the tap, so the count of 0 below speaks for the new press alone.
  Frame();
  mapper.MouseButton(0, true);
  Frame();
  EXPECT_EQ(input.touchCount(), 0);
}

// A press and release between two frames are spread over two: down in the first, up in the second,
// nothing in the third. Without that a quick tap would be lost. The reverse, a release followed by
// a press, is not spread out and shows no key up.
TEST_F(MapperTest, APressReleasedBeforeTheFrameIsStillSeenOnce) {
  mapper.Key(KeyCode::E, true);
  mapper.Key(KeyCode::E, false);
  mapper.emulateTouchWithMouse = false;
  mapper.MouseButton(1, true);
  mapper.MouseButton(1, false);
  Frame();
  EXPECT_TRUE(input.GetKeyDown(KeyCode::E));
  EXPECT_TRUE(input.GetMouseButtonDown(1));
  Frame();
  EXPECT_TRUE(input.GetKeyUp(KeyCode::E));
  EXPECT_TRUE(input.GetMouseButtonUp(1));
  Frame();
  EXPECT_FALSE(input.GetKey(KeyCode::E));
  // Released and pressed again before the frame: simply held.
  mapper.Key(KeyCode::W, true);
  Frame();
  mapper.Key(KeyCode::W, false);
  mapper.Key(KeyCode::W, true);
  Frame();
  EXPECT_TRUE(input.GetKey(KeyCode::W));
  EXPECT_FALSE(input.GetKeyUp(KeyCode::W));
}

TEST_F(MapperTest, OnATouchScreenTheFirstFingerIsThePrimaryPointer) {
  mapper.emulateTouchWithMouse = false;
  mapper.FingerDown(4, {30, 40});
  Frame();
  EXPECT_TRUE(input.GetMouseButtonDown(0));
  EXPECT_EQ(input.mousePosition().x, 30);
  mapper.FingerMove(4, {60, 40});
  Frame();
  EXPECT_TRUE(input.GetMouseButton(0));
  EXPECT_EQ(input.mousePosition().x, 60);
  // The finger lifts at 62 after its last move to 60, so the pointer has to take its position from
  // the lift as well.
  mapper.FingerUp(4, {62, 41});
  Frame();
  EXPECT_TRUE(input.GetMouseButtonUp(0));
  EXPECT_EQ(input.mousePosition().x, 62) << "where the finger left";
  // A tap within one frame: pressed, then released.
  mapper.FingerDown(5, {10, 10});
  mapper.FingerUp(5, {10, 10});
  Frame();
  EXPECT_TRUE(input.GetMouseButtonDown(0));
  Frame();
  EXPECT_TRUE(input.GetMouseButtonUp(0));
}

TEST_F(MapperTest, FingersAndLostFocus) {
  mapper.FingerDown(3, {5, 5});
  mapper.FingerDown(7, {50, 5});
  mapper.Key(KeyCode::E, true);
  Frame();
  EXPECT_EQ(input.touchCount(), 2);
  // Fingers cut off this way end as Canceled, not Ended, so the game can tell an interruption from
  // a finished tap. They stay for one frame, then go.
  mapper.ReleaseAll();
  Frame();
  for (const Touch& t : input.touches()) EXPECT_EQ(t.phase, TouchPhase::Canceled);
  EXPECT_FALSE(input.GetKey(KeyCode::E));
  Frame();
  EXPECT_EQ(input.touchCount(), 0);
}

TEST_F(MapperTest, AGamepadAddsToKeyboardAndMouseAndBecomesTheLastDevice) {
  mapper.Key(KeyCode::D, true);
  mapper.pad.Axis(1, PadAxis::LeftY, 1);
  mapper.pad.Axis(1, PadAxis::RightX, 1);
  mapper.pad.Button(1, PadButton::A, true);
  mapper.MouseMove({0, 0}, {10, 0});
  Frame();
  EXPECT_EQ(input.GetAxis("Vertical"), 1);
  EXPECT_EQ(input.GetAxis("Horizontal"), 1) << "the key still counts";
  // The sources are summed: 10 pixels of mouse make 1.0, and the stick at full tilt adds
  // kLookPerFrame.
  EXPECT_FLOAT_EQ(input.GetAxis("Mouse X"), 1.0f + PadMapper::kLookPerFrame);
  EXPECT_TRUE(input.GetButtonDown("Jump"));
  EXPECT_TRUE(input.GetKeyDown(KeyCode::Return)) << "A also presses the focused menu button";
  EXPECT_EQ(input.lastDevice, InputDevice::Gamepad);
  mapper.pad.Axis(1, PadAxis::LeftY, 2);  // out of range from a strange driver: full, not more
  mapper.pad.Button(1, PadButton::A, false);
  mapper.pad.Button(1, PadButton::RightShoulder, true);
  mapper.pad.Axis(1, PadAxis::TriggerRight, 1);
  Frame();
  EXPECT_EQ(input.GetAxis("Vertical"), 1);
  EXPECT_TRUE(input.GetButtonUp("Jump"));
  EXPECT_TRUE(input.GetMouseButtonDown(0));
  EXPECT_GT(input.GetAxis("Mouse ScrollWheel"), 0.0f);
  // Letting go of a key is enough to make the keyboard the last device, even with the pad's stick
  // and trigger still held.
  mapper.Key(KeyCode::D, false);
  Frame();
  EXPECT_EQ(input.lastDevice, InputDevice::KeyboardMouse);
  mapper.ReleaseAll();
  Frame();
  EXPECT_EQ(input.GetAxis("Vertical"), 0) << "focus lost: the pad holds nothing";
  EXPECT_FALSE(input.GetMouseButton(0));
}

TEST_F(MapperTest, FingersOnTheTouchControlsAreNotThePointer) {
  mapper.emulateTouchWithMouse = false;
  input.touchLayout.active = true;
  input.touchLayout.stick = true;
  input.touchLayout.stickArea = {0, 0, 100, 100};
  input.touchLayout.stickRest = {50, 50};
  input.touchLayout.stickRadius = 40;
  // The button covers x 200 to 250 and y 0 to 50, so the finger at {220, 20} lands on it.
  input.touchLayout.buttons = {{{200, 0, 50, 50}, "Jump", KeyCode::None, -1}};
  mapper.FingerDown(1, {50, 50});
  mapper.FingerDown(2, {220, 20});
  Frame();
  EXPECT_EQ(input.lastDevice, InputDevice::Touch);
  EXPECT_TRUE(input.GetButtonDown("Jump"));
  EXPECT_FALSE(input.GetMouseButton(0)) << "a thumb on the controls taps nothing";
  EXPECT_EQ(input.touchCount(), 2) << "the touches are still there for who wants them";
  // From 50 to 90 is the whole stickRadius of 40, hence a full 1 on Vertical.
  mapper.FingerMove(1, {50, 90});
  mapper.FingerDown(3, {400, 300});
  Frame();
  EXPECT_EQ(input.GetAxis("Vertical"), 1);
  EXPECT_TRUE(input.touchReadout.stickHeld);
  EXPECT_TRUE(input.GetMouseButtonDown(0)) << "a finger off the controls is the pointer";
  EXPECT_EQ(input.mousePosition().x, 400);
  // The mouse on a desktop is never a finger on the controls.
  mapper.emulateTouchWithMouse = true;
  mapper.FingerUp(1, {50, 90});
  mapper.FingerUp(2, {220, 20});
  mapper.FingerUp(3, {400, 300});
  // Two frames: one to show the fingers ending, one to drop them.
  Frame();
  Frame();
  // The same spot that pressed Jump as a finger must be a plain click for the mouse.
  mapper.MouseMove({220, 20}, {0, 0});
  mapper.MouseButton(0, true);
  Frame();
  EXPECT_FALSE(input.GetButton("Jump"));
  EXPECT_TRUE(input.GetMouseButton(0));
  EXPECT_EQ(input.lastDevice, InputDevice::KeyboardMouse);
}

TEST(SdlInputTest, ScancodesMapToTheGameKeysAndBackIsEscape) {
  EXPECT_EQ(KeyFromScancode(SDL_SCANCODE_ESCAPE), KeyCode::Escape);
  EXPECT_EQ(KeyFromScancode(SDL_SCANCODE_AC_BACK), KeyCode::Escape);
  EXPECT_EQ(KeyFromScancode(SDL_SCANCODE_LSHIFT), KeyCode::LeftShift);
  EXPECT_EQ(KeyFromScancode(SDL_SCANCODE_E), KeyCode::E);
  EXPECT_EQ(KeyFromScancode(SDL_SCANCODE_UP), KeyCode::UpArrow);
  // Any key of a desktop keyboard can be bound, so it reaches the game.
  EXPECT_EQ(KeyFromScancode(SDL_SCANCODE_RSHIFT), KeyCode::RightShift);
  EXPECT_EQ(KeyFromScancode(SDL_SCANCODE_KP_ENTER), KeyCode::Return);
  // A key without a counterpart gives an empty optional.
  EXPECT_FALSE(KeyFromScancode(SDL_SCANCODE_F13).has_value());
}

TEST(SdlInputTest, EventsReachTheMapperWithTheGamesOrigin) {
  SdlInput sdlInput(nullptr);  // no window: window and drawable are 1 x 1
  InputMapper mapper;
  InputState input;
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  // SDL numbers the right button 3; the game reads it as 1.
  e.button.button = SDL_BUTTON_RIGHT;
  EXPECT_TRUE(sdlInput.HandleEvent(e, mapper));
  // SDL_Event is a union, so each event starts from zero to keep the previous one's fields out of
  // it.
  e = SDL_Event{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = 0;
  e.motion.y = 0;
  e.motion.xrel = 3;
  e.motion.yrel = 2;  // down on screen is negative Mouse Y
  sdlInput.HandleEvent(e, mapper);
  e = SDL_Event{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.scancode = SDL_SCANCODE_W;
  sdlInput.HandleEvent(e, mapper);
  e = SDL_Event{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.y = -1;
  sdlInput.HandleEvent(e, mapper);
  mapper.Flush(input);
  input.BeginFrame();
  EXPECT_TRUE(input.GetMouseButton(1));
  EXPECT_FLOAT_EQ(input.GetAxis("Mouse X"), 0.3f);
  EXPECT_FLOAT_EQ(input.GetAxis("Mouse Y"), -0.2f);
  EXPECT_FLOAT_EQ(input.GetAxis("Mouse ScrollWheel"), -0.1f);
  EXPECT_EQ(input.GetAxis("Vertical"), 1);
  // SDL counts y down from the top and the game up from the bottom: height 1 less 0 gives 1.
  EXPECT_EQ(input.mousePosition().y, 1);  // top row of a 1-pixel-high window
}

}  // namespace
}  // namespace bh::sdl
