// A GL context for tests: a window under X (Xvfb in CI) or, with no display,
// SDL's offscreen driver. Made once per test process.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "platform/Log.h"
#include "platform/sdl/SdlWindow.h"

namespace bh::test {

inline sdl::SdlWindow* TestGlWindow(int width = 320, int height = 240) {
  static Log log;
  static std::unique_ptr<sdl::SdlWindow> window = [&] {
    sdl::WindowOptions o;
    o.width = width;
    o.height = height;
    o.headless = !std::getenv("DISPLAY");
    o.vsync = false;
    std::string error;
    auto w = sdl::SdlWindow::Create(o, log, error);
    return w && w->hasGl() ? std::move(w) : nullptr;
  }();
  return window.get();
}

}  // namespace bh::test

#define BH_REQUIRE_GL(win)                \
  auto* win = ::bh::test::TestGlWindow(); \
  if (!win) GTEST_SKIP() << "no OpenGL context on this machine (no display, no offscreen EGL)"
