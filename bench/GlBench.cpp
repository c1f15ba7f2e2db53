// Renderer costs: submitting a frame of 600 chunks (culling included) and
// uploading one rebuilt chunk mesh. Needs a GL context (offscreen where there
// is no display).
#include <benchmark/benchmark.h>

// Built only with the desktop backends.
#if defined(BH_HAVE_GL)

#include <epoxy/gl.h>

#include <chrono>
#include <cmath>
#include <cstdlib>

#include "content/DemoTerrain.h"
#include "content/assets/GameAssets.h"
#include "platform/gl/GlRenderer.h"
#include "platform/sdl/SdlWindow.h"

namespace {

bh::sdl::SdlWindow* Window() {
  static bh::Log log;
  static std::unique_ptr<bh::sdl::SdlWindow> w = [] {
    bh::sdl::WindowOptions o;
    o.width = 1280;
    o.height = 720;
    o.headless = !std::getenv("DISPLAY");
    o.vsync = false;
    std::string err;
    return bh::sdl::SdlWindow::Create(o, log, err);
  }();
  return w && w->hasGl() ? w.get() : nullptr;
}

// A surface chunk of rolling hills: about 600 faces, as streamed terrain has.
std::shared_ptr<bh::Mesh> TypicalChunkMesh(int variant) {
  bh::content::DemoTerrain t(false);
  for (int x = 0; x < 16; ++x)
    for (int z = 0; z < 16; ++z) {
      int height = 6 + int(3 * std::sin((x + variant) * 0.5f) + 2 * std::cos(z * 0.4f + variant));
      for (int y = 0; y <= height; ++y) t.Set(x, y, z, y == height ? 2 : y > height - 3 ? 1 : 3);
    }
  auto m = std::make_shared<bh::Mesh>();
  t.BuildMesh(*m, 1);
  return m;
}

void BuildChunks(bh::Engine& engine, int count) {
  const auto& a = bh::assets::Assets();
  std::vector<std::shared_ptr<bh::Mesh>> meshes;
  for (int i = 0; i < 8; ++i) meshes.push_back(TypicalChunkMesh(i));
  int side = int(std::ceil(std::sqrt(double(count))));
  for (int i = 0; i < count; ++i) {
    bh::GameObject& o = engine.CreateObject("Chunk");
    o.transform().localPosition = {float((i % side) - side / 2) * 16, 0, float((i / side) - side / 2) * 16};
    o.AddComponent<bh::MeshFilter>().mesh = meshes[size_t(i % 8)];
    o.AddComponent<bh::MeshRenderer>().material = a.standardChunkMat;
  }
  bh::GameObject& cam = engine.CreateObject("cam");
  cam.transform().localPosition = {0, 24, 0};
  cam.transform().SetLocalEulerAngles({20, 30, 0});
  cam.AddComponent<bh::Camera>().farClipPlane = 400;
  engine.CreateObject("Sun").AddComponent<bh::Light>();
}

void SubmitFrame(benchmark::State& state, bool draws) {
  if (!Window()) {
    state.SkipWithError("no GL context");
    return;
  }
  bh::Engine engine;
  engine.screen = {1280, 720};
  BuildChunks(engine, 600);
  bh::gl::GlRenderer renderer(engine.log);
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
  if (!Window()) {
    state.SkipWithError("no GL context");
    return;
  }
  bh::Engine engine;
  bh::gl::GlMeshCache cache;
  auto mesh = TypicalChunkMesh(3);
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

}  // namespace

#endif  // BH_HAVE_GL
