#include "platform/backends/web/WebPlatform.h"

#include <emscripten.h>

#include "platform/services/WebAddress.h"

namespace bh::web {

namespace {

// clang-format off
// noopener: the opened page gets no handle back into the game's tab.
EM_JS(void, BhOpenTab, (const char* url), {
  window.open(UTF8ToString(url), "_blank", "noopener,noreferrer");
});
// clang-format on

}  // namespace

void WebPlatform::OpenURL(const std::string& url) {
  if (!IsWebAddress(url)) {
    log_.Error("Platform: not opening '" + PrintableAddress(url) +
               "': only http and https addresses open in the browser");
    return;
  }
  BhOpenTab(url.c_str());
  log_.Info("Platform: opened " + url + " in a new tab");
}

}  // namespace bh::web
