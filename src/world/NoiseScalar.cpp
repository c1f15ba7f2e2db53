// The one-sample fast form (Simplex3) and the path for processors without
// AVX2: SSE2 lanes on x86-64, one sample at a time elsewhere.
#include <algorithm>
#include <cstring>

#include "world/Noise.h"
#include "world/NoiseTables.h"

#if defined(__SSE2__)
#include <immintrin.h>
#define BH_NOISE_SSE2 1
#endif

// The scalar stages are written one sample at a time; the compiler's
// straight-line vectoriser packs pairs of them into shuffles that cost more
// than they save.
#if defined(__GNUC__) && !defined(__clang__)
#define BH_NOISE_NO_SLP __attribute__((optimize("no-tree-slp-vectorize")))
#else
#define BH_NOISE_NO_SLP
#endif

namespace bh::noise {

using namespace tables;

namespace {

// The permutation as bytes, 512 entries: the fast paths index it with
// lattice sums up to 511 and never mask.
struct BytePerm {
  uint8_t v[512];
  constexpr BytePerm() : v() {
    for (int i = 0; i < 512; ++i) v[i] = kBase[i & 255];
  }
};
constexpr BytePerm kPerm8;

// The gradient by table: which offset is u and which is v, and their signs as
// factors. Multiplying by -1 is exactly a negation, so this matches Grad bit
// for bit without branching on random hash bits.
struct GradRule {
  uint8_t u, v, pad0, pad1;
  float su, sv, pad2;
};
struct GradTable {
  GradRule v[16];
  constexpr GradTable() : v() {
    for (int h = 0; h < 16; ++h) {
      const uint8_t u = h < 8 ? 0 : 1;
      const uint8_t w = h < 4 ? 1 : (h == 12 || h == 14 ? 0 : 2);
      v[h] = {u, w, 0, 0, (h & 1) ? -1.0f : 1.0f, (h & 2) ? -1.0f : 1.0f, 0.0f};
    }
  }
};
constexpr GradTable kGrad;

inline float Corner(float x, float y, float z, unsigned hash) {
  const float t = 0.6f - x * x - y * y - z * z;
  const GradRule& r = kGrad.v[hash & 15];
  const float c[3] = {x, y, z};
  const float g = c[r.u] * r.su + c[r.v] * r.sv;
  const float t2 = t * t;
  const float n = t2 * t2 * g;
  return t < 0.0f ? 0.0f : n;
}

// Coordinates in [0, 2^28): floor is truncation and every lattice sum fits an
// int. Non-negative floats order like their bit patterns; negative zero,
// negatives, NaN and huge values all compare above the limit and take the
// textbook form.
constexpr uint32_t kFastLimit = 0x4D800000u;  // 2^28

inline bool InFastRange(float x, float y, float z) {
  uint32_t bx, by, bz;
  std::memcpy(&bx, &x, 4);
  std::memcpy(&by, &y, 4);
  std::memcpy(&bz, &z, 4);
  return (bx < kFastLimit) & (by < kFastLimit) & (bz < kFastLimit);
}

inline float Simplex3InRange(float x, float y, float z) {
  const float s = (x + y + z) * F3;
  const int i = static_cast<int>(x + s);
  const int j = static_cast<int>(y + s);
  const int k = static_cast<int>(z + s);
  const float t = static_cast<float>(i + j + k) * G3;
  const float x0 = x - (static_cast<float>(i) - t);
  const float y0 = y - (static_cast<float>(j) - t);
  const float z0 = z - (static_cast<float>(k) - t);

  const Offsets& o = kOffsets.v[int(x0 >= y0) | int(y0 >= z0) << 1 | int(x0 >= z0) << 2];
  const float x1 = x0 - o.f1[0] + G3;
  const float y1 = y0 - o.f1[1] + G3;
  const float z1 = z0 - o.f1[2] + G3;
  const float x2 = x0 - o.f2[0] + G3x2;
  const float y2 = y0 - o.f2[1] + G3x2;
  const float z2 = z0 - o.f2[2] + G3x2;
  const float x3 = x0 - 1.0f + G3x3;
  const float y3 = y0 - 1.0f + G3x3;
  const float z3 = z0 - 1.0f + G3x3;

  const unsigned ii = unsigned(i) & 255, jk = (unsigned(j) & 255) * 257 + (unsigned(k) & 255);
  const uint8_t* perm = kPerm8.v;
  const uint8_t* pairs = kPairs.v;
  const unsigned h0 = perm[ii + pairs[jk]];
  const unsigned h1 = perm[ii + o.i1 + pairs[jk + o.p1]];
  const unsigned h2 = perm[ii + o.i2 + pairs[jk + o.p2]];
  const unsigned h3 = perm[ii + 1 + pairs[jk + 258]];

  const float n0 = Corner(x0, y0, z0, h0);
  const float n1 = Corner(x1, y1, z1, h1);
  const float n2 = Corner(x2, y2, z2, h2);
  const float n3 = Corner(x3, y3, z3, h3);
  return 32.0f * (n0 + n1 + n2 + n3);
}

}  // namespace

float Simplex3(float x, float y, float z) {
  if (!InFastRange(x, y, z)) [[unlikely]]
    return Simplex3Reference(x, y, z);
  return Simplex3InRange(x, y, z);
}

namespace {

// Without SSE2, one sample at a time.
#if !BH_NOISE_SSE2

struct CellBlock {
  float x0[kBlock], y0[kBlock], z0[kBlock];
  uint8_t order[kBlock];
  uint8_t h[4][kBlock];
};

BH_NOISE_NO_SLP inline void CellStage(const float* xs, const float* ys, const float* zs, size_t n, CellBlock& b) {
  const uint8_t* perm = kPerm8.v;
  const uint8_t* pairs = kPairs.v;
  for (size_t q = 0; q < n; ++q) {
    const float x = xs[q], y = ys[q], z = zs[q];
    const float s = (x + y + z) * F3;
    const int i = static_cast<int>(x + s);
    const int j = static_cast<int>(y + s);
    const int k = static_cast<int>(z + s);
    const float t = static_cast<float>(i + j + k) * G3;
    const float x0 = x - (static_cast<float>(i) - t);
    const float y0 = y - (static_cast<float>(j) - t);
    const float z0 = z - (static_cast<float>(k) - t);
    const unsigned order = unsigned(x0 >= y0) | unsigned(y0 >= z0) << 1 | unsigned(x0 >= z0) << 2;
    const Offsets& o = kOffsets.v[order];
    const unsigned ii = unsigned(i) & 255, jk = (unsigned(j) & 255) * 257 + (unsigned(k) & 255);
    b.x0[q] = x0;
    b.y0[q] = y0;
    b.z0[q] = z0;
    b.order[q] = uint8_t(order);
    b.h[0][q] = perm[ii + pairs[jk]];
    b.h[1][q] = perm[ii + o.i1 + pairs[jk + o.p1]];
    b.h[2][q] = perm[ii + o.i2 + pairs[jk + o.p2]];
    b.h[3][q] = perm[ii + 1 + pairs[jk + 258]];
  }
}

BH_NOISE_NO_SLP inline void CornerStage(const CellBlock& b, size_t n, float* out) {
  for (size_t q = 0; q < n; ++q) {
    const float x0 = b.x0[q], y0 = b.y0[q], z0 = b.z0[q];
    const Offsets& o = kOffsets.v[b.order[q]];
    const float n0 = Corner(x0, y0, z0, b.h[0][q]);
    const float n1 = Corner(x0 - o.f1[0] + G3, y0 - o.f1[1] + G3, z0 - o.f1[2] + G3, b.h[1][q]);
    const float n2 = Corner(x0 - o.f2[0] + G3x2, y0 - o.f2[1] + G3x2, z0 - o.f2[2] + G3x2, b.h[2][q]);
    const float n3 = Corner(x0 - 1.0f + G3x3, y0 - 1.0f + G3x3, z0 - 1.0f + G3x3, b.h[3][q]);
    out[q] = 32.0f * (n0 + n1 + n2 + n3);
  }
}

#endif

bool BlockInFastRange(const float* xs, const float* ys, const float* zs, size_t n) {
  int bad = 0;
  for (size_t q = 0; q < n; ++q)
    bad |= !(xs[q] >= 0.0f) | !(xs[q] < 0x1p28f) | !(ys[q] >= 0.0f) | !(ys[q] < 0x1p28f) | !(zs[q] >= 0.0f) |
           !(zs[q] < 0x1p28f);
  return !bad;
}

}  // namespace

#if BH_NOISE_SSE2

namespace {

// The scalar path on x86-64 processors without AVX2. SSE2 is there on every
// one of them, so the float work runs four samples at a time, one sample per
// lane, with the very operations of the one-sample code in the same order;
// only the hashing, a chain of byte-table loads, stays scalar. Three stages
// per block: the cells, the hashes, the corners.

// The gradient flags of perm[m] for every lattice sum m < 512. Bit 7: u is
// y (else x); bit 6: v is y; bit 5: v is x (else z); bit 4: u changes sign;
// bit 3: v changes sign.
struct GradFlags {
  uint8_t v[512];
  constexpr GradFlags() : v() {
    for (int m = 0; m < 512; ++m) {
      const int h = kBase[m & 255] & 15;
      const int uy = h >= 8, vy = h < 4, vx = h == 12 || h == 14;
      v[m] = uint8_t(uy << 7 | vy << 6 | vx << 5 | (h & 1) << 4 | ((h >> 1) & 1) << 3);
    }
  }
};
constexpr GradFlags kGradFlags;

struct alignas(16) Sse2Block {
  float x0[kBlock], y0[kBlock], z0[kBlock];
  int32_t ii[kBlock], jk[kBlock], order[kBlock];
  // One corner's flags for four samples in a row: a single 32-bit load.
  alignas(16) uint8_t flags[4][kBlock];
};

// m a multiple of 4: the cell offsets, the comparison index and the cell's
// place in the byte tables.
void CellStageSse2(const float* xs, const float* ys, const float* zs, size_t m, Sse2Block& b) {
  const __m128 f3 = _mm_set1_ps(F3), g3 = _mm_set1_ps(G3);
  const __m128i m255 = _mm_set1_epi32(255);
  for (size_t q = 0; q < m; q += 4) {
    const __m128 x = _mm_loadu_ps(xs + q), y = _mm_loadu_ps(ys + q), z = _mm_loadu_ps(zs + q);
    const __m128 s = _mm_mul_ps(_mm_add_ps(_mm_add_ps(x, y), z), f3);
    // In the fast range floor is truncation.
    const __m128i i = _mm_cvttps_epi32(_mm_add_ps(x, s));
    const __m128i j = _mm_cvttps_epi32(_mm_add_ps(y, s));
    const __m128i k = _mm_cvttps_epi32(_mm_add_ps(z, s));
    const __m128 t = _mm_mul_ps(_mm_cvtepi32_ps(_mm_add_epi32(_mm_add_epi32(i, j), k)), g3);
    const __m128 x0 = _mm_sub_ps(x, _mm_sub_ps(_mm_cvtepi32_ps(i), t));
    const __m128 y0 = _mm_sub_ps(y, _mm_sub_ps(_mm_cvtepi32_ps(j), t));
    const __m128 z0 = _mm_sub_ps(z, _mm_sub_ps(_mm_cvtepi32_ps(k), t));
    const __m128i order =
        _mm_or_si128(_mm_or_si128(_mm_and_si128(_mm_castps_si128(_mm_cmpge_ps(x0, y0)), _mm_set1_epi32(1)),
                                  _mm_and_si128(_mm_castps_si128(_mm_cmpge_ps(y0, z0)), _mm_set1_epi32(2))),
                     _mm_and_si128(_mm_castps_si128(_mm_cmpge_ps(x0, z0)), _mm_set1_epi32(4)));
    const __m128i jj = _mm_and_si128(j, m255), kk = _mm_and_si128(k, m255);
    const __m128i jk = _mm_add_epi32(_mm_add_epi32(_mm_slli_epi32(jj, 8), jj), kk);
    _mm_store_ps(b.x0 + q, x0);
    _mm_store_ps(b.y0 + q, y0);
    _mm_store_ps(b.z0 + q, z0);
    _mm_store_si128(reinterpret_cast<__m128i*>(b.ii + q), _mm_and_si128(i, m255));
    _mm_store_si128(reinterpret_cast<__m128i*>(b.jk + q), jk);
    _mm_store_si128(reinterpret_cast<__m128i*>(b.order + q), order);
  }
}

BH_NOISE_NO_SLP void HashStageSse2(size_t m, Sse2Block& b) {
  const uint8_t* flags = kGradFlags.v;
  const uint8_t* pairs = kPairs.v;
  for (size_t q = 0; q < m; ++q) {
    const unsigned ii = unsigned(b.ii[q]), jk = unsigned(b.jk[q]);
    const Offsets& o = kOffsets.v[b.order[q]];
    b.flags[0][q] = flags[ii + pairs[jk]];
    b.flags[1][q] = flags[ii + o.i1 + pairs[jk + o.p1]];
    b.flags[2][q] = flags[ii + o.i2 + pairs[jk + o.p2]];
    b.flags[3][q] = flags[ii + 1 + pairs[jk + 258]];
  }
}

// Four samples' flags of one corner, each byte spread over its whole lane so
// that flag bit b sits at bit 24 + b.
inline __m128i LaneFlags(const uint8_t* p) {
  uint32_t w;
  std::memcpy(&w, p, 4);
  const __m128i v = _mm_cvtsi32_si128(int(w));
  const __m128i v2 = _mm_unpacklo_epi8(v, v);
  return _mm_unpacklo_epi16(v2, v2);
}

// Bitwise select: a where the mask is set, else b. Exact, like the branches.
inline __m128 Select(__m128 mask, __m128 a, __m128 b) { return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b)); }

