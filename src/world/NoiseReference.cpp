// The textbook forms: Simplex3Reference, the decision tree and three
// chained lookups every fast path must match bit for bit, and Perlin2.
#include <cmath>

#include "world/Noise.h"
#include "world/NoiseTables.h"

#define STB_PERLIN_IMPLEMENTATION
#include <stb/stb_perlin.h>

namespace bh::noise {

using namespace tables;

namespace {

// Floors before the cast because a bare cast truncates toward zero: -0.25 must land in cell -1,
// not 0.
inline int RefFloor(float v) { return static_cast<int>(std::floor(v)); }

// Only the low four hash bits count. Hash 13 takes u = y and v = z, and its set bit 0 negates u,
// giving -y + z.
inline float Grad(int32_t hash, float x, float y, float z) {
  int h = hash & 15;
  float u = h < 8 ? x : y;
  float v = h < 4 ? y : (h == 12 || h == 14 ? x : z);
  return ((h & 1) ? -u : u) + ((h & 2) ? -v : v);
}

inline float CornerReference(float x, float y, float z, int32_t hash) {
  float t = 0.6f - x * x - y * y - z * z;
  // A NaN t fails this test, so NaN carries through to the result instead of becoming 0.
  if (t < 0.0f) return 0.0f;
  t *= t;
  return t * t * Grad(hash, x, y, z);
}

}  // namespace

const int32_t* Permutation() { return kTable.v; }

float Simplex3Reference(float x, float y, float z) {
  const int32_t* perm = kTable.v;
  float s = (x + y + z) * F3;
  int i = RefFloor(x + s);
  int j = RefFloor(y + s);
  int k = RefFloor(z + s);
  float t = static_cast<float>(i + j + k) * G3;
  float x0 = x - (static_cast<float>(i) - t);
  float y0 = y - (static_cast<float>(j) - t);
  float z0 = z - (static_cast<float>(k) - t);

  int i1, j1, k1, i2, j2, k2;
  // Ranks the offsets to pick which axes step first and second; ties take the >= side. With 0.5,
  // 0.2, 0.3 the steps are x, then z: corners (1,0,0) and (1,0,1).
  if (x0 >= y0) {
    if (y0 >= z0) {
      i1 = 1, j1 = 0, k1 = 0, i2 = 1, j2 = 1, k2 = 0;
    } else if (x0 >= z0) {
      i1 = 1, j1 = 0, k1 = 0, i2 = 1, j2 = 0, k2 = 1;
    } else {
      i1 = 0, j1 = 0, k1 = 1, i2 = 1, j2 = 0, k2 = 1;
    }
  } else {
    if (y0 < z0) {
      i1 = 0, j1 = 0, k1 = 1, i2 = 0, j2 = 1, k2 = 1;
    } else if (x0 < z0) {
      i1 = 0, j1 = 1, k1 = 0, i2 = 0, j2 = 1, k2 = 1;
    } else {
      i1 = 0, j1 = 1, k1 = 0, i2 = 1, j2 = 1, k2 = 0;
    }
  }

  float x1 = x0 - static_cast<float>(i1) + G3;
  float y1 = y0 - static_cast<float>(j1) + G3;
  float z1 = z0 - static_cast<float>(k1) + G3;
  float x2 = x0 - static_cast<float>(i2) + G3x2;
  float y2 = y0 - static_cast<float>(j2) + G3x2;
  float z2 = z0 - static_cast<float>(k2) + G3x2;
  float x3 = x0 - 1.0f + G3x3;
  float y3 = y0 - 1.0f + G3x3;
  float z3 = z0 - 1.0f + G3x3;

  // The mask also wraps negative cells, -1 becoming 255. An index then peaks at 255 + 1 + 255 =
  // 511, so the sums need no second mask.
  int ii = i & 255, jj = j & 255, kk = k & 255;
  int32_t h0 = perm[ii + perm[jj + perm[kk]]];
  int32_t h1 = perm[ii + i1 + perm[jj + j1 + perm[kk + k1]]];
  int32_t h2 = perm[ii + i2 + perm[jj + j2 + perm[kk + k2]]];
  int32_t h3 = perm[ii + 1 + perm[jj + 1 + perm[kk + 1]]];

  float n0 = CornerReference(x0, y0, z0, h0);
  float n1 = CornerReference(x1, y1, z1, h1);
  float n2 = CornerReference(x2, y2, z2, h2);
  float n3 = CornerReference(x3, y3, z3, h3);
  // Float addition is not associative, so the fast paths must add the corners in this same order.
  return 32.0f * (n0 + n1 + n2 + n3);
}

// Samples the z = 0 plane, with zero wrap arguments for no custom period, and maps -1..1 to 0..1.
float Perlin2(float a, float b) { return (stb_perlin_noise3(a, b, 0.0f, 0, 0, 0) + 1.0f) * 0.5f; }

}  // namespace bh::noise
