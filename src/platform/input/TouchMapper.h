// The on-screen touch controls on the input side: each finger that comes down
// on a control of the game's TouchLayout belongs to it until it lifts; the
// stick gives the movement axes, a drag on the look area the look axes, and a
// button holds its key, named button or pointer button. Fingers that belong
// to a control are not the pointer, so a thumb on the stick never digs.
#pragma once

#include <map>
#include <set>
#include <vector>

#include "platform/input/Input.h"
#include "platform/input/VirtualInput.h"

namespace bh {

class TouchMapper {
 public:
  // A stick reads zero this close to its base (a share of its radius).
  static constexpr float kStickDeadZone = 0.12f;

  // One frame: `fingers` are this frame's touches with their phases. Writes
  // what the controls show into `readout`.
  VirtualInput Map(const std::vector<Touch>& fingers, const TouchLayout& layout, TouchReadout& readout);
  // Fingers held by a control, or left from one that went away (after the
  // last Map): they are not the pointer.
  bool Owns(int fingerId) const { return owners_.count(fingerId) > 0 || spent_.count(fingerId) > 0; }

 private:
  enum class Part { Stick, Look, Button };
  struct Owner {
    Part part = Part::Look;
    size_t button = 0;
  };
  std::map<int, Owner> owners_;
  std::set<int> spent_;
  Vector2 base_;
};

}  // namespace bh
