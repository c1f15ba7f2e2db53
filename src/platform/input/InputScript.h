// Timed input events read from a text file (--script), one per line:
//   <seconds> key <Name> down|up        e.g. "0.5 key E down" (names as KeyCode: W, Space, Escape, ...)
//   <seconds> button <Name> down|up     a named button, e.g. "1 button Jump down"
//   <seconds> axis <Name> <value>|off   an axis held at a value, e.g. "1 axis Horizontal -1"
//   <seconds> mouse <0|1|2> down|up     pointer buttons: 0 left, 1 right, 2 middle
//   <seconds> move <x> <y>              pointer to game pixels (origin bottom left)
//   <seconds> wheel <notches>
//   <seconds> touch <id> down|move|up <x> <y>
//   <seconds> click <x> <y>             move there, press the left button, release 0.05 s later
//   <seconds> pad button <Name> down|up a gamepad button: A, B, X, Y, Back, Start, LeftStick,
//                                       LeftShoulder, RightShoulder, DpadUp, DpadDown, ...
//   <seconds> pad axis <Name> <value>   LeftX, LeftY, RightX, RightY (-1..1, y up),
//                                       TriggerLeft, TriggerRight (0..1)
//   <seconds> pad unplug                the scripted pad goes away (it plugs in by its first line)
// Blank lines and lines starting with '#' are skipped. Times are game time.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/input/InputMapper.h"

namespace bh::sdl {

class InputScript {
 public:
  struct Event {
    double time = 0;
    std::string kind, name, action;
    float x = 0, y = 0, value = 0;
    int line = 0;
  };

  // Bad lines are logged with their number and skipped; the rest still runs.
  static InputScript Parse(const std::string& text, Log& log);
  // False (and a log line) when the file cannot be read.
  static bool Load(const std::string& path, Log& log, InputScript& out);

  // Feeds every event due at or before `time` that has not run yet.
  void Apply(double time, InputMapper& mapper);
  // The pad id that scripted pad lines use in the mapper.
  static constexpr int kScriptPad = -1;
  bool finished() const { return next_ >= events_.size(); }
  const std::vector<Event>& events() const { return events_; }

 private:
  std::vector<Event> events_;  // sorted by time, stable
  size_t next_ = 0;
};

}  // namespace bh::sdl
