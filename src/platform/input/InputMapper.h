// Turns device events (keys, mouse, wheel, fingers) into what the game reads
// from InputState each frame: the named axes "Horizontal", "Vertical",
// "Mouse X", "Mouse Y", "Mouse ScrollWheel", the button "Jump" (moving and
// jumping by the player's bindings), keys, pointer
// buttons and touches with phases. Knows nothing of SDL, so the window layer
// and the input script share it and tests drive it directly.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/input/Input.h"
#include "platform/input/PadMapper.h"
#include "platform/input/TouchMapper.h"

namespace bh::sdl {

std::optional<KeyCode> KeyFromName(const std::string& name);

class InputMapper {
 public:
  // A pixel of mouse travel is this much of an axis unit; a wheel notch too.
  static constexpr float kMouseAxisPerPixel = 0.1f;
  static constexpr float kWheelAxisPerNotch = 0.1f;

  void Key(KeyCode k, bool down);
  void MouseButton(int button, bool down);  // 0 left, 1 right, 2 middle
  // Positions in game pixels (origin bottom left); delta with y up.
  void MouseMove(Vector2 position, Vector2 delta);
  void Wheel(float notches);
  // Typed text (a backspace is '\b'), handed to the game at the next flush.
  void Text(const std::string& typed) { text_ += typed; }
  void FingerDown(int id, Vector2 position);
  void FingerMove(int id, Vector2 position);
  void FingerUp(int id, Vector2 position);
  // Scripted input: a named button held, or an axis held at a value until cleared.
  void SetButton(const std::string& name, bool held);
  void SetAxisOverride(const std::string& name, float value);
  void ClearAxisOverride(const std::string& name);
  // Focus lost: nothing stays held.
  void ReleaseAll();

  // Without a touch screen the left mouse button drags as the first finger,
  // so touch controls work on the desktop.
  bool emulateTouchWithMouse = true;

  // Writes this frame's state into the game's input and starts the next frame.
  void Flush(InputState& input);

  Vector2 pointer() const { return pointer_; }
  // Whether a control is held this frame (the wheel: turned this frame).
  bool Held(InputControl c) const;

  // Gamepads (fed by the backend or a script) and the on-screen touch
  // controls; Flush adds what they hold to the keyboard's and the mouse's.
  PadMapper pad;
  TouchMapper touch;

 private:
  struct Finger {
    Vector2 position, delta;
    TouchPhase phase = TouchPhase::Began;
    bool releasedEarly = false;  // went up before the game saw it begin
    bool fromMouse = false;      // the mouse standing in for a finger
  };
  std::set<KeyCode> keys_, keysPressed_, keysReleaseLater_, flushedKeys_;
  std::vector<KeyCode> pressOrder_;  // every key press since the last flush
  std::set<int> mouse_, mousePressed_, mouseReleaseLater_;
  std::set<std::string> buttons_, flushedButtons_;
  std::map<std::string, float> overrides_;
  std::map<int, Finger> fingers_;
  Vector2 pointer_;
  Vector2 mouseDelta_;
  float wheel_ = 0;
  std::string text_;
  bool mouseFinger_ = false;
  static constexpr int kMouseFinger = 0;
  InputDevice lastDevice_ = InputDevice::KeyboardMouse;
  VirtualInput Extras(InputState& in);
};

}  // namespace bh::sdl
