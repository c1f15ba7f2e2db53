/*
 * Translates SDL events into calls on an InputMapper and applies the game's cursor wishes to SDL.
 * Positions are turned from window units or touch fractions into drawable pixels counted from the
 * bottom left. The cursor side remembers what it last applied, so SDL is called only on a change.
 */
#include "platform/sdl/SdlInput.h"

#include <SDL2/SDL.h>

#include "platform/sdl/SdlWindow.h"

namespace bh::sdl {

// Scancodes stand for places on the keyboard, not printed letters, so W, A, S and D keep their
// shape on other layouts. Keys without a mapping give nullopt.
std::optional<KeyCode> KeyFromScancode(int sc) {
  switch (sc) {
    case SDL_SCANCODE_LSHIFT:
      return KeyCode::LeftShift;
    case SDL_SCANCODE_ESCAPE:
    case SDL_SCANCODE_AC_BACK:
      return KeyCode::Escape;  // the Android back key reads as Escape
    case SDL_SCANCODE_E:
      return KeyCode::E;
    case SDL_SCANCODE_SPACE:
      return KeyCode::Space;
    case SDL_SCANCODE_1:
      return KeyCode::Alpha1;
    case SDL_SCANCODE_2:
      return KeyCode::Alpha2;
    case SDL_SCANCODE_3:
      return KeyCode::Alpha3;
    case SDL_SCANCODE_4:
      return KeyCode::Alpha4;
    case SDL_SCANCODE_5:
      return KeyCode::Alpha5;
    case SDL_SCANCODE_6:
      return KeyCode::Alpha6;
    case SDL_SCANCODE_7:
      return KeyCode::Alpha7;
    case SDL_SCANCODE_8:
      return KeyCode::Alpha8;
    case SDL_SCANCODE_9:
      return KeyCode::Alpha9;
    case SDL_SCANCODE_F11:
      return KeyCode::F11;
    case SDL_SCANCODE_RETURN:
      return KeyCode::Return;
    case SDL_SCANCODE_TAB:
      return KeyCode::Tab;
    case SDL_SCANCODE_Q:
      return KeyCode::Q;
    case SDL_SCANCODE_R:
      return KeyCode::R;
    case SDL_SCANCODE_F:
      return KeyCode::F;
    case SDL_SCANCODE_W:
      return KeyCode::W;
    case SDL_SCANCODE_A:
      return KeyCode::A;
    case SDL_SCANCODE_S:
      return KeyCode::S;
    case SDL_SCANCODE_D:
      return KeyCode::D;
    case SDL_SCANCODE_UP:
      return KeyCode::UpArrow;
    case SDL_SCANCODE_DOWN:
      return KeyCode::DownArrow;
    case SDL_SCANCODE_LEFT:
      return KeyCode::LeftArrow;
    case SDL_SCANCODE_RIGHT:
      return KeyCode::RightArrow;
    default:
      return std::nullopt;
  }
}

// On high-density screens the drawable has more pixels than the window has units. With a window of
// 800x600 and a drawable of 1600x1200, the point (100, 50) becomes (200, 1200 - 100) = (200,
// 1100).
Vector2 SdlInput::ToGame(float wx, float wy) const {
  int ww = 1, wh = 1, dw = 1, dh = 1;
  if (window_) {
    window_->WindowSize(ww, wh);
    window_->DrawableSize(dw, dh);
  }
  // A zero-sized window falls back to a scale of 1 instead of dividing by zero.
  float sx = ww > 0 ? float(dw) / float(ww) : 1.0f, sy = wh > 0 ? float(dh) / float(wh) : 1.0f;
  // SDL counts rows from the top; the game from the bottom.
  return {wx * sx, float(dh) - wy * sy};
}

// Returns true when the event was input and is used up, even if it had no mapping. Window events
// return false even after focus loss was acted on.
bool SdlInput::HandleEvent(const SDL_Event& e, InputMapper& m) {
  switch (e.type) {
    case SDL_TEXTINPUT:
      m.Text(e.text.text);
      return true;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      // A held backspace repeats, as it does in any text box.
      if (e.type == SDL_KEYDOWN && e.key.keysym.scancode == SDL_SCANCODE_BACKSPACE) m.Text("\b");
      // Must follow the backspace line, which wants repeats. Passed on, a repeat would count as a
      // new press and could delay the real release by a frame.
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
      // Motion is scaled like positions but without the offset, and y changes sign because the
      // game counts upwards.
      float sx = ww > 0 ? float(dw) / float(ww) : 1.0f;
      m.MouseMove(ToGame(float(e.motion.x), float(e.motion.y)),
                  {float(e.motion.xrel) * sx, -float(e.motion.yrel) * sx});
      return true;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      // SDL also makes mouse events out of touches; taking them would count one touch twice.
      if (e.button.which == SDL_TOUCH_MOUSEID) return true;
      // SDL numbers the middle button before the right one, while the mapper takes 0 left, 1
      // right, 2 middle. Extra buttons become -1 and are dropped.
      int b = e.button.button == SDL_BUTTON_LEFT     ? 0
              : e.button.button == SDL_BUTTON_RIGHT  ? 1
              : e.button.button == SDL_BUTTON_MIDDLE ? 2
                                                     : -1;
      if (b >= 0) m.MouseButton(b, e.type == SDL_MOUSEBUTTONDOWN);
      return true;
    }
    case SDL_MOUSEWHEEL: {
      float dy = float(e.wheel.y);
      // With reversed scrolling SDL delivers the values negated; this turns them back.
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) dy = -dy;
      m.Wheel(dy);
      return true;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      int dw = 1, dh = 1;
      if (window_) window_->DrawableSize(dw, dh);
      // Touch positions come as fractions of the window: (0.25, 0.25) on a 1000x800 drawable gives
      // (250, 800 - 200) = (250, 600).
      Vector2 p{e.tfinger.x * float(dw), float(dh) - e.tfinger.y * float(dh)};
      // SDL's id is 64 bits wide; keeping the low 31 makes it a non-negative int.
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
      // Key releases go to another window once focus is gone, so held keys would otherwise stay
      // stuck.
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) m.ReleaseAll();
      return false;
    default:
      return false;
  }
}

