/*
 * Answers the game's input queries and takes the per-frame snapshot behind them. Setters fill the
 * live sets, BeginFrame copies those into the frame sets, and presses or releases come from
 * comparing these with the previous frame's sets. The action queries look up the bound control,
 * then use the matching key, mouse or wheel test.
 */
#include "platform/input/Input.h"

#include <algorithm>

namespace bh {

float InputState::GetAxis(const std::string& name) const {
  auto it = axes_.find(name);
  return it == axes_.end() ? 0.0f : it->second;
}

namespace {
// The wheel has no held state: a notch is a press in the frame it turns.
bool WheelTurned(const InputState& in, int direction) {
  // Axes have no frame copy, so this reads the live value; a missing axis gives 0, which counts as
  // no turn either way.
  float w = in.GetAxis("Mouse ScrollWheel");
  return direction > 0 ? w > 0.0f : w < 0.0f;
}
}  // namespace

bool InputState::GetAction(InputAction a) const {
  if (actionsSuspended) return false;
  InputControl c = bindings.Get(a);
  switch (c.kind) {
    case InputControl::Kind::Key:
      return GetKey(static_cast<KeyCode>(c.code));
    case InputControl::Kind::Mouse:
      return GetMouseButton(c.code);
    case InputControl::Kind::Wheel:
      return WheelTurned(*this, c.code);
    case InputControl::Kind::None:
      break;
  }
  return false;
}

bool InputState::GetActionDown(InputAction a) const {
  if (actionsSuspended) return false;
  InputControl c = bindings.Get(a);
  switch (c.kind) {
    case InputControl::Kind::Key:
      return GetKeyDown(static_cast<KeyCode>(c.code));
    case InputControl::Kind::Mouse:
      return GetMouseButtonDown(c.code);
    case InputControl::Kind::Wheel:
      return WheelTurned(*this, c.code);
    case InputControl::Kind::None:
      break;
  }
  return false;
}

bool InputState::GetActionUp(InputAction a) const {
  if (actionsSuspended) return false;
  InputControl c = bindings.Get(a);
  switch (c.kind) {
    case InputControl::Kind::Key:
      return GetKeyUp(static_cast<KeyCode>(c.code));
    case InputControl::Kind::Mouse:
      return GetMouseButtonUp(c.code);
    // A wheel notch has no release, so an action bound to the wheel never reports one.
    case InputControl::Kind::Wheel:
    case InputControl::Kind::None:
      break;
  }
  return false;
}

void InputState::ClearDeltaAxes() {
  for (const char* n : {"Mouse X", "Mouse Y", "Mouse ScrollWheel"}) axes_.erase(n);
}

// Clears the live state only. The frame sets stay until the next BeginFrame, where a key that was
// held then reads as released.
void InputState::ReleaseAll() {
  axes_.clear();
  buttons_.clear();
  keys_.clear();
  mouse_.clear();
  touches_.clear();
  presses_.clear();
}

void InputState::BeginFrame() {
  // Last frame's sets must move to prev before the live ones are copied in, or no change would
  // show.
  prevButtons_ = std::move(frameButtons_);
  prevKeys_ = std::move(frameKeys_);
  prevMouse_ = std::move(frameMouse_);
  frameButtons_ = buttons_;
  frameKeys_ = keys_;
  frameMouse_ = mouse_;
  frameText_ = std::move(text_);
  // A moved-from string has unspecified content, so it is cleared before new text is appended.
  text_.clear();
  framePresses_ = std::move(presses_);
  presses_.clear();
  // A backend (or a test) that only sets held keys still gives its presses.
  for (KeyCode k : frameKeys_)
    if (!prevKeys_.count(k) && std::find(framePresses_.begin(), framePresses_.end(), k) == framePresses_.end())
      framePresses_.push_back(k);
}

}  // namespace bh
