/*
 * Turns SDL controller events into PadMapper calls. GameLoop offers events here before SdlInput,
 * which gets those HandleEvent returns false for. An added event leads to Open, which fills pads_;
 * button and axis events count only for ids in that map, and a removal closes the handle and drops
 * the entry.
 */
#include "platform/backends/sdl/GamepadInput.h"

#include <SDL2/SDL.h>

namespace bh::sdl {

namespace {
// A pad's name comes from the device: keep the log line one line.
std::string Printable(const char* name) {
  std::string out = name ? name : "unnamed pad";
  if (out.size() > 80) out.resize(80);
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  return out;
}
}  // namespace

GamepadInput::GamepadInput(Log& log) : log_(log) {
  initialised_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  if (!initialised_) log_.Info(std::string("Gamepad: not available: ") + SDL_GetError());
  // Pads already plugged in arrive as "added" events like new ones.
}

GamepadInput::~GamepadInput() {
  // Handles are closed while the subsystem that owns them is still running.
  for (auto& [id, c] : pads_) SDL_GameControllerClose(c);
  pads_.clear();
  if (initialised_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// Takes a device index, which SDL may renumber as pads come and go; the instance id read below
// stays fixed for the connection and is the key from then on.
void GamepadInput::Open(int deviceIndex, PadMapper& pad) {
  if (!SDL_IsGameController(deviceIndex)) return;
  SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
  if (!c) {
    log_.Info(std::string("Gamepad: cannot open: ") + SDL_GetError());
    return;
  }
  int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
  if (pads_.count(id)) {
    SDL_GameControllerClose(c);  // opened twice: SDL counts references
    return;
  }
  pads_[id] = c;
  pad.Connect(id);
  log_.Info("Gamepad connected: " + Printable(SDL_GameControllerName(c)));
}

bool GamepadInput::HandleEvent(const SDL_Event& e, PadMapper& pad) {
  switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED:
      Open(e.cdevice.which, pad);
      return true;
    case SDL_CONTROLLERDEVICEREMOVED: {
      auto it = pads_.find(e.cdevice.which);
      if (it == pads_.end()) return true;
      // The name is read from the handle, so the log line comes before the close.
      log_.Info("Gamepad disconnected: " + Printable(SDL_GameControllerName(it->second)));
      SDL_GameControllerClose(it->second);
      pads_.erase(it);
      pad.Disconnect(e.cdevice.which);
      return true;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      if (!pads_.count(e.cbutton.which)) return true;
      // The cast relies on PadButton following SDL's button order; numbers from Count up are
      // dropped.
      if (e.cbutton.button < int(PadButton::Count))
        pad.Button(e.cbutton.which, PadButton(e.cbutton.button), e.type == SDL_CONTROLLERBUTTONDOWN);
      return true;
    case SDL_CONTROLLERAXISMOTION: {
      if (!pads_.count(e.caxis.which) || e.caxis.axis >= int(PadAxis::Count)) return true;
      PadAxis a = PadAxis(e.caxis.axis);
      // Full deflection, 32767, becomes 1.0; a stick y of -32767 becomes -1.0 and is then flipped
      // to 1.0.
      float v = float(e.caxis.value) / 32767.0f;
      // SDL counts stick y downwards; the game wants pushed-away as +1.
      if (a == PadAxis::LeftY || a == PadAxis::RightY) v = -v;
      pad.Axis(e.caxis.which, a, v);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace bh::sdl
