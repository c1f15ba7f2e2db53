// Gamepads on the input side, without SDL: buttons and axes of any number of
// pads (hot-plugged, by an id the backend chooses) become the keys, buttons
// and axes the keyboard and mouse give. Left stick moves, right stick looks,
// A jumps (and presses the focused menu button), B is the back key, the right
// trigger digs and the left one places, X picks, the bumpers step through the
// hotbar, Start pauses, Back opens the inventory, the left stick's click runs,
// Y turns flying on and off, the right stick's click flies down, and the
// d-pad is the arrow keys (which walk, and move a menu's focus).
#pragma once

#include <array>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/input/VirtualInput.h"

namespace bh {

// In the order of SDL's game controller buttons and axes, so the backend
// converts by number.
enum class PadButton {
  A,
  B,
  X,
  Y,
  Back,
  Guide,
  Start,
  LeftStick,
  RightStick,
  LeftShoulder,
  RightShoulder,
  DpadUp,
  DpadDown,
  DpadLeft,
  DpadRight,
  Count
};
// Stick axes read -1..1 with y up (pushed away from the player is +1);
// triggers 0..1.
enum class PadAxis { LeftX, LeftY, RightX, RightY, TriggerLeft, TriggerRight, Count };

std::optional<PadButton> PadButtonFromName(const std::string& name);
std::optional<PadAxis> PadAxisFromName(const std::string& name);

class PadMapper {
 public:
  // Sticks read zero inside this share of their travel (worn sticks rest off centre).
  static constexpr float kStickDeadZone = 0.2f;
  // "Mouse X"/"Mouse Y" per frame at full right-stick deflection. The look
  // goes through the same axes as the mouse, so the player's sensitivity
  // scales it as it scales the mouse.
  static constexpr float kLookPerFrame = 0.5f;
  // A trigger counts as pulled past the first value and released below the
  // second, so a finger resting on it does not dig over and over.
  static constexpr float kTriggerOn = 0.5f, kTriggerOff = 0.3f;

  void Connect(int pad);
  // Unplugged: everything it held is let go.
  void Disconnect(int pad);
  // Focus lost: the window hears no more of the pads, so nothing stays held.
  void ReleaseAll();
  void Button(int pad, PadButton b, bool down);
  void Axis(int pad, PadAxis a, float value);
  int connected() const { return int(pads_.size()); }

  // This frame's input of every pad; presses shorter than a frame still show
  // for one frame. True in `used` when any pad did anything since the last flush.
  VirtualInput Flush(bool& used);

 private:
  struct Pad {
    std::set<PadButton> held, pressed, releaseLater;
    std::array<float, size_t(PadAxis::Count)> axes{};
    bool triggerHeld[2] = {false, false};     // left, right
    bool triggerPressed[2] = {false, false};  // went past kTriggerOn since the last flush
  };
  std::vector<KeyCode> pendingPresses_;  // keys pressed since the last flush, in order
  Pad& Get(int pad);
  std::map<int, Pad> pads_;
  float pendingNotches_ = 0;
  bool used_ = false;
};

}  // namespace bh
