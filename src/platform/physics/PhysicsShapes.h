// Shape maths shared by the physics files: rays against boxes and capsules,
// the distance from an upright capsule's spine to a box, and the grid cell of
// a coordinate. Everything is axis-aligned, which keeps every answer exact.
#pragma once

#include <algorithm>
#include <cmath>

#include "platform/core/Math.h"
#include "platform/physics/PhysicsState.h"

namespace bh::physics {

inline constexpr float kEps = 1e-6f;
// Gap left between a body and what it was pushed out of; big enough to
// survive float rounding at the far side of a large world.
inline constexpr float kSeparation = 1e-3f;

inline Vector3 Min3(Vector3 a, Vector3 b) { return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)}; }
inline Vector3 Max3(Vector3 a, Vector3 b) { return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)}; }

// Ray against an axis-aligned box, slab by slab. A ray that starts inside
// the box does not hit it, so a body's own ray passes out of it.
inline bool RayBox(Vector3 o, Vector3 d, Vector3 mn, Vector3 mx, float maxDistance, float& tHit, Vector3& normal) {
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
inline float SegmentBoxDistance(Vector3 c, float y0, float y1, Vector3 mn, Vector3 mx, Vector3& onBox, Vector3& onSeg) {
  float qx = Mathf::Clamp(c.x, mn.x, mx.x), qz = Mathf::Clamp(c.z, mn.z, mx.z);
  float sy, qy;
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
inline bool RayCapsule(Vector3 o, Vector3 d, Vector3 c, float hs, float r, float maxDistance, float& tHit,
                       Vector3& normal) {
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

inline int FloorI(float v) { return static_cast<int>(std::floor(v)); }

// Grid cell of a coordinate; held inside the range the grid keys can carry,
// so a huge or infinite query box cannot overflow the conversion.
inline int GridCoord(float v) {
  constexpr float kLimit = float(1 << 19);
  float c = std::floor(v / PhysicsState::kGridCell);
  if (!(c > -kLimit)) return -(1 << 19);
  if (c > kLimit) return 1 << 19;
  return static_cast<int>(c);
}

inline bool Finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace bh::physics
