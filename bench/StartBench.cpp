// Start and memory of the real game, each run as its own process beside its
// yardstick: the title's first frame against a bare window with a GL context
// and one draw (a trivial program, one triangle; the older yardstick, one
// clear, is kept beside it), and the resident size of 30 s of the sandbox
// headless.
#include <benchmark/benchmark.h>

#if defined(BH_GAME_PATH) && defined(BH_BARE_WINDOW_PATH)

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "Resident.h"
#include "support/Process.h"

namespace {

namespace fs = std::filesystem;

using bh::bench::ResidentMb;

fs::path Scratch(const char* what) {
  fs::path dir = fs::temp_directory_path() / ("bh-bench-" + std::string(what) + "-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// Wall time from start to exit of a process.
double RunSeconds(const std::vector<std::string>& args, bool& ok) {
  const auto t0 = std::chrono::steady_clock::now();
  pid_t pid = bh::test::StartQuietly(args);
  int status = 0;
  ok = pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The game quits after its first frame of the title.
void TitleFirstFrame(benchmark::State& state, const std::string& game) {
  const fs::path dir = Scratch("title");
  for (auto _ : state) {
    bool ok = false;
    state.SetIterationTime(
        RunSeconds({game, "--headless", "--scene", "Title", "--quit-after", "0", "--data-dir", dir.string()}, ok));
    if (!ok) state.SkipWithError("the game did not start headless");
  }
  fs::remove_all(dir);
}

void BM_TitleFirstFrame(benchmark::State& state) { TitleFirstFrame(state, BH_GAME_PATH); }
BENCHMARK(BM_TitleFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// BH_BENCH_OTHER_GAME=path times another build of the game (an older one,
// say) in the same process, beside this one and the yardsticks.
const bool kOtherGame = [] {
  const char* other = std::getenv("BH_BENCH_OTHER_GAME");
  if (other && *other)
    benchmark::RegisterBenchmark("BM_TitleFirstFrameOtherGame",
                                 [path = std::string(other)](benchmark::State& s) { TitleFirstFrame(s, path); })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
  return true;
}();

void BM_BareWindowOneDraw(benchmark::State& state) {
  for (auto _ : state) {
    bool ok = false;
    state.SetIterationTime(RunSeconds({BH_BARE_WINDOW_PATH, "--headless"}, ok));
    if (!ok) state.SkipWithError("no headless GL window");
  }
}
BENCHMARK(BM_BareWindowOneDraw)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_BareWindowOneClear(benchmark::State& state) {
  for (auto _ : state) {
    bool ok = false;
    state.SetIterationTime(RunSeconds({BH_BARE_WINDOW_PATH, "--headless", "--clear-only"}, ok));
    if (!ok) state.SkipWithError("no headless GL window");
  }
}
BENCHMARK(BM_BareWindowOneClear)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// 30 s of the sandbox headless, sampled every quarter second: the peak, and
// the resident size at a third, two thirds and the end of the run, which
// must stay flat once the world is up.
void BM_HeadlessSandboxMemory(benchmark::State& state) {
  const fs::path dir = Scratch("memory");
  std::vector<std::pair<double, double>> samples;  // seconds, MB
  double peak = 0;
  for (auto _ : state) {
    samples.clear();
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = bh::test::StartQuietly({BH_GAME_PATH, "--headless", "--scene", "World", "--quit-after", "30",
                                        "--data-dir", dir.string(), "--seed", "4321"});
    if (pid <= 0) {
      state.SkipWithError("could not start the game");
      break;
    }
    for (;;) {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) break;
      const double mb = ResidentMb(pid);
      if (mb > 0) samples.push_back({std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), mb});
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    struct rusage usage {};
    getrusage(RUSAGE_CHILDREN, &usage);
    peak = double(usage.ru_maxrss) / 1024.0;
  }
  auto at = [&](double part) {
    if (samples.empty()) return 0.0;
    const double t = samples.back().first * part;
    for (const auto& s : samples)
      if (s.first >= t) return s.second;
    return samples.back().second;
  };
  state.counters["peak_MB"] = peak;
  state.counters["rss_third_MB"] = at(1.0 / 3);
  state.counters["rss_two_thirds_MB"] = at(2.0 / 3);
  state.counters["rss_end_MB"] = at(1.0);
  fs::remove_all(dir);
}
BENCHMARK(BM_HeadlessSandboxMemory)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

#endif
