// Which noise path Simplex3Batch and Simplex3Row take: the widest the
// processor offers whose first-use self-check against the textbook form
// passed.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>

#include "platform/engine/Engine.h"
#include "world/Noise.h"

namespace bh::noise {

namespace {

std::atomic<bool> gVectorEnabled{true};

}  // namespace

const char* Simplex3PathName(Simplex3Path path) {
  switch (path) {
    case Simplex3Path::kScalar:
      return "scalar";
    case Simplex3Path::kAvx2:
      return "avx2";
    case Simplex3Path::kAvx512:
      return "avx512";
    case Simplex3Path::kAvx512Vbmi:
      return "avx512vbmi";
  }
  return "?";
}

bool Simplex3ProcessorHas(Simplex3Path path) {
  switch (path) {
    case Simplex3Path::kScalar:
      return true;
    case Simplex3Path::kAvx2:
      return Simplex3HasAvx2();
    case Simplex3Path::kAvx512:
      return Simplex3HasAvx512() && Simplex3HasAvx2();
    case Simplex3Path::kAvx512Vbmi:
      return Simplex3HasAvx512Vbmi() && Simplex3HasAvx2();
  }
  return false;
}

namespace {

using BatchFn = void (*)(const float*, const float*, const float*, float*, size_t);
using RowFn = void (*)(float, float, const float*, float*, size_t);

BatchFn BatchOf(Simplex3Path path) {
  return path == Simplex3Path::kAvx512Vbmi ? Simplex3BatchAvx512Vbmi
         : path == Simplex3Path::kAvx512   ? Simplex3BatchAvx512
         : path == Simplex3Path::kAvx2     ? Simplex3BatchAvx2
                                           : Simplex3BatchScalar;
}
RowFn RowOf(Simplex3Path path) {
  return path == Simplex3Path::kAvx512Vbmi ? Simplex3RowAvx512Vbmi
         : path == Simplex3Path::kAvx512   ? Simplex3RowAvx512
         : path == Simplex3Path::kAvx2     ? Simplex3RowAvx2
                                           : Simplex3RowScalar;
}

// The samples a vector path must get right before it is trusted: rows at
// the ore and terrain steps (groups inside one cell, across two, across a
// 2 x 2 x 2 block), groups split between two far cells, scattered points
// that take the general hashing, lattice
// points and ties, negatives, -0, far-out values, and lengths that leave a
// partial last group. Fixed, so a fault shows the same way on every run.
struct CheckSamples {
  static constexpr size_t kScattered = 203;
  float xs[kScattered], ys[kScattered], zs[kScattered];
  float row10[61], row45[45], jumps[37];
  CheckSamples() {
    uint32_t h = 0x9E3779B9u;
    auto next = [&h] {
      h = h * 1664525u + 1013904223u;
      return float(h >> 8) / float(1 << 24);
    };
    const float specials[] = {-0.0f, 0.0f, 1.0f, 0.5f, -1.5f, -300.25f, 1.0e7f, 3.0e6f, 255.0f, 256.0f, 1e-30f};
    for (size_t i = 0; i < kScattered; ++i) {
      switch (i % 4) {
        case 0:
          xs[i] = next() * 4000.0f, ys[i] = next() * 64.0f, zs[i] = next() * 4000.0f;
          break;
        case 1:
          xs[i] = (next() - 0.5f) * 600.0f, ys[i] = (next() - 0.5f) * 40.0f, zs[i] = (next() - 0.5f) * 600.0f;
          break;
        case 2:
          xs[i] = specials[i % 11], ys[i] = specials[(i / 4) % 11], zs[i] = specials[(i / 16) % 11];
          break;
        default:
          xs[i] = float(int(next() * 300.0f)), ys[i] = xs[i], zs[i] = float(int(next() * 1024.0f)) / 16.0f;
      }
    }
    // Groups that straddle two far-apart cells: six samples in one and the
    // rest in another, for groups of eight and of sixteen alike.
    for (size_t i = 0; i < 32; ++i) {
      const bool far = i % 16 >= 6;
      const float d = float(i) / 64.0f;
      xs[i] = far ? 200.5f + d : 10.1f + d, ys[i] = far ? 3.3f : 20.2f, zs[i] = far ? 77.7f - d : 30.3f + d;
    }
    for (size_t i = 0; i < 61; ++i) row10[i] = float(1512 + int(i)) / 10.0f;
    for (size_t i = 0; i < 45; ++i) row45[i] = float(1000 + int(i)) / 45.0f;
    for (size_t i = 0; i < 37; ++i) jumps[i] = float(int(i * i * 7) % 113) - 20.0f + float(i) / 3.0f;
  }
};

bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Whether the path gives the textbook bits on every check sample; `spoil`
// flips one of its answers, so that tests can watch a failed check.
bool PathPassesCheck(Simplex3Path path, bool spoil) {
  static const CheckSamples samples;
  const CheckSamples& c = samples;
  float out[CheckSamples::kScattered];
  bool same = true;
  BatchOf(path)(c.xs, c.ys, c.zs, out, CheckSamples::kScattered);
  if (spoil) out[CheckSamples::kScattered / 2] = -out[CheckSamples::kScattered / 2] + 1.0f;
  for (size_t i = 0; i < CheckSamples::kScattered; ++i)
    same &= SameBits(out[i], Simplex3Reference(c.xs[i], c.ys[i], c.zs[i]));
  struct Row {
    float x, y;
    const float* zs;
    size_t n;
  };
  const Row rows[] = {{1512.0f / 10.0f, 1030.0f / 10.0f, c.row10, 61},
                      {1000.0f / 45.0f, 7.0f / 45.0f, c.row45, 45},
                      {-3.3f, -0.0f, c.jumps, 37},
                      {1.0e7f, 3.0f, c.row10, 13},
                      {151.2f, 9.0f, c.row45, 1}};
  for (const Row& r : rows) {
    RowOf(path)(r.x, r.y, r.zs, out, r.n);
    for (size_t i = 0; i < r.n; ++i) same &= SameBits(out[i], Simplex3Reference(r.x, r.y, r.zs[i]));
  }
  return same;
}

void SayCheckFailed(Simplex3Path path, Simplex3Path instead) {
  const std::string line = std::string("Noise: the ") + Simplex3PathName(path) +
                           " path disagreed with the reference in its self-check; using " + Simplex3PathName(instead) +
                           " instead";
  if (Engine::HasCurrent())
    GameLog().Error(line);
  else
    std::fprintf(stderr, "%s\n", line.c_str());
}

// The best path the processor offers that also passes its check, trying the
// widest first.
Simplex3Path ChoosePath(std::optional<Simplex3Path> spoiled) {
  constexpr Simplex3Path kWidestFirst[] = {Simplex3Path::kAvx512Vbmi, Simplex3Path::kAvx512, Simplex3Path::kAvx2};
  for (size_t n = 0; n < std::size(kWidestFirst); ++n) {
    const Simplex3Path p = kWidestFirst[n];
    if (!Simplex3ProcessorHas(p)) continue;
    if (PathPassesCheck(p, spoiled == p)) return p;
    // A wider path that fails is never used; the next is checked in turn.
    Simplex3Path next = Simplex3Path::kScalar;
    for (size_t m = n + 1; m < std::size(kWidestFirst); ++m)
      if (Simplex3ProcessorHas(kWidestFirst[m])) {
        next = kWidestFirst[m];
        break;
      }
    SayCheckFailed(p, next);
  }
  return Simplex3Path::kScalar;
}

constexpr int kUnchosen = -1;
std::atomic<int> gBest{kUnchosen};
std::atomic<int> gCap{int(Simplex3Path::kAvx512Vbmi)};

Simplex3Path BestPath() {
  int best = gBest.load(std::memory_order_acquire);
  if (best == kUnchosen) [[unlikely]] {
    // Once per process, however many threads sample first.
    static const int chosen = [] {
      int expected = kUnchosen;
      gBest.compare_exchange_strong(expected, int(ChoosePath(std::nullopt)));
      return 0;
    }();
    (void)chosen;
    best = gBest.load(std::memory_order_acquire);
  }
  return Simplex3Path(best);
}

}  // namespace

Simplex3Path Simplex3ChosenPath() {
  if (!gVectorEnabled.load(std::memory_order_relaxed)) return Simplex3Path::kScalar;
  return Simplex3Path(std::min(int(BestPath()), gCap.load(std::memory_order_relaxed)));
}

Simplex3Path SetSimplex3Path(Simplex3Path widest) { return Simplex3Path(gCap.exchange(int(widest))); }

Simplex3Path RerunSimplex3SelfCheck(std::optional<Simplex3Path> spoiled) {
  BestPath();
  const Simplex3Path p = ChoosePath(spoiled);
  gBest.store(int(p), std::memory_order_release);
  return p;
}

bool SetSimplex3VectorEnabled(bool enabled) { return gVectorEnabled.exchange(enabled); }

void Simplex3Batch(const float* xs, const float* ys, const float* zs, float* out, size_t n) {
  BatchOf(Simplex3ChosenPath())(xs, ys, zs, out, n);
}

void Simplex3Row(float x, float y, const float* zs, float* out, size_t n) {
  RowOf(Simplex3ChosenPath())(x, y, zs, out, n);
}

}  // namespace bh::noise
