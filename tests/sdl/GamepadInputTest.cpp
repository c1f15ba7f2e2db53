// A gamepad through SDL's game controller layer, with SDL's own virtual
// joystick standing in for a real pad: plugged in, used and pulled out while
// the game runs.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "platform/backends/sdl/GamepadInput.h"
#include "platform/input/InputMapper.h"

namespace bh::sdl {
namespace {

class GamepadInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (SDL_Init(SDL_INIT_EVENTS) != 0) GTEST_SKIP() << SDL_GetError();
    pads = std::make_unique<GamepadInput>(log);
    if (!pads->available()) GTEST_SKIP() << "no game controller support here";
  }
  void TearDown() override {
    if (joystick) SDL_JoystickClose(joystick);
    if (device >= 0) SDL_JoystickDetachVirtual(device);
    pads.reset();
    SDL_Quit();
  }
  // Plugs a pad in with the standard layout's axes and buttons.
  void Plug() {
    device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                       SDL_CONTROLLER_BUTTON_DPAD_RIGHT + 1, 0);
    ASSERT_GE(device, 0) << SDL_GetError();
    joystick = SDL_JoystickOpen(device);
    ASSERT_NE(joystick, nullptr) << SDL_GetError();
  }
  // What the game would see in the next frame.
  void Frame() {
    SDL_JoystickUpdate();
    SDL_GameControllerUpdate();
    SDL_Event e;
    while (SDL_PollEvent(&e)) pads->HandleEvent(e, mapper.pad);
    mapper.Flush(input);
    input.BeginFrame();
  }

  Log log;
  std::unique_ptr<GamepadInput> pads;
  int device = -1;
  SDL_Joystick* joystick = nullptr;
  InputMapper mapper;
  InputState input;
};

TEST_F(GamepadInputTest, APadPluggedInWhileRunningMovesJumpsAndGoesAway) {
  Frame();
  EXPECT_EQ(pads->open(), 0);
  Plug();
  Frame();
  ASSERT_EQ(pads->open(), 1) << "the pad was not opened";
  const std::string name = SDL_JoystickName(joystick);
  EXPECT_TRUE(log.Contains("Gamepad connected: " + name));

  // SDL counts a stick's y down; pushed away from the player walks forward.
  SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, -32768);
  SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_RIGHTX, 32767);
  SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, 1);
  Frame();
  EXPECT_EQ(input.GetAxis("Vertical"), 1);
  EXPECT_GT(input.GetAxis("Mouse X"), 0.0f);
  EXPECT_TRUE(input.GetButtonDown("Jump"));
  EXPECT_EQ(input.lastDevice, InputDevice::Gamepad);

  SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, 0);
  SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_START, 1);
  SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
  Frame();
  EXPECT_TRUE(input.GetKeyDown(KeyCode::Escape));
  EXPECT_TRUE(input.GetMouseButtonDown(0));
  EXPECT_FALSE(input.GetButton("Jump"));

  // Pulled out with the stick pushed and the trigger pulled: nothing stays held.
  SDL_JoystickClose(joystick);
  joystick = nullptr;
  ASSERT_EQ(SDL_JoystickDetachVirtual(device), 0) << SDL_GetError();
  device = -1;
  Frame();
  EXPECT_EQ(pads->open(), 0);
  EXPECT_EQ(input.GetAxis("Vertical"), 0);
  EXPECT_FALSE(input.GetMouseButton(0));
  EXPECT_FALSE(input.GetKey(KeyCode::Escape));
  EXPECT_TRUE(log.Contains("Gamepad disconnected: " + name));
}

TEST_F(GamepadInputTest, APadAlreadyPluggedInAtStartIsOpened) {
  pads.reset();
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
  Plug();
  pads = std::make_unique<GamepadInput>(log);
  SDL_QuitSubSystem(SDL_INIT_JOYSTICK);  // the pads keep their own hold on it
  Frame();
  EXPECT_EQ(pads->open(), 1);
  SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_BACK, 1);
  Frame();
  EXPECT_TRUE(input.GetKeyDown(KeyCode::E)) << "Back opens the inventory";
}

}  // namespace
}  // namespace bh::sdl
