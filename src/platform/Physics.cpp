// Our own physics. Everything is axis-aligned: boxes ignore rotation, chunk
// colliders are unit cells on the integer grid, the character body is an
// upright capsule. That is all the game's worlds are made of, and it keeps
// every test exact.
#include "platform/Physics.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "platform/Engine.h"
#include "platform/PhysicsState.h"

namespace bh {

namespace {

constexpr float kEps = 1e-6f;
// Gap left between a body and what it was pushed out of; big enough to
// survive float rounding at the far side of a large world.
constexpr float kSeparation = 1e-3f;

Vector3 Min3(Vector3 a, Vector3 b) { return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)}; }
Vector3 Max3(Vector3 a, Vector3 b) { return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)}; }

// Ray against an axis-aligned box, slab by slab. A ray that starts inside
// the box does not hit it, so a body's own ray passes out of it.
bool RayBox(Vector3 o, Vector3 d, Vector3 mn, Vector3 mx, float maxDistance, float& tHit, Vector3& normal) {
  // Starts below zero, not at it, so a box entered behind the origin gives a negative t0 and is
  // refused at the end; that is how a ray from inside misses.
  float t0 = -Mathf::Infinity, t1 = Mathf::Infinity;
  int axis = -1;
  float sign = 0;
  for (int a = 0; a < 3; ++a) {
    if (std::fabs(d[a]) < kEps) {
      if (o[a] < mn[a] || o[a] > mx[a]) return false;
      continue;
    }
    float inv = 1.0f / d[a];
    float ta = (mn[a] - o[a]) * inv, tb = (mx[a] - o[a]) * inv;
    float s = -1.0f;  // entering through the min face: normal points to -axis
    if (ta > tb) {
      std::swap(ta, tb);
      s = 1.0f;
    }
    // The ray is inside the box only once it has entered all three slabs, so the latest entry is
    // the hit and its axis gives the normal. Entries at 2, 5 and 3 hit at 5 on the second axis, if
    // no slab is left before that.
    if (ta > t0) {
      t0 = ta;
      axis = a;
      sign = s;
    }
    t1 = std::min(t1, tb);
    if (t0 > t1) return false;
  }
  if (axis < 0 || t0 < 0 || t0 > maxDistance) return false;
  tHit = t0;
  normal = Vector3{};
  normal[axis] = sign;
  return true;
}

// Closest points of a vertical segment (x, z fixed, y in [y0, y1]) and a box.
float SegmentBoxDistance(Vector3 c, float y0, float y1, Vector3 mn, Vector3 mx, Vector3& onBox, Vector3& onSeg) {
  float qx = Mathf::Clamp(c.x, mn.x, mx.x), qz = Mathf::Clamp(c.z, mn.z, mx.z);
  float sy, qy;
  // Three cases: segment below the box, above it, or overlapping it in height. In the last both
  // points share one y, so the distance is purely horizontal, and zero when the segment runs
  // through the box.
  if (y1 < mn.y) {
    sy = y1;
    qy = mn.y;
  } else if (y0 > mx.y) {
    sy = y0;
    qy = mx.y;
  } else {
    sy = qy = Mathf::Clamp(c.y, std::max(y0, mn.y), std::min(y1, mx.y));
  }
  onBox = {qx, qy, qz};
  onSeg = {c.x, sy, c.z};
  return (onSeg - onBox).magnitude();
}

// Ray against an upright capsule; no hit from inside.
bool RayCapsule(Vector3 o, Vector3 d, Vector3 c, float hs, float r, float maxDistance, float& tHit, Vector3& normal) {
  float y0 = c.y - hs, y1 = c.y + hs;
  auto distToSeg = [&](Vector3 p) {
    Vector3 q{c.x, Mathf::Clamp(p.y, y0, y1), c.z};
    return (p - q).magnitude();
  };
  if (distToSeg(o) < r) return false;
  float best = Mathf::Infinity;
  // The side: a circle in x-z, hit height inside the segment.
  float ox = o.x - c.x, oz = o.z - c.z;
  float a = d.x * d.x + d.z * d.z;
  if (a > kEps) {
    float b = 2 * (ox * d.x + oz * d.z), cc = ox * ox + oz * oz - r * r;
    float disc = b * b - 4 * a * cc;
    if (disc >= 0) {
      float t = (-b - std::sqrt(disc)) / (2 * a);
      float y = o.y + d.y * t;
      if (t >= 0 && y >= y0 && y <= y1) best = t;
    }
  }
  // The two caps.
  for (float cy : {y0, y1}) {
    // Each cap is tested as a whole sphere. Its inner half lies within the capsule, so the ray
    // meets the side or the other cap no later, and the smaller t wins. The formula leaves out the
    // squared length of d, so d must be a unit vector.
    Vector3 m = o - Vector3{c.x, cy, c.z};
    float b = Vector3::Dot(m, d), cc = m.sqrMagnitude() - r * r;
    float disc = b * b - cc;
    if (disc < 0) continue;
    float t = -b - std::sqrt(disc);
    if (t >= 0 && t < best) best = t;
  }
  if (best > maxDistance || !std::isfinite(best)) return false;
  tHit = best;
  Vector3 p = o + d * best;
  normal = (p - Vector3{c.x, Mathf::Clamp(p.y, y0, y1), c.z}).normalized();
  return true;
}

