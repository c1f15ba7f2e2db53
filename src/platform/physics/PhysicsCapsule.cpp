// The capsule character body: its bounds and rays, the obstacles near a
// move, and the sub-stepped move and slide.
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "platform/engine/Engine.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsShapes.h"
#include "platform/physics/PhysicsState.h"

namespace bh {

using namespace physics;

// ---- the character body -----------------------------------------------------------

Bounds CharacterController::bounds() const {
  // The height is never less than the diameter, matching the spine half-length in Raycast and
  // Move, which falls to zero when the capsule is shorter than two radii.
  return Bounds(transform().position() + center, {radius * 2, std::max(height, radius * 2), radius * 2});
}

bool CharacterController::Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const {
  // Half the length of the spine between the two cap centres: height 2 and radius 0.5 give 0.5. A
  // height below twice the radius gives 0, so the body acts as a sphere.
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

// Move tests the same list over many sub-steps, so the region must cover the whole stretch they
// travel. Candidates may return colliders that lie outside the region; the cell clamp or
// CapsulePenetration drops those later. The body's own object is skipped, or it would push itself
// away.
void PhysicsState::GatherObstacles(const Bounds& region, const GameObject* self, std::vector<Obstacle>& out) {
  out.clear();
  Vector3 rmin = region.min(), rmax = region.max();
  for (Collider* c : Candidates(region)) {
    if (c->isTrigger || &c->gameObject() == self) continue;
    if (auto* mc = dynamic_cast<MeshCollider*>(c)) {
      Vector3 pos = mc->transform().position();
      Vector3Int lo = mc->cellMin(), dims = mc->cellDims();
      // The region is brought into the mesh's local cells and cut to its box. Where the two don't
      // overlap, the upper index falls below the lower one and the loops don't run.
      int x0 = std::max(lo.x, FloorI(rmin.x - pos.x)), x1 = std::min(lo.x + dims.x - 1, FloorI(rmax.x - pos.x));
      int y0 = std::max(lo.y, FloorI(rmin.y - pos.y)), y1 = std::min(lo.y + dims.y - 1, FloorI(rmax.y - pos.y));
      int z0 = std::max(lo.z, FloorI(rmin.z - pos.z)), z1 = std::min(lo.z + dims.z - 1, FloorI(rmax.z - pos.z));
      for (int z = z0; z <= z1; ++z)
        for (int y = y0; y <= y1; ++y)
          for (int x = x0; x <= x1; ++x)
            if (uint8_t m = mc->FaceMaskLocal(x, y, z)) {
              Vector3 cmin = pos + Vector3{float(x), float(y), float(z)};
              // The cell's own mask goes along, so a spine caught inside the cell leaves only
              // through a face that borders air.
              out.push_back({cmin, cmin + Vector3::one(), m, c, false, {}, 0, 0});
            }
    } else if (auto* cc = dynamic_cast<CharacterController*>(c)) {
      float hs = std::max(0.0f, cc->height * 0.5f - cc->radius);
      Bounds b = cc->bounds();
      // The box and mask are filled in for uniformity, but CapsulePenetration measures a capsule
      // from its centre, half-length and radius. 0x3f sets all six face bits.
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
  // The spine is the vertical segment from y0 to y1. The body overlaps an obstacle when the spine
  // comes closer to it than the radius.
  float y0 = c.y - hs, y1 = c.y + hs;
  if (ob.capsule) {
    float oy0 = ob.capCenter.y - ob.capHalf, oy1 = ob.capCenter.y + ob.capHalf;
    // Two upright spines whose heights overlap are only a horizontal distance apart, so dy stays
    // 0; otherwise dy is the gap between their nearest ends.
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
    // Spines that coincide give no direction to leave by, and dividing by that distance would
    // break the normal, so +x is picked. With radii of 0.5 each and spines 0.8 apart, the depth is
    // 0.2.
    normal = dist > kEps ? diff / dist : Vector3::right();
    depth = rr - dist;
    point = Vector3{ob.capCenter.x, qy, ob.capCenter.z} + normal * ob.capRadius;
    (void)sy;
    return true;
  }
  Vector3 onBox, onSeg;
  float dist = SegmentBoxDistance(c, y0, y1, ob.min, ob.max, onBox, onSeg);
  if (dist >= r) return false;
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
  // The push needed to clear each face, in mask bit order: +x, -x, +y, -y, +z, -z. For a box from
  // 0 to 1 with the spine at x 0.9 and radius 0.4, +x needs 0.5 and -x needs 1.3. Vertically it is
  // the far end of the spine that has to clear.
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
  // Even bits are the positive faces, so bit 3 gives axis 1 and a normal of -y.
  normal[bestBit / 2] = (bestBit % 2 == 0) ? 1.0f : -1.0f;
  depth = bestDepth;
  point = onBox;
  return true;
}

}  // namespace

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
  // A zero motion still takes one step, so a body that already overlaps something is pushed out.
  // With radius 0.5 a step is at most 0.25, so a motion of 1 takes 4 steps.
  int steps = std::clamp(int(std::ceil(length / maxStep)), 1, 4096);
  Vector3 stepMotion = motion / float(steps);
  // Obstacles are gathered once per about 4 units of travel rather than at each step: steps of
  // 0.25 share one list for 16 steps.
  const int batch = std::max(1, int(4.0f / std::max(stepMotion.magnitude(), 1e-4f)));

  Vector3 c = start + center;
  std::vector<Obstacle> obstacles;
  std::vector<ControllerColliderHit> hits;
  for (int i = 0; i < steps; ++i) {
    if (i % batch == 0) {
      int n = std::min(batch, steps - i);
      Vector3 a = c, b = c + stepMotion * float(n);
      // The half unit beyond the capsule's own size leaves room for pushes that carry the body off
      // the straight path before the next gathering.
      Vector3 pad{r + 0.5f, hs + r + 0.5f, r + 0.5f};
      state.GatherObstacles(Bounds::FromMinMax(Min3(a, b) - pad, Max3(a, b) + pad), &gameObject(), obstacles);
    }
    c += stepMotion;
    // Only the deepest overlap is resolved in each round, then all are measured again, since one
    // push can clear other contacts or, in a corner, cause new ones. The limit of 8 ends a squeeze
    // that has no way out.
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
      c += bestNormal * (bestDepth + kSeparation);
      if (bestNormal.y > 1e-3f)
        collisionFlags_ |= CollidedBelow;
      else if (bestNormal.y < -1e-3f)
        collisionFlags_ |= CollidedAbove;
      else
        collisionFlags_ |= CollidedSides;
      // Slide: what is left of the move loses its part into the surface.
      float into = Vector3::Dot(stepMotion, bestNormal);
      // Falling and moving by (0.1, -0.2, 0) onto a floor with normal +y gives -0.2 here and
      // leaves (0.1, 0, 0). The reduced motion also serves the steps that follow, so the body
      // doesn't press into the floor again.
      if (into < 0) stepMotion -= bestNormal * into;
      // One entry per push, so a collider touched in several steps is reported several times.
      // Direction and length are those of the motion asked for, not of the slide.
      hits.push_back({bestOb->collider, bestPoint, bestNormal, moveDir, length});
    }
  }
  transform().SetPosition(c - center);
  float dt = engine.deltaTime();
  // Taken from the distance really covered, so a blocked body shows little or no velocity whatever
  // motion was asked for.
  velocity_ = dt > 0 ? (c - center - start) / dt : Vector3{};

  if (!hits.empty()) {
    // Reported after the move, so a handler that moves the body again sees
    // a finished move.
    std::vector<std::pair<Behaviour*, std::weak_ptr<const int>>> receivers;
    // Handlers may destroy components or colliders, so the receivers are listed beforehand with
    // their life tokens, and each token is checked again before its pointer is used.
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

}  // namespace bh
