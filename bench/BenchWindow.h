// The one GL window the renderer's benchmarks draw into: 1280 x 720, no
// v-sync, offscreen where there is no display. Made on first use.
#pragma once

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/backends/sdl/SdlWindow.h"
#include "platform/core/Log.h"

namespace bh::bench {

inline sdl::SdlWindow* Window() {
  static Log log;
  static std::unique_ptr<sdl::SdlWindow> w = [] {
    sdl::WindowOptions o;
    o.width = 1280;
    o.height = 720;
    o.headless = !std::getenv("DISPLAY");
    o.vsync = false;
    std::string err;
    return sdl::SdlWindow::Create(o, log, err);
  }();
  return w && w->hasGl() ? w.get() : nullptr;
}

}  // namespace bh::bench
