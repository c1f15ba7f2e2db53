// Campaign scenes: how long a scene switch spends building the scene (the
// frame in which it happens stalls for that long), and a level's frame.
#include <benchmark/benchmark.h>

#include "content/BuildList.h"
#include "platform/engine/Engine.h"

namespace {

void BM_ScenesBuild(benchmark::State& state, const char* scene) {
  bh::Engine engine;
  engine.SetBuildList(bh::content::GameBuildList());
  engine.LoadSceneNow(scene);  // the generated pictures are made once, here
  for (auto _ : state) {
    engine.LoadSceneNow(scene);
    benchmark::DoNotOptimize(engine.ObjectCount());
  }
}
BENCHMARK_CAPTURE(BM_ScenesBuild, Shop, "Shop")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ScenesBuild, SelectLevel, "SelectLevel")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ScenesBuild, LV4, "LV4")->Unit(benchmark::kMicrosecond);

// One frame of the busiest level with the player walking: motor, towers,
// bullets, triggers and timers.
void BM_ScenesLevelFrame(benchmark::State& state) {
  bh::Engine engine;
  engine.SetBuildList(bh::content::GameBuildList());
  engine.LoadSceneNow("LV4");
  engine.RunFor(2.0);
  for (auto _ : state) {
    engine.Step(1.0f / 60);
    if (engine.activeSceneName() != "LV4") {
      state.PauseTiming();
      engine.LoadSceneNow("LV4");
      engine.RunFor(2.0);
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_ScenesLevelFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
