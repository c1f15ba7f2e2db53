#include "platform/input/InputMapper.h"

#include <algorithm>

namespace bh::sdl {

std::optional<KeyCode> KeyFromName(const std::string& n) { return bh::KeyFromName(n); }

namespace {
// A press and its release can both arrive between two frames (a quick tap
// on a touchpad, a fast key stroke). The press must still be seen: the
// release then waits for the next frame.
template <class T>
void Press(std::set<T>& held, std::set<T>& pressed, std::set<T>& releaseLater, const T& what, bool down) {
  if (down) {
    held.insert(what);
    pressed.insert(what);
    releaseLater.erase(what);
  } else if (pressed.count(what)) {
    releaseLater.insert(what);
  } else {
    held.erase(what);
  }
}
}  // namespace

void InputMapper::Key(KeyCode k, bool down) {
  if (down) pressOrder_.push_back(k);
  Press(keys_, keysPressed_, keysReleaseLater_, k, down);
  lastDevice_ = InputDevice::KeyboardMouse;
}

void InputMapper::MouseButton(int button, bool down) {
  if (button < 0 || button > 2) return;
  Press(mouse_, mousePressed_, mouseReleaseLater_, button, down);
  if (button == 0 && emulateTouchWithMouse) {
    if (down && !mouseFinger_) {
      mouseFinger_ = true;
      FingerDown(kMouseFinger, pointer_);
      fingers_[kMouseFinger].fromMouse = true;
    } else if (!down && mouseFinger_) {
      mouseFinger_ = false;
      FingerUp(kMouseFinger, pointer_);
    }
  }
  lastDevice_ = InputDevice::KeyboardMouse;
}

void InputMapper::MouseMove(Vector2 position, Vector2 delta) {
  pointer_ = position;
  mouseDelta_ += delta;
  if (delta.x != 0 || delta.y != 0) lastDevice_ = InputDevice::KeyboardMouse;
  if (mouseFinger_) FingerMove(kMouseFinger, position);
}

void InputMapper::Wheel(float notches) {
  wheel_ += notches;
  lastDevice_ = InputDevice::KeyboardMouse;
}

void InputMapper::FingerDown(int id, Vector2 position) {
  Finger& f = fingers_[id];
  f = Finger{};
  f.position = position;
  f.phase = TouchPhase::Began;
  lastDevice_ = InputDevice::Touch;
}

void InputMapper::FingerMove(int id, Vector2 position) {
  auto it = fingers_.find(id);
  if (it == fingers_.end() || it->second.phase == TouchPhase::Ended) return;
  Finger& f = it->second;
  f.delta += position - f.position;
  f.position = position;
  // A finger that began this frame reports Began first; movement shows next frame.
  if (f.phase != TouchPhase::Began) f.phase = TouchPhase::Moved;
}

void InputMapper::FingerUp(int id, Vector2 position) {
  auto it = fingers_.find(id);
  if (it == fingers_.end()) return;
  it->second.delta += position - it->second.position;
  it->second.position = position;
  if (it->second.phase == TouchPhase::Began) {
    // Down and up between two frames: the game still sees the press first.
    it->second.releasedEarly = true;
    return;
  }
  it->second.phase = TouchPhase::Ended;
}

void InputMapper::SetButton(const std::string& name, bool held) {
  if (held)
    buttons_.insert(name);
  else
    buttons_.erase(name);
}

void InputMapper::SetAxisOverride(const std::string& name, float value) { overrides_[name] = value; }
void InputMapper::ClearAxisOverride(const std::string& name) { overrides_.erase(name); }

void InputMapper::ReleaseAll() {
  keys_.clear();
  mouse_.clear();
  keysPressed_.clear();
  keysReleaseLater_.clear();
  pressOrder_.clear();
  mousePressed_.clear();
  mouseReleaseLater_.clear();
  buttons_.clear();
  for (auto& [id, f] : fingers_) f.phase = TouchPhase::Canceled;
  mouseFinger_ = false;
  pad.ReleaseAll();
}

VirtualInput InputMapper::Extras(InputState& in) {
  bool padUsed = false;
  VirtualInput extra = pad.Flush(padUsed);
  if (padUsed) lastDevice_ = InputDevice::Gamepad;
  std::vector<Touch> real;
  for (auto& [id, f] : fingers_)
    if (!f.fromMouse) real.push_back(Touch{id, f.position, f.delta, f.phase});
  extra.Add(touch.Map(real, in.touchLayout, in.touchReadout));
  in.lastDevice = lastDevice_;
  return extra;
}

bool InputMapper::Held(InputControl c) const {
  switch (c.kind) {
    case InputControl::Kind::Key:
      return keys_.count(static_cast<KeyCode>(c.code)) > 0;
    case InputControl::Kind::Mouse:
      return mouse_.count(c.code) > 0;
    case InputControl::Kind::Wheel:
      return c.code > 0 ? wheel_ > 0 : wheel_ < 0;
    case InputControl::Kind::None:
      break;
  }
  return false;
}

void InputMapper::Flush(InputState& in) {
  // Gamepads and the on-screen controls, beside keyboard and mouse.
  const VirtualInput extra = Extras(in);
  auto held = [&](KeyCode k) { return keys_.count(k) > 0; };
  const InputBindings& bind = in.bindings;
  // The arrow keys move too, unless the player gave one of them to an action.
  auto arrow = [&](KeyCode k) { return !bind.ActionOf(InputControl::Key(k)) && held(k); };
  auto on = [&](InputAction a) { return Held(bind.Get(a)); };
  float vertical = float((on(InputAction::MoveForward) || arrow(KeyCode::UpArrow)) -
                         (on(InputAction::MoveBack) || arrow(KeyCode::DownArrow)));
  float horizontal = float((on(InputAction::MoveRight) || arrow(KeyCode::RightArrow)) -
                           (on(InputAction::MoveLeft) || arrow(KeyCode::LeftArrow)));
  vertical = std::clamp(vertical + extra.move.y, -1.0f, 1.0f);
  horizontal = std::clamp(horizontal + extra.move.x, -1.0f, 1.0f);
  std::map<std::string, float> axes{{"Vertical", vertical},
                                    {"Horizontal", horizontal},
                                    {"Mouse X", mouseDelta_.x * kMouseAxisPerPixel + extra.look.x},
                                    {"Mouse Y", mouseDelta_.y * kMouseAxisPerPixel + extra.look.y},
                                    {"Mouse ScrollWheel", (wheel_ + extra.wheelNotches) * kWheelAxisPerNotch}};
  for (auto& [name, v] : overrides_) axes[name] = v;
  for (auto& [name, v] : axes) in.SetAxis(name, v);

  // Gamepads and the on-screen controls press the default control of an
  // action; what reaches the game is the control the player bound to it.
  // Escape stays itself: it is also every menu's back key.
  static const InputBindings defaults;
  auto rebound = [&](InputControl c) {
    if (c == InputControl::Key(KeyCode::Escape)) return c;
    auto a = defaults.ActionOf(c);
    return a ? bind.Get(*a) : c;
  };
  std::set<KeyCode> virtualKeys;
  std::set<int> virtualMouse;
  auto press = [&](InputControl c) {
    if (c.kind == InputControl::Kind::Key) virtualKeys.insert(static_cast<KeyCode>(c.code));
    if (c.kind == InputControl::Kind::Mouse) virtualMouse.insert(c.code);
  };
  for (KeyCode k : extra.keys) press(rebound(InputControl::Key(k)));
  for (int b : extra.mouseButtons) press(rebound(InputControl::Mouse(b)));

  std::set<KeyCode> keys = keys_;
  keys.insert(virtualKeys.begin(), virtualKeys.end());
  // A pad's presses in order, as the key each stands for reaches the game.
  for (KeyCode k : extra.keyPresses) {
    const InputControl c = rebound(InputControl::Key(k));
    if (c.kind == InputControl::Kind::Key) pressOrder_.push_back(static_cast<KeyCode>(c.code));
  }
  // Keys the touch controls hold give their press when they first show.
  for (KeyCode k : keys)
    if (!flushedKeys_.count(k) && !keys_.count(k) &&
        std::find(pressOrder_.begin(), pressOrder_.end(), k) == pressOrder_.end())
      pressOrder_.push_back(k);
  for (KeyCode k : pressOrder_) in.AddKeyPress(k);
  pressOrder_.clear();
  for (KeyCode k : flushedKeys_) in.SetKey(k, false);
  for (KeyCode k : keys) in.SetKey(k, true);
  flushedKeys_ = keys;
  std::set<std::string> buttons = buttons_;
  buttons.insert(extra.buttons.begin(), extra.buttons.end());
  if (!text_.empty()) in.AddText(text_);
  text_.clear();
  for (const std::string& b : flushedButtons_) in.SetButton(b, false);
  for (const std::string& b : buttons) in.SetButton(b, true);
  in.SetButton("Jump", on(InputAction::Jump) || buttons.count("Jump"));
  flushedButtons_ = buttons;
  // On a touch screen the first finger is also the primary pointer, as on a
  // phone, so what waits for a click works with a tap. (Without one, the
  // mouse stands in for the finger instead.)
  bool fingerHolds = false;
  // Fingers on the touch controls are theirs, not the pointer.
  auto first = std::find_if(fingers_.begin(), fingers_.end(), [&](const auto& f) { return !touch.Owns(f.first); });
  if (!emulateTouchWithMouse && first != fingers_.end()) {
    pointer_ = first->second.position;
    fingerHolds = first->second.phase != TouchPhase::Ended && first->second.phase != TouchPhase::Canceled;
  }
  for (int b = 0; b < 3; ++b)
    in.SetMouseButton(b, mouse_.count(b) > 0 || virtualMouse.count(b) || (b == 0 && fingerHolds));
  in.SetPointer(pointer_);
  for (KeyCode k : keysReleaseLater_) keys_.erase(k);
  for (int b : mouseReleaseLater_) mouse_.erase(b);
  keysPressed_.clear();
  keysReleaseLater_.clear();
  mousePressed_.clear();
  mouseReleaseLater_.clear();

  std::vector<Touch> touches;
  for (auto& [id, f] : fingers_) touches.push_back(Touch{id, f.position, f.delta, f.phase});
  in.SetTouches(std::move(touches));

  // Next frame: ended fingers go, the rest stand still until they move.
  for (auto it = fingers_.begin(); it != fingers_.end();) {
    Finger& f = it->second;
    if (f.phase == TouchPhase::Ended || f.phase == TouchPhase::Canceled) {
      it = fingers_.erase(it);
      continue;
    }
    f.phase = f.releasedEarly ? TouchPhase::Ended : TouchPhase::Stationary;
    f.releasedEarly = false;
    f.delta = {};
    ++it;
  }
  mouseDelta_ = {};
  wheel_ = 0;
}

}  // namespace bh::sdl
