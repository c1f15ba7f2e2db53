// Renderer costs, on the world's own chunk meshes: a frame of the sandbox in
// each graphics mode (against the Fancy frame drawn in the same run) and with
// each effect alone (against its mode with the effects off), submitting 600
// chunks, uploading one rebuilt chunk mesh. Needs a
// GL context (offscreen where there is no display).
#include <benchmark/benchmark.h>

// Built only with the desktop backends.
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "BenchWindow.h"
#include "Resident.h"
#include "content/assets/GameAssets.h"
#include "content/scenes/SandboxScene.h"
#include "platform/backends/gl/GlRenderer.h"
#include "platform/backends/sdl/SdlWindow.h"
#include "platform/services/SettingsService.h"
#include "player/PlayerController.h"
#include "world/Chunk.h"
#include "world/World.h"

namespace {

using namespace bh;

using bench::Window;

bool RunUntil(Engine& e, const std::function<bool()>& done, double seconds) {
  for (double end = e.time() + seconds; e.time() < end;) {
    if (done()) return true;
    e.Step(1.0f / 60.0f);
  }
  return done();
}

// The game's sandbox scene in a world of 8 x 4 x 8 chunks.
std::vector<SceneEntry> SmallSandbox() { return {{"World", content::SandboxSceneOfSize({8, 4, 6.0f})}}; }

// A saved world: generated once from a fixed seed, written to general.data in
// a folder of its own, and read back by every sandbox the benchmarks open.
const std::filesystem::path& SavedWorldFolder() {
  static std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("blockhaven-glbench-" + std::to_string(::getpid()));
    std::filesystem::remove_all(d);
    std::filesystem::create_directories(d);
    Engine e;
    e.random.InitState(1);
    e.SetDataPath(d);
    e.SetBuildList(SmallSandbox());
    e.LoadSceneNow("World");
    World* w = World::currentWorld.get();
    if (w && RunUntil(
                 e, [&] { return w->worldInitialized; }, 30.0))
      w->SaveWorld();
    return d;
  }();
  return dir;
}

// The saved world open in the sandbox, the player held still so the camera
// follows the benchmark's path alone.
struct GameSandbox {
  Engine engine;
  World* world = nullptr;
  Transform* player = nullptr;
  Transform* eye = nullptr;
  bool Open() {
    engine.screen = {1280, 720};
    engine.SetDataPath(SavedWorldFolder());
    engine.SetBuildList(SmallSandbox());
    engine.LoadSceneNow("World");
    world = World::currentWorld.get();
    if (!world || !RunUntil(
                      engine, [&] { return world->worldInitialized; }, 30.0))
      return false;
    // The world as a player sees it once they have walked a little: a
    // standing player has only the start set (half the view distance) until
    // they cross into another chunk, and a mode switch through Fast streams
    // the rest in, so without this the configurations would be timed on
    // different worlds. Streaming done and the last chunks faded in.
    world->finishedGeneratingChunks = false;
    world->StartRoutine(world->GenerateChunks());
    if (!RunUntil(
            engine, [&] { return world->finishedGeneratingChunks; }, 60.0))
      return false;
    engine.RunFor(2.0);
    GameObject* p = engine.FindWithTag("Player");
    if (!p) return false;
    if (auto* motor = p->GetComponent<PlayerController>()) motor->SetEnabled(false);
    player = &p->transform();
    eye = &Camera::main()->transform();
    return true;
  }
  void Mode(GraphicsMode m) {
    for (int i = 0; i < 3 && world->gMode != m; ++i) {
      world->ChangeGraphicsMode();
      engine.RunFor(2.0);
    }
  }
  // A slow look around from where the player stands: turning (so motion
  // blur has work), and a little up and down.
  void PathAt(int frame) {
    float t = float(frame) / 60.0f;
    player->SetLocalEulerAngles({0, 40.0f + 25.0f * std::sin(t * 0.7f), 0});
    eye->SetLocalEulerAngles({8.0f + 6.0f * std::sin(t * 0.5f), 0, 0});
  }
  void Effects(bool bloom, bool blur, bool occlusion, bool fog, bool shadows) {
    if (auto* e = world->bloomEffect.get()) e->enabled = bloom;
    if (auto* e = world->motionBlurEffect.get()) e->enabled = blur;
    if (auto* e = world->occlusionEffect.get()) e->enabled = occlusion;
    GetRenderSettings().fog = fog;
    if (auto* s = world->sun.get()) s->shadows = shadows ? LightShadows::Soft : LightShadows::None;
  }
};

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