inline __m128 CornerSse2(__m128 x, __m128 y, __m128 z, __m128i f) {
  const __m128 sign = _mm_castsi128_ps(_mm_set1_epi32(int32_t(0x80000000u)));
  const __m128 t =
      _mm_sub_ps(_mm_sub_ps(_mm_sub_ps(_mm_set1_ps(0.6f), _mm_mul_ps(x, x)), _mm_mul_ps(y, y)), _mm_mul_ps(z, z));
  const __m128 uy = _mm_castsi128_ps(_mm_srai_epi32(f, 31));
  const __m128 vy = _mm_castsi128_ps(_mm_srai_epi32(_mm_slli_epi32(f, 1), 31));
  const __m128 vx = _mm_castsi128_ps(_mm_srai_epi32(_mm_slli_epi32(f, 2), 31));
  const __m128 u = Select(uy, y, x);
  const __m128 v = Select(vy, y, Select(vx, x, z));
  // Flipping the sign bit is exactly the negation of the one-sample code.
  const __m128 su = _mm_xor_ps(u, _mm_and_ps(_mm_castsi128_ps(_mm_slli_epi32(f, 3)), sign));
  const __m128 sv = _mm_xor_ps(v, _mm_and_ps(_mm_castsi128_ps(_mm_slli_epi32(f, 4)), sign));
  const __m128 g = _mm_add_ps(su, sv);
  const __m128 t2 = _mm_mul_ps(t, t);
  const __m128 n = _mm_mul_ps(_mm_mul_ps(t2, t2), g);
  return _mm_andnot_ps(_mm_cmplt_ps(t, _mm_setzero_ps()), n);
}

