#include "app/web/WebInput.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <map>

namespace bh::web {

namespace {

const char* kWindow = EMSCRIPTEN_EVENT_TARGET_WINDOW;
const char* kDocument = EMSCRIPTEN_EVENT_TARGET_DOCUMENT;

// The pointer is the "this" given at registration, so the object must stay at one address while
// its callbacks are set.
WebInput& Self(void* user) { return *static_cast<WebInput*>(user); }

// The compiler's own request refuses outside an event handler, but browsers
// grant the lock for a moment after a press, which is when the game asks.
// clang-format off
EM_JS(void, BhRequestPointerLock, (const char* selector), {
  var c = document.querySelector(UTF8ToString(selector));
  if (!c || !c.requestPointerLock) return;
  var asked = c.requestPointerLock();
  if (asked && asked.catch) asked.catch(function() {});
});
// clang-format on

EM_BOOL KeyEvent(int type, const EmscriptenKeyboardEvent* e, void* user) {
  const bool command = (e->ctrlKey || e->metaKey) && !e->altKey;  // AltGr reads as Ctrl+Alt
  return Self(user).OnKey(type, e->code, e->key, e->repeat, command) ? EM_TRUE : EM_FALSE;
}

EM_BOOL MouseEvent(int type, const EmscriptenMouseEvent* e, void* user) {
  return Self(user).OnMouse(type, e->button, double(e->targetX), double(e->targetY), double(e->movementX),
                            double(e->movementY))
             ? EM_TRUE
             : EM_FALSE;
}

EM_BOOL WheelEvent(int, const EmscriptenWheelEvent* e, void* user) {
  return Self(user).OnWheel(e->deltaY, int(e->deltaMode)) ? EM_TRUE : EM_FALSE;
}

EM_BOOL TouchEvent(int type, const EmscriptenTouchEvent* e, void* user) {
  // The arrays and the clamp on n share the limit of 32; change them together.
  int ids[32], changed[32];
  double xs[32], ys[32];
  int n = e->numTouches < 32 ? e->numTouches : 32;
  for (int i = 0; i < n; ++i) {
    // Keeps the low 31 bits so ids are never negative: -1 becomes 2147483647. The same touch maps
    // to the same id in each event.
    ids[i] = int(e->touches[i].identifier & 0x7fffffff);
    xs[i] = double(e->touches[i].targetX);
    ys[i] = double(e->touches[i].targetY);
    changed[i] = e->touches[i].isChanged;
  }
  return Self(user).OnTouch(type, n, ids, xs, ys, changed) ? EM_TRUE : EM_FALSE;
}

EM_BOOL BlurEvent(int, const EmscriptenFocusEvent*, void* user) {
  Self(user).OnBlur();
  return EM_FALSE;
}

EM_BOOL PointerLockEvent(int, const EmscriptenPointerlockChangeEvent* e, void* user) {
  Self(user).OnPointerLockChange(e->isActive);
  return EM_FALSE;
}

EM_BOOL PointerLockError(int, const void*, void* user) {
  Self(user).OnPointerLockError();
  return EM_FALSE;
}

// One whole printable character, as KeyboardEvent.key gives it ("a", "é",
// "你"); names such as "Enter" or "Unidentified" are longer than one.
bool IsTypedCharacter(const std::string& key) {
  if (key.empty()) return false;
  const unsigned char lead = static_cast<unsigned char>(key[0]);
  const size_t need = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
  return need == key.size() && (lead >= 0x20 || need > 1) && lead != 0x7F;
}

}  // namespace

// DOM codes name the key's physical place, not the letter printed on it, so movement keys keep
// their positions on other layouts. Codes not listed give nullopt.
std::optional<KeyCode> KeyFromDomCode(const std::string& code) {
  static const std::map<std::string, KeyCode> kKeys = {
      {"ShiftLeft", KeyCode::LeftShift},
      {"Escape", KeyCode::Escape},
      {"KeyE", KeyCode::E},
      {"Space", KeyCode::Space},
      {"Digit1", KeyCode::Alpha1},
      {"Digit2", KeyCode::Alpha2},
      {"Digit3", KeyCode::Alpha3},
      {"Digit4", KeyCode::Alpha4},
      {"Digit5", KeyCode::Alpha5},
      {"Digit6", KeyCode::Alpha6},
      {"Digit7", KeyCode::Alpha7},
      {"Digit8", KeyCode::Alpha8},
      {"Digit9", KeyCode::Alpha9},
      {"F11", KeyCode::F11},
      {"Enter", KeyCode::Return},
      {"Tab", KeyCode::Tab},
      {"KeyQ", KeyCode::Q},
      {"KeyR", KeyCode::R},
      {"KeyF", KeyCode::F},
      {"KeyW", KeyCode::W},
      {"KeyA", KeyCode::A},
      {"KeyS", KeyCode::S},
      {"KeyD", KeyCode::D},
      {"ArrowUp", KeyCode::UpArrow},
      {"ArrowDown", KeyCode::DownArrow},
      {"ArrowLeft", KeyCode::LeftArrow},
      {"ArrowRight", KeyCode::RightArrow},
      // The browser's own back action on some keyboards.
      {"BrowserBack", KeyCode::Escape},
  };
  auto it = kKeys.find(code);
  if (it == kKeys.end()) return std::nullopt;
  return it->second;
}

WebInput::WebInput(sdl::InputMapper& mapper, WebCanvas& canvas) : mapper_(mapper), canvas_(canvas) {
  const char* c = canvas_.selector().c_str();
  // Keys on the window, so they count without the canvas having the focus.
  emscripten_set_keydown_callback(kWindow, this, EM_TRUE, KeyEvent);
  emscripten_set_keyup_callback(kWindow, this, EM_TRUE, KeyEvent);
  emscripten_set_mousedown_callback(c, this, EM_TRUE, MouseEvent);
  // Moves and releases on the document: a drag that leaves the canvas still ends.
  emscripten_set_mouseup_callback(kDocument, this, EM_TRUE, MouseEvent);
  emscripten_set_mousemove_callback(kDocument, this, EM_TRUE, MouseEvent);
  emscripten_set_wheel_callback(c, this, EM_TRUE, WheelEvent);
  emscripten_set_touchstart_callback(c, this, EM_TRUE, TouchEvent);
  emscripten_set_touchmove_callback(c, this, EM_TRUE, TouchEvent);
  emscripten_set_touchend_callback(c, this, EM_TRUE, TouchEvent);
  emscripten_set_touchcancel_callback(c, this, EM_TRUE, TouchEvent);
  emscripten_set_blur_callback(kWindow, this, EM_TRUE, BlurEvent);
  emscripten_set_pointerlockchange_callback(kDocument, this, EM_TRUE, PointerLockEvent);
  emscripten_set_pointerlockerror_callback(kDocument, this, EM_TRUE, PointerLockError);
}

WebInput::~WebInput() {
  const char* c = canvas_.selector().c_str();
  emscripten_set_keydown_callback(kWindow, nullptr, EM_TRUE, nullptr);
  emscripten_set_keyup_callback(kWindow, nullptr, EM_TRUE, nullptr);
  emscripten_set_mousedown_callback(c, nullptr, EM_TRUE, nullptr);
  emscripten_set_mouseup_callback(kDocument, nullptr, EM_TRUE, nullptr);
  emscripten_set_mousemove_callback(kDocument, nullptr, EM_TRUE, nullptr);
  emscripten_set_wheel_callback(c, nullptr, EM_TRUE, nullptr);
  emscripten_set_touchstart_callback(c, nullptr, EM_TRUE, nullptr);
  emscripten_set_touchmove_callback(c, nullptr, EM_TRUE, nullptr);
  emscripten_set_touchend_callback(c, nullptr, EM_TRUE, nullptr);
  emscripten_set_touchcancel_callback(c, nullptr, EM_TRUE, nullptr);
  emscripten_set_blur_callback(kWindow, nullptr, EM_TRUE, nullptr);
  emscripten_set_pointerlockchange_callback(kDocument, nullptr, EM_TRUE, nullptr);
  emscripten_set_pointerlockerror_callback(kDocument, nullptr, EM_TRUE, nullptr);
}

// Scales page pixels to canvas pixels and flips the rows. With a ratio of 2 and a canvas height of
// 1200, the point (100, 50) becomes (200, 1100).
Vector2 WebInput::ToGame(double cssX, double cssY) const {
  double r = canvas_.pixelRatio();
  // The page counts rows from the top; the game from the bottom.
  return {float(cssX * r), float(double(canvas_.height()) - cssY * r)};
}

bool WebInput::OnKey(int type, const std::string& code, const std::string& typed, bool repeat, bool command) {
  bool down = type == EMSCRIPTEN_EVENT_KEYDOWN;
  // Typed text goes to the game as the desktop's text events do (repeats
  // included: a held key types on); the key itself still counts below.
  bool text = false;
  if (down && !command) {
    if (code == "Backspace") {
      mapper_.Text("\b");
      text = true;
    } else if (IsTypedCharacter(typed)) {
      mapper_.Text(typed);
      text = true;
    }
  }
  auto key = KeyFromDomCode(code);
  if (!key) return text;  // the browser keeps its own keys (reload, zoom, ...)
  if (*key == KeyCode::F11) {
    // Full screen is the page's to give; only from a key press, as browsers ask.
    if (down && !repeat) {
      EmscriptenFullscreenChangeEvent state;
      if (emscripten_get_fullscreen_status(&state) == EMSCRIPTEN_RESULT_SUCCESS && state.isFullscreen)
        emscripten_exit_fullscreen();
      else
        emscripten_request_fullscreen(canvas_.selector().c_str(), EM_TRUE);
    }
    return true;
  }
  if (*key == KeyCode::Escape && down && locked_) escapeWhileLocked_ = true;
  if (!repeat) mapper_.Key(*key, down);
  return true;
}

bool WebInput::OnMouse(int type, int button, double x, double y, double dx, double dy) {
  double r = canvas_.pixelRatio();
  if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
    mapper_.MouseMove(ToGame(x, y), {float(dx * r), float(-dy * r)});
    return locked_;
  }
  // DOM buttons: 0 left, 1 middle, 2 right; the game's: 0 left, 1 right, 2 middle.
  int b = button == 0 ? 0 : button == 2 ? 1 : button == 1 ? 2 : -1;
  if (b < 0) return false;
  bool down = type == EMSCRIPTEN_EVENT_MOUSEDOWN;
  if (down) lastPressMs_ = emscripten_get_now();
  if (down && wantLock_ && !locked_) {
    emscripten_request_pointerlock(canvas_.selector().c_str(), EM_TRUE);
    if (!lockRefused_ && swallowButton_ < 0) {
      swallowButton_ = b;
      return true;
    }
  }
  if (!down && b == swallowButton_) {
    swallowButton_ = -1;
    return true;
  }
  mapper_.MouseMove(ToGame(x, y), {0, 0});
  mapper_.MouseButton(b, down);
  return true;
}

