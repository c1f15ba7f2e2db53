// The engine's Platform in a browser tab: not Android; "open an address"
// opens a new tab; quitting ends the game's loop (a page cannot close its
// own tab) and the page says so.
#pragma once

#include <string>

#include "platform/core/Log.h"
#include "platform/engine/Services.h"

namespace bh::web {

class WebPlatform : public Platform {
 public:
  explicit WebPlatform(Log& log) : log_(log) {}
  bool IsAndroid() const override { return false; }
  void OpenURL(const std::string& url) override;
  void QuitApplication() override { quit_ = true; }
  bool QuitRequested() const override { return quit_; }
  // The page's download of the file's bytes (a PNG), under `name`.
  bool OfferDownload(const std::string& path, const std::string& name) override;

 private:
  Log& log_;
  bool quit_ = false;
};

}  // namespace bh::web
