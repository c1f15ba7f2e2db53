// Encode and decode rates of the typed-array codec, on the in-memory store so
// only the codec is measured.
#include <benchmark/benchmark.h>

#include <numeric>

#include "platform/engine/Engine.h"
#include "progress/PrefsCodec.h"

namespace {

void BM_CodecEncodeVector3(benchmark::State& state) {
  // The codec calls take no store argument, yet what they write is read back through
  // engine.prefs() in the array benchmarks, so an engine must be alive for the whole loop.
  bh::Engine engine;
  bh::Vector3 v{1.5f, -2.25f, 300.0f};
  // Each pass reuses one key, so passes after the first replace a value instead of adding entries.
  for (auto _ : state) benchmark::DoNotOptimize(bh::PrefsCodec::SetVector3("currentCamPos", v));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CodecEncodeVector3);

void BM_CodecDecodeVector3(benchmark::State& state) {
  bh::Engine engine;
  // Stored once before the loop, so the timing covers decoding alone.
  bh::PrefsCodec::SetVector3("currentCamPos", {1.5f, -2.25f, 300.0f});
  for (auto _ : state) benchmark::DoNotOptimize(bh::PrefsCodec::GetVector3("currentCamPos"));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CodecDecodeVector3);

std::vector<int> Ints() {
  std::vector<int> v(1000);
  // Fills -500 up to 499, so both signs are encoded.
  std::iota(v.begin(), v.end(), -500);
  return v;
}

// Items are arrays of 1000 ints; bytes are the stored Base64 text.
void BM_CodecEncodeIntArray1000(benchmark::State& state) {
  bh::Engine engine;
  auto v = Ints();
  for (auto _ : state) benchmark::DoNotOptimize(bh::PrefsCodec::SetIntArray("ints", v));
  state.SetItemsProcessed(state.iterations());
  // Read once after timing: each pass stores the same 1000 ints, so the last text's length holds
  // for every iteration.
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(engine.prefs().GetString("ints").size()));
}
BENCHMARK(BM_CodecEncodeIntArray1000);

void BM_CodecDecodeIntArray1000(benchmark::State& state) {
  bh::Engine engine;
  bh::PrefsCodec::SetIntArray("ints", Ints());
  for (auto _ : state) benchmark::DoNotOptimize(bh::PrefsCodec::GetIntArray("ints"));
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(engine.prefs().GetString("ints").size()));
}
BENCHMARK(BM_CodecDecodeIntArray1000);

void BM_CodecStringArray100(benchmark::State& state) {
  bh::Engine engine;
  std::vector<std::string> texts;
  // In UTF-8 the two Chinese characters take 6 bytes, so text 0 has 19 bytes and text 10 has 20.
  for (int i = 0; i < 100; ++i) texts.push_back("关卡 " + std::to_string(i) + " level name");
  for (auto _ : state) {
    bh::PrefsCodec::SetStringArray("names", texts);
    benchmark::DoNotOptimize(bh::PrefsCodec::GetStringArray("names"));
  }
  // One item is a full write and read of all 100 strings, not one string.
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CodecStringArray100);

}  // namespace
