/*
 * Translates SDL keyboard, text, mouse, wheel and finger events into InputMapper calls, and
 * carries the game's cursor state back to SDL. HandleEvent sends keys through KeyFromScancode and
 * mouse positions through ToGame, so the mapper receives game keys and drawable pixels measured
 * from the bottom. ApplyCursor runs the other way: GameLoop calls it once a frame after the
 * engine's step, and it compares the wish with the last one applied before touching SDL. With a
 * null window_, sizes fall back to 1 by 1 and the grab calls are skipped.
 */
#include "platform/backends/sdl/SdlInput.h"

#include <SDL2/SDL.h>

#include "platform/backends/sdl/SdlWindow.h"

namespace bh::sdl {

std::optional<KeyCode> KeyFromScancode(int sc) {
  // By position on the keyboard, so bindings stay put across layouts; the
  // Android back key reads as Escape.
  static const std::pair<int, KeyCode> table[] = {
      {SDL_SCANCODE_LSHIFT, KeyCode::LeftShift},
      {SDL_SCANCODE_ESCAPE, KeyCode::Escape},
      {SDL_SCANCODE_AC_BACK, KeyCode::Escape},
      {SDL_SCANCODE_SPACE, KeyCode::Space},
      {SDL_SCANCODE_F11, KeyCode::F11},
      {SDL_SCANCODE_RETURN, KeyCode::Return},
      {SDL_SCANCODE_TAB, KeyCode::Tab},
      {SDL_SCANCODE_UP, KeyCode::UpArrow},
      {SDL_SCANCODE_DOWN, KeyCode::DownArrow},
      {SDL_SCANCODE_LEFT, KeyCode::LeftArrow},
      {SDL_SCANCODE_RIGHT, KeyCode::RightArrow},
      {SDL_SCANCODE_A, KeyCode::A},
      {SDL_SCANCODE_B, KeyCode::B},
      {SDL_SCANCODE_C, KeyCode::C},
      {SDL_SCANCODE_D, KeyCode::D},
      {SDL_SCANCODE_E, KeyCode::E},
      {SDL_SCANCODE_F, KeyCode::F},
      {SDL_SCANCODE_G, KeyCode::G},
      {SDL_SCANCODE_H, KeyCode::H},
      {SDL_SCANCODE_I, KeyCode::I},
      {SDL_SCANCODE_J, KeyCode::J},
      {SDL_SCANCODE_K, KeyCode::K},
      {SDL_SCANCODE_L, KeyCode::L},
      {SDL_SCANCODE_M, KeyCode::M},
      {SDL_SCANCODE_N, KeyCode::N},
      {SDL_SCANCODE_O, KeyCode::O},
      {SDL_SCANCODE_P, KeyCode::P},
      {SDL_SCANCODE_Q, KeyCode::Q},
      {SDL_SCANCODE_R, KeyCode::R},
      {SDL_SCANCODE_S, KeyCode::S},
      {SDL_SCANCODE_T, KeyCode::T},
      {SDL_SCANCODE_U, KeyCode::U},
      {SDL_SCANCODE_V, KeyCode::V},
      {SDL_SCANCODE_W, KeyCode::W},
      {SDL_SCANCODE_X, KeyCode::X},
      {SDL_SCANCODE_Y, KeyCode::Y},
      {SDL_SCANCODE_Z, KeyCode::Z},
      {SDL_SCANCODE_0, KeyCode::Alpha0},
      {SDL_SCANCODE_1, KeyCode::Alpha1},
      {SDL_SCANCODE_2, KeyCode::Alpha2},
      {SDL_SCANCODE_3, KeyCode::Alpha3},
      {SDL_SCANCODE_4, KeyCode::Alpha4},
      {SDL_SCANCODE_5, KeyCode::Alpha5},
      {SDL_SCANCODE_6, KeyCode::Alpha6},
      {SDL_SCANCODE_7, KeyCode::Alpha7},
      {SDL_SCANCODE_8, KeyCode::Alpha8},
      {SDL_SCANCODE_9, KeyCode::Alpha9},
      {SDL_SCANCODE_F1, KeyCode::F1},
      {SDL_SCANCODE_F2, KeyCode::F2},
      {SDL_SCANCODE_F3, KeyCode::F3},
      {SDL_SCANCODE_F4, KeyCode::F4},
      {SDL_SCANCODE_F5, KeyCode::F5},
      {SDL_SCANCODE_F6, KeyCode::F6},
      {SDL_SCANCODE_F7, KeyCode::F7},
      {SDL_SCANCODE_F8, KeyCode::F8},
      {SDL_SCANCODE_F9, KeyCode::F9},
      {SDL_SCANCODE_F10, KeyCode::F10},
      {SDL_SCANCODE_F12, KeyCode::F12},
      {SDL_SCANCODE_RSHIFT, KeyCode::RightShift},
      {SDL_SCANCODE_LCTRL, KeyCode::LeftControl},
      {SDL_SCANCODE_RCTRL, KeyCode::RightControl},
      {SDL_SCANCODE_LALT, KeyCode::LeftAlt},
      {SDL_SCANCODE_RALT, KeyCode::RightAlt},
      {SDL_SCANCODE_BACKSPACE, KeyCode::Backspace},
      {SDL_SCANCODE_CAPSLOCK, KeyCode::CapsLock},
      {SDL_SCANCODE_DELETE, KeyCode::Delete},
      {SDL_SCANCODE_INSERT, KeyCode::Insert},
      {SDL_SCANCODE_HOME, KeyCode::Home},
      {SDL_SCANCODE_END, KeyCode::End},
      {SDL_SCANCODE_PAGEUP, KeyCode::PageUp},
      {SDL_SCANCODE_PAGEDOWN, KeyCode::PageDown},
      {SDL_SCANCODE_MINUS, KeyCode::Minus},
      {SDL_SCANCODE_EQUALS, KeyCode::Equals},
      {SDL_SCANCODE_LEFTBRACKET, KeyCode::LeftBracket},
      {SDL_SCANCODE_RIGHTBRACKET, KeyCode::RightBracket},
      {SDL_SCANCODE_BACKSLASH, KeyCode::Backslash},
      {SDL_SCANCODE_SEMICOLON, KeyCode::Semicolon},
      {SDL_SCANCODE_APOSTROPHE, KeyCode::Quote},
      {SDL_SCANCODE_COMMA, KeyCode::Comma},
      {SDL_SCANCODE_PERIOD, KeyCode::Period},
      {SDL_SCANCODE_SLASH, KeyCode::Slash},
      {SDL_SCANCODE_GRAVE, KeyCode::BackQuote},
      {SDL_SCANCODE_KP_ENTER, KeyCode::Return},
  };
  // A linear scan in which the first match wins. Several scancodes may share one key, as Return
  // and keypad Enter do; an unlisted one gives nullopt, and HandleEvent then consumes the event
  // without telling the mapper.
  for (const auto& [code, key] : table)
    if (code == sc) return key;
  return std::nullopt;
}

// Scales window units to drawable pixels, then flips y. With a 1280x720 window and a 2560x1440
// drawable, (100, 50) becomes (200, 1440 - 100) = (200, 1340). A zero window size uses scale 1
// rather than dividing by zero.
Vector2 SdlInput::ToGame(float wx, float wy) const {
  int ww = 1, wh = 1, dw = 1, dh = 1;
  if (window_) {
    window_->WindowSize(ww, wh);
    window_->DrawableSize(dw, dh);
  }
  float sx = ww > 0 ? float(dw) / float(ww) : 1.0f, sy = wh > 0 ? float(dh) / float(wh) : 1.0f;
  // SDL counts rows from the top; the game from the bottom.
  return {wx * sx, float(dh) - wy * sy};
}

bool SdlInput::HandleEvent(const SDL_Event& e, InputMapper& m) {
  switch (e.type) {
    case SDL_TEXTINPUT:
      m.Text(e.text.text);
      return true;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      // A held backspace repeats, as it does in any text box.
      if (e.type == SDL_KEYDOWN && e.key.keysym.scancode == SDL_SCANCODE_BACKSPACE) m.Text("\b");
      // Auto-repeat stops here, after the backspace text above, so a held key gives the mapper a
      // single key-down.
      if (e.key.repeat) return true;
      if (auto k = KeyFromScancode(e.key.keysym.scancode)) m.Key(*k, e.type == SDL_KEYDOWN);
      return true;
    case SDL_MOUSEMOTION: {
      if (e.motion.which == SDL_TOUCH_MOUSEID) return true;  // fingers come as finger events
      int ww = 1, dw = 1, wh = 1, dh = 1;
      if (window_) {
        window_->WindowSize(ww, wh);
        window_->DrawableSize(dw, dh);
      }
      float sx = ww > 0 ? float(dw) / float(ww) : 1.0f;
      // Relative motion is a distance, so y changes sign but gets no height offset: at scale 2,
      // (3, 4) becomes (6, -8).
      m.MouseMove(ToGame(float(e.motion.x), float(e.motion.y)),
                  {float(e.motion.xrel) * sx, -float(e.motion.yrel) * sx});
      return true;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) return true;
      // The mapper gets left 0, right 1, middle 2, while SDL counts middle as 2 and right as 3.
      // Extra buttons give -1 and are consumed without being forwarded.
      int b = e.button.button == SDL_BUTTON_LEFT     ? 0
              : e.button.button == SDL_BUTTON_RIGHT  ? 1
              : e.button.button == SDL_BUTTON_MIDDLE ? 2
                                                     : -1;
      if (b >= 0) m.MouseButton(b, e.type == SDL_MOUSEBUTTONDOWN);
      return true;
    }
    case SDL_MOUSEWHEEL: {
      float dy = float(e.wheel.y);
      // SDL marks natural scrolling as flipped and reports its values reversed; negating them
      // restores the usual sign.
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) dy = -dy;
      m.Wheel(dy);
      return true;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      int dw = 1, dh = 1;
      if (window_) window_->DrawableSize(dw, dh);
      // Finger positions come as fractions of the window, so they scale by the drawable size
      // directly and not through ToGame: (0.25, 0.25) on 1280x720 becomes (320, 540).
      Vector2 p{e.tfinger.x * float(dw), float(dh) - e.tfinger.y * float(dh)};
      // SDL's finger id is 64 bits wide; the mask keeps the low 31, so the int cannot be negative.
      int id = int(e.tfinger.fingerId & 0x7fffffff);
      if (e.type == SDL_FINGERDOWN)
        m.FingerDown(id, p);
      else if (e.type == SDL_FINGERMOTION)
        m.FingerMove(id, p);
      else
        m.FingerUp(id, p);
      return true;
    }
    case SDL_WINDOWEVENT:
      // Key-up events go elsewhere once focus is gone, so held input is released here. The result
      // is still false, since a window event is not input.
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) m.ReleaseAll();
      return false;
    default:
      return false;
  }
}

