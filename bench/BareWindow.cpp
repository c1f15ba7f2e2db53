// The yardstick for the game's start: a process that opens the same window
// with a GL context, clears it once, swaps and exits. Started by
// StartBench.cpp beside the game itself.
#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <string>

#include "platform/Log.h"
#include "platform/sdl/SdlWindow.h"

int main(int argc, char** argv) {
  bh::Log log;
  bh::sdl::WindowOptions o;
  o.width = 1280;
  o.height = 720;
  o.headless = argc > 1 && std::string(argv[1]) == "--headless";
  o.vsync = false;
  std::string error;
  auto window = bh::sdl::SdlWindow::Create(o, log, error);
  if (!window || !window->hasGl()) return 1;
  glClearColor(0.2f, 0.3f, 0.5f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  window->Swap();
  glFinish();
  return 0;
}
