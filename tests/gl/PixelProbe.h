// Reading drawn frames in render tests: where a world box lands on screen and
// how much of a screen rect changed between two frames.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/engine/Components.h"

namespace bh::test {

// The screen rect (clipped to w x h) around the projection of a world box
// through the main camera.
inline Rect ProjectBox(Vector3 mn, Vector3 mx, int w, int h) {
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  for (int i = 0; i < 8; ++i) {
    Vector3 p{i & 1 ? mx.x : mn.x, i & 2 ? mx.y : mn.y, i & 4 ? mx.z : mn.z};
    Vector3 s = Camera::main()->WorldToScreenPoint(p);
    x0 = std::min(x0, s.x), y0 = std::min(y0, s.y), x1 = std::max(x1, s.x), y1 = std::max(y1, s.y);
  }
  x0 = std::max(x0, 0.0f), y0 = std::max(y0, 0.0f), x1 = std::min(x1, float(w)), y1 = std::min(y1, float(h));
  return {x0, y0, x1 - x0, y1 - y0};
}

// Pixels of r that differ clearly between two frames of width w.
inline int DifferingPixels(const std::vector<Color32>& a, const std::vector<Color32>& b, int w, Rect r) {
  int n = 0;
  for (int y = int(r.y); y < int(r.y + r.height); ++y)
    for (int x = int(r.x); x < int(r.x + r.width); ++x) {
      const Color32 &p = a[size_t(y * w + x)], &q = b[size_t(y * w + x)];
      n += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 30 ? 1 : 0;
    }
  return n;
}

}  // namespace bh::test