bool WebInput::OnWheel(double deltaY, int mode) {
  // A notch is 100 pixels in most browsers, or 3 lines; up is positive.
  double notches = mode == DOM_DELTA_PIXEL ? deltaY / 100.0 : mode == DOM_DELTA_LINE ? deltaY / 3.0 : deltaY;
  // The DOM counts scrolling down as positive, hence the sign change: -50 pixels is half a notch
  // up, 0.5.
  mapper_.Wheel(float(-notches));
  return true;
}

bool WebInput::OnTouch(int type, int count, const int* ids, const double* xs, const double* ys, const int* changed) {
  if (!sawTouch_) {
    sawTouch_ = true;
    mapper_.emulateTouchWithMouse = false;
  }
  for (int i = 0; i < count; ++i) {
    // The list also holds fingers that did not change. Without this skip, lifting one of two
    // fingers would send FingerUp for both.
    if (!changed[i]) continue;
    Vector2 p = ToGame(xs[i], ys[i]);
    if (type == EMSCRIPTEN_EVENT_TOUCHSTART)
      mapper_.FingerDown(ids[i], p);
    else if (type == EMSCRIPTEN_EVENT_TOUCHMOVE)
      mapper_.FingerMove(ids[i], p);
    else
      mapper_.FingerUp(ids[i], p);
  }
  // Handled here: the browser makes no mouse clicks of them and does not scroll.
  return true;
}