// Asks SDL itself, unlike pointerLocked(), which returns the last lock applied. The grab counts
// because ApplyCursor uses it where relative mode fails; a confined pointer therefore reads as
// true as well.
bool SdlInput::SdlPointerLocked() const {
  if (SDL_GetRelativeMouseMode() == SDL_TRUE) return true;
  return window_ && window_->window() && SDL_GetWindowGrab(window_->window()) == SDL_TRUE;
}

void SdlInput::ApplyCursor(const InputState& in) {
  bool lock = in.cursorLockState == CursorLockMode::Locked;
  bool confine = in.cursorLockState == CursorLockMode::Confined;
  bool visible = in.cursorVisible && !lock;
  // The first call goes through even when the wish equals the defaults, since nothing has been set
  // on SDL yet.
  bool first = !applied_;
  if (!first && lock == locked_ && visible == visible_ && confine == confined_) return;
  // Unlocking also passes here, so a grab left by the fallback below is dropped unless the game
  // wants confinement.
  if (window_ && window_->window() && !lock) SDL_SetWindowGrab(window_->window(), confine ? SDL_TRUE : SDL_FALSE);
  confined_ = confine;
  applied_ = true;
  if (first || lock != locked_) {
    // Relative mode hides the pointer and keeps reporting motion at the edges.
    if (SDL_SetRelativeMouseMode(lock ? SDL_TRUE : SDL_FALSE) != 0 && lock) {
      // Drivers without relative mode: grab the pointer instead.
      if (window_ && window_->window()) SDL_SetWindowGrab(window_->window(), SDL_TRUE);
    }
  }
  // Kept even if SDL refused the lock, so an unchanged wish returns early next frame instead of
  // trying again.
  locked_ = lock;
  SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
  visible_ = visible;
}

}  // namespace bh::sdl
