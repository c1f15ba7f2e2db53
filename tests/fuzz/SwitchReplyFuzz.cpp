// The remote switch's reply, from any bytes up to 1 MiB (the size the web
// client accepts), so that deep nesting is reached: a record or none, and
// every line it logs is UTF-8.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ads/OAControl.h"
#include "platform/core/TextSafety.h"
#include "platform/engine/Engine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bh::Engine* engine = new bh::Engine();
  engine->log.Clear();
  std::string reply(reinterpret_cast<const char*>(data), size);
  (void)bh::OAControl::ParseOpenIdStr(reply);
  for (const auto& line : engine->log.lines())
    if (!bh::text::IsValidUtf8(line.text)) std::abort();
  return 0;
}
