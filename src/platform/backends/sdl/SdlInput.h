// SDL events into the input mapper, and the game's pointer wishes (visible,
// locked) back onto SDL through relative mouse mode.
#pragma once

#include <optional>

#include "platform/input/Input.h"
#include "platform/input/InputMapper.h"

union SDL_Event;

namespace bh::sdl {

class SdlWindow;

std::optional<KeyCode> KeyFromScancode(int scancode);

class SdlInput {
 public:
  explicit SdlInput(const SdlWindow* window) : window_(window) {}
  // True when the event was input (and fed to the mapper).
  bool HandleEvent(const SDL_Event& e, InputMapper& mapper);
  // Applies cursor visibility and lock when they change.
  void ApplyCursor(const InputState& input);
  bool pointerLocked() const { return locked_; }
  // What SDL reports: relative mouse mode on, or the pointer grabbed.
  bool SdlPointerLocked() const;

 private:
  Vector2 ToGame(float windowX, float windowY) const;
  const SdlWindow* window_;
  bool locked_ = false;
  bool visible_ = true;
  bool confined_ = false;
  bool applied_ = false;
};

}  // namespace bh::sdl
