/*
 * Hands web addresses to the browser through SDL and logs the outcome. The address is checked
 * first, a headless run then stops at a log line, and only after that is launch called.
 */
#include "platform/sdl/SdlPlatform.h"

#include <SDL2/SDL.h>

#include <cctype>

namespace bh::sdl {

namespace {

bool StartsWithNoCase(const std::string& s, const char* prefix) {
  size_t i = 0;
  for (; prefix[i]; ++i)
    if (i >= s.size() || std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return s.size() > i;
}

// The address as a log line may show it: control characters would break the line.
std::string Printable(const std::string& s) {
  std::string out = s;
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  return out;
}

bool OpenWithSdl(const std::string& url, std::string& error) {
  if (SDL_OpenURL(url.c_str()) == 0) return true;
  error = SDL_GetError();
  return false;
}

}  // namespace

SdlPlatform::SdlPlatform(Log& log, bool headless) : launch(&OpenWithSdl), log_(log), headless_(headless) {}

bool SdlPlatform::IsWebAddress(const std::string& url) {
  if (!StartsWithNoCase(url, "https://") && !StartsWithNoCase(url, "http://")) return false;
  // The unsigned cast lets UTF-8 bytes from 0x80 up pass where char is signed.
  for (char c : url)
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;
  return true;
}

void SdlPlatform::OpenURL(const std::string& url) {
  if (!IsWebAddress(url)) {
    log_.Error("Platform: not opening '" + Printable(url) + "': only http and https addresses open in the browser");
    return;
  }
  if (headless_) {
    log_.Info("Platform: would open " + url + " (headless run, no browser)");
    return;
  }
  std::string error;
  // An empty launch leaves error empty too, which logs as "no browser".
  if (launch && launch(url, error))
    log_.Info("Platform: opened " + url + " in the browser");
  else
    log_.Error("Platform: cannot open " + url + ": " + (error.empty() ? "no browser" : error));
}

}  // namespace bh::sdl
