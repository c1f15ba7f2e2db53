// The game window and its OpenGL context (3.3 core, or OpenGL ES 3.0 where
// that is all the machine offers). Headless runs use SDL's offscreen driver,
// which still gives a real context through EGL on Mesa; where even that is
// missing the game runs without drawing.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/core/Log.h"

struct SDL_Window;

namespace bh::sdl {

struct WindowOptions {
  int width = 1280;
  int height = 720;
  bool fullscreen = false;
  bool headless = false;
  bool vsync = true;
  std::string title = "Blockhaven";
  // Called once the driver is loaded, just before the GL context is made
  // (the start hands back the memory it kept warm for the context).
  std::function<void()> beforeContext;
};

class SdlWindow {
 public:
  // Null with `error` set when a window was asked for and none can be made.
  static std::unique_ptr<SdlWindow> Create(const WindowOptions& options, Log& log, std::string& error);
  ~SdlWindow();
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  bool hasGl() const { return context_ != nullptr; }
  bool headless() const { return headless_; }
  bool vsync() const { return vsync_; }
  // Waits for the display's refresh or not; offscreen windows never wait.
  void SetVsync(bool on);
  // Video events are available (false only for headless runs without SDL video).
  bool hasVideo() const { return videoInit_; }
  SDL_Window* window() const { return window_; }
  void Swap();
  void ToggleFullscreen();
  bool fullscreen() const { return fullscreen_; }
  // Size in pixels of what is drawn (differs from window units on HiDPI screens).
  void DrawableSize(int& w, int& h) const;
  void WindowSize(int& w, int& h) const;

 private:
  SdlWindow() = default;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool videoInit_ = false;
  bool headless_ = false;
  bool vsync_ = false;
  bool fullscreen_ = false;
  int width_ = 0, height_ = 0;
};

}  // namespace bh::sdl