void CornerStageSse2(const Sse2Block& b, size_t m, float* out) {
  const __m128 g3 = _mm_set1_ps(G3), g3x2 = _mm_set1_ps(G3x2), g3x3 = _mm_set1_ps(G3x3);
  const __m128 one = _mm_set1_ps(1.0f);
  for (size_t q = 0; q < m; q += 4) {
    const __m128 x0 = _mm_load_ps(b.x0 + q), y0 = _mm_load_ps(b.y0 + q), z0 = _mm_load_ps(b.z0 + q);
    // The corner offsets from the three comparisons, by the formulas the
    // offset table is built from, as 0 or 1.
    const __m128 a = _mm_cmpge_ps(x0, y0), bb = _mm_cmpge_ps(y0, z0), c = _mm_cmpge_ps(x0, z0);
    const __m128 i1 = _mm_and_ps(a, c), bc = _mm_and_ps(bb, c), i2 = _mm_or_ps(a, bc);
    const __m128 ab = _mm_andnot_ps(bb, a);  // a and not b
    const __m128 x1f = _mm_and_ps(i1, one);
    const __m128 y1f = _mm_and_ps(_mm_andnot_ps(a, bb), one);
    const __m128 z1f = _mm_andnot_ps(_mm_or_ps(bb, i1), one);
    const __m128 x2f = _mm_and_ps(i2, one);
    const __m128 y2f = _mm_andnot_ps(ab, one);
    const __m128 z2f = _mm_or_ps(_mm_and_ps(ab, one), _mm_andnot_ps(i2, one));

    const __m128 n0 = CornerSse2(x0, y0, z0, LaneFlags(b.flags[0] + q));
    const __m128 n1 = CornerSse2(_mm_add_ps(_mm_sub_ps(x0, x1f), g3), _mm_add_ps(_mm_sub_ps(y0, y1f), g3),
                                 _mm_add_ps(_mm_sub_ps(z0, z1f), g3), LaneFlags(b.flags[1] + q));
    const __m128 n2 = CornerSse2(_mm_add_ps(_mm_sub_ps(x0, x2f), g3x2), _mm_add_ps(_mm_sub_ps(y0, y2f), g3x2),
                                 _mm_add_ps(_mm_sub_ps(z0, z2f), g3x2), LaneFlags(b.flags[2] + q));
    const __m128 n3 = CornerSse2(_mm_add_ps(_mm_sub_ps(x0, one), g3x3), _mm_add_ps(_mm_sub_ps(y0, one), g3x3),
                                 _mm_add_ps(_mm_sub_ps(z0, one), g3x3), LaneFlags(b.flags[3] + q));
    const __m128 sum = _mm_add_ps(_mm_add_ps(_mm_add_ps(n0, n1), n2), n3);
    _mm_storeu_ps(out + q, _mm_mul_ps(_mm_set1_ps(32.0f), sum));
  }
}

}  // namespace

