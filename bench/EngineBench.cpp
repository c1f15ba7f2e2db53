// Per-behaviour cost of one frame of the engine loop.
#include <benchmark/benchmark.h>

#include "platform/engine/Engine.h"

namespace {

// Steps an engine holding n objects with one behaviour each, once with a small Update and once
// with none overridden, to compare the cost per behaviour.
class Spinner : public bh::Behaviour {
 public:
  float angle = 0;
  void Update() override { angle += bh::Time::deltaTime(); }
};

class Idle : public bh::Behaviour {};

template <class B>
void BM_EngineFrame(benchmark::State& state) {
  bh::Engine engine;
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) engine.CreateObject("o").AddComponent<B>();
  // Runs before timing starts, so any one-off first-frame work stays out of the figure.
  engine.Step(1.0f / 60.0f);
  for (auto _ : state) engine.Step(1.0f / 60.0f);
  state.counters["ns_per_behaviour"] = benchmark::Counter(
      static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  // The inverted rate is seconds per behaviour per frame: 100 iterations over 10000 behaviours in
  // 0.01 s give 1e-8, which is 10 ns.
  state.counters["ns_per_behaviour"] = benchmark::Counter(static_cast<double>(state.iterations()) * n,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK_TEMPLATE(BM_EngineFrame, Spinner)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_EngineFrame, Idle)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
