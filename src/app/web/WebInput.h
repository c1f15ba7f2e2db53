// The page's keyboard, mouse, wheel and touch events, fed into the same
// device-event mapper the desktop uses, so a key, a click or a finger means
// the same named axis, button or key in the browser as in the window.
#pragma once

#include <string>

#include "platform/backends/web/WebCanvas.h"
#include "platform/input/Input.h"
#include "platform/input/InputMapper.h"

namespace bh::web {

// KeyCode of a DOM KeyboardEvent.code ("KeyW", "Space", "Escape", ...).
std::optional<KeyCode> KeyFromDomCode(const std::string& code);

class WebInput {
 public:
  WebInput(sdl::InputMapper& mapper, WebCanvas& canvas);
  ~WebInput();

  // Applies the game's wish for the pointer: a locked pointer is asked for
  // on the next click (browsers lock only from a user's gesture) and dropped
  // when the game lets go.
  void ApplyCursor(const InputState& in);

  // Once a finger has touched the page, touches drive the interface and the
  // mouse no longer stands in for a finger.
  bool sawTouch() const { return sawTouch_; }
  bool pointerLocked() const { return locked_; }

  // Called from the page's event callbacks.
  // key is the DOM's KeyboardEvent.key: a printable one is typed text.
  bool OnKey(int type, const std::string& code, const std::string& key, bool repeat, bool command);
  // Text from the page's hidden input (a phone's on-screen keyboard).
  void OnText(const std::string& typed) { mapper_.Text(typed); }
  bool OnMouse(int type, int button, double x, double y, double dx, double dy);
  bool OnWheel(double deltaY, int mode);
  bool OnTouch(int type, int count, const int* ids, const double* xs, const double* ys, const int* changed);
  void OnBlur() { mapper_.ReleaseAll(); }
  void OnPointerLockChange(bool locked);

 private:
  Vector2 ToGame(double cssX, double cssY) const;
  sdl::InputMapper& mapper_;
  WebCanvas& canvas_;
  bool wantLock_ = false;
  bool locked_ = false;
  bool escapeWhileLocked_ = false;
  // The click that asked for the lock is the player's way in, not a dig:
  // its press and release stay out of the game. Where the browser refuses
  // the lock, clicks go through as they are.
  int swallowButton_ = -1;
  bool lockRefused_ = false;
  double lastPressMs_ = -1e9;
  bool wantedLock_ = false;

 public:
  void OnPointerLockError() { lockRefused_ = true; }

 private:
  bool sawTouch_ = false;
};

}  // namespace bh::web
