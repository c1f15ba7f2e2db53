// Saving and loading a 256 x 64 x 256 world: the stream in memory, and the
// whole file round trip through the disk (with its flushes).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <random>

#include "world/save/WorldSaveFile.h"

namespace {

// Fills the map with pseudo-random values from 0 to 31. The fixed seed makes mt19937 give the same
// sequence on each call, so every benchmark and every run works on the same world of 256 * 64 *
// 256 = 4,194,304 blocks.
bh::WorldData BigWorld() {
  bh::WorldData d;
  d.map = bh::WorldMap(256, 64, 256);
  std::mt19937 rng(1);
  for (auto& b : d.map->blocks) b = static_cast<uint8_t>(rng() % 32);
  d.hotbar = {5, 13, 14, 15, 5, 23, 24, 1, 2};
  return d;
}

void BM_WorldSave_Serialize(benchmark::State& state) {
  const bh::WorldData d = BigWorld();
  // Declared outside the loop so that any capacity Serialize leaves in the vector carries over to
  // the next iteration.
  std::vector<uint8_t> out;
  for (auto _ : state) {
    bh::save::Serialize(d, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(d.map->blocks.size()));
}
BENCHMARK(BM_WorldSave_Serialize)->Unit(benchmark::kMillisecond);

void BM_WorldSave_Deserialize(benchmark::State& state) {
  std::vector<uint8_t> bytes;
  // Done once before the loop, so only decoding is timed.
  bh::save::Serialize(BigWorld(), bytes);
  bh::save::ReadExpectations expect;
  expect.mapDims = {256, 64, 256};
  expect.playableFields = true;
  for (auto _ : state) {
    auto r = bh::save::Deserialize(bytes, expect);
    if (!r) state.SkipWithError(r.error.c_str());
    benchmark::DoNotOptimize(r.data->map->blocks.data());
  }
  // The rate here is based on the size of the stream, while the Serialize benchmark counts blocks,
  // so the two byte rates have different bases.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_WorldSave_Deserialize)->Unit(benchmark::kMillisecond);

// The process id keeps two bench processes running at once from sharing a file. Within one process
// the three file benchmarks use the same path, so each removes the file after its loop.
std::filesystem::path BenchFile() {
  return std::filesystem::temp_directory_path() / ("bh-bench-world-" + std::to_string(::getpid()) + ".data");
}

void BM_WorldSave_SaveFile(benchmark::State& state) {
  const bh::WorldData d = BigWorld();
  const auto file = BenchFile();
  for (auto _ : state) {
    // The file is removed only after the loop, so iterations after a successful first save write
    // to a path that already exists.
    auto w = bh::save::SaveWorldFile(file, d);
    if (!w) state.SkipWithError(w.error.c_str());
  }
  std::filesystem::remove(file);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(d.map->blocks.size()));
}
BENCHMARK(BM_WorldSave_SaveFile)->Unit(benchmark::kMillisecond);

// The reference for loading: the file's bytes read into a fresh buffer, no
// more. Loading the world is measured against it, in the same run.
void BM_WorldSave_ReadBytesReference(benchmark::State& state) {
  const auto file = BenchFile();
  bh::save::SaveWorldFile(file, BigWorld());
  for (auto _ : state) {
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    ::fstat(fd, &st);
    // Allocated inside the loop on purpose: the cost of a fresh, zero-filled buffer is part of the
    // reference.
    std::vector<uint8_t> bytes(static_cast<size_t>(st.st_size));
    size_t done = 0;
    while (done < bytes.size()) {
      // read may return fewer bytes than asked for, so the loop continues from done. End of file
      // (0) or an error (-1) stops it, and the size check below reports the shortfall.
      ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    ::close(fd);
    if (done != bytes.size()) state.SkipWithError("short read");
    benchmark::DoNotOptimize(bytes.data());
  }
  std::filesystem::remove(file);
  // Counts the world's blocks rather than the file's size, the same base as the load benchmark, so
  // both rates can be compared directly.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 256 * 64 * 256);
}
BENCHMARK(BM_WorldSave_ReadBytesReference)->Unit(benchmark::kMillisecond);

void BM_WorldSave_LoadFile(benchmark::State& state) {
  const auto file = BenchFile();
  bh::save::SaveWorldFile(file, BigWorld());
  // As the game loads it.
  bh::save::ReadExpectations expect;
  expect.mapDims = {256, 64, 256};
  expect.playableFields = true;
  for (auto _ : state) {
    auto r = bh::save::LoadWorldFile(file, expect);
    if (r.status != bh::save::LoadStatus::Loaded) state.SkipWithError(r.error.c_str());
    benchmark::DoNotOptimize(r.data);
  }
  std::filesystem::remove(file);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 256 * 64 * 256);
}
BENCHMARK(BM_WorldSave_LoadFile)->Unit(benchmark::kMillisecond);

}  // namespace
