// The voxel world's costs: 3-D noise per sample, the generation passes per
// million cells, chunk mesh builds, the invisibility test, saving and
// loading, a streaming pass, the longest world frame while streaming, and a
// mode switch.
#include <benchmark/benchmark.h>
#include <emmintrin.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Components.h"
#include "platform/engine/Engine.h"
#include "platform/physics/Physics.h"
#include "platform/services/WorkerPool.h"
#include "player/PauseMenu.h"
#include "player/PlayerController.h"
#include "player/PlayerIO.h"
#include "player/WorldLink.h"
#include "support/ReferenceChunkMesher.h"
#include "support/ReferenceWorldGen.h"
#include "support/SandboxRig.h"
#include "world/BlockKinds.h"
#include "world/Chunk.h"
#include "world/Noise.h"
#include "world/World.h"
#include "world/WorldGen.h"

namespace {

using namespace bh;
namespace fs = std::filesystem;

// Generation-like sample coordinates: rows along z, as the passes feed them.
struct Samples {
  std::vector<float> x, y, z, out;
  explicit Samples(size_t n) : x(n), y(n), z(n), out(n) {
    for (size_t i = 0; i < n; ++i) {
      x[i] = (1000.0f + float(i / 256)) / 45.0f;
      y[i] = float((i / 16) % 64) / 45.0f;
      z[i] = (1000.0f + float(i % 256)) / 45.0f;
    }
  }
};

// The samples through one path's batch, timed per sample. range 0 scalar,
// 1 AVX2, 2 AVX-512, 3 AVX-512 with the byte permutes; false (and the benchmark skipped) where the processor
// lacks it.
bool PathOffered(benchmark::State& state, int64_t arg) {
  const noise::Simplex3Path path = noise::Simplex3Path(arg);
  if (noise::Simplex3ProcessorHas(path)) return true;
  state.SkipWithError(
      (std::string("this processor (or its system) offers no ") + noise::Simplex3PathName(path) + ": not measured")
          .c_str());
  return false;
}

void TimeBatches(benchmark::State& state, Samples& s, int64_t arg) {
  const auto batch = arg == 3   ? noise::Simplex3BatchAvx512Vbmi
                     : arg == 2 ? noise::Simplex3BatchAvx512
                     : arg == 1 ? noise::Simplex3BatchAvx2
                                : noise::Simplex3BatchScalar;
  for (auto _ : state) {
    batch(s.x.data(), s.y.data(), s.z.data(), s.out.data(), s.x.size());
    benchmark::DoNotOptimize(s.out.data());
  }
  state.counters["s_per_sample"] =
      benchmark::Counter(double(state.iterations()) * 4096, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_NoiseSimplex3Scalar(benchmark::State& state) {
  Samples s(4096);
  for (auto _ : state) {
    noise::Simplex3BatchScalar(s.x.data(), s.y.data(), s.z.data(), s.out.data(), s.x.size());
    benchmark::DoNotOptimize(s.out.data());
  }
  state.counters["s_per_sample"] =
      benchmark::Counter(double(state.iterations()) * 4096, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_NoiseSimplex3Scalar);

void BM_NoiseSimplex3Avx2(benchmark::State& state) {
  if (!noise::Simplex3HasAvx2()) {
    state.SkipWithError("no AVX2 on this processor");
    return;
  }
  Samples s(4096);
  for (auto _ : state) {
    noise::Simplex3BatchAvx2(s.x.data(), s.y.data(), s.z.data(), s.out.data(), s.x.size());
    benchmark::DoNotOptimize(s.out.data());
  }
  state.counters["s_per_sample"] =
      benchmark::Counter(double(state.iterations()) * 4096, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_NoiseSimplex3Avx2);

// The same on scattered samples, where no two neighbours share a lattice
// cell: the vector paths' general hashing. range(0): 0 scalar, 1 AVX2,
// 2 AVX-512, 3 AVX-512 with the byte permutes.
void BM_NoiseSimplex3Scattered(benchmark::State& state) {
  if (!PathOffered(state, state.range(0))) return;
  Samples s(4096);
  uint32_t h = 12345;
  auto next = [&h] {
    h = h * 1664525u + 1013904223u;
    return float(h >> 8) / float(1 << 24);
  };
  for (size_t i = 0; i < s.x.size(); ++i) s.x[i] = next() * 100.0f, s.y[i] = next() * 2.0f, s.z[i] = next() * 100.0f;
  TimeBatches(state, s, state.range(0));
}
BENCHMARK(BM_NoiseSimplex3Scattered)->Arg(0)->Arg(1)->Arg(2)->Arg(3);

// Rows along z at the steps the passes use: ores divide by 10 to 32, the
// caves by 40, the terrain by its stretch (30 to 60). Rows with short steps
// cross lattice cells more often. range(0): the divisor, range(1): 0 scalar,
// 1 AVX2, 2 AVX-512.
void BM_NoiseSimplex3Rows(benchmark::State& state) {
  if (!PathOffered(state, state.range(1))) return;
  const float div = float(state.range(0));
  Samples s(4096);
  for (size_t i = 0; i < s.x.size(); ++i) {
    s.x[i] = (1000.0f + float(i / 1024)) / div;
    s.y[i] = (1000.0f + float((i / 256) % 4)) / div;
    s.z[i] = (1000.0f + float(i % 256)) / div;
  }
  TimeBatches(state, s, state.range(1));
}
BENCHMARK(BM_NoiseSimplex3Rows)->ArgsProduct({{10, 20, 32, 45}, {0, 1, 2, 3}});

constexpr int kW = 256, kH = 64;
constexpr double kCells = double(kW) * kH * kW;

void MsPerMillion(benchmark::State& state) {
  state.counters["s_per_million_cells"] = benchmark::Counter(double(state.iterations()) * kCells / 1e6,
                                                             benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// range(0): threads (0: one per processor).
void BM_TerrainPass(benchmark::State& state) {
  BlockArray w(kW, kH, kW);
  gen::DenseFlags dense;
  for (auto _ : state) gen::TerrainPass(w, 1234, int(state.range(0)), &dense);
  MsPerMillion(state);
}
BENCHMARK(BM_TerrainPass)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OrePass(benchmark::State& state) {
  BlockArray base(kW, kH, kW);
  gen::DenseFlags dense;
  gen::TerrainPass(base, 1234, 0, &dense);
  for (auto _ : state) {
    state.PauseTiming();
    BlockArray w = base;
    state.ResumeTiming();
    gen::OrePass(w, 1234, int(state.range(0)), &dense);
  }
  MsPerMillion(state);
}
BENCHMARK(BM_OrePass)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CavePass(benchmark::State& state) {
  BlockArray w(kW, kH, kW);
  gen::TerrainPass(w, 1234, 0, nullptr);
  for (auto _ : state) gen::CavePass(w, 1234, int(state.range(0)));
  MsPerMillion(state);
}
BENCHMARK(BM_CavePass)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// Terrain, ores and caves together on a 256 x 64 x 256 world.
void BM_ThreePasses(benchmark::State& state) {
  gen::DenseFlags dense;
  for (auto _ : state) {
    BlockArray w(kW, kH, kW);
    const int t = int(state.range(0));
    gen::TerrainPass(w, 777, t, &dense);
    gen::OrePass(w, 777, t, &dense);
    gen::CavePass(w, 777, t);
    benchmark::DoNotOptimize(w.data());
  }
}
BENCHMARK(BM_ThreePasses)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// The passes as first written (cell by cell, one reference noise call per
// sample): the figure before the fast passes.
void BM_ThreePassesFirstGenerator(benchmark::State& state) {
  for (auto _ : state) {
    BlockArray w(kW, kH, kW);
    reference::TerrainOresCaves(w, 777);
    benchmark::DoNotOptimize(w.data());
  }
}
BENCHMARK(BM_ThreePassesFirstGenerator)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// The three passes' samples on the world BM_ThreePasses builds: one per
// cell for terrain and caves, one per rule that applies for each dense cell
// in the ore pass.
size_t GenerationSamples() {
  static const size_t samples = [] {
    BlockArray w(kW, kH, kW);
    gen::DenseFlags dense;
    gen::TerrainPass(w, 777, 0, &dense);
    size_t n = 2 * size_t(kCells);
    for (int x = 0; x < kW; ++x)
      for (int y = 0; y < kH; ++y) {
        size_t denseInRow = 0;
        for (int z = 0; z < kW; ++z) denseInRow += dense[w.Index(x, y, z)];
        for (const gen::OreRule& r : gen::kOreRules)
          if (r.maxY < 0 || y <= r.maxY) n += denseInRow;
      }
    return n;
  }();
  return samples;
}

// The noise floor of the three passes: the very coordinates they sample, in
// their order (terrain by rows of the stretched lattice, each ore rule over
// its dense cells, caves), slab by slab through the fastest batch entry
// point, with only the noise calls timed. Rows with short steps cross more
// lattice cells than evenly stepped ones, so this is the rate the noise
// reaches on these samples. range(0): 0, one batch call per slab and pass;
// 1, the ore and cave rows one call each through the row entry point (the
// terrain's x and y change along a row). The floor is the faster of the
// two. One thread; the pool's floor is this divided by the cores.
// The noise floor's samples, built once: per slab x and pass, the
// coordinates and where each row along z starts.
struct FloorSamples {
  struct Batch {
    std::vector<float> xs, ys, zs;
    std::vector<size_t> starts;
  };
  std::vector<Batch> batches;
  size_t samples = 0, longest = 0;
  FloorSamples() {
    const int s = 777;
    BlockArray w(kW, kH, kW);
    gen::DenseFlags dense;
    gen::TerrainPass(w, s, 0, &dense);
    std::vector<float> st(kW);
    for (int x = 0; x < kW; ++x) {
      for (int z = 0; z < kW; ++z) st[size_t(z)] = gen::Stretch(s, x, z);
      for (int pass = 0; pass < 9; ++pass) {
        Batch& b = batches.emplace_back();
        auto add = [&](float px, float py, float pz) { b.xs.push_back(px), b.ys.push_back(py), b.zs.push_back(pz); };
        if (pass == 0) {
          for (int y = 0; y < kH; ++y)
            for (int z = 0; z < kW; ++z) {
              const float t = st[size_t(z)];
              add(float(s + x) / t, float(y) / t, float(s + z) / t);
            }
        } else if (pass <= 7) {
          const gen::OreRule& r = gen::kOreRules[pass - 1];
          for (int y = 0; y < kH; ++y) {
            if (r.maxY >= 0 && y > r.maxY) continue;
            for (int z = 0; z < kW; ++z)
              if (dense[w.Index(x, y, z)])
                add(float(s + r.offset + x) / r.divX, float(s + r.offset + y) / r.divY,
                    float(s + r.offset + z) / r.divZ);
          }
        } else {
          for (int y = 0; y < kH; ++y)
            for (int z = 0; z < kW; ++z) add(float(s + x) / 40.0f, float(s + y) / 40.0f, float(s + z) / 40.0f);
        }
        // Where each row of the slab starts: x and y hold along it. The
        // terrain's x and y change along a row, so it takes the batch.
        if (pass > 0)
          for (size_t i = 0; i < b.xs.size(); ++i)
            if (i == 0 || b.xs[i] != b.xs[i - 1] || b.ys[i] != b.ys[i - 1]) b.starts.push_back(i);
        b.starts.push_back(b.xs.size());
        samples += b.xs.size();
        longest = std::max(longest, b.xs.size());
      }
    }
  }
  // The noise calls alone, in seconds. rows: the ore and cave rows one call
  // each through the row entry point, else one batch call per slab and pass.
  double Time(bool rows, std::vector<float>& out) const {
    out.resize(longest);
    const auto t0 = std::chrono::steady_clock::now();
    for (const Batch& b : batches) {
      if (rows && b.starts.size() > 1) {
        for (size_t r = 0; r + 1 < b.starts.size(); ++r) {
          const size_t i = b.starts[r];
          noise::Simplex3Row(b.xs[i], b.ys[i], b.zs.data() + i, out.data() + i, b.starts[r + 1] - i);
        }
      } else {
        noise::Simplex3Batch(b.xs.data(), b.ys.data(), b.zs.data(), out.data(), b.xs.size());
      }
      benchmark::DoNotOptimize(out.data());
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  static const FloorSamples& Get() {
    static const FloorSamples f;
    return f;
  }
};

// The noise floor of the three passes: the very coordinates they sample, in
// their order (terrain by rows of the stretched lattice, each ore rule over
// its dense cells, caves), slab by slab through the fastest batch entry
// point, with only the noise calls timed. Rows with short steps cross more
// lattice cells than evenly stepped ones, so this is the rate the noise
// reaches on these samples. range(0): 0, one batch call per slab and pass;
// 1, the ore and cave rows one call each through the row entry point (the
// terrain's x and y change along a row). The floor is the faster of the
// two. One thread; the pool's floor is this divided by the cores.
void BM_GenerationNoiseFloor(benchmark::State& state) {
  const FloorSamples& f = FloorSamples::Get();
  std::vector<float> out;
  for (auto _ : state) state.SetIterationTime(f.Time(state.range(0) == 1, out));
  if (f.samples != GenerationSamples()) state.SkipWithError("the floor's samples are not the passes' samples");
  state.counters["samples"] = double(f.samples);
}
BENCHMARK(BM_GenerationNoiseFloor)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime();

// The three passes on one thread against their noise floor (the faster
// entry point, rows), and on the pool against one thread's time divided by
// the pool's threads; the three alternated in each iteration. The goals are
// one_thread_over_noise_floor and pool_over_one_thread_per_thread.
void BM_GenerationVsNoiseFloor(benchmark::State& state) {
  const FloorSamples& f = FloorSamples::Get();
  std::vector<float> out;
  gen::DenseFlags dense;
  const int threads = WorkerPool::Shared().size();
  double one = 0, floor = 0, pool = 0;
  auto passes = [&](int t) {
    const auto t0 = std::chrono::steady_clock::now();
    BlockArray w(kW, kH, kW);
    gen::TerrainPass(w, 777, t, &dense);
    gen::OrePass(w, 777, t, &dense);
    gen::CavePass(w, 777, t);
    benchmark::DoNotOptimize(w.data());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  };
  for (auto _ : state) {
    one += passes(1);
    floor += f.Time(true, out);
    pool += passes(0);
  }
  const double n = double(state.iterations());
  state.counters["ms_one_thread"] = 1e3 * one / n;
  state.counters["ms_noise_floor"] = 1e3 * floor / n;
  state.counters["ms_pool"] = 1e3 * pool / n;
  state.counters["pool_threads"] = threads;
  state.counters["one_thread_over_noise_floor"] = one / floor;
  state.counters["pool_over_one_thread_per_thread"] = pool / (one / threads);
  state.SetLabel(noise::Simplex3PathName(noise::Simplex3ChosenPath()));
}
BENCHMARK(BM_GenerationVsNoiseFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same count of samples on rows evenly stepped by 1/45 in 4096-sample
// calls: the floor as first measured, kept to compare with earlier figures.
void BM_GenerationNoiseFloorEvenRows(benchmark::State& state) {
  const size_t samples = GenerationSamples();
  Samples s(4096);
  for (auto _ : state) {
    for (size_t done = 0; done < samples; done += 4096) {
      noise::Simplex3Batch(s.x.data(), s.y.data(), s.z.data(), s.out.data(), std::min<size_t>(4096, samples - done));
      benchmark::DoNotOptimize(s.out.data());
    }
  }
  state.counters["samples"] = double(samples);
}
BENCHMARK(BM_GenerationNoiseFloorEvenRows)->Unit(benchmark::kMillisecond)->UseRealTime();

// A 1,024-wide world's three passes on the pool, from the main thread's
// side: into fresh storage as the game makes it (the block array's zeroed
// pages and the dense flags both left for the pool to touch first), into
// fresh storage with the flags zero-filled here first, or the block array
// (as value-initialised buffers did before), and, the yardstick, the same
// passes into a block array and flags already touched by an earlier run.
// The four alternate in each iteration; the freeing of fresh storage is left
// out of every timing.
void BM_GenerationFreshPages(benchmark::State& state) {
  constexpr int kBigW = 1024;
  const size_t cells = size_t(kBigW) * kH * kBigW;
  using Clock = std::chrono::steady_clock;
  auto passes = [](BlockArray& w, gen::DenseFlags& dense) {
    gen::TerrainPass(w, 777, 0, &dense);
    gen::OrePass(w, 777, 0, &dense);
    gen::CavePass(w, 777, 0);
    benchmark::DoNotOptimize(w.data());
  };
  BlockArray kept(kBigW, kH, kBigW);
  gen::DenseFlags keptDense;
  passes(kept, keptDense);
  double fresh = 0, zeroFilled = 0, blocksZeroFilled = 0, touched = 0;
  for (auto _ : state) {
    {
      const auto t0 = Clock::now();
      auto w = std::make_unique<BlockArray>(kBigW, kH, kBigW);
      auto dense = std::make_unique<gen::DenseFlags>();
      passes(*w, *dense);
      fresh += std::chrono::duration<double>(Clock::now() - t0).count();
    }
    {
      const auto t0 = Clock::now();
      auto w = std::make_unique<BlockArray>(kBigW, kH, kBigW);
      auto dense = std::make_unique<gen::DenseFlags>();
      dense->Prepare(cells);
      std::memset(dense->data(), 0, cells);
      passes(*w, *dense);
      zeroFilled += std::chrono::duration<double>(Clock::now() - t0).count();
    }
    {
      const auto t0 = Clock::now();
      auto w = std::make_unique<BlockArray>(kBigW, kH, kBigW);
      std::memset(w->data(), 0, cells);
      auto dense = std::make_unique<gen::DenseFlags>();
      passes(*w, *dense);
      blocksZeroFilled += std::chrono::duration<double>(Clock::now() - t0).count();
    }
    {
      const auto t0 = Clock::now();
      passes(kept, keptDense);
      touched += std::chrono::duration<double>(Clock::now() - t0).count();
    }
  }
  const double n = double(state.iterations());
  state.counters["ms_fresh"] = 1e3 * fresh / n;
  state.counters["ms_fresh_flags_zero_filled"] = 1e3 * zeroFilled / n;
  state.counters["ms_touched"] = 1e3 * touched / n;
  state.counters["fresh_over_touched"] = fresh / touched;
  state.counters["fresh_flags_zero_filled_over_touched"] = zeroFilled / touched;
  state.counters["ms_fresh_blocks_zero_filled"] = 1e3 * blocksZeroFilled / n;
  state.counters["fresh_blocks_zero_filled_over_touched"] = blocksZeroFilled / touched;
  state.counters["pool_threads"] = WorkerPool::Shared().size();
}
BENCHMARK(BM_GenerationFreshPages)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The tests' sandbox rig at a benchmark's size, the player above the middle
// of the world, generation on the world's own threads and one fixed seed, so
// every run times the same world.
test::SandboxRig::Options BenchWorld(int width, int height) {
  auto o = test::PlayerAt(Vector3(width * 8 + 0.5f, height * 16 - 1.0f, width * 8 - 0.5f), width, height);
  o.generationThreads = 0;
  o.configure = [](World& w) { w.chosenSeed = 4321; };
  return o;
}

// Runs until the world has put the player down.
void RunUntilStarted(test::SandboxRig& box) {
  while (!box.world->worldInitialized) box.engine.Step(1.0f / 60.0f);
}

// A generated world of 4 x 4 x 4 chunks for chunk-level costs.
BlockArray& SmallTerrain() {
  static BlockArray w = [] {
    BlockArray a(64, 64, 64);
    gen::DenseFlags dense;
    gen::TerrainPass(a, 99, 0, &dense);
    gen::OrePass(a, 99, 0, &dense);
    gen::CavePass(a, 99, 0);
    Random r;
    r.InitState(99);
    gen::TreeStep(a, r);
    gen::GrassStep(a, 99, r);
    return a;
  }();
  return w;
}

// The two chunks the mesh figures are taken on, in a sandbox without
// generation. range(0): 0 the surface chunk of a generated world, 1 a
// checkerboard of stone (every cell shows all six faces).
struct MeshScene {
  explicit MeshScene(int kind) : box(BenchWorld(4, 4)), w(*box.world) {
    w.CancelInvoke("GenerateWorld");
    if (kind == 0) {
      w.world = SmallTerrain();
      // The chunk holding the surface at the middle of the world.
      q = {1, w.world.ColumnTop(24, 24) / 16, 1};
    } else {
      for (int x = 0; x < 16; ++x)
        for (int y = 0; y < 16; ++y)
          for (int z = 0; z < 16; ++z)
            if ((x + y + z) % 2 == 0) w.TrySetBlock(16 + x, 32 + y, 16 + z, 3);
    }
    chunk = w.CreateChunk(q);
    box.engine.Step(1.0f / 60.0f);
  }
  test::SandboxRig box;
  World& w;
  Vector3Int q{1, 2, 1};
  Chunk* chunk = nullptr;
};

void BM_ChunkMesh(benchmark::State& state) {
  MeshScene scene(int(state.range(0)));
  Chunk* c = scene.chunk;
  for (auto _ : state) c->Regenerate();
  state.counters["faces"] = double(c->mesh->vertices.size() / 4);
}
BENCHMARK(BM_ChunkMesh)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The first mesher (one face at a time through the world's queries, normals
// and bounds recomputed afterwards): the figure before the fast one.
void BM_ChunkMeshFirstMesher(benchmark::State& state) {
  MeshScene scene(int(state.range(0)));
  for (auto _ : state) {
    auto m = reference::BuildReferenceMeshes(scene.w, *scene.chunk, scene.chunk->Base());
    benchmark::DoNotOptimize(m.render.vertices.data());
  }
}
BENCHMARK(BM_ChunkMeshFirstMesher)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The yardstick: the straightforward fast way to mesh a chunk. An 18^3
// padded copy of the neighbourhood, one opaque-column bitmask per (x, y),
// and every face written through raw float and index pointers from constant
// per-face tables: four positions, uvs, colours and normals, six indices,
// the collision mesh's positions and normals copied by memcpy, and the
// bounds of both meshes from the cells' box (every face is axis-aligned, so
// that is what recomputing from the vertices would give). It keeps no
// particular face order and no shade, and treats every id but air and
// plants as an opaque cube; the game's mesh is held to it per face.
class YardstickMesher {
  // The build targets every x86-64, so __builtin_popcount is a library call.
  static int Pop(uint32_t v) {
    v = v - ((v >> 1) & 0x55555555u);
    v = (v & 0x33333333u) + ((v >> 2) & 0x33333333u);
    return int((((v + (v >> 4)) & 0x0F0F0F0Fu) * 0x01010101u) >> 24);
  }

 public:
  YardstickMesher() {
    for (int id = 0; id < 256; ++id)
      for (int t = 0; t < 3; ++t) {
        const Vector2 o = blocks::TileUV(uint8_t(id), t == 0   ? blocks::Face::Top
                                                      : t == 1 ? blocks::Face::Side
                                                               : blocks::Face::Bottom);
        tile_[id][t][0] = o.x, tile_[id][t][1] = o.y;
      }
  }

  void Build(const World& w, Vector3Int base) {
    for (int x = -1; x <= 16; ++x)
      for (int y = -1; y <= 16; ++y) {
        uint8_t* row = pad_[x + 1][y + 1];
        const int wx = base.x + x, wy = base.y + y, wz = base.z - 1;
        if (w.world.Contains(wx, wy, wz) && w.world.Contains(wx, wy, wz + 17))
          std::memcpy(row, w.world.data() + w.world.Index(wx, wy, wz), 18);
        else
          for (int z = 0; z < 18; ++z) row[z] = w.GetBlock(wx, wy, wz + z);
      }
    // Opaque and plant bits per column, bit z + 1 for cell z.
    for (int x = 0; x < 18; ++x)
      for (int y = 0; y < 18; ++y) {
        const uint8_t* row = pad_[x][y];
        // Sixteen cells at a time, the two padding cells alone.
        const __m128i ids = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 1));
        const __m128i air = _mm_cmpeq_epi8(ids, _mm_setzero_si128());
        const __m128i plant = _mm_cmpeq_epi8(_mm_max_epu8(ids, _mm_set1_epi8(char(blocks::kFirstPlant))), ids);
        const uint32_t plants = uint32_t(_mm_movemask_epi8(plant));
        const uint32_t solid = ~uint32_t(_mm_movemask_epi8(_mm_or_si128(air, plant))) & 0xFFFFu;
        auto opaque = [](uint8_t id) { return uint32_t(id != 0 && id < blocks::kFirstPlant); };
        solid_[x][y] = solid << 1 | opaque(row[0]) | opaque(row[17]) << 17;
        plant_[x][y] = plants << 1;
      }
    size_t faces = 0, plants = 0;
    for (int x = 0; x < 16; ++x)
      for (int y = 0; y < 16; ++y) {
        const uint32_t s = solid_[x + 1][y + 1], self = (s >> 1) & 0xFFFFu;
        uint32_t* m = mask_[x][y];
        m[0] = self & ~(solid_[x + 1][y] >> 1);
        m[1] = self & ~(solid_[x + 1][y + 2] >> 1);
        m[2] = self & ~(solid_[x][y + 1] >> 1);
        m[3] = self & ~(solid_[x + 2][y + 1] >> 1);
        m[4] = self & ~s;
        m[5] = self & ~(s >> 2);
        for (int f = 0; f < 6; ++f) faces += size_t(Pop(m[f]));
        plants += size_t(Pop((plant_[x + 1][y + 1] >> 1) & 0xFFFFu));
      }
    const size_t quads = faces + 4 * plants;
    pos_.resize(quads * 12), nrm_.resize(quads * 12), uv_.resize(quads * 8), col_.resize(quads * 16);
    idx_.resize(quads * 6);
    cpos_.resize(faces * 12), cnrm_.resize(faces * 12), cidx_.resize(faces * 6);

    float* pp = pos_.data();
    float* pn = nrm_.data();
    float* pu = uv_.data();
    float* pc = col_.data();
    int* pi = idx_.data();
    int v = 0;
    int lo[3] = {INT32_MAX, INT32_MAX, INT32_MAX}, hi[3] = {INT32_MIN, INT32_MIN, INT32_MIN};
    auto face = [&](const Face& f, int x, int y, int z, const float* tile) {
      const float c[3] = {float(x), float(y), float(z)};
      for (int j = 0; j < 4; ++j)
        for (int a = 0; a < 3; ++a) pp[3 * j + a] = c[a] + f.corner[3 * j + a];
      std::memcpy(pn, f.normal, sizeof f.normal);
      for (int i = 0; i < 8; ++i) pu[i] = tile[i & 1] + f.uv[i];
      for (int i = 0; i < 16; ++i) pc[i] = f.colour[i & 3];
      for (int i = 0; i < 6; ++i) pi[i] = v + kQuadOrder[i];
      const int cell[3] = {x, y, z};
      for (int a = 0; a < 3; ++a) lo[a] = std::min(lo[a], cell[a]), hi[a] = std::max(hi[a], cell[a]);
      pp += 12, pn += 12, pu += 8, pc += 16, pi += 6, v += 4;
    };
    for (int x = 0; x < 16; ++x)
      for (int y = 0; y < 16; ++y)
        for (int f = 0; f < 6; ++f)
          for (uint32_t m = mask_[x][y][f]; m; m &= m - 1) {
            const int z = __builtin_ctz(m);
            face(kCube[f], x, y, z, tile_[pad_[x + 1][y + 1][z + 1]][kCube[f].tile]);
          }
    // The collision mesh is the cube faces, which come first.
    std::memcpy(cpos_.data(), pos_.data(), faces * 12 * sizeof(float));
    std::memcpy(cnrm_.data(), nrm_.data(), faces * 12 * sizeof(float));
    std::memcpy(cidx_.data(), idx_.data(), faces * 6 * sizeof(int));
    collBounds_ = BoxOf(lo, hi, faces);
    for (int x = 0; x < 16; ++x)
      for (int y = 0; y < 16; ++y)
        for (uint32_t m = (plant_[x + 1][y + 1] >> 1) & 0xFFFFu; m; m &= m - 1) {
          const int z = __builtin_ctz(m);
          for (int k = 0; k < 4; ++k) face(kPlant[k], x, y, z, tile_[pad_[x + 1][y + 1][z + 1]][1]);
        }
    bounds_ = BoxOf(lo, hi, quads);
  }
  size_t quads() const { return idx_.size() / 6; }
  const float* positions() const { return pos_.data(); }

 private:
  struct Face {
    float corner[12], normal[12], uv[8], colour[4];
    int tile;  // 0 top, 1 side, 2 bottom
  };
  static constexpr int kQuadOrder[6] = {0, 1, 2, 3, 2, 1};
  static constexpr float S = blocks::kTileSize;
  static constexpr float D = 0.70710677f;
  // In the game's corner order: bottom, top, left, right, back, front.
  static constexpr Face kCube[6] = {{{1, 0, 0, 0, 0, 0, 1, 0, -1, 0, 0, -1},
                                     {0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0},
                                     {0, S, S, S, 0, 0, S, 0},
                                     {0.5f, 0.5f, 0.5f, 1},
                                     2},
                                    {{0, 1, 0, 1, 1, 0, 0, 1, -1, 1, 1, -1},
                                     {0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0},
                                     {0, S, S, S, 0, 0, S, 0},
                                     {1, 1, 1, 1},
                                     0},
                                    {{0, 0, 0, 0, 1, 0, 0, 0, -1, 0, 1, -1},
                                     {-1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0},
                                     {0, 0, 0, S, S, 0, S, S},
                                     {0.8f, 0.8f, 0.8f, 1},
                                     1},
                                    {{1, 1, 0, 1, 0, 0, 1, 1, -1, 1, 0, -1},
                                     {1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0},
                                     {S, S, S, 0, 0, S, 0, 0},
                                     {0.8f, 0.8f, 0.8f, 1},
                                     1},
                                    {{1, 0, -1, 0, 0, -1, 1, 1, -1, 0, 1, -1},
                                     {0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1},
                                     {S, 0, 0, 0, S, S, 0, S},
                                     {0.7f, 0.7f, 0.7f, 1},
                                     1},
                                    {{0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0},
                                     {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1},
                                     {S, 0, 0, 0, S, S, 0, S},
                                     {0.7f, 0.7f, 0.7f, 1},
                                     1}};
  static constexpr Face kPlant[4] = {{{0, 0, 0, 0, 1, 0, 1, 0, -1, 1, 1, -1},
                                      {-D, 0, -D, -D, 0, -D, -D, 0, -D, -D, 0, -D},
                                      {0, 0, 0, S, S, 0, S, S},
                                      {1, 1, 1, 1},
                                      1},
                                     {{0, 0, 0, 1, 0, -1, 0, 1, 0, 1, 1, -1},
                                      {D, 0, D, D, 0, D, D, 0, D, D, 0, D},
                                      {S, 0, 0, 0, S, S, 0, S},
                                      {1, 1, 1, 1},
                                      1},
                                     {{1, 0, 0, 1, 1, 0, 0, 0, -1, 0, 1, -1},
                                      {-D, 0, D, -D, 0, D, -D, 0, D, -D, 0, D},
                                      {0, 0, 0, S, S, 0, S, S},
                                      {1, 1, 1, 1},
                                      1},
                                     {{1, 0, 0, 0, 0, -1, 1, 1, 0, 0, 1, -1},
                                      {D, 0, -D, D, 0, -D, D, 0, -D, D, 0, -D},
                                      {S, 0, 0, 0, S, S, 0, S},
                                      {1, 1, 1, 1},
                                      1}};

  // A face of cell c spans at most (c.x .. c.x + 1, c.y .. c.y + 1, c.z - 1 .. c.z).
  static Bounds BoxOf(const int* lo, const int* hi, size_t count) {
    if (!count) return Bounds();
    return Bounds::FromMinMax(Vector3(float(lo[0]), float(lo[1]), float(lo[2] - 1)),
                              Vector3(float(hi[0] + 1), float(hi[1] + 1), float(hi[2])));
  }

  float tile_[256][3][2];
  uint8_t pad_[18][18][18];
  uint32_t solid_[18][18], plant_[18][18];
  uint32_t mask_[16][16][6];
  std::vector<float> pos_, nrm_, uv_, col_, cpos_, cnrm_;
  std::vector<int> idx_, cidx_;
  Bounds bounds_, collBounds_;
};

void BM_ChunkMeshYardstick(benchmark::State& state) {
  MeshScene scene(int(state.range(0)));
  auto mesher = std::make_unique<YardstickMesher>();
  const Vector3Int base = scene.chunk->Base();
  for (auto _ : state) {
    mesher->Build(scene.w, base);
    benchmark::DoNotOptimize(mesher->positions());
    benchmark::ClobberMemory();
  }
  state.counters["faces"] = double(mesher->quads());
}
BENCHMARK(BM_ChunkMeshYardstick)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The game's chunk rebuild (Regenerate: blocks copied, both meshes built and
// handed over, the collider filed) and the yardstick, alternated build by
// build on the same chunk, so that both see the same machine. The goal is
// the counter us_per_face_game_over_yardstick: the game's microseconds per
// face of its mesh divided by the yardstick's per face of its own.
void BM_ChunkMeshVsYardstick(benchmark::State& state) {
  MeshScene scene(int(state.range(0)));
  auto mesher = std::make_unique<YardstickMesher>();
  const Vector3Int base = scene.chunk->Base();
  Chunk* c = scene.chunk;
  double game = 0, yard = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    c->Regenerate();
    const auto t1 = std::chrono::steady_clock::now();
    mesher->Build(scene.w, base);
    benchmark::DoNotOptimize(mesher->positions());
    benchmark::ClobberMemory();
    const auto t2 = std::chrono::steady_clock::now();
    game += std::chrono::duration<double, std::micro>(t1 - t0).count();
    yard += std::chrono::duration<double, std::micro>(t2 - t1).count();
  }
  const double n = double(state.iterations());
  const double gameFaces = double(c->mesh->vertices.size() / 4), yardFaces = double(mesher->quads());
  state.counters["faces_game"] = gameFaces;
  state.counters["faces_yardstick"] = yardFaces;
  state.counters["us_game"] = game / n;
  state.counters["us_yardstick"] = yard / n;
  state.counters["us_per_face_game_over_yardstick"] = (game / gameFaces) / std::max(yard / yardFaces, 1e-12);
}
BENCHMARK(BM_ChunkMeshVsYardstick)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A chunk as streaming creates it (template copy, first frame, blocks read,
// meshes built, collider filed) against its mesh build alone, on the same
// surface chunk, one after the other in each repetition.
void BM_StreamingChunk(benchmark::State& state) {
  MeshScene scene(0);
  World& w = scene.w;
  double created = 0, meshed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (Chunk* c = w.chunks(scene.q.x, scene.q.y, scene.q.z).get()) scene.box.engine.DestroyImmediate(c->gameObject());
    scene.box.engine.Step(1.0f / 60.0f);  // an empty frame, so the next one is the chunk's alone
    state.ResumeTiming();
    const auto t0 = std::chrono::steady_clock::now();
    Chunk* c = w.CreateChunk(scene.q);
    scene.box.engine.Step(1.0f / 60.0f);
    const auto t1 = std::chrono::steady_clock::now();
    c->Regenerate();
    const auto t2 = std::chrono::steady_clock::now();
    created += std::chrono::duration<double, std::micro>(t1 - t0).count();
    meshed += std::chrono::duration<double, std::micro>(t2 - t1).count();
  }
  state.counters["us_created"] = created / double(state.iterations());
  state.counters["us_mesh"] = meshed / double(state.iterations());
  state.counters["created_over_mesh"] = created / std::max(meshed, 1e-9);
}
BENCHMARK(BM_StreamingChunk)->Unit(benchmark::kMicrosecond);

// range(0): 0 all solid, 1 all air, 2 surface chunk.
void BM_InvisibleChunk(benchmark::State& state) {
  test::SandboxRig box(BenchWorld(4, 4));
  World& w = *box.world;
  w.CancelInvoke("GenerateWorld");
  Vector3Int q{1, 1, 1};
  if (state.range(0) == 0) {
    for (int x = 0; x < 64; ++x)
      for (int y = 0; y < 64; ++y)
        for (int z = 0; z < 64; ++z) w.TrySetBlock(x, y, z, 3);
  } else if (state.range(0) == 2) {
    w.world = SmallTerrain();
    q = {1, w.world.ColumnTop(24, 24) / 16, 1};
  }
  bool r = false;
  for (auto _ : state) {
    r = w.InvisibleChunk(q.x, q.y, q.z);
    benchmark::DoNotOptimize(r);
  }
  state.counters["invisible"] = r;
}
BENCHMARK(BM_InvisibleChunk)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kNanosecond);

void BM_SaveWorld(benchmark::State& state) {
  test::SandboxRig box(BenchWorld(16, 4));
  box.engine.RunFor(3.0, 0.05f);  // generated
  for (auto _ : state) box.world->SaveWorld();
  state.counters["MB"] = double(box.world->world.size()) / 1e6;
}
BENCHMARK(BM_SaveWorld)->Unit(benchmark::kMillisecond)->UseRealTime();

// What an autosave costs the frame that starts it: filling the record and
// copying the blocks on the main thread (the stream is built and written on
// a worker, waited for outside the timing). The yardstick is the plain way
// to take that copy: one vector constructed from the block bytes, in the same
// iteration. mainThreadOverCopy = the autosave's main-thread time / the
// copy's time.
void BM_AutosaveMainThread(benchmark::State& state) {
  test::SandboxRig box(BenchWorld(16, 4));
  box.engine.RunFor(3.0, 0.05f);  // generated
  World& w = *box.world;
  double mainThread = 0, copy = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    if (!w.StartAutosave()) state.SkipWithError("no autosave started");
    const auto t1 = std::chrono::steady_clock::now();
    std::vector<uint8_t> plain(w.world.bytes().begin(), w.world.bytes().end());
    benchmark::DoNotOptimize(plain.data());
    const auto t2 = std::chrono::steady_clock::now();
    w.WaitForAutosave();
    const double a = std::chrono::duration<double>(t1 - t0).count();
    const double b = std::chrono::duration<double>(t2 - t1).count();
    mainThread += a;
    copy += b;
    state.SetIterationTime(a);
  }
  state.counters["mainThreadMs"] = mainThread / double(state.iterations()) * 1e3;
  state.counters["copyMs"] = copy / double(state.iterations()) * 1e3;
  state.counters["mainThreadOverCopy"] = mainThread / copy;
}
BENCHMARK(BM_AutosaveMainThread)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_LoadWorld(benchmark::State& state) {
  test::SandboxRig box(BenchWorld(16, 4));
  box.engine.RunFor(3.0, 0.05f);
  box.world->SaveWorld();
  for (auto _ : state) {
    box.world->LoadWorld();
    benchmark::DoNotOptimize(box.world->world.data());
  }
}
BENCHMARK(BM_LoadWorld)->Unit(benchmark::kMillisecond)->UseRealTime();

// The game's load of a generated 256 x 64 x 256 world (file read, record
// decoded, blocks moved into the world, column heights) against the floor
// of any load: the file's bytes read into a buffer kept between reads.
// Alternated load by load. The goal is load_over_reading_bytes.
void BM_LoadWorldVsReadingBytes(benchmark::State& state) {
  test::SandboxRig box(BenchWorld(16, 4));
  box.engine.RunFor(3.0, 0.05f);
  box.world->SaveWorld();
  const std::string path = box.world->SaveFilePath();
  std::vector<uint8_t> buffer(fs::file_size(path));
  double load = 0, read = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    box.world->LoadWorld();
    benchmark::DoNotOptimize(box.world->world.data());
    const auto t1 = std::chrono::steady_clock::now();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    ::fstat(fd, &st);
    buffer.resize(size_t(st.st_size));
    size_t done = 0;
    while (done < buffer.size()) {
      const ssize_t n = ::read(fd, buffer.data() + done, buffer.size() - done);
      if (n <= 0) break;
      done += size_t(n);
    }
    ::close(fd);
    benchmark::DoNotOptimize(buffer.data());
    const auto t2 = std::chrono::steady_clock::now();
    load += std::chrono::duration<double, std::milli>(t1 - t0).count();
    read += std::chrono::duration<double, std::milli>(t2 - t1).count();
  }
  const double n = double(state.iterations());
  state.counters["ms_load"] = load / n;
  state.counters["ms_reading_bytes"] = read / n;
  state.counters["load_over_reading_bytes"] = load / std::max(read, 1e-12);
  state.counters["MB"] = double(buffer.size()) / 1e6;
}
BENCHMARK(BM_LoadWorldVsReadingBytes)->Unit(benchmark::kMillisecond)->UseRealTime();

// One streaming pass at view distance 6 over generated terrain, run frame by
// frame to its end: world time per position considered, then per chunk
// created (mesh build included).
void BM_StreamingPass(benchmark::State& state) {
  test::SandboxRig box(BenchWorld(16, 4));
  RunUntilStarted(box);
  World& w = *box.world;
  double perPosition = 0, perChunk = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Empty every slot so the pass has its full work to do.
    for (int x = 0; x < w.worldWidth; ++x)
      for (int y = 0; y < w.worldHeight; ++y)
        for (int z = 0; z < w.worldWidth; ++z)
          if (auto* c = w.chunks(x, y, z).get()) box.engine.DestroyImmediate(c->gameObject());
    state.ResumeTiming();
    const auto t0 = std::chrono::steady_clock::now();
    auto considered = 0;
    const Vector3Int pc = w.playerChunkPos;
    for (int x = pc.x - 6; x <= pc.x + 6; ++x)
      for (int y = pc.y - 3; y <= pc.y + 3; ++y)
        for (int z = pc.z - 6; z <= pc.z + 6; ++z) considered += w.ChunkIsWithinBounds(x, y, z);
    w.chunkSpawnCues.clear();
    w.worldCodeSeconds = 0;
    // The pass body without its frame pauses: the per-position work.
    for (int x = pc.x - 6; x <= pc.x + 6; ++x)
      for (int y = pc.y - 3; y <= pc.y + 3; ++y)
        for (int z = pc.z - 6; z <= pc.z + 6; ++z) {
          if (!w.ChunkIsWithinBounds(x, y, z)) continue;
          bool invisible = w.InvisibleChunk(x, y, z);
          if (Vector3::Distance(pc.ToVector3(), Vector3(float(x), float(y), float(z))) <= 6.0f && !invisible &&
              !w.ChunkExistsAt(x, y, z))
            w.chunkSpawnCues.push_back({x, y, z});
          if (!invisible) benchmark::DoNotOptimize(SharedRandom().Range(0, 10));
        }
    w.SortCues();
    const auto t1 = std::chrono::steady_clock::now();
    for (const Vector3Int& q : w.chunkSpawnCues) w.CreateChunk(q);
    box.engine.Step(1.0f / 60.0f);  // every new chunk builds its meshes
    const auto t2 = std::chrono::steady_clock::now();
    perPosition = std::chrono::duration<double, std::micro>(t1 - t0).count() / considered;
    perChunk =
        std::chrono::duration<double, std::micro>(t2 - t1).count() / std::max<size_t>(1, w.chunkSpawnCues.size());
    state.counters["positions"] = considered;
    state.counters["chunks"] = double(w.chunkSpawnCues.size());
  }
  state.counters["us_per_position"] = perPosition;
  state.counters["us_per_chunk"] = perChunk;
}
BENCHMARK(BM_StreamingPass)->Unit(benchmark::kMillisecond)->Iterations(3);

// The longest frame of world code in the 10 seconds after the player steps
// into the next chunk, on a 256 x 64 x 256 world.
void BM_LongestStreamingFrame(benchmark::State& state) {
  double longest = 0;
  for (auto _ : state) {
    test::SandboxRig box(BenchWorld(16, 4));
    RunUntilStarted(box);
    box.engine.RunFor(2.0);
    Vector3 p = box.player->transform().position();
    box.player->transform().SetPosition(p + Vector3(16, 0, 0));
    longest = 0;
    for (int f = 0; f < 600; ++f) {
      box.world->worldCodeSeconds = 0;
      box.engine.Step(1.0f / 60.0f);
      longest = std::max(longest, box.world->worldCodeSeconds);
    }
  }
  state.counters["longest_world_frame_ms"] = longest * 1e3;
}
BENCHMARK(BM_LongestStreamingFrame)->Unit(benchmark::kMillisecond)->Iterations(1);

// A mode switch over the chunks of a start set, run until it has replaced
// them all and they have built their meshes.
void BM_ModeSwitch(benchmark::State& state) {
  test::SandboxRig box(BenchWorld(16, 4));
  RunUntilStarted(box);
  World& w = *box.world;
  for (auto _ : state) {
    w.gMode = GraphicsMode::Fast;  // to Fancy: no start set or pass after it
    w.ChangeGraphicsMode();
    for (int f = 0; f < 30; ++f) box.engine.Step(1.0f / 60.0f);
  }
  state.counters["chunks"] = w.chunks.Count();
}
BENCHMARK(BM_ModeSwitch)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
