// A GL context for tests: a window under X (Xvfb in CI) or, with no display,
// SDL's offscreen driver. Made once per test process.
#pragma once

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "platform/backends/gl/GlRenderer.h"
#include "platform/backends/sdl/SdlWindow.h"
#include "platform/core/Log.h"
#include "platform/engine/Components.h"
#include "platform/engine/Engine.h"

namespace bh::test {

// What the window's hook before its context saw: how often it ran, and
// whether a context was current then.
struct BeforeContextSeen {
  int calls = 0;
  bool contextCurrent = false;
};
inline BeforeContextSeen& TestBeforeContext() {
  static BeforeContextSeen seen;
  return seen;
}

// The test window's size as made; a test that resizes it puts it back.
inline constexpr int kTestWindowWidth = 320, kTestWindowHeight = 240;

inline sdl::SdlWindow* TestGlWindow(int width = kTestWindowWidth, int height = kTestWindowHeight) {
  static Log log;
  static std::unique_ptr<sdl::SdlWindow> window = [&] {
    sdl::WindowOptions o;
    o.width = width;
    o.height = height;
    o.headless = !std::getenv("DISPLAY");
    o.vsync = false;
    o.beforeContext = [] {
      ++TestBeforeContext().calls;
      TestBeforeContext().contextCurrent = SDL_GL_GetCurrentContext() != nullptr;
    };
    std::string error;
    auto w = sdl::SdlWindow::Create(o, log, error);
    return w && w->hasGl() ? std::move(w) : nullptr;
  }();
  return window.get();
}

// What every frame test sets up: the test window, an engine the size of its
// drawable, a fresh renderer and default render settings (put back after).
// A fixture that adds to SetUp returns early when this one skipped or failed.
class GlFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window = test::TestGlWindow();
    if (!window) GTEST_SKIP() << "no OpenGL context on this machine (no display, no offscreen EGL)";
    window->DrawableSize(engine.screen.width, engine.screen.height);
    renderer = std::make_unique<gl::GlRenderer>(engine.log);
    ASSERT_TRUE(renderer->ok());
    GetRenderSettings() = RenderSettings{};
  }
  void TearDown() override {
    GetRenderSettings() = RenderSettings{};
    // One window serves the whole process: left at another size, every later
    // test would draw frames of that size and read its pixels in the wrong place.
    if (resized_) ResizeWindow(kTestWindowWidth, kTestWindowHeight);
  }
  bool NotReady() const { return !renderer || IsSkipped() || HasFatalFailure(); }

  // Resizes the shared test window and the engine's screen to it.
  bool ResizeWindow(int w, int h) {
    resized_ = true;
    SDL_SetWindowSize(window->window(), w, h);
    for (int i = 0; i < 20; ++i) {
      SDL_PumpEvents();
      // The drawing surface takes the new size at a buffer swap.
      window->Swap();
      window->DrawableSize(engine.screen.width, engine.screen.height);
      if (engine.screen.width == w && engine.screen.height == h) return true;
      SDL_Delay(10);
    }
    return false;
  }

  Engine engine;
  sdl::SdlWindow* window = nullptr;
  std::unique_ptr<gl::GlRenderer> renderer;

 private:
  bool resized_ = false;
};

}  // namespace bh::test

#define BH_REQUIRE_GL(win)                \
  auto* win = ::bh::test::TestGlWindow(); \
  if (!win) GTEST_SKIP() << "no OpenGL context on this machine (no display, no offscreen EGL)"
