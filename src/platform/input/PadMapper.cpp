/*
 * Collects button and axis reports per pad and turns them into one `VirtualInput` a frame.
 * `Button` and `Axis` update the pad's entry in `pads_` as reports arrive; `Flush` reads every
 * entry, merges them and clears what was meant for one frame. Releases that come before a flush
 * are held back until it has run, so short presses are still seen. Hotbar steps and key presses
 * wait in queues shared by all pads.
 */
#include "platform/input/PadMapper.h"

#include <algorithm>
#include <cmath>

namespace bh {

namespace {
// The position in this table is the enum value, so the names must follow the order of `PadButton`.
// The asserts below compare only the counts; two swapped names would still compile.
const char* const kButtonNames[] = {"A",
                                    "B",
                                    "X",
                                    "Y",
                                    "Back",
                                    "Guide",
                                    "Start",
                                    "LeftStick",
                                    "RightStick",
                                    "LeftShoulder",
                                    "RightShoulder",
                                    "DpadUp",
                                    "DpadDown",
                                    "DpadLeft",
                                    "DpadRight"};
const char* const kAxisNames[] = {"LeftX", "LeftY", "RightX", "RightY", "TriggerLeft", "TriggerRight"};
static_assert(std::size(kButtonNames) == size_t(PadButton::Count));
static_assert(std::size(kAxisNames) == size_t(PadAxis::Count));
}  // namespace

std::optional<PadButton> PadButtonFromName(const std::string& name) {
  for (size_t i = 0; i < std::size(kButtonNames); ++i)
    if (name == kButtonNames[i]) return PadButton(i);
  return std::nullopt;
}

std::optional<PadAxis> PadAxisFromName(const std::string& name) {
  for (size_t i = 0; i < std::size(kAxisNames); ++i)
    if (name == kAxisNames[i]) return PadAxis(i);
  return std::nullopt;
}

// An unknown id gets a fresh pad at rest, so a pad counts as connected from its first button or
// axis report even without `Connect`.
PadMapper::Pad& PadMapper::Get(int pad) { return pads_[pad]; }

void PadMapper::Connect(int pad) { Get(pad); }

void PadMapper::Disconnect(int pad) { pads_.erase(pad); }

void PadMapper::ReleaseAll() {
  // The pads stay connected and only their state is reset. A trigger still pulled counts as a new
  // pull at its next report of `kTriggerOn` or more.
  for (auto& [id, p] : pads_) p = Pad{};
  pendingNotches_ = 0;
  pendingPresses_.clear();
}

namespace {
// The key a pad button stands for, or None.
KeyCode KeyOf(PadButton b) {
  // Buttons that give no key end in `default`; X and the shoulders get their meaning in `Flush`
  // and `Button` instead.
  switch (b) {
    case PadButton::A:
      return KeyCode::Return;
    case PadButton::B:
    case PadButton::Start:
      return KeyCode::Escape;
    case PadButton::Back:
      return KeyCode::E;
    case PadButton::LeftStick:
      return KeyCode::LeftShift;
    // The sandbox's flying: Y turns it on and off, the right stick's click
    // holds the way down.
    case PadButton::Y:
      return KeyCode::F;
    case PadButton::RightStick:
      return KeyCode::LeftControl;
    case PadButton::DpadUp:
      return KeyCode::UpArrow;
    case PadButton::DpadDown:
      return KeyCode::DownArrow;
    case PadButton::DpadLeft:
      return KeyCode::LeftArrow;
    case PadButton::DpadRight:
      return KeyCode::RightArrow;
    default:
      return KeyCode::None;
  }
}
}  // namespace

void PadMapper::Button(int pad, PadButton b, bool down) {
  if (b >= PadButton::Count) return;
  Pad& p = Get(pad);
  used_ = true;
  if (down) {
    // A repeated down report while the button is held counts once. A button waiting in
    // `releaseLater` has really gone up, so down, up, down within one frame queues two presses and
    // leaves it held.
    const bool wasUp = !p.held.count(b) || p.releaseLater.count(b);
    if (wasUp && (b == PadButton::LeftShoulder || b == PadButton::RightShoulder))
      pendingNotches_ += b == PadButton::RightShoulder ? 1.0f : -1.0f;
    if (wasUp && KeyOf(b) != KeyCode::None) pendingPresses_.push_back(KeyOf(b));
    p.held.insert(b);
    p.pressed.insert(b);
    p.releaseLater.erase(b);
  } else if (p.pressed.count(b)) {
    // No flush has seen this press yet, so the button stays in `held` until the next one has read
    // it.
    p.releaseLater.insert(b);
  } else {
    p.held.erase(b);
  }
}

void PadMapper::Axis(int pad, PadAxis a, float value) {
  // `Count` is the size of `axes`, so anything from there on would index past its end. A NaN would
  // pass through the clamp and stay in the slot.
  if (a >= PadAxis::Count || !std::isfinite(value)) return;
  Pad& p = Get(pad);
  float v = std::clamp(value, -1.0f, 1.0f);
  // Still the previous report when use is decided below: going from 0.6 back to 0 counts as use,
  // drifting from 0.05 to 0.1 does not.
  float& slot = p.axes[size_t(a)];
  // Sticks jitter around their rest: only a move out of the dead zone is use.
  if (std::fabs(v) > kStickDeadZone || std::fabs(slot) > kStickDeadZone) used_ = true;
  slot = v;
  if (a == PadAxis::TriggerLeft || a == PadAxis::TriggerRight) {
    const int side = a == PadAxis::TriggerRight ? 1 : 0;
    bool& held = p.triggerHeld[side];
    // With the two thresholds, 0.5 pulls, a drop to 0.4 keeps holding, 0.29 releases, and the next
    // pull needs 0.5 again. `triggerPressed` outlives the release until the flush.
    if (!held && v >= kTriggerOn) held = p.triggerPressed[side] = true;
    if (held && v < kTriggerOff) held = false;
  }
}

VirtualInput PadMapper::Flush(bool& used) {
  VirtualInput out;
  // Reports set this flag, not held state: a button kept down without new reports does not count
  // as use in later frames.
  used = used_;
  used_ = false;
  for (auto& entry : pads_) {
    Pad& p = entry.second;
    auto axis = [&](PadAxis a) { return p.axes[size_t(a)]; };
    Vector2 move = StickToAxes({axis(PadAxis::LeftX), axis(PadAxis::LeftY)}, kStickDeadZone);
    // The strongest stick wins instead of being summed, so two pads cannot push past the range of
    // one. Look, below, does add up.
    if (move.magnitude() > out.move.magnitude()) out.move = move;
    Vector2 look{axis(PadAxis::RightX), axis(PadAxis::RightY)};
    if (float length = look.magnitude(); length > kStickDeadZone) {
      // Squared, so a small push aims finely and a full push still turns fast.
      float s = std::min(1.0f, (length - kStickDeadZone) / (1.0f - kStickDeadZone));
      // Dividing by `length` leaves only the direction. A push of 0.6 gives s = 0.4 / 0.8 = 0.5,
      // squared 0.25, so 0.125 units this frame against 0.5 at full push.
      out.look += look * (s * s / length * kLookPerFrame);
    }
    // A pull and its release between two frames still digs once.
    if (p.triggerHeld[1] || p.triggerPressed[1]) out.mouseButtons.insert(0);
    if (p.triggerHeld[0] || p.triggerPressed[0]) out.mouseButtons.insert(1);
    p.triggerPressed[0] = p.triggerPressed[1] = false;
    for (PadButton b : p.held) {
      if (b == PadButton::A) out.buttons.insert("Jump");
      if (b == PadButton::X) out.mouseButtons.insert(2);
      if (KeyOf(b) != KeyCode::None) out.keys.insert(KeyOf(b));
    }
    // Must follow the loop above, which still has to see these buttons. Clearing `pressed` then
    // lets a later release take effect at once.
    for (PadButton b : p.releaseLater) p.held.erase(b);
    p.pressed.clear();
    p.releaseLater.clear();
  }
  // The hotbar takes one step a frame however far the wheel turned, so
  // quick presses are spent one a frame.
  out.keyPresses = std::move(pendingPresses_);
  // A moved-from vector has no guaranteed contents, so it is emptied explicitly.
  pendingPresses_.clear();
  out.wheelNotches = std::clamp(pendingNotches_, -1.0f, 1.0f);
  // Three quick right bumper presses leave 3 pending and go out as 1, 1, 1 over three flushes; a
  // left press cancels one still waiting.
  pendingNotches_ -= out.wheelNotches;
  return out;
}

}  // namespace bh
