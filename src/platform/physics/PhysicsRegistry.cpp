// Our own physics. Everything is axis-aligned: boxes ignore rotation, chunk
// colliders are unit cells on the integer grid, the character body is an
// upright capsule. That is all the game's worlds are made of, and it keeps
// every test exact.
//
// This file: the per-engine collider registry with its grid, ray casts over
// it, the plain colliders and the queries. Mesh colliders, the capsule move
// and the fixed step have files of their own.
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "platform/engine/Engine.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsShapes.h"
#include "platform/physics/PhysicsState.h"

namespace bh {

using namespace physics;

// ---- the registry ---------------------------------------------------------------

PhysicsState& PhysicsState::Of(Engine& engine) {
  // The state is made on first use and hooks Physics::Step into the engine at the same time, so an
  // engine without colliders or bodies has no physics step to run.
  if (!engine.physicsState) {
    auto state = std::make_shared<PhysicsState>();
    engine.AddFrameListener(state.get());
    engine.physicsState = state;
    engine.physicsStep = &Physics::Step;
  }
  return *static_cast<PhysicsState*>(engine.physicsState.get());
}

uint64_t PhysicsState::Key(int x, int y, int z) {
  // Each axis is shifted by 2^20 and keeps 21 bits, so negative cells pack as well: -1 becomes
  // 1048575. Cells from -1048576 to 1048575 on each axis get keys of their own.
  auto u = [](int v) { return uint64_t(uint32_t(v + (1 << 20)) & 0x1fffff); };
  return u(x) | (u(y) << 21) | (u(z) << 42);
}

// Runs from Collider's constructor, when the derived class doesn't exist yet and its bounds()
// can't be called. The collider therefore starts in the loose list, which each query goes through
// in full, until Regrid files it.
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

// Uses the cell range stored by GridInsert, not the collider's present bounds, so it also works
// for a collider that has moved or is already gone.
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
        // Empty lists are dropped, so the map holds only cells in use.
        if (v.empty()) grid.erase(it);
      }
  e.inGrid = false;
}

