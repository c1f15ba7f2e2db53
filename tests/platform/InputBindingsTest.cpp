// The player's controls: names the settings file holds, the swap on a clash,
// and the actions the game reads through them.
#include <gtest/gtest.h>

#include "platform/input/Input.h"
#include "platform/input/InputBindings.h"

namespace bh {
namespace {

TEST(InputBindings, DefaultsAreTheControlsTheGameAlwaysHad) {
  InputBindings b;
  EXPECT_EQ(b.Get(InputAction::MoveForward), InputControl::Key(KeyCode::W));
  EXPECT_EQ(b.Get(InputAction::Jump), InputControl::Key(KeyCode::Space));
  EXPECT_EQ(b.Get(InputAction::Run), InputControl::Key(KeyCode::LeftShift));
  EXPECT_EQ(b.Get(InputAction::Dig), InputControl::Mouse(0));
  EXPECT_EQ(b.Get(InputAction::Place), InputControl::Mouse(1));
  EXPECT_EQ(b.Get(InputAction::Pick), InputControl::Mouse(2));
  EXPECT_EQ(b.Get(InputAction::Inventory), InputControl::Key(KeyCode::E));
  EXPECT_EQ(b.Get(InputAction::Pause), InputControl::Key(KeyCode::Escape));
  EXPECT_EQ(b.Get(InputAction::HotbarNext), InputControl::Wheel(1));
  EXPECT_EQ(b.Get(InputAction::HotbarPrevious), InputControl::Wheel(-1));
  // No control does two actions.
  for (const auto& a : InputActions()) EXPECT_EQ(b.ActionOf(b.Get(a.action)), a.action) << a.name;
}

TEST(InputBindings, EveryControlNameRoundTripsAndUnknownNamesAreRefused) {
  for (const char* name : {"W", "Space", "LeftShift", "RightControl", "Alpha0", "F12", "Slash", "MouseLeft",
                           "MouseMiddle", "WheelUp", "WheelDown"}) {
    auto c = ControlFromName(name);
    ASSERT_TRUE(c.has_value()) << name;
    EXPECT_EQ(ControlName(*c), name);
  }
  for (const char* bad : {"", "w", "Shift", "Mouse3", "Wheel"}) EXPECT_FALSE(ControlFromName(bad).has_value()) << bad;
  EXPECT_EQ(ControlLabel(InputControl::Key(KeyCode::LeftShift)), "Left Shift");
  EXPECT_EQ(ControlLabel(InputControl::Mouse(0)), "Left click");
  EXPECT_EQ(BindSettingKey(InputAction::HotbarNext), "input.bind.hotbarNext");
  EXPECT_EQ(ActionFromName("pick"), InputAction::Pick);
}

TEST(InputBindings, AControlInUseIsSwappedNotDoubled) {
  InputBindings b;
  // Jump onto W: moving forward takes Space, so neither action is lost.
  EXPECT_EQ(b.Set(InputAction::Jump, InputControl::Key(KeyCode::W)), InputAction::MoveForward);
  EXPECT_EQ(b.Get(InputAction::Jump), InputControl::Key(KeyCode::W));
  EXPECT_EQ(b.Get(InputAction::MoveForward), InputControl::Key(KeyCode::Space));
  // A free control only moves the one action (Left Ctrl flies down).
  EXPECT_EQ(b.Set(InputAction::Run, InputControl::Key(KeyCode::RightControl)), std::nullopt);
  EXPECT_EQ(b.ActionOf(InputControl::Key(KeyCode::LeftShift)), std::nullopt);
  // Binding what an action already has changes nothing.
  InputBindings same = b;
  EXPECT_EQ(b.Set(InputAction::Jump, InputControl::Key(KeyCode::W)), std::nullopt);
  EXPECT_EQ(b, same);
}

TEST(InputBindings, ActionsFollowTheBoundControls) {
  InputState in;
  in.bindings.Set(InputAction::Jump, InputControl::Key(KeyCode::F));
  in.bindings.Set(InputAction::Dig, InputControl::Key(KeyCode::Q));
  in.bindings.Set(InputAction::Place, InputControl::Wheel(1));  // HotbarNext takes the right button

  in.SetKey(KeyCode::F, true);
  in.SetKey(KeyCode::Space, true);
  in.SetKey(KeyCode::Q, true);
  in.SetMouseButton(1, true);
  in.SetAxis("Mouse ScrollWheel", 0.1f);
  in.BeginFrame();
  EXPECT_TRUE(in.GetAction(InputAction::Jump));
  EXPECT_TRUE(in.GetActionDown(InputAction::Jump));
  EXPECT_TRUE(in.GetActionDown(InputAction::Dig));
  EXPECT_TRUE(in.GetActionDown(InputAction::Place));       // the wheel turned this frame
  EXPECT_TRUE(in.GetActionDown(InputAction::HotbarNext));  // the right button went down
  EXPECT_FALSE(in.GetActionDown(InputAction::HotbarPrevious));

  in.SetKey(KeyCode::F, false);
  in.SetAxis("Mouse ScrollWheel", 0);
  in.BeginFrame();
  EXPECT_FALSE(in.GetAction(InputAction::Jump));
  EXPECT_TRUE(in.GetActionUp(InputAction::Jump));
  EXPECT_TRUE(in.GetAction(InputAction::Dig));
  EXPECT_FALSE(in.GetActionDown(InputAction::Dig));
  EXPECT_FALSE(in.GetActionDown(InputAction::Place));

  // While a menu waits for the key to bind, no action reads as held.
  in.actionsSuspended = true;
  EXPECT_FALSE(in.GetAction(InputAction::Dig));
}

}  // namespace
}  // namespace bh