// Floor, because a plain cast rounds toward zero and would put -0.5 in cell 0 instead of -1.
int FloorI(float v) { return static_cast<int>(std::floor(v)); }

// Grid cell of a coordinate; held inside the range the grid keys can carry,
// so a huge or infinite query box cannot overflow the conversion.
int GridCoord(float v) {
  constexpr float kLimit = float(1 << 19);
  float c = std::floor(v / PhysicsState::kGridCell);
  // Written as a negated comparison so that NaN lands here too; casting NaN to int is undefined.
  if (!(c > -kLimit)) return -(1 << 19);
  if (c > kLimit) return 1 << 19;
  return static_cast<int>(c);
}

bool Finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

// ---- the registry ---------------------------------------------------------------

PhysicsState& PhysicsState::Of(Engine& engine) {
  // Made on first use and kept by the engine, so each engine has its own registry and the listener
  // is added once.
  if (!engine.physicsState) {
    auto state = std::make_shared<PhysicsState>();
    engine.AddFrameListener(state.get());
    engine.physicsState = state;
  }
  return *static_cast<PhysicsState*>(engine.physicsState.get());
}

uint64_t PhysicsState::Key(int x, int y, int z) {
  // Each coordinate gets 21 bits, shifted up by 2^20 so negatives pack as positives: -1 becomes
  // 1048575. GridCoord stays within 2^19 either way, so no two of its cells share a key.
  auto u = [](int v) { return uint64_t(uint32_t(v + (1 << 20)) & 0x1fffff); };
  return u(x) | (u(y) << 21) | (u(z) << 42);
}

// Runs inside the Collider constructor, when the derived part does not exist yet and bounds()
// cannot be asked. So the slot starts in the loose list, which Candidates and Raycast go through
// in full.
void PhysicsState::Add(Collider* c) {
  int slot;
  if (!freeSlots.empty()) {
    slot = freeSlots.back();
    freeSlots.pop_back();
  } else {
    slot = static_cast<int>(entries.size());
    entries.emplace_back();
    stamps.push_back(0);
  }
  Entry& e = entries[slot];
  e = Entry{};
  e.collider = c;
  e.life = c->life();
  e.used = true;
  c->physicsSlot_ = slot;
  loose.push_back(slot);
}

// Uses the cell range stored at insertion and not the present bounds, so it works after the
// collider moved or died. Empty cells are dropped from the map.
void PhysicsState::GridRemove(int slot) {
  Entry& e = entries[slot];
  if (!e.inGrid) return;
  for (int x = e.g0.x; x <= e.g1.x; ++x)
    for (int y = e.g0.y; y <= e.g1.y; ++y)
      for (int z = e.g0.z; z <= e.g1.z; ++z) {
        auto it = grid.find(Key(x, y, z));
        if (it == grid.end()) continue;
        auto& v = it->second;
        v.erase(std::remove(v.begin(), v.end(), slot), v.end());
        if (v.empty()) grid.erase(it);
      }
  e.inGrid = false;
}