enum Config { kFast, kFancy, kInsane, kBloom, kMotionBlur, kOcclusion, kFog, kShadows };

// The frame time is the whole frame the driver draws (glFinish inside), on
// the same meshes at the same point of the camera path.
//
// A mode (Fast, Fancy, Insane) is compared with the Fancy frame: the
// world's own mode switch, each with the effects its mode turns on, drawn
// in alternating blocks of frames (a switch remakes the chunks, so the two
// cannot alternate frame by frame). Counters: ms and fancy_ms, medians of
// the blocks' medians, and mode_over_fancy, their ratio (Fancy's own run
// shows the measurement's spread).
//
// An effect is timed alone in Insane (the mode whose chunks take fog and
// shadows) against Insane with every effect off, frame by frame. Counters:
// ms and effects_off_ms, medians, and effect_over_effects_off.
void SandboxFrame(benchmark::State& state) {
  if (!Window()) {
    state.SkipWithError("no GL context");
    return;
  }
  const auto config = Config(state.range(0));
  GameSandbox s;
  if (!s.Open()) {
    state.SkipWithError("the sandbox did not start");
    return;
  }
  gl::GlRenderer renderer(s.engine.log);
  int frame = 0;
  auto draw = [&] {
    s.PathAt(frame++);
    auto t0 = std::chrono::steady_clock::now();
    renderer.Render(s.engine);
    glFinish();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  };
  std::vector<double> mine, reference;
  if (config <= kInsane) {
    const GraphicsMode mode = config == kFast    ? GraphicsMode::Fast
                              : config == kFancy ? GraphicsMode::Fancy
                                                 : GraphicsMode::Insane;
    // Blocks of frames, each after a few frames that upload and make targets.
    auto block = [&](GraphicsMode m) {
      s.Mode(m);
      for (int i = 0; i < 3; ++i) draw();
      std::vector<double> t;
      for (int i = 0; i < 12; ++i) t.push_back(draw());
      return Median(t);
    };
    for (auto _ : state) {
      const double a = block(mode);
      const double b = block(GraphicsMode::Fancy);
      mine.push_back(a);
      reference.push_back(b);
      state.SetIterationTime(a / 1000.0);
    }
    state.counters["ms"] = Median(mine);
    state.counters["fancy_ms"] = Median(reference);
    state.counters["mode_over_fancy"] = Median(mine) / std::max(Median(reference), 1e-9);
  } else {
    s.Mode(GraphicsMode::Insane);
    auto apply = [&](bool alone) {
      s.Effects(alone && config == kBloom, alone && config == kMotionBlur, alone && config == kOcclusion,
                alone && config == kFog, alone && config == kShadows);
    };
    for (int i = 0; i < 3; ++i) apply(true), draw(), apply(false), draw();
    for (auto _ : state) {
      apply(true);
      const double a = draw();
      apply(false);
      const double b = draw();
      mine.push_back(a);
      reference.push_back(b);
      state.SetIterationTime(a / 1000.0);
    }
    state.counters["ms"] = Median(mine);
    state.counters["effects_off_ms"] = Median(reference);
    state.counters["effect_over_effects_off"] = Median(mine) / std::max(Median(reference), 1e-9);
  }
  state.counters["drawn"] = renderer.stats().meshesDrawn;
  GetRenderSettings() = RenderSettings{};
}
// A mode's blocks take a mode switch each: seven alternations.
BENCHMARK(SandboxFrame)
    ->ArgName("mode")
    ->Arg(kFast)
    ->Arg(kFancy)
    ->Arg(kInsane)
    ->Iterations(7)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(SandboxFrame)
    ->ArgName("mode")
    ->Arg(kBloom)
    ->Arg(kMotionBlur)
    ->Arg(kOcclusion)
    ->Arg(kFog)
    ->Arg(kShadows)
    ->Iterations(60)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Chunk meshes as the world builds them: the surface chunks of the saved world.
