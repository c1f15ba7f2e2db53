/*
 * Opens web addresses in a new browser tab by calling JavaScript's window.open, after checking the
 * scheme and characters; refused addresses are only logged.
 */
#include "platform/web/WebPlatform.h"

#include <emscripten.h>

#include <cctype>

namespace bh::web {

namespace {

// clang-format off
// noopener: the opened page gets no handle back into the game's tab.
EM_JS(void, BhOpenTab, (const char* url), {
  window.open(UTF8ToString(url), "_blank", "noopener,noreferrer");
});
// clang-format on

bool StartsWithNoCase(const std::string& s, const char* prefix) {
  size_t i = 0;
  for (; prefix[i]; ++i)
    if (i >= s.size() || std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return s.size() > i;
}

std::string Printable(const std::string& s) {
  std::string out = s;
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  return out;
}

}  // namespace

bool WebPlatform::IsWebAddress(const std::string& url) {
  if (!StartsWithNoCase(url, "https://") && !StartsWithNoCase(url, "http://")) return false;
  // The cast matters where char is signed: bytes of 0x80 and above would be negative, so UTF-8
  // text would count as control characters.
  for (char c : url)
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;
  return true;
}

void WebPlatform::OpenURL(const std::string& url) {
  if (!IsWebAddress(url)) {
    log_.Error("Platform: not opening '" + Printable(url) + "': only http and https addresses open in the browser");
    return;
  }
  BhOpenTab(url.c_str());
  // The address needs no Printable here, since IsWebAddress has already refused control
  // characters.
  log_.Info("Platform: opened " + url + " in a new tab");
}

}  // namespace bh::web