// The slot must be out of the grid already, or it would be listed twice. The bounds are remembered
// so that Sweep can tell when the collider has moved.
void PhysicsState::GridInsert(int slot) {
  Entry& e = entries[slot];
  Bounds b = e.collider->bounds();
  e.gridBounds = b;
  e.g0 = {GridCoord(b.min().x), GridCoord(b.min().y), GridCoord(b.min().z)};
  e.g1 = {GridCoord(b.max().x), GridCoord(b.max().y), GridCoord(b.max().z)};
  for (int x = e.g0.x; x <= e.g1.x; ++x)
    for (int y = e.g0.y; y <= e.g1.y; ++y)
      for (int z = e.g0.z; z <= e.g1.z; ++z) grid[Key(x, y, z)].push_back(slot);
  // The extent only limits the search of queries. GridRemove does not shrink it, so it may be
  // wider than the filled cells, which costs time but loses no hit.
  if (!haveExtent) {
    extentMin = e.g0;
    extentMax = e.g1;
    haveExtent = true;
  } else {
    extentMin = {std::min(extentMin.x, e.g0.x), std::min(extentMin.y, e.g0.y), std::min(extentMin.z, e.g0.z)};
    extentMax = {std::max(extentMax.x, e.g1.x), std::max(extentMax.y, e.g1.y), std::max(extentMax.z, e.g1.z)};
  }
  e.inGrid = true;
}

// Moves a collider from the loose list into the grid, or files it again under new cells. The slot
// is checked against the pointer first, so a collider that holds no entry here is left alone.
void PhysicsState::Regrid(Collider* c) {
  int slot = c->physicsSlot_;
  if (slot < 0 || slot >= int(entries.size()) || entries[slot].collider != c) return;
  Entry& e = entries[slot];
  if (e.inGrid) {
    GridRemove(slot);
  } else {
    loose.erase(std::remove(loose.begin(), loose.end(), slot), loose.end());
  }
  GridInsert(slot);
}

void PhysicsState::Sweep() {
  // A slice of the registry a step: dead colliders leave (queries already
  // skip them), and chunk colliders that moved are filed again. Chunks do
  // not move in play, so a world of 2,000 is gone through every few steps
  // and a small world every step.
  int n = int(entries.size());
  int budget = std::min(n, kSweepPerStep);
  for (int k = 0; k < budget; ++k) {
    int slot = moveCursor++ % n;
    Entry& e = entries[slot];
    if (!e.used) continue;
    // The collider pointer may dangle from here on, so only stored values are used: the life
    // token, the grid flag and the cell range.
    if (e.life.expired()) {
      if (e.inGrid)
        GridRemove(slot);
      else
        loose.erase(std::remove(loose.begin(), loose.end(), slot), loose.end());
      e = Entry{};
      freeSlots.push_back(slot);
      continue;
    }
    if (!e.inGrid) continue;
    Bounds b = e.collider->bounds();
    if (b.center != e.gridBounds.center || b.extents != e.gridBounds.extents) {
      GridRemove(slot);
      GridInsert(slot);
    }
  }
  if (moveCursor >= n) moveCursor = 0;
  bodies.erase(std::remove_if(bodies.begin(), bodies.end(), [](const BodyEntry& b) { return b.life.expired(); }),
               bodies.end());
  controllers.erase(
      std::remove_if(controllers.begin(), controllers.end(), [](const auto& c) { return c.second.expired(); }),
      controllers.end());
}

// Raising the number marks all slots as unvisited without touching them. On overflow the old
// stamps are wiped, or one left from long ago could match; 0 stays reserved for never visited.
uint32_t PhysicsState::NextStamp() {
  if (++stamp == 0) {
    std::fill(stamps.begin(), stamps.end(), 0);
    stamp = 1;
  }
  return stamp;
}

// A coarse answer: the result holds the live loose colliders and those filed in cells the box
// touches, so callers must still test the shape. A collider appears once, even when it spans
// several cells.
std::vector<Collider*> PhysicsState::Candidates(const Bounds& box) {
  std::vector<Collider*> out;
  uint32_t s = NextStamp();
  auto take = [&](int slot) {
    if (stamps[slot] == s) return;
    stamps[slot] = s;
    Entry& e = entries[slot];
    if (!e.used || e.life.expired()) return;
    if (!e.collider->IsLive()) return;
    out.push_back(e.collider);
  };
  for (int slot : loose) take(slot);
  if (haveExtent) {
    Vector3Int a{GridCoord(box.min().x), GridCoord(box.min().y), GridCoord(box.min().z)};
    Vector3Int b{GridCoord(box.max().x), GridCoord(box.max().y), GridCoord(box.max().z)};
    a = {std::max(a.x, extentMin.x), std::max(a.y, extentMin.y), std::max(a.z, extentMin.z)};
    b = {std::min(b.x, extentMax.x), std::min(b.y, extentMax.y), std::min(b.z, extentMax.z)};
    for (int x = a.x; x <= b.x; ++x)
      for (int y = a.y; y <= b.y; ++y)
        for (int z = a.z; z <= b.z; ++z) {
          auto it = grid.find(Key(x, y, z));
          if (it == grid.end()) continue;
          for (int slot : it->second) take(slot);
        }
  }
  return out;
}