void WebInput::OnPointerLockChange(bool locked) {
  // Must be worked out before locked_ is overwritten, as it compares the old state with the new.
  bool lost = locked_ && !locked;
  locked_ = locked;
  // Escape ends the lock in every browser, which may keep the key press to
  // itself; the game still hears its Escape (the pause menu opens), as it
  // would on the desktop.
  if (lost && wantLock_ && !escapeWhileLocked_) {
    // Both halves are sent at once so that the key is not left held down.
    mapper_.Key(KeyCode::Escape, true);
    mapper_.Key(KeyCode::Escape, false);
  }
  // Cleared on every change, so an Escape from one lock cannot hide the loss of a later one.
  escapeWhileLocked_ = false;
}

void WebInput::ApplyCursor(const InputState& in) {
  wantLock_ = in.cursorLockState == CursorLockMode::Locked;
  if (!wantLock_ && locked_) emscripten_exit_pointerlock();
  // A click that gave the game back its look (Resume) captures the mouse at
  // once: browsers lock the pointer for a short while after a press.
  if (wantLock_ && !wantedLock_ && !locked_ && emscripten_get_now() - lastPressMs_ < 1000)
    BhRequestPointerLock(canvas_.selector().c_str());
  wantedLock_ = wantLock_;
}

}  // namespace bh::web
