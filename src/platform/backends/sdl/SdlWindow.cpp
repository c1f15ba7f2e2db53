/*
 * Creates the window and GL context in stages and keeps what was reached. A run with a visible
 * window fails with an error when video, the window or the context cannot be had; a headless run
 * gets an SdlWindow that lacks them. Later calls therefore test window_, context_ or headless_
 * before using SDL. GameLoop reads hasVideo() to decide on polling, vsync() to decide on pacing
 * and DrawableSize for the engine's screen.
 */
#include "platform/backends/sdl/SdlWindow.h"

#include <SDL2/SDL.h>

#include <cstdlib>
#include <string>

namespace bh::sdl {

namespace {
// Core 3.3 first; ES 3.0 for machines (and drivers) that only have that.
SDL_GLContext MakeContext(SDL_Window* w) {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  if (SDL_GLContext c = SDL_GL_CreateContext(w)) return c;
  // SDL keeps attributes between attempts, so the profile and version are replaced before the
  // second one; the minor version would otherwise stay 3.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  return SDL_GL_CreateContext(w);
}
}  // namespace

std::unique_ptr<SdlWindow> SdlWindow::Create(const WindowOptions& o, Log& log, std::string& error) {
  // The constructor is private, which rules out make_unique. Returning nullptr early destroys win,
  // and its destructor undoes the stages already done.
  std::unique_ptr<SdlWindow> win(new SdlWindow());
  win->headless_ = o.headless;
  win->width_ = o.width;
  win->height_ = o.height;
  // The driver is chosen during SDL_InitSubSystem, so the hint must precede it; an SDL_VIDEODRIVER
  // in the environment takes precedence.
  if (o.headless && !std::getenv("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    if (!o.headless) {
      error =
          std::string("no display available (") + SDL_GetError() + "); run with --headless to play without a window";
      return nullptr;
    }
    log.Info(std::string("headless: no video driver (") + SDL_GetError() + "), running without drawing");
    // Only events are started here; videoInit_ stays false, so GameLoop polls nothing and opens no
    // gamepads.
    SDL_InitSubSystem(SDL_INIT_EVENTS);
    return win;
  }
  win->videoInit_ = true;
  if (!o.headless && !std::getenv("SDL_VIDEODRIVER")) {
    // SDL falls back to drivers that draw nowhere when no display answers;
    // a player asking for a window should hear that instead.
    std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if (driver == "offscreen" || driver == "dummy") {
      error = "no display available; run with --headless to play without a window";
      return nullptr;
    }
  }
  // SDL picks the pixel format when it creates the window, so these come first.
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (o.headless) flags |= SDL_WINDOW_HIDDEN;
  if (o.fullscreen && !o.headless) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  win->fullscreen_ = o.fullscreen && !o.headless;
  win->window_ =
      SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height, flags);
  if (!win->window_) {
    if (!o.headless) {
      error =
          std::string("cannot open a window (") + SDL_GetError() + "); run with --headless to play without a window";
      return nullptr;
    }
    log.Info(std::string("headless: no offscreen window (") + SDL_GetError() + "), running without drawing");
    return win;
  }
  if (o.beforeContext) o.beforeContext();
  win->context_ = MakeContext(win->window_);
  if (!win->context_) {
    if (!o.headless) {
      error = std::string("cannot create an OpenGL 3.3 context (") + SDL_GetError() + ")";
      return nullptr;
    }
    log.Info(std::string("headless: no OpenGL context (") + SDL_GetError() + "), running without drawing");
    return win;
  }
  // The swap interval applies to the current context. vsync_ ends up true only if the driver
  // accepts the interval; otherwise GameLoop paces frames itself, unless the step is fixed.
  SDL_GL_MakeCurrent(win->window_, static_cast<SDL_GLContext>(win->context_));
  // Offscreen windows have nothing to wait for.
  win->vsync_ = !o.headless && o.vsync && SDL_GL_SetSwapInterval(1) == 0;
  if (o.headless) SDL_GL_SetSwapInterval(0);
  return win;
}

void SdlWindow::SetVsync(bool on) {
  if (headless_ || !context_) return;
  vsync_ = on && SDL_GL_SetSwapInterval(1) == 0;
  if (!vsync_) SDL_GL_SetSwapInterval(0);
}

// Teardown runs in reverse: context, window, then SDL video.
SdlWindow::~SdlWindow() {
  if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  if (window_) SDL_DestroyWindow(window_);
  if (videoInit_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void SdlWindow::Swap() {
  if (!window_ || !context_) return;
  SDL_GL_SwapWindow(window_);
  if (headless_) {
    // Nothing paces an offscreen window: without waiting here the software
    // driver queues frame after frame (memory climbs for as long as the run
    // lasts) and the frame rate read headless is the queue's, not the real one.
    using FinishFn = void (*)();
    // Looked up once, on the first headless swap that has a context; glFinish blocks until the
    // queued drawing is done.
    static const auto finish = reinterpret_cast<FinishFn>(SDL_GL_GetProcAddress("glFinish"));
    if (finish) finish();
  }
}

void SdlWindow::ToggleFullscreen() {
  if (!window_ || headless_) return;
  fullscreen_ = !fullscreen_;
  SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

void SdlWindow::DrawableSize(int& w, int& h) const {
  if (window_ && context_) {
    SDL_GL_GetDrawableSize(window_, &w, &h);
  } else {
    // Without a context the drawable counts as the window's size, so SdlInput scales by 1.
    WindowSize(w, h);
  }
}

void SdlWindow::WindowSize(int& w, int& h) const {
  if (window_) {
    SDL_GetWindowSize(window_, &w, &h);
  } else {
    // Without a window the requested size stands in, so GameLoop still has a screen size for the
    // engine.
    w = width_;
    h = height_;
  }
}

}  // namespace bh::sdl