bool PhysicsState::Raycast(Vector3 origin, Vector3 dir, float maxDistance, bool hitTriggers, RaycastHit& best) {
  bool found = false;
  best.distance = maxDistance;
  Ray ray;
  ray.origin = origin;
  ray.direction = dir;
  uint32_t s = NextStamp();
  auto test = [&](int slot) {
    if (stamps[slot] == s) return;
    stamps[slot] = s;
    Entry& e = entries[slot];
    if (!e.used || e.life.expired()) return;
    Collider* c = e.collider;
    if (!c->IsLive() || (c->isTrigger && !hitTriggers)) return;
    RaycastHit h;
    if (c->Raycast(ray, found ? best.distance : maxDistance, h) && (!found || h.distance < best.distance)) {
      best = h;
      found = true;
    }
  };
  for (int slot : loose) test(slot);
  if (!haveExtent) return found;
  // Walk the grid cells the ray crosses inside the filled extent, nearest
  // first, and stop once the best hit lies before the next cell.
  Vector3 mn = extentMin.ToVector3() * kGridCell, mx = (extentMax.ToVector3() + Vector3::one()) * kGridCell;
  float t0 = 0, t1 = maxDistance;
  for (int a = 0; a < 3; ++a) {
    if (std::fabs(dir[a]) < kEps) {
      // Returns found and not false, because a loose collider may have been hit already.
      if (origin[a] < mn[a] || origin[a] > mx[a]) return found;
      continue;
    }
    float ta = (mn[a] - origin[a]) / dir[a], tb = (mx[a] - origin[a]) / dir[a];
    if (ta > tb) std::swap(ta, tb);
    t0 = std::max(t0, ta);
    t1 = std::min(t1, tb);
  }
  if (t0 > t1) return found;
  Vector3 p = origin + dir * t0;
  int cell[3], step[3];
  float tMax[3], tDelta[3];
  for (int a = 0; a < 3; ++a) {
    int lo = a == 0 ? extentMin.x : a == 1 ? extentMin.y : extentMin.z;
    int hi = a == 0 ? extentMax.x : a == 1 ? extentMax.y : extentMax.z;
    cell[a] = std::clamp(GridCoord(p[a]), lo, hi);
    if (std::fabs(dir[a]) < kEps) {
      step[a] = 0;
      tMax[a] = tDelta[a] = Mathf::Infinity;
    } else {
      step[a] = dir[a] > 0 ? 1 : -1;
      float boundary = (cell[a] + (step[a] > 0 ? 1 : 0)) * kGridCell;
      // Measured from the origin and not from p, so it compares directly with t1 and
      // best.distance. For a ray along +x from 0 in cell 0 this is one kGridCell, and tDelta adds
      // one more for each further cell.
      tMax[a] = (boundary - origin[a]) / dir[a];
      tDelta[a] = kGridCell / std::fabs(dir[a]);
    }
  }
  while (true) {
    auto it = grid.find(Key(cell[0], cell[1], cell[2]));
    if (it != grid.end())
      for (int slot : it->second) test(slot);
    int a = tMax[0] < tMax[1] ? (tMax[0] < tMax[2] ? 0 : 2) : (tMax[1] < tMax[2] ? 1 : 2);
    float tExit = tMax[a];
    // A collider can reach across cells, so a hit found here may lie beyond this cell, with a
    // nearer one still waiting in the next. A hit ends the walk only when it is no farther than
    // the cell's exit.
    if (found && best.distance <= tExit) break;
    if (tExit > t1) break;
    cell[a] += step[a];
    tMax[a] += tDelta[a];
    int lo = a == 0 ? extentMin.x : a == 1 ? extentMin.y : extentMin.z;
    int hi = a == 0 ? extentMax.x : a == 1 ? extentMax.y : extentMax.z;
    if (cell[a] < lo || cell[a] > hi) break;
  }
  return found;
}

// ---- colliders ------------------------------------------------------------------

Collider::Collider() {
  // Without a current engine the collider stays out of the registry, and queries do not find it.
  if (Engine::HasCurrent()) PhysicsState::Of(Engine::Current()).Add(this);
}

CharacterController::CharacterController() {
  if (Engine::HasCurrent()) PhysicsState::Of(Engine::Current()).controllers.push_back({this, life()});
}

