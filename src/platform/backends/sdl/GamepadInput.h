// Gamepads through SDL's game controller interface: every pad SDL knows a
// layout for is opened when it is plugged in (or already there at start-up)
// and closed when it goes; its buttons and axes go to the input mapper's
// PadMapper under the pad's instance id.
#pragma once

#include <map>
#include <string>

#include "platform/core/Log.h"
#include "platform/input/PadMapper.h"

union SDL_Event;
struct _SDL_GameController;

namespace bh::sdl {

class GamepadInput {
 public:
  explicit GamepadInput(Log& log);
  ~GamepadInput();
  GamepadInput(const GamepadInput&) = delete;
  GamepadInput& operator=(const GamepadInput&) = delete;

  // False when SDL's game controller support could not start (no pads then).
  bool available() const { return initialised_; }
  // True when the event was a pad's (and went to `pad`).
  bool HandleEvent(const SDL_Event& e, PadMapper& pad);
  int open() const { return int(pads_.size()); }

 private:
  void Open(int deviceIndex, PadMapper& pad);
  Log& log_;
  bool initialised_ = false;
  std::map<int, _SDL_GameController*> pads_;  // by joystick instance id
};

}  // namespace bh::sdl
