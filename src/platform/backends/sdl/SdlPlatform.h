// The device the desktop game runs on: not Android, quitting ends the frame
// loop, and an address opens in the user's browser. Headless runs only log
// the address, so scripted runs never start a browser.
#pragma once

#include <functional>
#include <string>

#include "platform/core/Log.h"
#include "platform/engine/Services.h"

namespace bh::sdl {

class SdlPlatform : public Platform {
 public:
  // Hands an address to the system's browser; false, with `error` set, when
  // that could not be done.
  using Launcher = std::function<bool(const std::string& url, std::string& error)>;

  SdlPlatform(Log& log, bool headless);

  bool IsAndroid() const override { return false; }
  void OpenURL(const std::string& url) override;
  void QuitApplication() override { quit_ = true; }
  bool QuitRequested() const override { return quit_; }

  // SDL_OpenURL; tests put a recorder here.
  Launcher launch;

 private:
  Log& log_;
  bool headless_;
  bool quit_ = false;
};

}  // namespace bh::sdl