void PhysicsState::GridInsert(int slot) {
  Entry& e = entries[slot];
  Bounds b = e.collider->bounds();
  // Kept so that Sweep can tell later whether the collider has moved.
  e.gridBounds = b;
  e.g0 = {GridCoord(b.min().x), GridCoord(b.min().y), GridCoord(b.min().z)};
  e.g1 = {GridCoord(b.max().x), GridCoord(b.max().y), GridCoord(b.max().z)};
  for (int x = e.g0.x; x <= e.g1.x; ++x)
    for (int y = e.g0.y; y <= e.g1.y; ++y)
      for (int z = e.g0.z; z <= e.g1.z; ++z) grid[Key(x, y, z)].push_back(slot);
  // The extent covers each cell ever filled and limits the cells that queries walk. It only grows:
  // GridRemove leaves it alone, so it may be larger than needed but never too small.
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

void PhysicsState::Regrid(Collider* c) {
  int slot = c->physicsSlot_;
  // A collider made with no running engine has slot -1, and one registered elsewhere doesn't match
  // the entry; both are left alone.
  if (slot < 0 || slot >= int(entries.size()) || entries[slot].collider != c) return;
  Entry& e = entries[slot];
  // A registered slot is either in the grid or in the loose list, not both, so it has to leave the
  // one it is in before it is filed.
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
    // The cursor carries on from the step before and wraps round within a step. An empty registry
    // has a budget of 0, so the remainder by n is never taken.
    int slot = moveCursor++ % n;
    Entry& e = entries[slot];
    if (!e.used) continue;
    // The life token is checked before the collider pointer is used, since the object behind it
    // may be gone. The slot is freed only after it has left the grid or the loose list, or a new
    // collider given that slot would turn up under the old cells.
    if (e.life.expired()) {
      if (e.inGrid)
        GridRemove(slot);
      else
        loose.erase(std::remove(loose.begin(), loose.end(), slot), loose.end());
      e = Entry{};
      freeSlots.push_back(slot);
      continue;
    }
    // Loose colliders need no check for movement, because queries ask them directly rather than by
    // place.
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

uint32_t PhysicsState::NextStamp() {
  // Each query takes a new number and marks the slots it has visited with it, which saves clearing
  // the marks each time. 0 is the mark of a new slot, so after the counter wraps all marks are
  // cleared and counting restarts at 1.
  if (++stamp == 0) {
    std::fill(stamps.begin(), stamps.end(), 0);
    stamp = 1;
  }
  return stamp;
}

// Returns live colliders filed near the box, plus all live loose ones, whether or not they touch
// it; callers do the exact test. A collider that spans several cells is returned once, thanks to
// its stamp.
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
    // Cutting to the filled extent keeps a huge box from walking endless empty cells; a box wholly
    // outside it leaves the loops empty.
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
    if (!c->IsLive() || !c->hitByRays || (c->isTrigger && !hitTriggers)) return;
    RaycastHit h;
    // Once something is hit, later colliders are tested only up to that distance. On equal
    // distances the first one found stays.
    if (c->Raycast(ray, found ? best.distance : maxDistance, h) && (!found || h.distance < best.distance)) {
      best = h;
      found = true;
    }
  };
  // Loose colliders have no place in the grid, so they are tested first; a hit among them also
  // lets the walk below stop sooner. For the same reason the early returns below give back found
  // rather than false.
  for (int slot : loose) test(slot);
  if (!haveExtent) return found;
  // Walk the grid cells the ray crosses inside the filled extent, nearest
  // first, and stop once the best hit lies before the next cell.
  Vector3 mn = extentMin.ToVector3() * kGridCell, mx = (extentMax.ToVector3() + Vector3::one()) * kGridCell;
  float t0 = 0, t1 = maxDistance;
  for (int a = 0; a < 3; ++a) {
    if (std::fabs(dir[a]) < kEps) {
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
    // The start point lies on or in the extent, but rounding can put it one cell outside, so it is
    // clamped.
    cell[a] = std::clamp(GridCoord(p[a]), lo, hi);
    if (std::fabs(dir[a]) < kEps) {
      step[a] = 0;
      tMax[a] = tDelta[a] = Mathf::Infinity;
    } else {
      step[a] = dir[a] > 0 ? 1 : -1;
      float boundary = (cell[a] + (step[a] > 0 ? 1 : 0)) * kGridCell;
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
    // A hit no farther than this cell's exit can't be beaten: a nearer one would lie in a cell
    // already walked, where its collider is filed too. With the exit at 9, a hit at 7 ends the
    // walk, while a hit at 12 on a large collider does not.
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
  if (Engine::HasCurrent()) PhysicsState::Of(Engine::Current()).Add(this);
}

CharacterController::CharacterController() {
  // The Collider constructor has already registered this body as a collider; this second list is
  // for the trigger checks. The life token lets Sweep drop the entry once the body is gone.
  if (Engine::HasCurrent()) PhysicsState::Of(Engine::Current()).controllers.push_back({this, life()});
}

Rigidbody::Rigidbody() {
  if (Engine::HasCurrent()) PhysicsState::Of(Engine::Current()).bodies.push_back({this, life()});
}

Transform* RaycastHit::transform() const { return collider ? &collider->transform() : nullptr; }

// Queries ask this each time, so switching a collider or its object off and on needs no change to
// the registry.
bool Collider::IsLive() const {
  // An object asked to be destroyed still collides until the end of the
  // frame, as everything else about it still works until then.
  return enabled && !IsDestroyed() && !gameObject().IsDestroyed() && gameObject().activeInHierarchy();
}

Bounds BoxCollider::bounds() const {
  // Scale stretches the box (a flipped axis must not turn it inside out);
  // rotation is ignored, as the header says.
  Vector3 s = transform().lossyScale();
  Vector3 a{std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
  // The centre keeps the sign of the scale and the size doesn't: with scale -2, centre 0.5 and
  // size 1, the box is moved by -1 and is 2 wide.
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

// ---- queries ---------------------------------------------------------------------

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, bool hitTriggers) {
  if (!Engine::HasCurrent()) return false;
  Vector3 d = direction.normalized();
  // A normalized direction has length 1 unless it was too short to have one, so anything under 0.5
  // means no direction. Writing the distance test as a negation also refuses NaN.
  if (d.sqrMagnitude() < 0.5f || !(maxDistance >= 0) || !Finite(origin)) return false;
  // The search writes into its result even when it misses, so it works on a local one and the
  // caller's hit changes only on success.
  RaycastHit best;
  if (!PhysicsState::Of(Engine::Current()).Raycast(origin, d, maxDistance, hitTriggers, best)) return false;
  hit = best;
  return true;
}

std::vector<Collider*> Physics::OverlapBox(const Bounds& box, bool includeTriggers) {
  std::vector<Collider*> out;
  if (!Engine::HasCurrent()) return out;
  // Candidates works by grid cell, so each collider's real bounds are compared with the box here.
  for (Collider* c : PhysicsState::Of(Engine::Current()).Candidates(box))
    if ((includeTriggers || !c->isTrigger) && c->bounds().Intersects(box)) out.push_back(c);
  return out;
}

void Physics::Step(Engine& engine, float dt) {
  if (!engine.physicsState) return;  // nothing physical was ever made
  PhysicsState& state = PhysicsState::Of(engine);
  // Sweep goes first so that dead bodies are off the lists before they would be moved. Triggers
  // come last and so are judged by where the bodies ended up in this step.
  state.Sweep();
  state.MoveBodies(dt);
  state.UpdateTriggers();
}

}  // namespace bh
