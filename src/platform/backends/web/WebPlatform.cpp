#include "platform/backends/web/WebPlatform.h"

#include <emscripten.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/services/WebAddress.h"

namespace bh::web {

namespace {

// clang-format off
// noopener: the opened page gets no handle back into the game's tab.
EM_JS(void, BhOpenTab, (const char* url), {
  window.open(UTF8ToString(url), "_blank", "noopener,noreferrer");
});
// The bytes become a blob the page saves through a link of its own; the
// name is the game's, never the page's input.
EM_JS(void, BhDownload, (const uint8_t* bytes, int length, const char* name, const char* type), {
  const data = HEAPU8.slice(bytes, bytes + length);
  const url = URL.createObjectURL(new Blob([data], {type: UTF8ToString(type)}));
  const a = document.createElement("a");
  a.href = url;
  a.download = UTF8ToString(name);
  document.body.appendChild(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 10000);
});
// clang-format on

}  // namespace

bool WebPlatform::OfferDownload(const std::string& path, const std::string& name) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) return false;
  if (bytes.empty()) return false;
  BhDownload(bytes.data(), int(bytes.size()), name.c_str(), "image/png");
  log_.Info("Platform: offered " + name + " as a download");
  return true;
}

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