std::vector<std::shared_ptr<Mesh>> ChunkMeshes() {
  static std::vector<std::shared_ptr<Mesh>> meshes = [] {
    std::vector<std::shared_ptr<Mesh>> out;
    GameSandbox s;
    if (!s.Open()) return out;
    for (Chunk* c : s.engine.FindObjectsOfType<Chunk>())
      if (c->mesh && c->mesh->vertices.size() > 400) out.push_back(std::make_shared<Mesh>(*c->mesh));
    return out;
  }();
  return meshes;
}

void BuildChunks(Engine& engine, int count) {
  const auto& a = assets::Assets();
  std::vector<std::shared_ptr<Mesh>> meshes = ChunkMeshes();
  int side = int(std::ceil(std::sqrt(double(count))));
  for (int i = 0; i < count && !meshes.empty(); ++i) {
    GameObject& o = engine.CreateObject("Chunk");
    o.transform().localPosition = {float((i % side) - side / 2) * 16, 0, float((i / side) - side / 2) * 16};
    o.AddComponent<MeshFilter>().mesh = meshes[size_t(i) % meshes.size()];
    o.AddComponent<MeshRenderer>().material = a.standardChunkMat;
  }
  GameObject& cam = engine.CreateObject("cam");
  cam.transform().localPosition = {0, 80, 0};
  cam.transform().SetLocalEulerAngles({20, 30, 0});
  cam.AddComponent<Camera>().farClipPlane = 400;
  engine.CreateObject("Sun").AddComponent<Light>();
}

void SubmitFrame(benchmark::State& state, bool draws) {
  if (!Window() || ChunkMeshes().empty()) {
    state.SkipWithError("no GL context or no chunk meshes");
    return;
  }
  Engine engine;
  engine.screen = {1280, 720};
  BuildChunks(engine, 600);
  gl::GlRenderer renderer(engine.log);
  renderer.skipDrawCalls = !draws;
  renderer.Render(engine);  // first frame uploads every mesh
  glFinish();
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    renderer.Render(engine);
    auto t1 = std::chrono::steady_clock::now();
    glFinish();  // the driver's drawing is not the submission
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
  state.counters["drawn"] = renderer.stats().meshesDrawn;
  state.counters["culled"] = renderer.stats().meshesCulled;
}

