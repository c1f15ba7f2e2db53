/*
 * Gathers key, mouse, finger and button events as they arrive and hands them to an InputState in
 * one Flush per frame. The event methods change just the mapper's own sets and sums; Flush writes
 * those out, then prepares them for the next frame. Keys, mouse buttons and fingers that go down
 * and up between two flushes are stretched over two, so the game sees both the press and the
 * release. A mouse can also play the part of a finger, and a finger that of the left mouse button.
 */
#include "platform/sdl/InputMapper.h"

namespace bh::sdl {

// Matches the exact spelling, case included; an unknown name gives nullopt. The table is built on
// the first call and kept.
std::optional<KeyCode> KeyFromName(const std::string& n) {
  static const std::map<std::string, KeyCode> names{{"LeftShift", KeyCode::LeftShift},
                                                    {"Escape", KeyCode::Escape},
                                                    {"E", KeyCode::E},
                                                    {"Space", KeyCode::Space},
                                                    {"Alpha1", KeyCode::Alpha1},
                                                    {"Alpha2", KeyCode::Alpha2},
                                                    {"Alpha3", KeyCode::Alpha3},
                                                    {"Alpha4", KeyCode::Alpha4},
                                                    {"Alpha5", KeyCode::Alpha5},
                                                    {"Alpha6", KeyCode::Alpha6},
                                                    {"Alpha7", KeyCode::Alpha7},
                                                    {"Alpha8", KeyCode::Alpha8},
                                                    {"Alpha9", KeyCode::Alpha9},
                                                    {"F11", KeyCode::F11},
                                                    {"Return", KeyCode::Return},
                                                    {"Tab", KeyCode::Tab},
                                                    {"Q", KeyCode::Q},
                                                    {"R", KeyCode::R},
                                                    {"F", KeyCode::F},
                                                    {"W", KeyCode::W},
                                                    {"A", KeyCode::A},
                                                    {"S", KeyCode::S},
                                                    {"D", KeyCode::D},
                                                    {"UpArrow", KeyCode::UpArrow},
                                                    {"DownArrow", KeyCode::DownArrow},
                                                    {"LeftArrow", KeyCode::LeftArrow},
                                                    {"RightArrow", KeyCode::RightArrow}};
  auto it = names.find(n);
  if (it == names.end()) return std::nullopt;
  return it->second;
}

namespace {
// A press and its release can both arrive between two frames (a quick tap
// on a touchpad, a fast key stroke). The press must still be seen: the
// release then waits for the next frame.
template <class T>
void Press(std::set<T>& held, std::set<T>& pressed, std::set<T>& releaseLater, const T& what, bool down) {
  // `held` is what Flush reports, and `pressed` marks what went down since the last Flush. For a
  // quick tap on E, the down puts E in both, and the up finds it in `pressed` and only notes it in
  // `releaseLater`. Flush reports E as held, then removes it, so the following Flush reports it
  // up.
  if (down) {
    held.insert(what);
    pressed.insert(what);
    // Down, up and down again within one frame ends held: the second press cancels the waiting
    // release.
    releaseLater.erase(what);
  } else if (pressed.count(what)) {
    releaseLater.insert(what);
  } else {
    // The press was already reported by an earlier Flush, so the release can take effect at once.
    held.erase(what);
  }
}
}  // namespace

void InputMapper::Key(KeyCode k, bool down) { Press(keys_, keysPressed_, keysReleaseLater_, k, down); }

void InputMapper::MouseButton(int button, bool down) {
  // Flush reports buttons 0 to 2 and no others.
  if (button < 0 || button > 2) return;
  Press(mouse_, mousePressed_, mouseReleaseLater_, button, down);
  if (button == 0 && emulateTouchWithMouse) {
    if (down && !mouseFinger_) {
      // The flag pairs each emulated finger-down with one finger-up, so a stray button release
      // lifts nothing.
      mouseFinger_ = true;
      // The finger lands at the last known pointer position, so a move must be passed in before
      // the press that belongs to it.
      FingerDown(kMouseFinger, pointer_);
    } else if (!down && mouseFinger_) {
      mouseFinger_ = false;
      FingerUp(kMouseFinger, pointer_);
    }
  }
}

void InputMapper::MouseMove(Vector2 position, Vector2 delta) {
  pointer_ = position;
  // Several moves in one frame add up, while the position simply keeps the latest.
  mouseDelta_ += delta;
  if (mouseFinger_) FingerMove(kMouseFinger, position);
}

void InputMapper::Wheel(float notches) { wheel_ += notches; }

void InputMapper::FingerDown(int id, Vector2 position) {
  Finger& f = fingers_[id];
  // A reused id starts from a blank record, without the delta or early-release mark of the finger
  // before it.
  f = Finger{};
  f.position = position;
  f.phase = TouchPhase::Began;
}

void InputMapper::FingerMove(int id, Vector2 position) {
  auto it = fingers_.find(id);
  if (it == fingers_.end() || it->second.phase == TouchPhase::Ended) return;
  Finger& f = it->second;
  // Must come before the position is overwritten. Moves from x 10 to 13 to 15 in one frame give a
  // delta of 3 + 2 = 5.
  f.delta += position - f.position;
  f.position = position;
  // A finger that began this frame reports Began first; movement shows next frame.
  if (f.phase != TouchPhase::Began) f.phase = TouchPhase::Moved;
}

void InputMapper::FingerUp(int id, Vector2 position) {
  auto it = fingers_.find(id);
  if (it == fingers_.end()) return;
  // The last stretch of movement still counts, even when the finger lifts in the same frame.
  it->second.delta += position - it->second.position;
  it->second.position = position;
  if (it->second.phase == TouchPhase::Began) {
    // Down and up between two frames: the game still sees the press first.
    it->second.releasedEarly = true;
    return;
  }
  // The record stays until Flush has reported the end and erased it.
  it->second.phase = TouchPhase::Ended;
}

// Takes effect at the next Flush; the last call before it wins.
void InputMapper::SetButton(const std::string& name, bool held) {
  if (held)
    buttons_.insert(name);
  else
    buttons_.erase(name);
}

// Replaces the computed value of that axis on every Flush until cleared; an override of 0 holds
// the axis at rest.
void InputMapper::SetAxisOverride(const std::string& name, float value) { overrides_[name] = value; }
void InputMapper::ClearAxisOverride(const std::string& name) { overrides_.erase(name); }

// For when release events may not arrive, as on focus loss. Fingers are marked canceled rather
// than erased, so the next Flush can still report their end. Axis overrides and pending text stay.
void InputMapper::ReleaseAll() {
  keys_.clear();
  mouse_.clear();
  keysPressed_.clear();
  keysReleaseLater_.clear();
  mousePressed_.clear();
  mouseReleaseLater_.clear();
  buttons_.clear();
  for (auto& [id, f] : fingers_) f.phase = TouchPhase::Canceled;
  mouseFinger_ = false;
}

void InputMapper::Flush(InputState& in) {
  auto held = [&](KeyCode k) { return keys_.count(k) > 0; };
  // Opposite keys cancel out, and two keys for the same direction count once: W with S gives 1 - 1
  // = 0, W with UpArrow gives 1.
  float vertical = float((held(KeyCode::W) || held(KeyCode::UpArrow)) - (held(KeyCode::S) || held(KeyCode::DownArrow)));
  float horizontal =
      float((held(KeyCode::D) || held(KeyCode::RightArrow)) - (held(KeyCode::A) || held(KeyCode::LeftArrow)));
  std::map<std::string, float> axes{{"Vertical", vertical},
                                    {"Horizontal", horizontal},
                                    {"Mouse X", mouseDelta_.x * kMouseAxisPerPixel},
                                    {"Mouse Y", mouseDelta_.y * kMouseAxisPerPixel},
                                    {"Mouse ScrollWheel", wheel_ * kWheelAxisPerNotch}};
  // Applied after the computed values so that overrides win; a name not in the table adds an axis.
  for (auto& [name, v] : overrides_) axes[name] = v;
  for (auto& [name, v] : axes) in.SetAxis(name, v);

  static const KeyCode all[] = {
      KeyCode::LeftShift, KeyCode::Escape,    KeyCode::E,         KeyCode::Space,  KeyCode::Alpha1, KeyCode::Alpha2,
      KeyCode::Alpha3,    KeyCode::Alpha4,    KeyCode::Alpha5,    KeyCode::Alpha6, KeyCode::Alpha7, KeyCode::Alpha8,
      KeyCode::Alpha9,    KeyCode::F11,       KeyCode::Return,    KeyCode::Tab,    KeyCode::Q,      KeyCode::R,
      KeyCode::F,         KeyCode::W,         KeyCode::A,         KeyCode::S,      KeyCode::D,      KeyCode::UpArrow,
      KeyCode::DownArrow, KeyCode::LeftArrow, KeyCode::RightArrow};
  // Keys that are up are written too, which is how a release reaches the game.
  for (KeyCode k : all) in.SetKey(k, held(k));
  if (!text_.empty()) in.AddText(text_);
  text_.clear();
  // Everything reported last time is switched off first, then what is held now is switched on; the
  // other order would drop buttons held across both frames.
  for (const std::string& b : flushedButtons_) in.SetButton(b, false);
  for (const std::string& b : buttons_) in.SetButton(b, true);
  // Comes after the loops because Space alone must also hold Jump, whatever they wrote.
  in.SetButton("Jump", held(KeyCode::Space) || buttons_.count("Jump"));
  flushedButtons_ = buttons_;
  // On a touch screen the first finger is also the primary pointer, as on a
  // phone, so what waits for a click works with a tap. (Without one, the
  // mouse stands in for the finger instead.)
  bool fingerHolds = false;
  if (!emulateTouchWithMouse && !fingers_.empty()) {
    const Finger& first = fingers_.begin()->second;
    pointer_ = first.position;
    fingerHolds = first.phase != TouchPhase::Ended && first.phase != TouchPhase::Canceled;
  }
  for (int b = 0; b < 3; ++b) in.SetMouseButton(b, mouse_.count(b) > 0 || (b == 0 && fingerHolds));
  in.SetPointer(pointer_);
  // Delayed releases are applied only after keys and mouse buttons were reported; any earlier and
  // a quick tap would vanish.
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
    // A tap that fit between two flushes was just reported as Began; it becomes Ended for the next
    // Flush, which then erases it.
    f.phase = f.releasedEarly ? TouchPhase::Ended : TouchPhase::Stationary;
    f.releasedEarly = false;
    f.delta = {};
    ++it;
  }
  mouseDelta_ = {};
  wheel_ = 0;
}

}  // namespace bh::sdl