Rigidbody::Rigidbody() {
  if (Engine::HasCurrent()) PhysicsState::Of(Engine::Current()).bodies.push_back({this, life()});
}

Transform* RaycastHit::transform() const { return collider ? &collider->transform() : nullptr; }

bool Collider::IsLive() const {
  // An object asked to be destroyed still collides until the end of the
  // frame, as everything else about it still works until then.
  return enabled && !IsDestroyed() && !gameObject().IsDestroyed() && gameObject().activeInHierarchy();
}

Bounds BoxCollider::bounds() const {
  // Scale stretches the box (a flipped axis must not turn it inside out);
  // rotation is ignored, as the header says.
  Vector3 s = transform().lossyScale();
  // The offset keeps the sign of the scale and the size drops it: with x scale -2, centre 1 and
  // size 3, the box is 6 wide around -2.
  Vector3 a{std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
  return Bounds(transform().position() + Vector3::Scale(center, s), Vector3::Scale(size, a));
}

bool BoxCollider::Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const {
  Bounds b = bounds();
  float t;
  Vector3 n;
  if (!RayBox(ray.origin, ray.direction, b.min(), b.max(), maxDistance, t, n)) return false;
  hit.distance = t;
  hit.point = ray.GetPoint(t);
  hit.normal = n;
  hit.collider = const_cast<BoxCollider*>(this);
  return true;
}

// Rebuilds the solid cells from the mesh's faces: each axis-aligned triangle marks one side of one
// unit cell. A first pass collects the marks, since the array can only be sized once the lowest
// and highest cells are known.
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
      if (ia < 0 || ib < 0 || ic < 0 || size_t(ia) >= v.size() || size_t(ib) >= v.size() || size_t(ic) >= v.size())
        continue;
      const Vector3 a = v[ia], b = v[ib], c = v[ic];
      const Vector3 n = Vector3::Cross(b - a, c - a);
      const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
      // The triangle's middle lies inside its face; half a unit against the
      // normal lies inside the solid cell.
      Vector3 mid = (a + b + c) * (1.0f / 3.0f);
      uint8_t bit;
      constexpr float kFlat = 1e-4f;
      if (ax > kFlat && ay < kFlat && az < kFlat) {
        // Bits run +x, -x, +y, -y, +z, -z from 1 to 32; the raycast and the capsule push-out
        // depend on this order. An upward triangle at height 5 sets 4, and its middle drops to
        // 4.5, which floors to cell 4.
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
      // x runs fastest, then y, then z. The two triangles of a square mark the same byte, so the
      // cell is counted only on its first mark.
      uint8_t& m = faces_[size_t(((f.cell.z - lo.z) * dims_.y + (f.cell.y - lo.y)) * dims_.x + (f.cell.x - lo.x))];
      if (m == 0) ++solidCount_;
      m |= f.bit;
    }
    localBounds_ = Bounds::FromMinMax(lo.ToVector3(), (hi + Vector3Int{1, 1, 1}).ToVector3());
  }
  // The bounds changed, so the grid cells must follow at once; this is also what first takes the
  // collider out of the loose list.
  if (Engine::HasCurrent() && !IsDestroyed()) PhysicsState::Of(gameObject().engine()).Regrid(this);
}

// Takes ready-made cells in place of reading the triangles. faces must have the layout and bits
// that SetMesh builds. It is swapped, so the caller is left with the old array.
void MeshCollider::SetMeshCells(std::shared_ptr<Mesh> mesh, Vector3Int cellMin, Vector3Int dims,
                                std::vector<uint8_t>& faces, size_t solidCount) {
  mesh_ = std::move(mesh);
  faces_.swap(faces);
  solidCount_ = solidCount;
  // An array whose size does not match dims would break the indexing, so it leaves a collider with
  // no cells.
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
  // Rounded, so a chunk at 15.9999 still counts as 16 and world cell 18 becomes local cell 2.
  return FaceMaskLocal(x - Mathf::RoundToInt(p.x), y - Mathf::RoundToInt(p.y), z - Mathf::RoundToInt(p.z)) != 0;
}

