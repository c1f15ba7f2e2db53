/*
 * Passes the game's storage calls on to two flush hooks and a status object that the page hangs on
 * Module. Each bridge tests for its object first, so without it a flush does nothing, the counts
 * read 0 and no failure is reported.
 */
#include "platform/backends/web/WebStorage.h"

#include <emscripten.h>

namespace bh::web {

namespace {
// clang-format off
EM_JS(void, BhFlushData, (), { if (Module["bhFlushData"]) Module["bhFlushData"](); });
EM_JS(void, BhFlushDataNow, (), { if (Module["bhFlushDataNow"]) Module["bhFlushDataNow"](); });
EM_JS(int, BhDataFlushes, (), { return Module["bhStorage"] ? Module["bhStorage"].flushes : 0; });
EM_JS(int, BhDataFlushFailures, (), { return Module["bhStorage"] ? Module["bhStorage"].failures : 0; });
EM_JS(int, BhDataFailing, (), { return Module["bhStorage"] && Module["bhStorage"].failing ? 1 : 0; });

// clang-format on
}  // namespace

std::string DataFolder() { return "/data"; }
void FlushDataFolder() { BhFlushData(); }
void FlushDataFolderNow() { BhFlushDataNow(); }
int DataFlushes() { return BhDataFlushes(); }
int DataFlushFailures() { return BhDataFlushFailures(); }
bool DataWritesFailing() { return BhDataFailing() != 0; }
std::string DataLastWriteError() {
  // The script's result sits in a buffer the next such call reuses, so it is copied into a
  // std::string at once.
  const char* text = emscripten_run_script_string("Module['bhStorage'] ? String(Module['bhStorage'].lastError) : ''");
  return text ? text : "";
}

}  // namespace bh::web
