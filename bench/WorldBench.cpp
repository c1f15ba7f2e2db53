// The voxel world's costs: 3-D noise per sample, the generation passes per
// million cells, chunk mesh builds, the invisibility test, saving and
// loading, a streaming pass, the longest world frame while streaming, and a
// mode switch.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/Components.h"
#include "platform/Engine.h"
#include "platform/Physics.h"
#include "player/PauseMenu.h"
#include "player/PlayerController.h"
#include "player/PlayerIO.h"
#include "player/WorldLink.h"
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
// cell: the vector path's general hashing. range(0): 0 scalar, 1 AVX2.
void BM_NoiseSimplex3Scattered(benchmark::State& state) {
  const bool vector = state.range(0) == 1;
  if (vector && !noise::Simplex3HasAvx2()) {
    state.SkipWithError("no AVX2 on this processor");
    return;
  }
  Samples s(4096);
  uint32_t h = 12345;
  auto next = [&h] {
    h = h * 1664525u + 1013904223u;
    return float(h >> 8) / float(1 << 24);
  };
  for (size_t i = 0; i < s.x.size(); ++i) s.x[i] = next() * 100.0f, s.y[i] = next() * 2.0f, s.z[i] = next() * 100.0f;
  for (auto _ : state) {
    if (vector)
      noise::Simplex3BatchAvx2(s.x.data(), s.y.data(), s.z.data(), s.out.data(), s.x.size());
    else
      noise::Simplex3BatchScalar(s.x.data(), s.y.data(), s.z.data(), s.out.data(), s.x.size());
    benchmark::DoNotOptimize(s.out.data());
  }
  state.counters["s_per_sample"] =
      benchmark::Counter(double(state.iterations()) * 4096, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_NoiseSimplex3Scattered)->Arg(0)->Arg(1);

constexpr int kW = 256, kH = 64;
constexpr double kCells = double(kW) * kH * kW;

void MsPerMillion(benchmark::State& state) {
  state.counters["s_per_million_cells"] = benchmark::Counter(double(state.iterations()) * kCells / 1e6,
                                                             benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// range(0): threads (0: one per processor).
void BM_TerrainPass(benchmark::State& state) {
  BlockArray w(kW, kH, kW);
  std::vector<uint8_t> dense;
  for (auto _ : state) gen::TerrainPass(w, 1234, int(state.range(0)), &dense);
  MsPerMillion(state);
}
BENCHMARK(BM_TerrainPass)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OrePass(benchmark::State& state) {
  BlockArray base(kW, kH, kW);
  std::vector<uint8_t> dense;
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
  std::vector<uint8_t> dense;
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

// A sandbox in a headless engine, as the play tool builds it.
struct Sandbox {
  explicit Sandbox(int width, int height, bool generate = true) {
    dir = fs::temp_directory_path() / ("bh-bench-world-" + std::to_string(::getpid()) + "-" + std::to_string(++count));
    fs::create_directories(dir);
    engine = std::make_unique<Engine>();
    engine->SetDataPath(dir);
    engine->BeginConstruction();
    engine->CreateObject("PauseMenu").AddComponent<PauseMenu>();
    GameObject& p = engine->CreateObject("Player");
    p.tag = "Player";
    p.transform().SetPosition(Vector3(width * 8 + 0.5f, height * 16 - 1.0f, width * 8 - 0.5f));
    auto& body = p.AddComponent<CharacterController>();
    body.height = 1.8f;
    body.radius = 0.4f;
    body.center = Vector3(0, 0.4f, 0);
    p.AddComponent<PlayerIO>();
    p.AddComponent<PlayerController>().SetEnabled(false);
    player = &p;
    GameObject& wo = engine->CreateObject("World");
    world = &wo.AddComponent<World>();
    world->worldWidth = width;
    world->worldHeight = height;
    world->player = &p;
    LinkWorldToPlayer(*world);
    engine->EndConstruction();
    world->s = 4321;
    engine->random.InitState(4321);
    if (!generate) world->CancelInvoke("GenerateWorld");
  }
  ~Sandbox() {
    engine.reset();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  // Runs until the player has been put down.
  void Start() {
    while (!world->worldInitialized) engine->Step(1.0f / 60.0f);
  }
  static inline int count = 0;
  fs::path dir;
  std::unique_ptr<Engine> engine;
  GameObject* player = nullptr;
  World* world = nullptr;
};

// A generated world of 4 x 4 x 4 chunks for chunk-level costs.
BlockArray& SmallTerrain() {
  static BlockArray w = [] {
    BlockArray a(64, 64, 64);
    std::vector<uint8_t> dense;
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

// range(0): 0 surface chunk, 1 checkerboard.
void BM_ChunkMesh(benchmark::State& state) {
  Sandbox box(4, 4, false);
  World& w = *box.world;
  Vector3Int q{1, 2, 1};
  if (state.range(0) == 0) {
    w.world = SmallTerrain();
    // The chunk holding the surface at the middle of the world.
    int top = w.world.ColumnTop(24, 24);
    q = {1, top / 16, 1};
  } else {
    for (int x = 0; x < 16; ++x)
      for (int y = 0; y < 16; ++y)
        for (int z = 0; z < 16; ++z)
          if ((x + y + z) % 2 == 0) w.TrySetBlock(16 + x, 32 + y, 16 + z, 3);
  }
  Chunk* c = w.CreateChunk(q);
  box.engine->Step(1.0f / 60.0f);
  size_t faces = c->verts.size() / 4;
  for (auto _ : state) c->Regenerate();
  state.counters["faces"] = double(faces);
}
BENCHMARK(BM_ChunkMesh)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// range(0): 0 all solid, 1 all air, 2 surface chunk.
void BM_InvisibleChunk(benchmark::State& state) {
  Sandbox box(4, 4, false);
  World& w = *box.world;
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
  Sandbox box(16, 4, true);
  box.engine->RunFor(3.0, 0.05f);  // generated
  for (auto _ : state) box.world->SaveWorld();
  state.counters["MB"] = double(box.world->world.size()) / 1e6;
}
BENCHMARK(BM_SaveWorld)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadWorld(benchmark::State& state) {
  Sandbox box(16, 4, true);
  box.engine->RunFor(3.0, 0.05f);
  box.world->SaveWorld();
  for (auto _ : state) {
    box.world->LoadWorld();
    benchmark::DoNotOptimize(box.world->world.data());
  }
}
BENCHMARK(BM_LoadWorld)->Unit(benchmark::kMillisecond)->UseRealTime();

// One streaming pass at view distance 6 over generated terrain, run frame by
// frame to its end: world time per position considered, then per chunk
// created (mesh build included).
void BM_StreamingPass(benchmark::State& state) {
  Sandbox box(16, 4, true);
  box.Start();
  World& w = *box.world;
  double perPosition = 0, perChunk = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Empty every slot so the pass has its full work to do.
    for (int x = 0; x < w.worldWidth; ++x)
      for (int y = 0; y < w.worldHeight; ++y)
        for (int z = 0; z < w.worldWidth; ++z)
          if (auto* c = w.chunks(x, y, z).get()) box.engine->DestroyImmediate(c->gameObject());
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
    box.engine->Step(1.0f / 60.0f);  // every new chunk builds its meshes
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
    Sandbox box(16, 4, true);
    box.Start();
    box.engine->RunFor(2.0);
    Vector3 p = box.player->transform().position();
    box.player->transform().SetPosition(p + Vector3(16, 0, 0));
    longest = 0;
    for (int f = 0; f < 600; ++f) {
      box.world->worldCodeSeconds = 0;
      box.engine->Step(1.0f / 60.0f);
      longest = std::max(longest, box.world->worldCodeSeconds);
    }
  }
  state.counters["longest_world_frame_ms"] = longest * 1e3;
}
BENCHMARK(BM_LongestStreamingFrame)->Unit(benchmark::kMillisecond)->Iterations(1);

// A mode switch over the chunks of a start set, run until it has replaced
// them all and they have built their meshes.
void BM_ModeSwitch(benchmark::State& state) {
  Sandbox box(16, 4, true);
  box.Start();
  World& w = *box.world;
  for (auto _ : state) {
    w.gMode = GraphicsMode::Fast;  // to Fancy: no start set or pass after it
    w.ChangeGraphicsMode();
    for (int f = 0; f < 30; ++f) box.engine->Step(1.0f / 60.0f);
  }
  state.counters["chunks"] = w.chunks.Count();
}
BENCHMARK(BM_ModeSwitch)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
