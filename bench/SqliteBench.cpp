// Cost of the SQLite preference store: a write followed by the save that
// commits it (one transaction, synced to disk), and opening a store.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "platform/backends/sqlite/SqlitePreferenceStore.h"
#include "platform/core/Log.h"

namespace {

std::filesystem::path BenchDir() {
  auto dir = std::filesystem::temp_directory_path() / ("bh-bench-prefs-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// range(0) keys written before each save.
void BM_SqliteWriteAndSave(benchmark::State& state) {
  auto dir = BenchDir();
  bh::Log log;
  {
    auto store = bh::OpenSqlitePreferenceStore(dir, log);
    int n = 0;
    for (auto _ : state) {
      for (int64_t i = 0; i < state.range(0); ++i) store->SetInt("key" + std::to_string(i), ++n);
      store->Save();
    }
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SqliteWriteAndSave)->Arg(1)->Arg(20)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_SqliteOpen1000Keys(benchmark::State& state) {
  auto dir = BenchDir();
  bh::Log log;
  {
    auto store = bh::OpenSqlitePreferenceStore(dir, log);
    for (int i = 0; i < 1000; ++i) store->SetString("key" + std::to_string(i), "AAAAgD8AAABAAABAQA==");
  }
  for (auto _ : state) benchmark::DoNotOptimize(bh::OpenSqlitePreferenceStore(dir, log));
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SqliteOpen1000Keys)->Unit(benchmark::kMicrosecond);

}  // namespace
