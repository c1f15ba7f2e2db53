/*
 * Copies live input into a per-frame snapshot, keeping the last one as the previous frame's.
 */
#include "platform/Input.h"

namespace bh {

float InputState::GetAxis(const std::string& name) const {
  auto it = axes_.find(name);
  return it == axes_.end() ? 0.0f : it->second;
}

void InputState::ClearDeltaAxes() {
  for (const char* n : {"Mouse X", "Mouse Y", "Mouse ScrollWheel"}) axes_.erase(n);
}

// The snapshots stay, so the next BeginFrame still moves the keys held until now into prevKeys_.
void InputState::ReleaseAll() {
  axes_.clear();
  buttons_.clear();
  keys_.clear();
  mouse_.clear();
  touches_.clear();
}

void InputState::BeginFrame() {
  prevButtons_ = std::move(frameButtons_);
  prevKeys_ = std::move(frameKeys_);
  prevMouse_ = std::move(frameMouse_);
  frameButtons_ = buttons_;
  frameKeys_ = keys_;
  frameMouse_ = mouse_;
  frameText_ = std::move(text_);
  text_.clear();
}

}  // namespace bh