void Simplex3BatchScalar(const float* xs, const float* ys, const float* zs, float* out, size_t n) {
  Sse2Block block;
  for (size_t base = 0; base < n; base += kBlock) {
    const size_t m = n - base < kBlock ? n - base : kBlock;
    const float *x = xs + base, *y = ys + base, *z = zs + base;
    const size_t m4 = m & ~size_t(3);
    if (BlockInFastRange(x, y, z, m)) {
      CellStageSse2(x, y, z, m4, block);
      HashStageSse2(m4, block);
      CornerStageSse2(block, m4, out + base);
    } else {
      for (size_t q = 0; q < m4; ++q) out[base + q] = Simplex3(x[q], y[q], z[q]);
    }
    for (size_t q = m4; q < m; ++q) out[base + q] = Simplex3(x[q], y[q], z[q]);
  }
}

#else

BH_NOISE_NO_SLP void Simplex3BatchScalar(const float* xs, const float* ys, const float* zs, float* out, size_t n) {
  CellBlock block;
  for (size_t base = 0; base < n; base += kBlock) {
    const size_t m = n - base < kBlock ? n - base : kBlock;
    const float *x = xs + base, *y = ys + base, *z = zs + base;
    if (BlockInFastRange(x, y, z, m)) {
      CellStage(x, y, z, m, block);
      CornerStage(block, m, out + base);
    } else {
      for (size_t q = 0; q < m; ++q) out[base + q] = Simplex3(x[q], y[q], z[q]);
    }
  }
}

#endif

void Simplex3RowScalar(float x, float y, const float* zs, float* out, size_t n) {
  float xs[kBlock], ys[kBlock];
  std::fill(xs, xs + kBlock, x);
  std::fill(ys, ys + kBlock, y);
  for (size_t base = 0; base < n; base += kBlock)
    Simplex3BatchScalar(xs, ys, zs + base, out + base, std::min(kBlock, n - base));
}

}  // namespace bh::noise
