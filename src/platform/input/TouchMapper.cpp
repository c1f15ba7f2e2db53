#include "platform/input/TouchMapper.h"

#include <algorithm>
#include <cmath>

namespace bh {

Vector2 StickToAxes(Vector2 stick, float deadZone) {
  float length = stick.magnitude();
  if (length <= deadZone || length <= 0.0f) return {};
  float strength = std::min(1.0f, (length - deadZone) / (1.0f - deadZone));
  Vector2 dir = stick / length;
  // A thumb never pushes exactly along an axis, and the motors slow any input
  // with two non-zero axes: near an axis the stick walks straight along it.
  const float kAxisSnap = 0.34f;  // sin of 20 degrees
  if (std::fabs(dir.x) < kAxisSnap) return {0.0f, std::copysign(strength, dir.y)};
  if (std::fabs(dir.y) < kAxisSnap) return {std::copysign(strength, dir.x), 0.0f};
  // Stretch the circle onto the square along the direction.
  float reach = std::max(std::fabs(dir.x), std::fabs(dir.y));
  Vector2 out = dir * (strength / reach);
  return {std::clamp(out.x, -1.0f, 1.0f), std::clamp(out.y, -1.0f, 1.0f)};
}

VirtualInput TouchMapper::Map(const std::vector<Touch>& fingers, const TouchLayout& layout, TouchReadout& readout) {
  VirtualInput out;
  readout = TouchReadout{};
  readout.buttonsHeld.assign(layout.buttons.size(), false);
  readout.stickBase = readout.stickKnob = layout.stickRest;
  std::set<int> present;
  for (const Touch& t : fingers) present.insert(t.fingerId);
  for (auto it = owners_.begin(); it != owners_.end();)
    it = present.count(it->first) ? std::next(it) : owners_.erase(it);
  for (auto it = spent_.begin(); it != spent_.end();) it = present.count(*it) ? std::next(it) : spent_.erase(it);
  if (!layout.active) {
    // The controls went away (a menu opened): whatever they held is let go,
    // and the thumbs still down stay out of the menu until they lift, or
    // the one left on the stick would press whatever lies under it.
    for (const auto& [id, owner] : owners_) spent_.insert(id);
    owners_.clear();
    return out;
  }

  auto stickTaken = [&] {
    return std::any_of(owners_.begin(), owners_.end(), [](const auto& o) { return o.second.part == Part::Stick; });
  };
  for (const Touch& t : fingers) {
    if (t.phase != TouchPhase::Began) continue;
    owners_.erase(t.fingerId);  // a new finger, even where an id is reused
    spent_.erase(t.fingerId);
    bool taken = false;
    for (size_t i = 0; i < layout.buttons.size() && !taken; ++i) {
      if (!layout.buttons[i].rect.Contains(t.position)) continue;
      owners_[t.fingerId] = {Part::Button, i};
      taken = true;
    }
    if (!taken && layout.stick && !stickTaken() && layout.stickArea.Contains(t.position)) {
      owners_[t.fingerId] = {Part::Stick, 0};
      bool onBase = (t.position - layout.stickRest).magnitude() <= layout.stickRadius;
      base_ = onBase ? layout.stickRest : t.position;
      taken = true;
    }
    if (!taken && layout.look && layout.lookArea.Contains(t.position)) owners_[t.fingerId] = {Part::Look, 0};
  }

  for (const Touch& t : fingers) {
    auto it = owners_.find(t.fingerId);
    if (it == owners_.end()) continue;
    const Owner& o = it->second;
    bool lifting = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    if (o.part == Part::Button) {
      // A tap shorter than a frame is still held in the frame it began in.
      if (lifting || o.button >= layout.buttons.size()) continue;
      const TouchButtonArea& b = layout.buttons[o.button];
      readout.buttonsHeld[o.button] = true;
      if (!b.button.empty()) out.buttons.insert(b.button);
      if (b.key != KeyCode::None) out.keys.insert(b.key);
      if (b.mouseButton >= 0) out.mouseButtons.insert(b.mouseButton);
    } else if (o.part == Part::Stick) {
      if (lifting || layout.stickRadius <= 0) continue;
      Vector2 offset = t.position - base_;
      float length = offset.magnitude();
      // A thumb that slides past the rim pulls the base along, so turning
      // back never needs the whole way across first.
      if (length > layout.stickRadius) {
        base_ += offset * ((length - layout.stickRadius) / length);
        offset = t.position - base_;
      }
      readout.stickHeld = true;
      readout.stickBase = base_;
      readout.stickKnob = t.position;
      readout.stickValue = offset / layout.stickRadius;
      out.move = StickToAxes(readout.stickValue, kStickDeadZone);
    } else {
      readout.lookHeld = !lifting;
      out.look += t.deltaPosition * layout.lookPerPixel;
    }
  }
  // A lifted finger stays owned for its last frame, so it never shows up
  // as the pointer on its way out.
  return out;
}

}  // namespace bh
