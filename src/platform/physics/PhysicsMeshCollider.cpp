// The chunk collider: the solid cells recovered from a collision mesh (or
// given by a builder that knows them), one face mask per cell, and rays that
// walk those cells.
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "platform/engine/Engine.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsShapes.h"
#include "platform/physics/PhysicsState.h"

namespace bh {

using namespace physics;

// Works in two passes: the first turns each triangle into a cell and a face bit, the second sizes
// the dense array to the cells found and merges the bits. Everything is reset first, so a null
// mesh or one without cube faces leaves an empty collider.
void MeshCollider::SetMesh(std::shared_ptr<Mesh> mesh) {
  mesh_ = std::move(mesh);
  faces_.clear();
  dims_ = {};
  cellMin_ = {};
  solidCount_ = 0;
  localBounds_ = Bounds();
  struct Face {
    Vector3Int cell;
    uint8_t bit;
  };
  std::vector<Face> found;
  if (mesh_) {
    const auto& v = mesh_->vertices;
    const auto& t = mesh_->triangles;
    found.reserve(t.size() / 3);
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
      int ia = t[i], ib = t[i + 1], ic = t[i + 2];
      // A triangle with an index outside the vertex list is dropped before anything is read
      // through it.
      if (ia < 0 || ib < 0 || ic < 0 || size_t(ia) >= v.size() || size_t(ib) >= v.size() || size_t(ic) >= v.size())
        continue;
      const Vector3 a = v[ia], b = v[ib], c = v[ic];
      const Vector3 n = Vector3::Cross(b - a, c - a);
      const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
      // The triangle's middle lies inside its face; half a unit against the
      // normal lies inside the solid cell.
      Vector3 mid = (a + b + c) * (1.0f / 3.0f);
      // Bits follow the order FaceMaskLocal documents. A triangle on top of cell (2, 4, 3) has its
      // middle at y 5 and a normal of +y; stepping back half a unit gives 4.5, which floors to 4,
      // with bit value 4.
      uint8_t bit;
      constexpr float kFlat = 1e-4f;
      if (ax > kFlat && ay < kFlat && az < kFlat) {
        bit = n.x > 0 ? 1 : 2;
        mid.x -= n.x > 0 ? 0.5f : -0.5f;
      } else if (ay > kFlat && ax < kFlat && az < kFlat) {
        bit = n.y > 0 ? 4 : 8;
        mid.y -= n.y > 0 ? 0.5f : -0.5f;
      } else if (az > kFlat && ax < kFlat && ay < kFlat) {
        bit = n.z > 0 ? 16 : 32;
        mid.z -= n.z > 0 ? 0.5f : -0.5f;
      } else {
        continue;  // not a cube face: no part of a cell
      }
      found.push_back({{FloorI(mid.x), FloorI(mid.y), FloorI(mid.z)}, bit});
    }
  }
  if (!found.empty()) {
    Vector3Int lo = found[0].cell, hi = found[0].cell;
    for (const Face& f : found) {
      lo = {std::min(lo.x, f.cell.x), std::min(lo.y, f.cell.y), std::min(lo.z, f.cell.z)};
      hi = {std::max(hi.x, f.cell.x), std::max(hi.y, f.cell.y), std::max(hi.z, f.cell.z)};
    }
    cellMin_ = lo;
    dims_ = {hi.x - lo.x + 1, hi.y - lo.y + 1, hi.z - lo.z + 1};
    faces_.assign(size_t(dims_.x) * dims_.y * dims_.z, 0);
    for (const Face& f : found) {
      uint8_t& m = faces_[size_t(((f.cell.z - lo.z) * dims_.y + (f.cell.y - lo.y)) * dims_.x + (f.cell.x - lo.x))];
      // A cell is counted when its first face arrives. The second triangle of a face sets the same
      // bit again, which changes nothing; faces +x and -y together give 1 | 8 = 9.
      if (m == 0) ++solidCount_;
      m |= f.bit;
    }
    localBounds_ = Bounds::FromMinMax(lo.ToVector3(), (hi + Vector3Int{1, 1, 1}).ToVector3());
  }
  // The grid files a collider by its bounds, which have just changed, so it must be filed again or
  // queries would look for it in the old cells.
  if (Engine::HasCurrent() && !IsDestroyed()) PhysicsState::Of(gameObject().engine()).Regrid(this);
}

void MeshCollider::SetMeshCells(std::shared_ptr<Mesh> mesh, Vector3Int cellMin, Vector3Int dims,
                                std::vector<uint8_t>& faces, size_t solidCount) {
  mesh_ = std::move(mesh);
  // Swapped before the checks, so the caller gets the old buffer back even when the new data is
  // refused.
  faces_.swap(faces);
  solidCount_ = solidCount;
  // FaceMaskLocal indexes the array by dims alone, so a size that doesn't match would let it read
  // past the end. Such input leaves the collider empty. The solid count is taken as given, not
  // recounted.
  if (faces_.empty() || dims.x <= 0 || dims.y <= 0 || dims.z <= 0 ||
      faces_.size() != size_t(dims.x) * size_t(dims.y) * size_t(dims.z)) {
    faces_.clear();
    dims_ = {};
    cellMin_ = {};
    solidCount_ = 0;
    localBounds_ = Bounds();
  } else {
    cellMin_ = cellMin;
    dims_ = dims;
    localBounds_ = Bounds::FromMinMax(cellMin.ToVector3(), (cellMin + dims).ToVector3());
  }
  if (Engine::HasCurrent() && !IsDestroyed()) PhysicsState::Of(gameObject().engine()).Regrid(this);
}

