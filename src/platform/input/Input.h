// Input as the game sees it: named axes, buttons, keys, pointer buttons,
// touches and the pointer's visibility and lock. A backend (SDL, a script or a
// test) writes the held state; the engine derives "down this frame" and "up
// this frame" from the change between frames.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/input/InputBindings.h"
#include "platform/input/TouchLayout.h"

namespace bh {

enum class KeyCode {
  None,
  LeftShift,
  Escape,
  E,
  Space,
  Alpha1,
  Alpha2,
  Alpha3,
  Alpha4,
  Alpha5,
  Alpha6,
  Alpha7,
  Alpha8,
  Alpha9,
  F11,
  Return,
  Tab,
  Q,
  R,
  F,
  W,
  A,
  S,
  D,
  UpArrow,
  DownArrow,
  LeftArrow,
  RightArrow,
  // The rest of a desktop keyboard, so any action can be bound to any key.
  B,
  C,
  G,
  H,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  T,
  U,
  V,
  X,
  Y,
  Z,
  Alpha0,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F12,
  RightShift,
  LeftControl,
  RightControl,
  LeftAlt,
  RightAlt,
  Backspace,
  CapsLock,
  Delete,
  Insert,
  Home,
  End,
  PageUp,
  PageDown,
  Minus,
  Equals,
  LeftBracket,
  RightBracket,
  Backslash,
  Semicolon,
  Quote,
  Comma,
  Period,
  Slash,
  BackQuote
};

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vector2 position;
  Vector2 deltaPosition;
  TouchPhase phase = TouchPhase::Began;
};

enum class CursorLockMode { None, Locked, Confined };

class InputState {
 public:
  // ---- read by the game -----------------------------------------------------
  float GetAxis(const std::string& name) const;
  bool GetButton(const std::string& name) const { return frameButtons_.count(name) > 0; }
  bool GetButtonDown(const std::string& name) const { return held(frameButtons_, prevButtons_, name); }
  bool GetButtonUp(const std::string& name) const { return held(prevButtons_, frameButtons_, name); }
  bool GetKey(KeyCode k) const { return frameKeys_.count(k) > 0; }
  bool GetKeyDown(KeyCode k) const { return held(frameKeys_, prevKeys_, k); }
  bool GetKeyUp(KeyCode k) const { return held(prevKeys_, frameKeys_, k); }
  bool GetMouseButton(int b) const { return frameMouse_.count(b) > 0; }
  bool GetMouseButtonDown(int b) const { return held(frameMouse_, prevMouse_, b); }
  bool GetMouseButtonUp(int b) const { return held(prevMouse_, frameMouse_, b); }
  Vector3 mousePosition() const { return {pointer_.x, pointer_.y, 0}; }
  int touchCount() const { return static_cast<int>(touches_.size()); }
  const Touch& GetTouch(int i) const { return touches_.at(i); }
  const std::vector<Touch>& touches() const { return touches_; }
  // Text typed during the last frame, UTF-8; each '\b' is one backspace.
  const std::string& inputString() const { return frameText_; }
  // Every key press since the last frame, in the order they came, each once:
  // three taps shorter than a frame are three entries, though GetKeyDown
  // sees one. Menus read this so no quick press is lost.
  const std::vector<KeyCode>& keyPresses() const { return framePresses_; }

  // Actions the player may rebind, read through `bindings`: held, pressed
  // this frame, released this frame. Nothing reads as held while
  // `actionsSuspended` is set (a menu waiting for the key to bind).
  bool GetAction(InputAction a) const;
  bool GetActionDown(InputAction a) const;
  bool GetActionUp(InputAction a) const;
  InputBindings bindings;
  bool actionsSuspended = false;

  // Written by the game, applied by the backend.
  bool cursorVisible = true;
  CursorLockMode cursorLockState = CursorLockMode::None;
  // Written by the game, read by the backend at the next frame.
  TouchLayout touchLayout;
  // Written by the backend before each frame.
  TouchReadout touchReadout;
  InputDevice lastDevice = InputDevice::KeyboardMouse;

  // ---- written by a backend or a test --------------------------------------
  void SetAxis(const std::string& name, float value) { axes_[name] = value; }
  void SetButton(const std::string& name, bool held) { set(buttons_, name, held); }
  void SetKey(KeyCode k, bool held) { set(keys_, k, held); }
  void SetMouseButton(int b, bool held) { set(mouse_, b, held); }
  void SetPointer(Vector2 p) { pointer_ = p; }
  void SetTouches(std::vector<Touch> t) { touches_ = std::move(t); }
  void AddText(const std::string& typed) { text_ += typed; }
  // One press for keyPresses(), in order; a key found newly held at the
  // frame's start without one is added then.
  void AddKeyPress(KeyCode k) { presses_.push_back(k); }
  // Axes that are deltas (mouse motion, wheel) reset every frame.
  void ClearDeltaAxes();
  void ReleaseAll();
  // Called by the engine at the start of each frame, after the backend has
  // written this frame's state: what the game reads is frozen for the frame,
  // and last frame's sets are kept to tell presses and releases.
  void BeginFrame();

 private:
  template <class S, class K>
  static bool held(const S& now, const S& before, const K& k) {
    return now.count(k) && !before.count(k);
  }
  template <class S, class K>
  static void set(S& s, const K& k, bool on) {
    if (on)
      s.insert(k);
    else
      s.erase(k);
  }
  std::map<std::string, float> axes_;
  std::set<std::string> buttons_, prevButtons_, frameButtons_;
  std::set<KeyCode> keys_, prevKeys_, frameKeys_;
  std::set<int> mouse_, prevMouse_, frameMouse_;
  Vector2 pointer_;
  std::vector<Touch> touches_;
  std::string text_, frameText_;
  std::vector<KeyCode> presses_, framePresses_;
};

}  // namespace bh
