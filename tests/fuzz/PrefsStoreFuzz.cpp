// The preference store's SQLite file, from any bytes: opening it must read
// it, or keep it aside and start afresh, and saving must then work.
#include <cstdint>
#include <cstdlib>

#include "FuzzFolder.h"
#include "platform/backends/sqlite/SqlitePreferenceStore.h"
#include "platform/core/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto file = bh::fuzz::WriteInput(bh::SqlitePreferenceStore::kFileName, data, size);
  bh::Log log;
  double now = 0;
  bh::SqlitePreferenceStore store(file, log, [&] { return now; });
  for (const auto& entry : store.Entries()) (void)store.GetString(entry.key);
  store.SetString("fuzz.text", "value");
  store.SetInt("fuzz.int", 7);
  store.Save();
  // Once read or set aside, the file is ours: what was saved reads back.
  if (store.loaded() && !store.HasUnsavedChanges()) {
    bh::SqlitePreferenceStore again(file, log, [&] { return now; });
    if (again.GetInt("fuzz.int") != 7 || again.GetString("fuzz.text") != "value") std::abort();
  }
  return 0;
}