void BM_SubmitFrame600Chunks(benchmark::State& state) { SubmitFrame(state, true); }
// Our share alone: collecting, culling, sorting and state, no draw calls.
void BM_SubmitFrame600ChunksRendererOnly(benchmark::State& state) { SubmitFrame(state, false); }
BENCHMARK(BM_SubmitFrame600Chunks)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SubmitFrame600ChunksRendererOnly)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_UploadRebuiltChunkMesh(benchmark::State& state) {
  if (!Window() || ChunkMeshes().empty()) {
    state.SkipWithError("no GL context or no chunk meshes");
    return;
  }
  Engine engine;
  gl::GlMeshCache cache;
  auto mesh = ChunkMeshes().front();
  cache.Get(mesh);
  glFinish();
  for (auto _ : state) {
    mesh->MarkChanged();
    auto t0 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(cache.Get(mesh));
    auto t1 = std::chrono::steady_clock::now();
    glFinish();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
  state.counters["vertices"] = double(mesh->vertices.size());
  state.counters["indices"] = double(mesh->triangles.size());
}
BENCHMARK(BM_UploadRebuiltChunkMesh)->UseManualTime()->Unit(benchmark::kMicrosecond);

// What a wider render distance costs: one sandbox on a world 34 chunks
// across (so a ring of 16 fits around the middle), streamed out to 6 chunks
// (the scene's own distance, the yardstick) and timed, then out to 16 and
// timed again, in the same process on the same path. Counters: ms_6 and
// ms_16 the median frame (glFinish inside), ms_16_over_ms_6 their ratio; chunks_6 and
// chunks_16 the chunks made; mesh_MB the CPU copies of their meshes; rss_MB
// the process's resident memory at each distance.
void BM_SandboxRenderDistance(benchmark::State& state) {
  if (!Window()) {
    state.SkipWithError("no GL context");
    return;
  }
  const auto dir = std::filesystem::temp_directory_path() / ("blockhaven-distance-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  Engine engine;
  engine.random.InitState(5);
  engine.screen = {1280, 720};
  engine.SetDataPath(dir);
  SettingsService& settings = SettingsService::Writable(engine);
  settings.Change(setting::kRenderDistance, "6");
  settings.Change(setting::kDayCycle, "off");
  engine.SetBuildList({{"World", content::SandboxSceneOfSize({34, 4, 6.0f})}});
  engine.LoadSceneNow("World");
  World* world = World::currentWorld.get();
  GameObject* p = engine.FindWithTag("Player");
  if (!world || !p ||
      !RunUntil(
          engine, [&] { return world->worldInitialized; }, 60.0)) {
    state.SkipWithError("the sandbox did not start");
    return;
  }
  if (auto* motor = p->GetComponent<PlayerController>()) motor->SetEnabled(false);
  Transform* eye = &Camera::main()->transform();
  gl::GlRenderer renderer(engine.log);
  auto settle = [&] {
    // The new distance is taken at the end of a frame and streams from the next.
    engine.Step(1.0f / 60.0f);
    engine.Step(1.0f / 60.0f);
    RunUntil(
        engine, [&] { return world->finishedGeneratingChunks; }, 600.0);
    engine.RunFor(1.0);
  };
  auto chunks = [&](double& meshMb) {
    int n = 0;
    double bytes = 0;
    for (Chunk* c : engine.FindObjectsOfType<Chunk>()) {
      ++n;
      for (const Mesh* m : {c->mesh.get(), c->coll_mesh.get()})
        if (m)
          bytes += double(m->vertices.size() * (sizeof(Vector3) * 2 + sizeof(Vector2) + sizeof(Color)) +
                          m->triangles.size() * sizeof(int));
    }
    meshMb = bytes / (1024.0 * 1024.0);
    return n;
  };
  auto frames = [&](int count) {
    std::vector<double> ms;
    for (int i = 0; i < count; ++i) {
      const float t = float(i) / 60.0f;
      p->transform().SetLocalEulerAngles({0, 40.0f + 25.0f * std::sin(t * 0.7f), 0});
      eye->SetLocalEulerAngles({8.0f + 6.0f * std::sin(t * 0.5f), 0, 0});
      const auto t0 = std::chrono::steady_clock::now();
      renderer.Render(engine);
      glFinish();
      ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    return ms;
  };
  settle();
  frames(5);
  double mesh6 = 0, mesh16 = 0;
  const int chunks6 = chunks(mesh6);
  const double rss6 = bench::ResidentMb();
  std::vector<double> six = frames(40);
  settings.Change(setting::kRenderDistance, "16");
  settle();
  frames(5);
  const int chunks16 = chunks(mesh16);
  const double rss16 = bench::ResidentMb();
  std::vector<double> sixteen;
  for (auto _ : state) {
    std::vector<double> one = frames(1);
    sixteen.push_back(one[0]);
    state.SetIterationTime(one[0] / 1000.0);
  }
  state.counters["ms_6"] = Median(six);
  state.counters["ms_16"] = Median(sixteen);
  state.counters["ms_16_over_ms_6"] = Median(sixteen) / std::max(Median(six), 1e-9);
  state.counters["chunks_6"] = chunks6;
  state.counters["chunks_16"] = chunks16;
  state.counters["mesh_MB_6"] = mesh6;
  state.counters["mesh_MB_16"] = mesh16;
  state.counters["rss_MB_6"] = rss6;
  state.counters["rss_MB_16"] = rss16;
  GetRenderSettings() = RenderSettings{};
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SandboxRenderDistance)->Iterations(40)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
