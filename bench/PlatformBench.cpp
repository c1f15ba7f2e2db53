// Physics queries in a sandbox-sized world: 2,000 chunk colliders, each with
// a terrain surface of a few hundred faces.
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/engine/Engine.h"
#include "platform/physics/Physics.h"

namespace {

using namespace bh;

// A chunk's collision mesh for a rolling surface: a column per (x, z) whose
// top lies at `top`, faces only where a cell meets air inside the chunk.
std::shared_ptr<Mesh> SurfaceMesh(int seed) {
  auto m = std::make_shared<Mesh>();
  auto face = [&](Vector3 s, Vector3 e1, Vector3 e2) {
    int c = int(m->vertices.size());
    m->vertices.insert(m->vertices.end(), {s, s + e1, s + e2, s + e1 + e2});
    m->triangles.insert(m->triangles.end(), {c, c + 1, c + 2, c + 3, c + 2, c + 1});
  };
  auto top = [&](int x, int z) { return 6 + ((x * 7 + z * 13 + seed * 5) % 5); };
  for (int x = 0; x < 16; ++x)
    for (int z = 1; z <= 16; ++z) {
      int h = top(x, z);
      float fx = float(x), fz = float(z);
      face({fx, float(h) + 1, fz}, {1, 0, 0}, {0, 0, -1});
      // Sides where the neighbour column is lower.
      for (int y = 0; y <= h; ++y) {
        float fy = float(y);
        if (x > 0 && top(x - 1, z) < y) face({fx, fy, fz}, {0, 1, 0}, {0, 0, -1});
        if (x < 15 && top(x + 1, z) < y) face({fx + 1, fy + 1, fz}, {0, -1, 0}, {0, 0, -1});
      }
    }
  return m;
}

struct World2000 {
  Engine engine;
  std::vector<MeshCollider*> chunks;
  CharacterController* body = nullptr;
  World2000() {
    // 20 x 5 x 20 chunks.
    for (int cx = 0; cx < 20; ++cx)
      for (int cy = 0; cy < 5; ++cy)
        for (int cz = 0; cz < 20; ++cz) {
          GameObject& o = engine.CreateObject("Chunk");
          o.tag = "Chunk";
          o.transform().SetPosition({cx * 16.0f, cy * 16.0f, cz * 16.0f});
          auto& mc = o.AddComponent<MeshCollider>();
          mc.SetMesh(SurfaceMesh(cx + cy + cz));
          chunks.push_back(&mc);
        }
    GameObject& p = engine.CreateObject("Player");
    body = &p.AddComponent<CharacterController>();
    body->radius = 0.4f;
    p.transform().SetPosition({160.5f, 64 + 12, 160.5f});
    body->Move({0, -20, 0});
    engine.Step(0.02f);
  }
};

World2000& Shared() {
  static World2000 w;
  return w;
}

void BM_PhysicsRaycastReach(benchmark::State& state) {
  // The targeting ray: 5 units from the eye, slanted down.
  World2000& w = Shared();
  Vector3 eye = w.body->transform().position() + Vector3{0, 0.7f, 0};
  Vector3 dir = Vector3{1, -0.6f, 0.4f}.normalized();
  RaycastHit hit;
  for (auto _ : state) benchmark::DoNotOptimize(Physics::Raycast(eye, dir, hit, 5.0f));
}
BENCHMARK(BM_PhysicsRaycastReach);

void BM_PhysicsRaycastUnlimitedDown(benchmark::State& state) {
  // The floor ray: straight down, no length limit, from above the world.
  World2000& w = Shared();
  RaycastHit hit;
  for (auto _ : state) benchmark::DoNotOptimize(Physics::Raycast({150.5f, 500, 170.5f}, Vector3::down(), hit));
  (void)w;
}
BENCHMARK(BM_PhysicsRaycastUnlimitedDown);

void BM_PhysicsRaycastAcrossWorld(benchmark::State& state) {
  // A long level ray over the whole world that hits nothing: the worst case.
  World2000& w = Shared();
  RaycastHit hit;
  for (auto _ : state) benchmark::DoNotOptimize(Physics::Raycast({-10, 79.5f, 3.5f}, Vector3::right(), hit));
  (void)w;
}
BENCHMARK(BM_PhysicsRaycastAcrossWorld);

void BM_PhysicsCapsuleMoveRunning(benchmark::State& state) {
  // One motor step at running speed with the downward push, back and forth.
  World2000& w = Shared();
  Vector3 motion = Vector3{11, -0.75f * 11, 0} * 0.02f;
  int i = 0;
  for (auto _ : state) {
    Vector3 m = (i++ / 50) % 2 ? Vector3{-motion.x, motion.y, motion.z} : motion;
    benchmark::DoNotOptimize(w.body->Move(m));
  }
}
BENCHMARK(BM_PhysicsCapsuleMoveRunning);

void BM_PhysicsSetMesh(benchmark::State& state) {
  // Rebuilding one chunk's collider after a block change.
  World2000& w = Shared();
  auto mesh = SurfaceMesh(3);
  state.counters["faces"] = double(mesh->triangles.size() / 6);
  for (auto _ : state) w.chunks[777]->SetMesh(mesh);
}
BENCHMARK(BM_PhysicsSetMesh);

void BM_PhysicsFixedStep(benchmark::State& state) {
  // The physics part of one fixed step with 2,000 chunks and one body.
  World2000& w = Shared();
  for (auto _ : state) Physics::Step(w.engine, 0.02f);
}
BENCHMARK(BM_PhysicsFixedStep);

}  // namespace
