#include "world/WorldBoundary.h"

#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/physics/Physics.h"
#include "world/BlockKinds.h"
#include "world/Chunk.h"
#include "world/World.h"

namespace bh {

namespace {

int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

bool Collides(const World& w, int x, int y, int z) { return blocks::IsCube(w.GetBlock(x, y, z)); }

}  // namespace

MeshCollider* WorldBoundary::collider() const { return object_ ? object_->GetComponent<MeshCollider>() : nullptr; }

void WorldBoundary::Refresh(World& w, Vector3 around, uint64_t blockRevision) {
  if (!std::isfinite(around.x) || !std::isfinite(around.y) || !std::isfinite(around.z)) return;
  const int cs = w.chunkSize;
  // The cell of a point: block (x, y, z) spans z - 1 .. z.
  const Vector3Int c{int(std::floor(around.x)), int(std::floor(around.y)), int(std::floor(around.z)) + 1};
  const Vector3Int lo{c.x - kReach, c.y - kReach, c.z - kReach};
  const int n = 2 * kReach + 1;

  // Which chunks of the box are built (their colliders stand for their
  // cells); at most two per axis, as the box is narrower than a chunk.
  const Vector3Int k0{FloorDiv(lo.x, cs), FloorDiv(lo.y, cs), FloorDiv(lo.z, cs)};
  const Vector3Int k1{FloorDiv(lo.x + n - 1, cs), FloorDiv(lo.y + n - 1, cs), FloorDiv(lo.z + n - 1, cs)};
  auto built = [&](int kx, int ky, int kz) {
    if (!w.ChunkExistsAt(kx, ky, kz)) return false;
    Chunk* chunk = w.chunks(kx, ky, kz).get();
    return chunk && chunk->initialized;
  };
  uint64_t coverage = 0;
  int bit = 0;
  for (int kx = k0.x; kx <= k1.x; ++kx)
    for (int ky = k0.y; ky <= k1.y; ++ky)
      for (int kz = k0.z; kz <= k1.z; ++kz, ++bit)
        if (built(kx, ky, kz)) coverage |= uint64_t{1} << bit;
  if (built_ && c == cell_ && coverage == coverage_ && blockRevision == revision_) return;
  built_ = true;
  cell_ = c;
  coverage_ = coverage;
  revision_ = blockRevision;

  if (!object_) {
    GameObject& o = w.gameObject().engine().CreateObject("WorldBoundary");
    o.transform().SetParent(&w.transform(), false);
    auto& mc = o.AddComponent<MeshCollider>();
    mc.hitByRays = false;
    object_ = &o;
    mesh_ = std::make_shared<Mesh>();
  }
  MeshCollider* mc = collider();
  if (!mc) return;

  faces_.assign(size_t(n) * n * n, 0);
  size_t solid = 0;
  for (int kx = k0.x; kx <= k1.x; ++kx)
    for (int ky = k0.y; ky <= k1.y; ++ky)
      for (int kz = k0.z; kz <= k1.z; ++kz) {
        if (built(kx, ky, kz)) continue;
        // The part of this chunk inside the box.
        const int x0 = std::max(lo.x, kx * cs), x1 = std::min(lo.x + n, (kx + 1) * cs);
        const int y0 = std::max(lo.y, ky * cs), y1 = std::min(lo.y + n, (ky + 1) * cs);
        const int z0 = std::max(lo.z, kz * cs), z1 = std::min(lo.z + n, (kz + 1) * cs);
        for (int z = z0; z < z1; ++z)
          for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
              if (!Collides(w, x, y, z)) continue;
              // A face only where the neighbour is open, as a chunk's
              // collider has it: bodies slide along the ground, never catch
              // on the seams between cells.
              uint8_t m = 0;
              if (!Collides(w, x + 1, y, z)) m |= 1u << 0;
              if (!Collides(w, x - 1, y, z)) m |= 1u << 1;
              if (!Collides(w, x, y + 1, z)) m |= 1u << 2;
              if (!Collides(w, x, y - 1, z)) m |= 1u << 3;
              if (!Collides(w, x, y, z + 1)) m |= 1u << 4;
              if (!Collides(w, x, y, z - 1)) m |= 1u << 5;
              if (!m) continue;
              faces_[(size_t(z - lo.z) * n + size_t(y - lo.y)) * n + size_t(x - lo.x)] = m;
              ++solid;
            }
      }
  solid_ = solid;
  if (solid == 0) {
    std::vector<uint8_t> none;
    mc->SetMeshCells(mesh_, {}, {}, none, 0);
    return;
  }
  mc->SetMeshCells(mesh_, {lo.x, lo.y, lo.z - 1}, {n, n, n}, faces_, solid);
}

}  // namespace bh