Bounds MeshCollider::bounds() const {
  Bounds b = localBounds_;
  b.center += transform().position();
  return b;
}

bool MeshCollider::IsSolidCell(int x, int y, int z) const {
  Vector3 p = transform().position();
  // World cells become local by taking off the object's position, rounded to whole units: with the
  // object at x 16, world cell 18 is local cell 2.
  return FaceMaskLocal(x - Mathf::RoundToInt(p.x), y - Mathf::RoundToInt(p.y), z - Mathf::RoundToInt(p.z)) != 0;
}

// Clips the ray to the box of cells, then steps from cell to cell across the nearest boundary and
// tests the face it enters by. Distances come out in units of the direction's length, so callers
// pass a unit direction, as Physics::Raycast does.
bool MeshCollider::Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const {
  if (faces_.empty()) return false;
  Vector3 pos = transform().position();
  Vector3 o = ray.origin - pos, d = ray.direction;
  Vector3 mn = cellMin_.ToVector3(), mx = mn + dims_.ToVector3();
  // Clip to the cells' box; remember the axis the ray comes in through.
  float t0 = 0, t1 = maxDistance;
  int entryAxis = -1;
  for (int a = 0; a < 3; ++a) {
    // A ray parallel to this axis never crosses its planes, so it either lies between them or
    // misses. This also keeps the division below away from zero.
    if (std::fabs(d[a]) < kEps) {
      if (o[a] < mn[a] || o[a] > mx[a]) return false;
      continue;
    }
    float ta = (mn[a] - o[a]) / d[a], tb = (mx[a] - o[a]) / d[a];
    if (ta > tb) std::swap(ta, tb);
    if (ta > t0) {
      t0 = ta;
      entryAxis = a;
    }
    t1 = std::min(t1, tb);
  }
  if (t0 > t1) return false;
  int lo[3] = {cellMin_.x, cellMin_.y, cellMin_.z};
  int hi[3] = {cellMin_.x + dims_.x - 1, cellMin_.y + dims_.y - 1, cellMin_.z + dims_.z - 1};
  Vector3 p = o + d * t0;
  int cell[3], step[3];
  float tMax[3], tDelta[3];
  for (int a = 0; a < 3; ++a) {
    cell[a] = std::clamp(FloorI(p[a]), lo[a], hi[a]);
    if (std::fabs(d[a]) < kEps) {
      step[a] = 0;
      tMax[a] = tDelta[a] = Mathf::Infinity;
      continue;
    }
    step[a] = d[a] > 0 ? 1 : -1;
    // Rounding can put the entry point just outside or in the next cell, so on the entry axis the
    // cell is set to the outermost one directly.
    if (a == entryAxis) cell[a] = step[a] > 0 ? lo[a] : hi[a];
    // Distance along the ray to the next boundary on this axis, and below it the distance between
    // boundaries. From 0.25 with direction 0.5 the first is at 1.5 and the others follow every 2.
    tMax[a] = (float(cell[a] + (step[a] > 0 ? 1 : 0)) - o[a]) / d[a];
    tDelta[a] = 1.0f / std::fabs(d[a]);
  }
  auto report = [&](int axis, float t) {
    hit.distance = std::max(t, 0.0f);
    hit.point = ray.GetPoint(hit.distance);
    hit.normal = Vector3{};
    hit.normal[axis] = step[axis] > 0 ? -1.0f : 1.0f;
    hit.collider = const_cast<MeshCollider*>(this);
    return true;
  };
  // Faces are one-sided: a ray hits a face only when it crosses it against
  // its normal, from the air into the solid cell.
  auto faceFacing = [&](int axis) { return uint8_t(1u << (axis * 2 + (step[axis] > 0 ? 1 : 0))); };
  // Only a ray that came in from outside has an entry face to test here. One that starts within
  // the box has crossed nothing yet, so the cell it starts in gives no hit.
  if (entryAxis >= 0 && (FaceMaskLocal(cell[0], cell[1], cell[2]) & faceFacing(entryAxis)))
    return report(entryAxis, t0);
  while (true) {
    int a = tMax[0] < tMax[1] ? (tMax[0] < tMax[2] ? 0 : 2) : (tMax[1] < tMax[2] ? 1 : 2);
    float t = tMax[a];
    if (t > t1) return false;
    cell[a] += step[a];
    if (cell[a] < lo[a] || cell[a] > hi[a]) return false;
    // Moved on before the face test, so the next round compares the boundary after this one; t
    // keeps the distance of the crossing just made.
    tMax[a] += tDelta[a];
    if (FaceMaskLocal(cell[0], cell[1], cell[2]) & faceFacing(a)) return report(a, t);
  }
}

}  // namespace bh
