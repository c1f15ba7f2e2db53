// The player's controls: which key, mouse button or wheel direction does each
// action. Names are what settings.cfg holds ("input.bind.jump = Space"); the
// input backend turns the bound controls into the axes and buttons the game
// reads, and InputState answers "is this action held" through the table.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bh {

enum class KeyCode;

enum class InputAction {
  MoveForward,
  MoveBack,
  MoveLeft,
  MoveRight,
  Jump,
  Run,
  Dig,
  Place,
  Pick,
  Inventory,
  Pause,
  HotbarNext,
  HotbarPrevious,
  Fly,
  Descend,
  Screenshot,
};
inline constexpr int kInputActionCount = 16;

// One physical control: a keyboard key, a mouse button (0 left, 1 right,
// 2 middle) or a wheel direction (+1 up, -1 down).
struct InputControl {
  enum class Kind : uint8_t { None, Key, Mouse, Wheel };
  Kind kind = Kind::None;
  int code = 0;
  static InputControl Key(KeyCode k) { return {Kind::Key, static_cast<int>(k)}; }
  static InputControl Mouse(int button) { return {Kind::Mouse, button}; }
  static InputControl Wheel(int direction) { return {Kind::Wheel, direction > 0 ? 1 : -1}; }
  bool operator==(const InputControl&) const = default;
};

struct InputActionInfo {
  InputAction action;
  const char* name;            // settings key suffix: input.bind.<name>
  const char* label;           // what the controls page shows
  const char* defaultControl;  // a control name
};
const std::array<InputActionInfo, kInputActionCount>& InputActions();
const InputActionInfo& InfoOf(InputAction a);
std::optional<InputAction> ActionFromName(const std::string& name);
// "input.bind." + the action's name.
std::string BindSettingKey(InputAction a);

std::optional<KeyCode> KeyFromName(const std::string& name);
std::string KeyName(KeyCode k);
// "W", "Space", "MouseLeft", "WheelUp", ...; nullopt for anything else.
std::optional<InputControl> ControlFromName(const std::string& name);
std::string ControlName(InputControl c);
// For menus: "Left click", "Left Shift", "1".
std::string ControlLabel(InputControl c);
// Every control a binding may name, keys first.
const std::vector<InputControl>& AllControls();
// What a binding accepts, for refusals.
const std::string& ControlNamesHelp();

class InputBindings {
 public:
  InputBindings();  // the defaults
  InputControl Get(InputAction a) const { return controls_[static_cast<size_t>(a)]; }
  // Binds `c` to `a`. A control already bound to another action is not lost
  // or doubled: that action takes `a`'s old control, and is returned.
  std::optional<InputAction> Set(InputAction a, InputControl c);
  std::optional<InputAction> ActionOf(InputControl c) const;
  bool operator==(const InputBindings&) const = default;

 private:
  std::array<InputControl, kInputActionCount> controls_{};
};

}  // namespace bh
