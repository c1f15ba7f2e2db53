// The fixed step: rigid bodies first, then the trigger reports.
#include <algorithm>
#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/physics/PhysicsShapes.h"
#include "platform/physics/PhysicsState.h"

namespace bh {

using namespace physics;

namespace {

bool BoxesOverlap(Vector3 amin, Vector3 amax, Vector3 bmin, Vector3 bmax) {
  // Strict: a body resting on a volume's top is not inside it.
  return amin.x < bmax.x && amax.x > bmin.x && amin.y < bmax.y && amax.y > bmin.y && amin.z < bmax.z && amax.z > bmin.z;
}

// Fraction of `d` the box [mn, mx] can travel before it enters [omin, omax];
// 1 when it never does. A box already inside only stops when the move takes
// it deeper, so a body spawned half in the ground can still leave it.
float TimeOfImpact(Vector3 mn, Vector3 mx, Vector3 d, Vector3 omin, Vector3 omax) {
  if (BoxesOverlap(mn, mx, omin, omax)) {
    float best = Mathf::Infinity;
    Vector3 out;
    for (int a = 0; a < 3; ++a) {
      float up = omax[a] - mn[a], down = mx[a] - omin[a];
      if (up < best) {
        best = up;
        out = Vector3{};
        out[a] = 1;
      }
      if (down < best) {
        best = down;
        out = Vector3{};
        out[a] = -1;
      }
    }
    return Vector3::Dot(d, out) < 0 ? 0.0f : 1.0f;
  }
  float tEnter = 0, tExit = 1;
  for (int a = 0; a < 3; ++a) {
    if (std::fabs(d[a]) < 1e-9f) {
      if (mx[a] <= omin[a] || mn[a] >= omax[a]) return 1.0f;
      continue;
    }
    float t0 = (omin[a] - mx[a]) / d[a], t1 = (omax[a] - mn[a]) / d[a];
    if (t0 > t1) std::swap(t0, t1);
    tEnter = std::max(tEnter, t0);
    tExit = std::min(tExit, t1);
    if (tEnter >= tExit) return 1.0f;
  }
  return tEnter;
}

float SegmentBoxDistanceSq(Vector3 c, float y0, float y1, Vector3 mn, Vector3 mx) {
  float dx = c.x - Mathf::Clamp(c.x, mn.x, mx.x), dz = c.z - Mathf::Clamp(c.z, mn.z, mx.z);
  float dy = y1 < mn.y ? mn.y - y1 : (y0 > mx.y ? y0 - mx.y : 0.0f);
  return dx * dx + dy * dy + dz * dz;
}

struct Shape {
  enum Kind { Box, Capsule, Cells } kind;
  Vector3 min, max;  // world bounds
  Vector3 c;
  float hs = 0, r = 0;
  const MeshCollider* mesh = nullptr;
};

Shape ShapeOf(const Collider& col) {
  Shape s;
  Bounds b = col.bounds();
  s.min = b.min();
  s.max = b.max();
  if (auto* cc = dynamic_cast<const CharacterController*>(&col)) {
    s.kind = Shape::Capsule;
    s.c = cc->transform().position() + cc->center;
    s.r = cc->radius;
    s.hs = std::max(0.0f, cc->height * 0.5f - cc->radius);
  } else if (auto* mc = dynamic_cast<const MeshCollider*>(&col)) {
    s.kind = Shape::Cells;
    s.mesh = mc;
  } else {
    s.kind = Shape::Box;
  }
  return s;
}

bool BoxShapeOverlap(Vector3 mn, Vector3 mx, const Shape& s) {
  switch (s.kind) {
    case Shape::Box:
      return BoxesOverlap(mn, mx, s.min, s.max);
    case Shape::Capsule:
      return SegmentBoxDistanceSq(s.c, s.c.y - s.hs, s.c.y + s.hs, mn, mx) < s.r * s.r;
    case Shape::Cells:
      return false;  // two chunk colliders never report to each other
  }
  return false;
}

bool ShapesOverlap(const Shape& a, const Shape& b) {
  if (!BoxesOverlap(a.min, a.max, b.min, b.max)) return false;
  if (a.kind == Shape::Cells || b.kind == Shape::Cells) {
    const Shape& cells = a.kind == Shape::Cells ? a : b;
    const Shape& other = a.kind == Shape::Cells ? b : a;
    if (other.kind == Shape::Cells) return false;
    Vector3 pos = cells.mesh->transform().position();
    Vector3 lo = Max3(cells.min, other.min) - pos, hi = Min3(cells.max, other.max) - pos;
    for (int z = int(std::floor(lo.z)); z <= int(std::floor(hi.z)); ++z)
      for (int y = int(std::floor(lo.y)); y <= int(std::floor(hi.y)); ++y)
        for (int x = int(std::floor(lo.x)); x <= int(std::floor(hi.x)); ++x)
          if (cells.mesh->FaceMaskLocal(x, y, z)) {
            Vector3 cmin = pos + Vector3{float(x), float(y), float(z)};
            if (BoxShapeOverlap(cmin, cmin + Vector3::one(), other)) return true;
          }
    return false;
  }
  if (a.kind == Shape::Capsule && b.kind == Shape::Capsule) {
    float dy = 0;
    if (a.c.y + a.hs < b.c.y - b.hs)
      dy = (b.c.y - b.hs) - (a.c.y + a.hs);
    else if (a.c.y - a.hs > b.c.y + b.hs)
      dy = (a.c.y - a.hs) - (b.c.y + b.hs);
    float dx = a.c.x - b.c.x, dz = a.c.z - b.c.z, rr = a.r + b.r;
    return dx * dx + dy * dy + dz * dz < rr * rr;
  }
  if (a.kind == Shape::Box) return BoxShapeOverlap(a.min, a.max, b);
  return BoxShapeOverlap(b.min, b.max, a);
}

bool Receives(const GameObject& o) { return !o.IsDestroyed() && !o.destroyRequested() && o.activeInHierarchy(); }

// A collider on its way out has left every trigger it was in.
bool InTriggers(const Collider& c) { return c.IsLive() && !c.destroyRequested() && !c.gameObject().destroyRequested(); }

enum class TriggerCall { Enter, Stay, Exit };

// Tells the behaviours on `self`'s object about `other`. Receivers are taken
// first, so a handler that adds or removes components cannot upset the walk.
void Tell(Collider* self, const std::weak_ptr<const int>& selfLife, Collider* other,
          const std::weak_ptr<const int>& otherLife, TriggerCall call) {
  if (selfLife.expired() || otherLife.expired() || !Receives(self->gameObject())) return;
  std::vector<std::pair<Behaviour*, std::weak_ptr<const int>>> receivers;
  for (auto& comp : self->gameObject().components())
    if (auto* b = dynamic_cast<Behaviour*>(comp.get())) receivers.push_back({b, b->life()});
  for (auto& [b, life] : receivers) {
    if (life.expired() || otherLife.expired() || !b->isActiveAndEnabled()) continue;
    switch (call) {
      case TriggerCall::Enter:
        b->OnTriggerEnter(*other);
        break;
      case TriggerCall::Stay:
        b->OnTriggerStay(*other);
        break;
      case TriggerCall::Exit:
        b->OnTriggerExit(*other);
        break;
    }
  }
}

}  // namespace

void PhysicsState::MoveBodies(float dt) {
  std::vector<Obstacle> obstacles;
  for (size_t i = 0; i < bodies.size(); ++i) {
    BodyEntry be = bodies[i];  // copied: the list may grow while we work
    if (be.life.expired()) continue;
    Rigidbody& rb = *be.body;
    GameObject& obj = rb.gameObject();
    if (!Receives(obj) || rb.isKinematic) continue;
    if (rb.useGravity) rb.velocity.y += Physics::kGravity * dt;
    Vector3 d = rb.velocity * dt;
    if (d.sqrMagnitude() == 0) continue;
    // The body's solid colliders together; a body with none flies free.
    bool have = false;
    Vector3 mn, mx;
    for (auto* c : obj.GetComponents<Collider>()) {
      if (!c->IsLive() || c->isTrigger) continue;
      Bounds b = c->bounds();
      mn = have ? Min3(mn, b.min()) : b.min();
      mx = have ? Max3(mx, b.max()) : b.max();
      have = true;
    }
    if (!have) {
      obj.transform().Translate(d);
      continue;
    }
    Vector3 pad{0.01f, 0.01f, 0.01f};
    GatherObstacles(Bounds::FromMinMax(Min3(mn, mn + d) - pad, Max3(mx, mx + d) + pad), &obj, obstacles);
    float t = 1.0f;
    for (const Obstacle& ob : obstacles) t = std::min(t, TimeOfImpact(mn, mx, d, ob.min, ob.max));
    if (t < 1.0f) {
      // Stop just short of the surface; the body rests until pushed again.
      float len = d.magnitude();
      float back = len > 0 ? std::min(t, 1e-3f / len) : 0.0f;
      obj.transform().Translate(d * (t - back));
      rb.velocity = Vector3{};
    } else {
      obj.transform().Translate(d);
    }
  }
}

void PhysicsState::UpdateTriggers() {
  // The moving side: every collider of an object with a body or a rigid body.
  std::vector<Collider*> movers;
  for (auto& [cc, life] : controllers)
    if (!life.expired()) movers.push_back(cc);
  for (const BodyEntry& be : bodies) {
    if (be.life.expired()) continue;
    for (auto* c : be.body->gameObject().GetComponents<Collider>())
      if (!dynamic_cast<CharacterController*>(c)) movers.push_back(c);
  }
  std::vector<Pair> now;
  for (Collider* m : movers) {
    if (!InTriggers(*m)) continue;
    Shape ms = ShapeOf(*m);
    for (Collider* o : Candidates(m->bounds())) {
      if (o == m || &o->gameObject() == &m->gameObject() || !InTriggers(*o)) continue;
      if (!m->isTrigger && !o->isTrigger) continue;
      if (!ShapesOverlap(ms, ShapeOf(*o))) continue;
      // The trigger first; between two triggers, a fixed order so the same
      // pair found from both sides counts once.
      Collider* a = o;
      Collider* b = m;
      if (!o->isTrigger || (m->isTrigger && m < o)) std::swap(a, b);
      Pair p{a, b, a->life(), b->life()};
      if (std::find(now.begin(), now.end(), p) == now.end()) now.push_back(p);
    }
  }
  // Handlers below work from local lists; the stored pairs are already the
  // new ones, whatever a handler does.
  std::vector<Pair> previous = std::exchange(pairs, now);
  for (const Pair& p : previous) {
    if (std::find(now.begin(), now.end(), p) != now.end()) continue;
    // A side that is already gone cannot be handed over; the other side
    // hears nothing from it.
    Tell(p.a, p.aLife, p.b, p.bLife, TriggerCall::Exit);
    Tell(p.b, p.bLife, p.a, p.aLife, TriggerCall::Exit);
  }
  for (const Pair& p : now) {
    bool fresh = std::find(previous.begin(), previous.end(), p) == previous.end();
    if (fresh) {
      Tell(p.a, p.aLife, p.b, p.bLife, TriggerCall::Enter);
      Tell(p.b, p.bLife, p.a, p.aLife, TriggerCall::Enter);
    }
    // Stay comes on every overlapping step, the first one included, so a
    // volume knows it is occupied from the step it was entered.
    Tell(p.a, p.aLife, p.b, p.bLife, TriggerCall::Stay);
    Tell(p.b, p.bLife, p.a, p.aLife, TriggerCall::Stay);
  }
}

void PhysicsState::OnFrameEnd(Engine&) {
  if (pairs.empty()) return;
  auto going = [](Collider* c, const std::weak_ptr<const int>& life) {
    return !life.expired() && (c->destroyRequested() || c->gameObject().destroyRequested());
  };
  std::vector<Pair> ending;
  std::vector<Pair> keep;
  for (const Pair& p : pairs) (going(p.a, p.aLife) || going(p.b, p.bLife) ? ending : keep).push_back(p);
  if (ending.empty()) return;
  pairs = std::move(keep);
  for (const Pair& p : ending) {
    Tell(p.a, p.aLife, p.b, p.bLife, TriggerCall::Exit);
    Tell(p.b, p.bLife, p.a, p.aLife, TriggerCall::Exit);
  }
}

}  // namespace bh
