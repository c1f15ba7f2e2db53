// settings.cfg from any bytes: read, changed and written back, then read
// again to the same values; nothing written to the log may be other than
// UTF-8 text.
#include <cstdint>
#include <cstdlib>

#include "FuzzFolder.h"
#include "platform/backends/settings/Settings.h"
#include "platform/core/Log.h"
#include "platform/core/TextSafety.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto file = bh::fuzz::WriteInput(bh::Settings::kFileName, data, size);
  bh::Log log;
  bh::Settings settings;
  settings.LoadFile(file, log);
  for (const auto& line : log.lines())
    if (!bh::text::IsPrintableUtf8(line.text)) std::abort();
  if (!settings.Change(bh::setting::kVsync, "off").empty()) return 0;
  if (!settings.Save()) return 0;
  bh::Log again;
  bh::Settings reread;
  reread.LoadFile(file, again);
  if (reread.Get(bh::setting::kVsync) != "off") std::abort();
  return 0;
}