bool MeshCollider::Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const {
  if (faces_.empty()) return false;
  Vector3 pos = transform().position();
  Vector3 o = ray.origin - pos, d = ray.direction;
  Vector3 mn = cellMin_.ToVector3(), mx = mn + dims_.ToVector3();
  // Clip to the cells' box; remember the axis the ray comes in through.
  float t0 = 0, t1 = maxDistance;
  // Stays -1 when the ray starts inside the cells' box; then no outer face is crossed and the
  // first cell is left untested.
  int entryAxis = -1;
  for (int a = 0; a < 3; ++a) {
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
    if (a == entryAxis) cell[a] = step[a] > 0 ? lo[a] : hi[a];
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
  // A ray moving along +x looks for bit 1 << 1 = 2, the -x face, and passes a +x face from behind.
  // The entry cell needs its own test because the loop tests a cell only after stepping into it.
  if (entryAxis >= 0 && (FaceMaskLocal(cell[0], cell[1], cell[2]) & faceFacing(entryAxis)))
    return report(entryAxis, t0);
  while (true) {
    int a = tMax[0] < tMax[1] ? (tMax[0] < tMax[2] ? 0 : 2) : (tMax[1] < tMax[2] ? 1 : 2);
    float t = tMax[a];
    if (t > t1) return false;
    cell[a] += step[a];
    if (cell[a] < lo[a] || cell[a] > hi[a]) return false;
    tMax[a] += tDelta[a];
    if (FaceMaskLocal(cell[0], cell[1], cell[2]) & faceFacing(a)) return report(a, t);
  }
}

// ---- the character body -----------------------------------------------------------

Bounds CharacterController::bounds() const {
  return Bounds(transform().position() + center, {radius * 2, std::max(height, radius * 2), radius * 2});
}

bool CharacterController::Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const {
  // Half the length of the capsule's spine: height 1.8 and radius 0.3 give 0.6. A body shorter
  // than its diameter gets 0 and becomes a sphere.
  float hs = std::max(0.0f, height * 0.5f - radius);
  float t;
  Vector3 n;
  if (!RayCapsule(ray.origin, ray.direction, transform().position() + center, hs, radius, maxDistance, t, n))
    return false;
  hit.distance = t;
  hit.point = ray.GetPoint(t);
  hit.normal = n;
  hit.collider = const_cast<CharacterController*>(this);
  return true;
}

// Turns the colliders near a region into plain boxes and capsules for Move. self is left out, or
// the body would be pushed out of itself, and triggers do not block.
void PhysicsState::GatherObstacles(const Bounds& region, const GameObject* self, std::vector<Obstacle>& out) {
  out.clear();
  Vector3 rmin = region.min(), rmax = region.max();
  for (Collider* c : Candidates(region)) {
    if (c->isTrigger || &c->gameObject() == self) continue;
    if (auto* mc = dynamic_cast<MeshCollider*>(c)) {
      Vector3 pos = mc->transform().position();
      Vector3Int lo = mc->cellMin(), dims = mc->cellDims();
      // Only cells inside both the region and the mesh are read. Without overlap, or with no cells
      // at all, a range ends before it starts and nothing is added.
      int x0 = std::max(lo.x, FloorI(rmin.x - pos.x)), x1 = std::min(lo.x + dims.x - 1, FloorI(rmax.x - pos.x));
      int y0 = std::max(lo.y, FloorI(rmin.y - pos.y)), y1 = std::min(lo.y + dims.y - 1, FloorI(rmax.y - pos.y));
      int z0 = std::max(lo.z, FloorI(rmin.z - pos.z)), z1 = std::min(lo.z + dims.z - 1, FloorI(rmax.z - pos.z));
      for (int z = z0; z <= z1; ++z)
        for (int y = y0; y <= y1; ++y)
          for (int x = x0; x <= x1; ++x)
            if (uint8_t m = mc->FaceMaskLocal(x, y, z)) {
              Vector3 cmin = pos + Vector3{float(x), float(y), float(z)};
              out.push_back({cmin, cmin + Vector3::one(), m, c, false, {}, 0, 0});
            }
    } else if (auto* cc = dynamic_cast<CharacterController*>(c)) {
      float hs = std::max(0.0f, cc->height * 0.5f - cc->radius);
      Bounds b = cc->bounds();
      // b is a box around the body, but the capsule flag makes CapsulePenetration use the spine
      // and radius instead.
      out.push_back({b.min(), b.max(), 0x3f, c, true, cc->transform().position() + cc->center, hs, cc->radius});
    } else {
      Bounds b = c->bounds();
      out.push_back({b.min(), b.max(), 0x3f, c, false, {}, 0, 0});
    }
  }
}

namespace {

// How far an upright capsule sinks into an obstacle and which way it leaves.
bool CapsulePenetration(Vector3 c, float hs, float r, const Obstacle& ob, Vector3& normal, float& depth,
                        Vector3& point) {
  float y0 = c.y - hs, y1 = c.y + hs;
  if (ob.capsule) {
    float oy0 = ob.capCenter.y - ob.capHalf, oy1 = ob.capCenter.y + ob.capHalf;
    // dy stays 0 while the two spines overlap in height, so the push is level; otherwise it is the
    // signed gap between the nearest ends.
    float dy = 0, sy = c.y, qy = ob.capCenter.y;
    if (y1 < oy0) {
      dy = y1 - oy0;
      sy = y1;
      qy = oy0;
    } else if (y0 > oy1) {
      dy = y0 - oy1;
      sy = y0;
      qy = oy1;
    }
    Vector3 diff{c.x - ob.capCenter.x, dy, c.z - ob.capCenter.z};
    float dist = diff.magnitude(), rr = r + ob.capRadius;
    if (dist >= rr) return false;
    normal = dist > kEps ? diff / dist : Vector3::right();
    depth = rr - dist;
    point = Vector3{ob.capCenter.x, qy, ob.capCenter.z} + normal * ob.capRadius;
    (void)sy;
    return true;
  }
  Vector3 onBox, onSeg;
  float dist = SegmentBoxDistance(c, y0, y1, ob.min, ob.max, onBox, onSeg);
  if (dist >= r) return false;
  // Spine outside the box: push straight away from the nearest point by what the radius overlaps.
  // Radius 0.3 at distance 0.25 gives depth 0.05.
  if (dist > 1e-5f) {
    normal = (onSeg - onBox) / dist;
    depth = r - dist;
    point = onBox;
    return true;
  }
  // The capsule's spine is inside the box: leave through the nearest face
  // that is really there (a cell's faces shared with solid neighbours are not).
  float bestDepth = Mathf::Infinity;
  int bestBit = -1;
  // The way out through each side, in the order of the face bits. With the box at x 0..1, the body
  // at 0.9 and r 0.3, +x needs 0.4 and -x needs 1.2, so of these two +x wins if that face is open.
  float need[6] = {ob.max.x - c.x + r, c.x - ob.min.x + r, ob.max.y - y0 + r,
                   y1 - ob.min.y + r,  ob.max.z - c.z + r, c.z - ob.min.z + r};
  for (int bit = 0; bit < 6; ++bit) {
    if (!(ob.faces & (1u << bit)) && ob.faces != 0) continue;
    if (need[bit] < bestDepth) {
      bestDepth = need[bit];
      bestBit = bit;
    }
  }
  if (bestBit < 0) return false;
  normal = Vector3{};
  normal[bestBit / 2] = (bestBit % 2 == 0) ? 1.0f : -1.0f;
  depth = bestDepth;
  point = onBox;
  return true;
}

}  // namespace

// Moves the body in small steps; after each it is pushed out of whatever it sinks into, and the
// rest of the motion slides along the surface. The final position, velocity and flags are set
// before any handler hears of the hits.
int CharacterController::Move(Vector3 motion) {
  collisionFlags_ = CollisionNone;
  // A broken motion (NaN or infinite) would throw the body out of the world;
  // it is refused and the body stays where it is.
  if (!Finite(motion) || !Finite(transform().position())) return collisionFlags_;
  Engine& engine = gameObject().engine();
  PhysicsState& state = PhysicsState::Of(engine);
  const Vector3 start = transform().position();
  const float r = std::max(radius, 1e-3f);
  const float hs = std::max(0.0f, height * 0.5f - r);
  const float length = motion.magnitude();
  const Vector3 moveDir = motion.normalized();

  // Short steps, each well under the radius, so the body can never pass a
  // wall between two checks, however thin.
  const float maxStep = std::max(r * 0.5f, 0.01f);
  // At least one step, so a zero motion still pushes the body out of an overlap. With r 0.3 a step
  // is 0.15 long at most, so a motion of 1 takes 7.
  int steps = std::clamp(int(std::ceil(length / maxStep)), 1, 4096);
  Vector3 stepMotion = motion / float(steps);
  const int batch = std::max(1, int(4.0f / std::max(stepMotion.magnitude(), 1e-4f)));

  Vector3 c = start + center;
  std::vector<Obstacle> obstacles;
  std::vector<ControllerColliderHit> hits;
  for (int i = 0; i < steps; ++i) {
    if (i % batch == 0) {
      int n = std::min(batch, steps - i);
      Vector3 a = c, b = c + stepMotion * float(n);
      Vector3 pad{r + 0.5f, hs + r + 0.5f, r + 0.5f};
      state.GatherObstacles(Bounds::FromMinMax(Min3(a, b) - pad, Max3(a, b) + pad), &gameObject(), obstacles);
    }
    c += stepMotion;
    // Deepest overlap first, then look again, because leaving one wall may push the body into
    // another or already clear it. Eight rounds bound the work in a spot too tight to solve.
    for (int iter = 0; iter < 8; ++iter) {
      float bestDepth = 0;
      Vector3 bestNormal, bestPoint;
      const Obstacle* bestOb = nullptr;
      for (const Obstacle& ob : obstacles) {
        Vector3 n, p;
        float dep;
        if (CapsulePenetration(c, hs, r, ob, n, dep, p) && dep > bestDepth) {
          bestDepth = dep;
          bestNormal = n;
          bestPoint = p;
          bestOb = &ob;
        }
      }
      if (!bestOb) break;
      // The extra gap keeps the next round from finding the same surface again.
      c += bestNormal * (bestDepth + kSeparation);
      if (bestNormal.y > 1e-3f)
        collisionFlags_ |= CollidedBelow;
      else if (bestNormal.y < -1e-3f)
        collisionFlags_ |= CollidedAbove;
      else
        collisionFlags_ |= CollidedSides;
      // Slide: what is left of the move loses its part into the surface.
      float into = Vector3::Dot(stepMotion, bestNormal);
      // Lasts for the later steps too. On a floor, (0.1, -0.1, 0) becomes (0.1, 0, 0), so the body
      // runs on instead of digging in. A motion already leaving the surface is untouched.
      if (into < 0) stepMotion -= bestNormal * into;
      // One entry for each push, so the same collider may be reported several times in one move.
      hits.push_back({bestOb->collider, bestPoint, bestNormal, moveDir, length});
    }
  }
  transform().SetPosition(c - center);
  float dt = engine.deltaTime();
  // Taken from where the body really went, so a fully blocked move gives next to no speed. A frame
  // of zero length gives zero instead of a division by it.
  velocity_ = dt > 0 ? (c - center - start) / dt : Vector3{};

  if (!hits.empty()) {
    // Reported after the move, so a handler that moves the body again sees
    // a finished move.
    std::vector<std::pair<Behaviour*, std::weak_ptr<const int>>> receivers;
    // Listed with life tokens before any handler runs, since a handler may add or destroy
    // components while the loop goes on.
    for (auto& comp : gameObject().components())
      if (auto* b = dynamic_cast<Behaviour*>(comp.get())) receivers.push_back({b, b->life()});
    std::vector<std::weak_ptr<const int>> lives;
    for (const auto& h : hits) lives.push_back(h.collider->life());
    for (size_t k = 0; k < hits.size(); ++k) {
      if (lives[k].expired()) continue;
      for (auto& [b, life] : receivers)
        if (!life.expired() && b->isActiveAndEnabled()) b->OnControllerHit(hits[k]);
    }
  }
  return collisionFlags_;
}

// ---- queries ---------------------------------------------------------------------

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, bool hitTriggers) {
  if (!Engine::HasCurrent()) return false;
  Vector3 d = direction.normalized();
  // A direction with no length cannot give a unit vector and is refused here. The negated
  // comparison refuses a NaN reach as well as a negative one, while an infinite one passes.
  if (d.sqrMagnitude() < 0.5f || !(maxDistance >= 0) || !Finite(origin)) return false;
  RaycastHit best;
  if (!PhysicsState::Of(Engine::Current()).Raycast(origin, d, maxDistance, hitTriggers, best)) return false;
  hit = best;
  return true;
}

// Candidates only narrows the choice; the answer comes from the bounds, so a capsule or a chunk
// counts by its box and not by its shape.
std::vector<Collider*> Physics::OverlapBox(const Bounds& box, bool includeTriggers) {
  std::vector<Collider*> out;
  if (!Engine::HasCurrent()) return out;
  for (Collider* c : PhysicsState::Of(Engine::Current()).Candidates(box))
    if ((includeTriggers || !c->isTrigger) && c->bounds().Intersects(box)) out.push_back(c);
  return out;
}

void Physics::Step(Engine& engine, float dt) {
  if (!engine.physicsState) return;  // nothing physical was ever made
  PhysicsState& state = PhysicsState::Of(engine);
  // The order matters: dead and moved colliders are sorted out before bodies move, and triggers
  // are updated after the bodies have moved.
  state.Sweep();
  state.MoveBodies(dt);
  state.UpdateTriggers();
}

}  // namespace bh
