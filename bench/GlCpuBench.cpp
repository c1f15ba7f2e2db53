// The renderer's own CPU per frame for 600 chunks (collect, cull, sort and
// state, no draw calls) beside a flat-array cull, sort and matrix of the
// same 600 boxes. Needs a GL context (offscreen where there is no display).
//
// Each timed frame comes after an untimed glFinish and an untimed frame.
// A frame still clears the screen and draws the sky, which the software
// driver does on its own threads whenever it flushes; without the finish a
// timed frame could overlap the drawing of earlier frames, or of the
// benchmark run before it, and the figure jumped between runs (37-40 us
// alone, 88-143 us right after GlBench's frames, on the same build). The
// frame before the timed one puts the renderer's own data back in the
// caches that the driver's drawing just went through, as the frame before
// does in a running game; the yardstick's loop keeps its data warm the same
// way. A fixed count of iterations keeps the run short, since every finish
// has the driver clear the whole screen.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <vector>

#include "BenchWindow.h"
#include "platform/backends/gl/GlMath.h"
#include "platform/backends/gl/GlRenderer.h"
#include "platform/backends/sdl/SdlWindow.h"
#include "platform/engine/Components.h"
#include "platform/engine/Engine.h"

namespace {

using namespace bh;
using gl::Mat4;

using bench::Window;

constexpr int kChunks = 600;

Vector3 ChunkPosition(int i) {
  const int side = int(std::ceil(std::sqrt(double(kChunks))));
  return {float((i % side) - side / 2) * 16, 0, float((i / side) - side / 2) * 16};
}

// 600 chunk objects under a world object, as the sandbox has them, with one
// mesh the size of a surface chunk's.
struct ChunkScene {
  Engine engine;
  std::shared_ptr<Mesh> mesh = std::make_shared<Mesh>();
  std::shared_ptr<Material> material = std::make_shared<Material>();
  GameObject* world = nullptr;
  std::deque<GameObject*> chunks;

  ChunkScene() {
    engine.screen = {1280, 720};
    BuildPrimitive(*mesh, PrimitiveShape::Cube);
    for (Vector3& v : mesh->vertices) v = (v + Vector3(0.5f, 0.5f, 0.5f)) * 16.0f;
    mesh->RecalculateBounds();
    world = &engine.CreateObject("World");
    for (int i = 0; i < kChunks; ++i) AddChunk(ChunkPosition(i));
    GameObject& cam = engine.CreateObject("cam");
    cam.transform().localPosition = {0, 24, 0};
    cam.transform().SetLocalEulerAngles({20, 30, 0});
    cam.AddComponent<Camera>().farClipPlane = 400;
    engine.CreateObject("Sun").AddComponent<Light>();
  }
  void AddChunk(Vector3 at) {
    GameObject& o = engine.CreateObject("Chunk");
    o.tag = "Chunk";
    o.transform().SetParent(&world->transform(), false);
    o.transform().localPosition = at;
    o.AddComponent<MeshFilter>().mesh = mesh;
    o.AddComponent<MeshRenderer>().material = material;
    chunks.push_back(&o);
  }
};

// The renderer's own CPU for a frame in which nothing changed. The driver's
// calls for each drawn item are timed (they are the renderer's to make or
// skip); only the draw calls themselves are left out.
void BM_RendererCpu600Chunks(benchmark::State& state) {
  if (!Window()) {
    state.SkipWithError("no GL context");
    return;
  }
  ChunkScene scene;
  gl::GlRenderer renderer(scene.engine.log);
  renderer.skipDrawCalls = true;
  renderer.Render(scene.engine);  // uploads
  glFinish();
  for (auto _ : state) {
    glFinish();
    renderer.Render(scene.engine);  // the frame before (see the top)
    const auto t0 = std::chrono::steady_clock::now();
    renderer.Render(scene.engine);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  glFinish();
  state.counters["drawn"] = renderer.stats().meshesDrawn;
  state.counters["culled"] = renderer.stats().meshesCulled;
}
BENCHMARK(BM_RendererCpu600Chunks)->Iterations(2000)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A frame as streaming makes them: one chunk gone and one new since the last
// frame, so the scene's structure changed and the draw list is looked over
// again. Only the frame is timed, not making and removing the chunks.
void BM_RendererCpu600ChunksOneStreamed(benchmark::State& state) {
  if (!Window()) {
    state.SkipWithError("no GL context");
    return;
  }
  ChunkScene scene;
  gl::GlRenderer renderer(scene.engine.log);
  renderer.skipDrawCalls = true;
  renderer.Render(scene.engine);
  glFinish();
  for (auto _ : state) {
    GameObject* gone = scene.chunks.front();
    scene.chunks.pop_front();
    scene.engine.Destroy(*gone);
    scene.AddChunk(gone->transform().localPosition);  // the same place, so the same picture every frame
    scene.engine.Step(1.0f / 60.0f);                  // really removes the old one
    glFinish();
    const auto t0 = std::chrono::steady_clock::now();
    renderer.Render(scene.engine);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  glFinish();
  state.counters["drawn"] = renderer.stats().meshesDrawn;
}
BENCHMARK(BM_RendererCpu600ChunksOneStreamed)->Iterations(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The yardstick: the same 600 boxes in flat arrays, a matrix each, culled
// against the same camera and sorted by a material key.
void BM_FlatCullSort600Boxes(benchmark::State& state) {
  std::vector<Vector3> pos(kChunks);
  std::vector<int> key(kChunks);
  for (int i = 0; i < kChunks; ++i) pos[size_t(i)] = ChunkPosition(i), key[size_t(i)] = i % 3;
  const Mat4 proj = Mat4::Perspective(60, 1280.0f / 720.0f, 0.3f, 400);
  const Quaternion camRot = Quaternion::Euler({20, 30, 0});
  std::vector<Mat4> model(kChunks);
  std::vector<int> visible;
  visible.reserve(kChunks);
  for (auto _ : state) {
    const gl::Frustum fr(proj * Mat4::View({0, 24, 0}, camRot));
    visible.clear();
    for (int i = 0; i < kChunks; ++i) {
      model[size_t(i)] = Mat4::TRS(pos[size_t(i)], Quaternion(), Vector3::one());
      Vector3 c, e;
      gl::TransformBounds(model[size_t(i)], Bounds({8, 8, 8}, {16, 16, 16}), c, e);
      if (fr.Intersects(c, e)) visible.push_back(i);
    }
    std::sort(visible.begin(), visible.end(), [&](int a, int b) { return key[size_t(a)] < key[size_t(b)]; });
    benchmark::DoNotOptimize(visible.data());
  }
  state.counters["drawn"] = double(visible.size());
}
BENCHMARK(BM_FlatCullSort600Boxes)->Unit(benchmark::kMicrosecond);

}  // namespace
