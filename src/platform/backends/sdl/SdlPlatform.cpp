/*
 * Vets an address, then either logs it or hands it to launch, which starts out as OpenWithSdl.
 */
#include "platform/backends/sdl/SdlPlatform.h"

#include <SDL2/SDL.h>

#include "platform/services/WebAddress.h"

namespace bh::sdl {

namespace {

bool OpenWithSdl(const std::string& url, std::string& error) {
  if (SDL_OpenURL(url.c_str()) == 0) return true;
  error = SDL_GetError();
  return false;
}

}  // namespace

SdlPlatform::SdlPlatform(Log& log, bool headless) : launch(&OpenWithSdl), log_(log), headless_(headless) {}

void SdlPlatform::OpenURL(const std::string& url) {
  // The address check comes before the headless one, so a scripted run reports a bad address as an
  // error too.
  if (!IsWebAddress(url)) {
    log_.Error("Platform: not opening '" + PrintableAddress(url) +
               "': only http and https addresses open in the browser");
    return;
  }
  if (headless_) {
    log_.Info("Platform: would open " + url + " (headless run, no browser)");
    return;
  }
  std::string error;
  // An empty launch leaves error empty, which the log shows as "no browser".
  if (launch && launch(url, error))
    log_.Info("Platform: opened " + url + " in the browser");
  else
    log_.Error("Platform: cannot open " + url + ": " + (error.empty() ? "no browser" : error));
}

}  // namespace bh::sdl
