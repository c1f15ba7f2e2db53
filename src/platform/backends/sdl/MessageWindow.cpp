/*
 * Puts up SDL's blocking error box, which works even before SDL is initialised.
 */
#include "platform/backends/sdl/MessageWindow.h"

#include <SDL2/SDL.h>

namespace bh::sdl {

bool ShowMessageWindow(const std::string& title, const std::string& text) {
  return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), nullptr) == 0;
}

}  // namespace bh::sdl
