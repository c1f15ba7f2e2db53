// 4 x 4 matrices for drawing, column-major as GL and WebGL take them. The world
// is left-handed with y up and cameras look along +z; the projections below
// map that straight to clip space, so faces wound clockwise seen from the
// front stay clockwise on screen (the GL renderer sets glFrontFace(GL_CW)).
#pragma once

#include <cmath>
#include <utility>

#include "platform/core/Math.h"

namespace bh::render {

struct Mat4 {
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  float& at(int row, int col) { return m[col * 4 + row]; }
  float at(int row, int col) const { return m[col * 4 + row]; }

  Mat4 operator*(const Mat4& o) const {
    Mat4 r;
    for (int c = 0; c < 4; ++c)
      for (int rr = 0; rr < 4; ++rr) {
        float s = 0;
        for (int k = 0; k < 4; ++k) s += at(rr, k) * o.at(k, c);
        r.at(rr, c) = s;
      }
    return r;
  }
  Vector3 MulPoint(Vector3 p) const {
    return {at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3),
            at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3),
            at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3)};
  }
  float Det3() const {
    return at(0, 0) * (at(1, 1) * at(2, 2) - at(1, 2) * at(2, 1)) -
           at(0, 1) * (at(1, 0) * at(2, 2) - at(1, 2) * at(2, 0)) +
           at(0, 2) * (at(1, 0) * at(2, 1) - at(1, 1) * at(2, 0));
  }

  static Mat4 TRS(Vector3 t, Quaternion q, Vector3 s) {
    Mat4 r;
    Vector3 cx = q * Vector3{1, 0, 0} * s.x, cy = q * Vector3{0, 1, 0} * s.y, cz = q * Vector3{0, 0, 1} * s.z;
    r.at(0, 0) = cx.x;
    r.at(1, 0) = cx.y;
    r.at(2, 0) = cx.z;
    r.at(0, 1) = cy.x;
    r.at(1, 1) = cy.y;
    r.at(2, 1) = cy.z;
    r.at(0, 2) = cz.x;
    r.at(1, 2) = cz.y;
    r.at(2, 2) = cz.z;
    r.at(0, 3) = t.x;
    r.at(1, 3) = t.y;
    r.at(2, 3) = t.z;
    return r;
  }
  // World to view space of an eye at `pos` turned by `rot` (x right, y up, z forward).
  static Mat4 View(Vector3 pos, Quaternion rot) {
    Quaternion inv = rot.Inverse();
    Mat4 r;
    Vector3 cx = inv * Vector3{1, 0, 0}, cy = inv * Vector3{0, 1, 0}, cz = inv * Vector3{0, 0, 1};
    r.at(0, 0) = cx.x;
    r.at(1, 0) = cx.y;
    r.at(2, 0) = cx.z;
    r.at(0, 1) = cy.x;
    r.at(1, 1) = cy.y;
    r.at(2, 1) = cy.z;
    r.at(0, 2) = cz.x;
    r.at(1, 2) = cz.y;
    r.at(2, 2) = cz.z;
    Vector3 t = inv * pos;
    r.at(0, 3) = -t.x;
    r.at(1, 3) = -t.y;
    r.at(2, 3) = -t.z;
    return r;
  }
  static Mat4 Perspective(float fovYDegrees, float aspect, float n, float f) {
    float t = 1.0f / std::tan(fovYDegrees * 0.5f * Mathf::Deg2Rad);
    Mat4 r;
    r.at(0, 0) = t / aspect;
    r.at(1, 1) = t;
    r.at(2, 2) = (f + n) / (f - n);
    r.at(2, 3) = -2.0f * f * n / (f - n);
    r.at(3, 2) = 1.0f;
    r.at(3, 3) = 0.0f;
    return r;
  }
  static Mat4 Ortho(float halfW, float halfH, float n, float f) {
    Mat4 r;
    r.at(0, 0) = 1.0f / halfW;
    r.at(1, 1) = 1.0f / halfH;
    r.at(2, 2) = 2.0f / (f - n);
    r.at(2, 3) = -(f + n) / (f - n);
    return r;
  }
  // Pixels (origin bottom left) to clip space, for the interface.
  static Mat4 Pixels(float w, float h) {
    Mat4 r;
    r.at(0, 0) = 2.0f / w;
    r.at(1, 1) = 2.0f / h;
    r.at(2, 2) = -1.0f;
    r.at(0, 3) = -1.0f;
    r.at(1, 3) = -1.0f;
    return r;
  }
};

// The inverse of m, column-major like Mat4, worked in double; false when m
// has none.
inline bool InvertInDouble(const Mat4& m, double out[16]) {
  double a[4][8];
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      a[r][c] = m.at(r, c);
      a[r][c + 4] = r == c ? 1.0 : 0.0;
    }
  for (int c = 0; c < 4; ++c) {
    int pivot = c;
    for (int r = c + 1; r < 4; ++r)
      if (std::fabs(a[r][c]) > std::fabs(a[pivot][c])) pivot = r;
    if (std::fabs(a[pivot][c]) < 1e-12) return false;
    if (pivot != c)
      for (int k = 0; k < 8; ++k) std::swap(a[c][k], a[pivot][k]);
    double inv = 1.0 / a[c][c];
    for (int k = 0; k < 8; ++k) a[c][k] *= inv;
    for (int r = 0; r < 4; ++r) {
      if (r == c) continue;
      double f = a[r][c];
      for (int k = 0; k < 8; ++k) a[r][k] -= f * a[c][k];
    }
  }
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) out[c * 4 + r] = a[r][c + 4];
  return true;
}

inline Mat4 Inverse(const Mat4& m) {
  double d[16];
  Mat4 r;
  if (!InvertInDouble(m, d)) return r;
  for (int i = 0; i < 16; ++i) r.m[i] = float(d[i]);
  return r;
}

// The six planes of a view-projection, for culling boxes.
struct Frustum {
  float planes[6][4];
  explicit Frustum(const Mat4& vp) {
    for (int i = 0; i < 3; ++i)
      for (int s = 0; s < 2; ++s) {
        float* p = planes[i * 2 + s];
        float sign = s == 0 ? 1.0f : -1.0f;
        for (int c = 0; c < 4; ++c) p[c] = vp.at(3, c) + sign * vp.at(i, c);
      }
  }
  // False only when the box lies wholly outside one plane.
  bool Intersects(Vector3 center, Vector3 extents) const {
    for (const auto& p : planes) {
      float d = p[0] * center.x + p[1] * center.y + p[2] * center.z + p[3];
      float r = std::fabs(p[0]) * extents.x + std::fabs(p[1]) * extents.y + std::fabs(p[2]) * extents.z;
      if (d + r < 0) return false;
    }
    return true;
  }
};

// World-space box around a local box under a transform.
inline void TransformBounds(const Mat4& m, const Bounds& b, Vector3& center, Vector3& extents) {
  center = m.MulPoint(b.center);
  Vector3 e = b.extents;
  extents = {std::fabs(m.at(0, 0)) * e.x + std::fabs(m.at(0, 1)) * e.y + std::fabs(m.at(0, 2)) * e.z,
             std::fabs(m.at(1, 0)) * e.x + std::fabs(m.at(1, 1)) * e.y + std::fabs(m.at(1, 2)) * e.z,
             std::fabs(m.at(2, 0)) * e.x + std::fabs(m.at(2, 1)) * e.y + std::fabs(m.at(2, 2)) * e.z};
}

}  // namespace bh::render