// Asks SDL itself, and counts a window grab because ApplyCursor falls back to one when relative
// mode fails.
bool SdlInput::SdlPointerLocked() const {
  if (SDL_GetRelativeMouseMode() == SDL_TRUE) return true;
  return window_ && window_->window() && SDL_GetWindowGrab(window_->window()) == SDL_TRUE;
}

void SdlInput::ApplyCursor(const InputState& in) {
  bool lock = in.cursorLockState == CursorLockMode::Locked;
  bool confine = in.cursorLockState == CursorLockMode::Confined;
  // A locked cursor is hidden whatever the game asks for.
  bool visible = in.cursorVisible && !lock;
  bool first = !applied_;
  // The first call always goes through, since nothing has been applied to compare with.
  if (!first && lock == locked_ && visible == visible_ && confine == confined_) return;
  // Leaving the lock also undoes a fallback grab here, unless the cursor is to be confined.
  if (window_ && window_->window() && !lock) SDL_SetWindowGrab(window_->window(), confine ? SDL_TRUE : SDL_FALSE);
  confined_ = confine;
  applied_ = true;
  // `locked_` still holds the previous state here, so it may be updated only after this test.
  if (first || lock != locked_) {
    // Relative mode hides the pointer and keeps reporting motion at the edges.
    if (SDL_SetRelativeMouseMode(lock ? SDL_TRUE : SDL_FALSE) != 0 && lock) {
      // Drivers without relative mode: grab the pointer instead.
      if (window_ && window_->window()) SDL_SetWindowGrab(window_->window(), SDL_TRUE);
    }
  }
  locked_ = lock;
  SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
  visible_ = visible;
}

}  // namespace bh::sdl
