// The on-screen touch controls as the input layer sees them, without any
// device library: the game lays its controls out (it draws them) and says
// where they are; a backend turns fingers on them into the axes, buttons and
// keys that keyboard and mouse give, and reports back what it read so the
// controls can be drawn pressed. The SDL window and a browser page feed the
// same model.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace bh {

enum class KeyCode;  // platform/Input.h; zero is KeyCode::None

// The kind of device that gave the last input: the touch controls show only
// while it is a touch, keyboard hints hide then.
enum class InputDevice { KeyboardMouse, Touch, Gamepad };

struct TouchButtonArea {
  Rect rect;  // game pixels, origin bottom left
  // Held while a finger that came down on the area stays on the screen.
  std::string button;    // a named button ("Jump"), or empty
  KeyCode key{};         // a key, or None
  int mouseButton = -1;  // 0, 1 or 2; -1 for none
};

struct TouchLayout {
  bool active = false;  // false: fingers are plain touches and the pointer
  // Movement stick: a finger that comes down inside `stickArea` takes it. On
  // the drawn base (`stickRest`, `stickRadius`) the base stays put; elsewhere
  // in the area the base starts under the finger.
  bool stick = false;
  Rect stickArea;
  Vector2 stickRest;
  float stickRadius = 0;
  // Look: a finger that comes down inside `lookArea` turns the view as it drags.
  bool look = false;
  Rect lookArea;
  float lookPerPixel = 0;                // "Mouse X"/"Mouse Y" units per pixel of drag
  std::vector<TouchButtonArea> buttons;  // tried first, in order
};

// What the touch controls read this frame, for drawing them.
struct TouchReadout {
  bool stickHeld = false;
  Vector2 stickBase, stickKnob;  // game pixels
  Vector2 stickValue;            // -1..1 on each axis
  bool lookHeld = false;
  std::vector<bool> buttonsHeld;  // one per layout button
};

}  // namespace bh
