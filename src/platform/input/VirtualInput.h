// What a gamepad or the on-screen touch controls hold in one frame, in the
// terms the keyboard and mouse already speak: the input mapper adds it to
// theirs, so behaviours read one set of axes, buttons and keys.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "platform/input/Input.h"

namespace bh {

struct VirtualInput {
  Vector2 move;            // "Horizontal", "Vertical"; -1..1
  Vector2 look;            // "Mouse X", "Mouse Y" units this frame
  float wheelNotches = 0;  // hotbar steps, as mouse wheel notches
  std::set<KeyCode> keys;
  // Each press of a key in `keys` since the last frame, in order, so menus
  // count presses shorter than a frame.
  std::vector<KeyCode> keyPresses;
  std::set<std::string> buttons;
  std::set<int> mouseButtons;

  void Add(const VirtualInput& o) {
    move += o.move;
    look += o.look;
    wheelNotches += o.wheelNotches;
    keys.insert(o.keys.begin(), o.keys.end());
    keyPresses.insert(keyPresses.end(), o.keyPresses.begin(), o.keyPresses.end());
    buttons.insert(o.buttons.begin(), o.buttons.end());
    mouseButtons.insert(o.mouseButtons.begin(), o.mouseButtons.end());
  }
};

// A round stick position (length up to 1) made square: the player motor
// slows input on both axes by 0.7071 as it does for two keys, so a full
// diagonal push must read (1, 1) to walk as fast as W and D together.
// Inside the dead zone the stick reads zero; outside it the rest of the
// travel is stretched back to 0..1, so the first step off centre is small.
// Within 20 degrees of an axis the other axis reads zero.
Vector2 StickToAxes(Vector2 stick, float deadZone);

}  // namespace bh
