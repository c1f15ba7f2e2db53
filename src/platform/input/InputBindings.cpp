/*
 * Holds the tables of bindable controls and actions, and the player's map from one to the other.
 * Controls are turned into names and labels, and back from names, by linear search through two
 * static tables: keys, and mouse buttons with wheel directions. InputBindings starts from the
 * default names in the action table, resolved through the same lookup, and its Set swaps controls
 * so that two actions do not end up sharing a key or button. A control must have a row in one of
 * the tables to be found by name.
 */
#include "platform/input/InputBindings.h"

#include <map>
#include <vector>

#include "platform/input/Input.h"

namespace bh {

namespace {

// One keyboard row. The name is matched exactly when text is parsed, so changing it breaks
// settings that hold it; the label is only for display and can change freely.
struct KeyEntry {
  KeyCode key;
  const char* name;
  const char* label;
};

// Names follow the ones input scripts already use; labels are for people.
const std::vector<KeyEntry>& KeyTable() {
  // Built once, on the first call. The row order is also the order in which AllControls and
  // ControlNamesHelp list the keys.
  static const std::vector<KeyEntry> keys = {
      {KeyCode::A, "A", "A"},
      {KeyCode::B, "B", "B"},
      {KeyCode::C, "C", "C"},
      {KeyCode::D, "D", "D"},
      {KeyCode::E, "E", "E"},
      {KeyCode::F, "F", "F"},
      {KeyCode::G, "G", "G"},
      {KeyCode::H, "H", "H"},
      {KeyCode::I, "I", "I"},
      {KeyCode::J, "J", "J"},
      {KeyCode::K, "K", "K"},
      {KeyCode::L, "L", "L"},
      {KeyCode::M, "M", "M"},
      {KeyCode::N, "N", "N"},
      {KeyCode::O, "O", "O"},
      {KeyCode::P, "P", "P"},
      {KeyCode::Q, "Q", "Q"},
      {KeyCode::R, "R", "R"},
      {KeyCode::S, "S", "S"},
      {KeyCode::T, "T", "T"},
      {KeyCode::U, "U", "U"},
      {KeyCode::V, "V", "V"},
      {KeyCode::W, "W", "W"},
      {KeyCode::X, "X", "X"},
      {KeyCode::Y, "Y", "Y"},
      {KeyCode::Z, "Z", "Z"},
      {KeyCode::Alpha0, "Alpha0", "0"},
      {KeyCode::Alpha1, "Alpha1", "1"},
      {KeyCode::Alpha2, "Alpha2", "2"},
      {KeyCode::Alpha3, "Alpha3", "3"},
      {KeyCode::Alpha4, "Alpha4", "4"},
      {KeyCode::Alpha5, "Alpha5", "5"},
      {KeyCode::Alpha6, "Alpha6", "6"},
      {KeyCode::Alpha7, "Alpha7", "7"},
      {KeyCode::Alpha8, "Alpha8", "8"},
      {KeyCode::Alpha9, "Alpha9", "9"},
      {KeyCode::F1, "F1", "F1"},
      {KeyCode::F2, "F2", "F2"},
      {KeyCode::F3, "F3", "F3"},
      {KeyCode::F4, "F4", "F4"},
      {KeyCode::F5, "F5", "F5"},
      {KeyCode::F6, "F6", "F6"},
      {KeyCode::F7, "F7", "F7"},
      {KeyCode::F8, "F8", "F8"},
      {KeyCode::F9, "F9", "F9"},
      {KeyCode::F10, "F10", "F10"},
      {KeyCode::F11, "F11", "F11"},
      {KeyCode::F12, "F12", "F12"},
      {KeyCode::Space, "Space", "Space"},
      {KeyCode::Return, "Return", "Return"},
      {KeyCode::Tab, "Tab", "Tab"},
      {KeyCode::Escape, "Escape", "Escape"},
      {KeyCode::Backspace, "Backspace", "Backspace"},
      {KeyCode::CapsLock, "CapsLock", "Caps Lock"},
      {KeyCode::LeftShift, "LeftShift", "Left Shift"},
      {KeyCode::RightShift, "RightShift", "Right Shift"},
      {KeyCode::LeftControl, "LeftControl", "Left Ctrl"},
      {KeyCode::RightControl, "RightControl", "Right Ctrl"},
      {KeyCode::LeftAlt, "LeftAlt", "Left Alt"},
      {KeyCode::RightAlt, "RightAlt", "Right Alt"},
      {KeyCode::UpArrow, "UpArrow", "Up"},
      {KeyCode::DownArrow, "DownArrow", "Down"},
      {KeyCode::LeftArrow, "LeftArrow", "Left"},
      {KeyCode::RightArrow, "RightArrow", "Right"},
      {KeyCode::Insert, "Insert", "Insert"},
      {KeyCode::Delete, "Delete", "Delete"},
      {KeyCode::Home, "Home", "Home"},
      {KeyCode::End, "End", "End"},
      {KeyCode::PageUp, "PageUp", "Page Up"},
      {KeyCode::PageDown, "PageDown", "Page Down"},
      {KeyCode::Minus, "Minus", "-"},
      {KeyCode::Equals, "Equals", "="},
      {KeyCode::LeftBracket, "LeftBracket", "["},
      {KeyCode::RightBracket, "RightBracket", "]"},
      {KeyCode::Backslash, "Backslash", "\\"},
      {KeyCode::Semicolon, "Semicolon", ";"},
      {KeyCode::Quote, "Quote", "'"},
      {KeyCode::Comma, "Comma", ","},
      {KeyCode::Period, "Period", "."},
      {KeyCode::Slash, "Slash", "/"},
      {KeyCode::BackQuote, "BackQuote", "`"},
  };
  return keys;
}

// Same idea as KeyEntry, but it stores a whole InputControl, because the kind is needed to tell
// Mouse(1) from Wheel(1), which share the code 1.
struct OtherEntry {
  InputControl control;
  const char* name;
  const char* label;
};

const std::vector<OtherEntry>& OtherControls() {
  static const std::vector<OtherEntry> others = {
      {InputControl::Mouse(0), "MouseLeft", "Left click"},     {InputControl::Mouse(1), "MouseRight", "Right click"},
      {InputControl::Mouse(2), "MouseMiddle", "Middle click"}, {InputControl::Wheel(1), "WheelUp", "Wheel up"},
      {InputControl::Wheel(-1), "WheelDown", "Wheel down"},
  };
  return others;
}

}  // namespace

// Rows must stay in the order of the InputAction enum, because InfoOf indexes by the enum's value:
// Jump is 4, so it must be the fifth row. Each default must be a name that ControlFromName knows.
const std::array<InputActionInfo, kInputActionCount>& InputActions() {
  // The defaults are the controls the game always had.
  static const std::array<InputActionInfo, kInputActionCount> actions = {{
      {InputAction::MoveForward, "moveForward", "Move forward", "W"},
      {InputAction::MoveBack, "moveBack", "Move back", "S"},
      {InputAction::MoveLeft, "moveLeft", "Move left", "A"},
      {InputAction::MoveRight, "moveRight", "Move right", "D"},
      {InputAction::Jump, "jump", "Jump", "Space"},
      {InputAction::Run, "run", "Run", "LeftShift"},
      {InputAction::Dig, "dig", "Dig", "MouseLeft"},
      {InputAction::Place, "place", "Place", "MouseRight"},
      {InputAction::Pick, "pick", "Pick block", "MouseMiddle"},
      {InputAction::Inventory, "inventory", "Inventory", "E"},
      {InputAction::Pause, "pause", "Pause", "Escape"},
      {InputAction::HotbarNext, "hotbarNext", "Next slot", "WheelUp"},
      {InputAction::HotbarPrevious, "hotbarPrevious", "Previous slot", "WheelDown"},
      // Keys no other action of the sandbox reads.
      {InputAction::Fly, "fly", "Fly on / off", "F"},
      {InputAction::Descend, "descend", "Fly down", "LeftControl"},
      {InputAction::Screenshot, "screenshot", "Screenshot", "F2"},
  }};
  return actions;
}

// No range check: the action must be a real enumerator, below kInputActionCount.
const InputActionInfo& InfoOf(InputAction a) { return InputActions()[static_cast<size_t>(a)]; }

// The match is exact and case-sensitive: "jump" is found, "Jump" is not.
std::optional<InputAction> ActionFromName(const std::string& name) {
  for (const auto& info : InputActions())
    if (name == info.name) return info.action;
  return std::nullopt;
}

// For example, Jump gives "input.bind.jump".
std::string BindSettingKey(InputAction a) { return std::string("input.bind.") + InfoOf(a).name; }

std::optional<KeyCode> KeyFromName(const std::string& name) {
  for (const auto& k : KeyTable())
    if (name == k.name) return k.key;
  return std::nullopt;
}

// A key without a row, such as KeyCode::None, gives an empty string.
std::string KeyName(KeyCode key) {
  for (const auto& k : KeyTable())
    if (k.key == key) return k.name;
  return "";
}

// Keys are tried first, but the order does not affect the result, as no name appears in both
// tables.
std::optional<InputControl> ControlFromName(const std::string& name) {
  if (auto k = KeyFromName(name)) return InputControl::Key(*k);
  for (const auto& o : OtherControls())
    if (name == o.name) return o.control;
  return std::nullopt;
}

// Reverses ControlFromName for controls that have a row; an unbound control gives an empty string.
std::string ControlName(InputControl c) {
  if (c.kind == InputControl::Kind::Key) return KeyName(static_cast<KeyCode>(c.code));
  for (const auto& o : OtherControls())
    if (o.control == c) return o.name;
  return "";
}

std::string ControlLabel(InputControl c) {
  if (c.kind == InputControl::Kind::Key) {
    for (const auto& k : KeyTable())
      if (static_cast<int>(k.key) == c.code) return k.label;
  }
  // A key without a row also gets here, matches nothing because this table has no keys, and ends
  // as "(none)".
  for (const auto& o : OtherControls())
    if (o.control == c) return o.label;
  return "(none)";
}

const std::vector<InputControl>& AllControls() {
  // The lambda runs once, when the static is first initialised; later calls return the same
  // vector.
  static const std::vector<InputControl> all = [] {
    std::vector<InputControl> v;
    for (const auto& k : KeyTable()) v.push_back(InputControl::Key(k.key));
    for (const auto& o : OtherControls()) v.push_back(o.control);
    return v;
  }();
  return all;
}

const std::string& ControlNamesHelp() {
  static const std::string help = [] {
    std::string s = "a key or button name: ";
    // Keeps the separator off the first name, so the text starts "a key or button name: A, B, C".
    bool first = true;
    for (const auto& k : KeyTable()) {
      s += (first ? "" : ", ") + std::string(k.name);
      first = false;
    }
    for (const auto& o : OtherControls()) s += ", " + std::string(o.name);
    return s;
  }();
  return help;
}

// The lookup result is dereferenced unchecked, so a default name missing from both tables would be
// undefined behaviour here. Storing by action value fills every slot.
InputBindings::InputBindings() {
  for (const auto& info : InputActions())
    controls_[static_cast<size_t>(info.action)] = *ControlFromName(info.defaultControl);
}

// Swaps rather than overwrites. From the defaults, binding Space to Dig gives Jump the old
// MouseLeft and returns Jump, so the caller can tell which other action changed. Binding a control
// nobody uses returns nullopt, and so does rebinding the same one.
std::optional<InputAction> InputBindings::Set(InputAction a, InputControl c) {
  InputControl old = Get(a);
  if (old == c) return std::nullopt;
  // Must be looked up before the write below; afterwards the search could find `a` itself, and the
  // swap would put its old control back.
  std::optional<InputAction> other = ActionOf(c);
  controls_[static_cast<size_t>(a)] = c;
  if (other) controls_[static_cast<size_t>(*other)] = old;
  return other;
}

// Returns the first match in enum order, or nullopt when no action uses the control.
std::optional<InputAction> InputBindings::ActionOf(InputControl c) const {
  for (size_t i = 0; i < controls_.size(); ++i)
    if (controls_[i] == c) return static_cast<InputAction>(i);
  return std::nullopt;
}

}  // namespace bh
