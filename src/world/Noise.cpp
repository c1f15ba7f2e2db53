#include "world/Noise.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "platform/engine/Engine.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
// g++ 12's AVX-512 intrinsics start their results from a self-initialised
// "undefined" register and then warn about it once inlined here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop
#define BH_NOISE_X86 1
#endif
#if defined(__SSE2__)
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

#define STB_PERLIN_IMPLEMENTATION
#include <stb/stb_perlin.h>

namespace bh::noise {

namespace {

constexpr uint8_t kBase[256] = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,  69,  142,
    8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,  94,  252, 219, 203,
    117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174, 20,  125, 136, 171, 168, 68,  175, 74,  165,
    71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111, 229, 122, 60,  211, 133, 230, 220, 105, 92,  41,
    55,  46,  245, 40,  244, 102, 143, 54,  65,  25,  63,  161, 1,   216, 80,  73,  209, 76,  132, 187, 208, 89,
    18,  169, 200, 196, 135, 130, 116, 188, 159, 86,  164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250,
    124, 123, 5,   202, 38,  147, 118, 126, 255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,  182, 189,
    28,  42,  223, 183, 170, 213, 119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101, 155, 167, 43,  172, 9,
    129, 22,  39,  253, 19,  98,  108, 110, 79,  113, 224, 232, 178, 185, 112, 104, 218, 246, 97,  228, 251, 34,
    242, 193, 238, 210, 144, 12,  191, 179, 162, 241, 81,  51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,
    181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,  222, 114,
    67,  29,  24,  72,  243, 141, 128, 195, 78,  66,  215, 61,  156, 180};

struct PermTable {
  int32_t v[512];
  constexpr PermTable() : v() {
    for (int i = 0; i < 512; ++i) v[i] = kBase[i & 255];
  }
};
constexpr PermTable kTable;

// perm[j + perm[k]] for j, k in 0 .. 256: two of the three hash lookups in
// one. Bytes keep it small enough for the caches.
struct PairTable {
  uint8_t v[257 * 257];
  constexpr PairTable() : v() {
    for (int j = 0; j < 257; ++j)
      for (int k = 0; k < 257; ++k) v[j * 257 + k] = static_cast<uint8_t>(kTable.v[j + kTable.v[k]]);
  }
};
constexpr PairTable kPairs;

inline int RefFloor(float v) { return static_cast<int>(std::floor(v)); }

constexpr float F3 = 1.0f / 3.0f;
constexpr float G3 = 1.0f / 6.0f;
constexpr float G3x2 = 2.0f * G3;
constexpr float G3x3 = 3.0f * G3;

inline float Grad(int32_t hash, float x, float y, float z) {
  int h = hash & 15;
  float u = h < 8 ? x : y;
  float v = h < 4 ? y : (h == 12 || h == 14 ? x : z);
  return ((h & 1) ? -u : u) + ((h & 2) ? -v : v);
}

inline float CornerReference(float x, float y, float z, int32_t hash) {
  float t = 0.6f - x * x - y * y - z * z;
  if (t < 0.0f) return 0.0f;
  t *= t;
  return t * t * Grad(hash, x, y, z);
}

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

// The simplex's corner offsets by the three comparisons a = x0 >= y0,
// b = y0 >= z0, c = x0 >= z0 (index a + 2b + 4c): the decision tree's answers,
// and for the two combinations no ordering of three numbers gives, what the
// vector path's tables hold too. Each entry carries the offsets as floats for
// the corner positions and as steps into the pair table (j * 257 + k).
struct Offsets {
  float f1[3], f2[3];
  uint8_t i1, i2;
  uint16_t p1, p2;
  uint16_t pad;
};
struct OffsetTable {
  Offsets v[8];
  constexpr OffsetTable() : v() {
    for (int idx = 0; idx < 8; ++idx) {
      const int a = idx & 1, b = (idx >> 1) & 1, c = (idx >> 2) & 1;
      const int i1 = a & c, j1 = (1 - a) & b, k1 = (1 - b) & (1 - i1);
      const int i2 = a | (b & c), j2 = (a & b) | (1 - a), k2 = (a & (1 - b)) | ((1 - a) & (1 - (b & c)));
      v[idx] = {{float(i1), float(j1), float(k1)},
                {float(i2), float(j2), float(k2)},
                uint8_t(i1),
                uint8_t(i2),
                uint16_t(j1 * 257 + k1),
                uint16_t(j2 * 257 + k2),
                0};
    }
  }
};
constexpr OffsetTable kOffsets;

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

std::atomic<bool> gVectorEnabled{true};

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

  int ii = i & 255, jj = j & 255, kk = k & 255;
  int32_t h0 = perm[ii + perm[jj + perm[kk]]];
  int32_t h1 = perm[ii + i1 + perm[jj + j1 + perm[kk + k1]]];
  int32_t h2 = perm[ii + i2 + perm[jj + j2 + perm[kk + k2]]];
  int32_t h3 = perm[ii + 1 + perm[jj + 1 + perm[kk + 1]]];

  float n0 = CornerReference(x0, y0, z0, h0);
  float n1 = CornerReference(x1, y1, z1, h1);
  float n2 = CornerReference(x2, y2, z2, h2);
  float n3 = CornerReference(x3, y3, z3, h3);
  return 32.0f * (n0 + n1 + n2 + n3);
}

float Simplex3(float x, float y, float z) {
  if (!InFastRange(x, y, z)) [[unlikely]]
    return Simplex3Reference(x, y, z);
  return Simplex3InRange(x, y, z);
}

namespace {

// One sample's dependency chain (skew, floor, three table loads, the
// gradient, the kernel) is far longer than its work, and a sample has more
// instructions than the processor's reorder window holds, so sample after
// sample runs at the chain's latency. The batch therefore goes in blocks and
// in two stages, cell and hashes first, corners second: within each stage the
// iterations are short and independent, and they overlap.
constexpr size_t kBlock = 256;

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

#if BH_NOISE_X86

namespace {

// Gathers are slow on the processors we run on (about ten cycles for eight
// lanes), and the plain form needs eight per group of eight samples. Here
// each lane's four corners sit in the four bytes of its 32-bit lane and
// lattice sums wrap in bytes, which is the modulo 256 of the hash:
// - one word per lane from the quad table brings the four (j, k) values of
//   the cell, and a shuffle hands each corner its own;
// - the last level, perm[i + ...] turned straight into gradient flags, is a
//   256-entry byte table read for all 32 bytes at once with sixteen 16-entry
//   shuffles and a tree of blends on the index's high bits;
// - when the eight samples lie in one or two lattice cells, as along the
//   rows the generation passes feed, none of that is needed: the flags of a
//   cell's eight vertices are worked out once and picked by a shuffle.

// A 256-entry byte table as sixteen rows of 16, each row in both halves.
struct alignas(32) ShuffleTable {
  uint8_t v[16][32];
};

constexpr ShuffleTable MakeShuffleTable(const uint8_t (&t)[256]) {
  ShuffleTable r{};
  for (int row = 0; row < 16; ++row)
    for (int b = 0; b < 32; ++b) r.v[row][b] = t[row * 16 + (b & 15)];
  return r;
}

// What the last lookup yields: the corner's gradient as flags, placed so
// that a shift brings each one to the sign bit. Bit 7: u is y (else x);
// bit 6: v is y; bit 5: v is x (else z); bit 4: u changes sign; bit 3: v
// changes sign.
struct GradCodes {
  uint8_t v[256];
  constexpr GradCodes() : v() {
    for (int m = 0; m < 256; ++m) {
      const int h = kBase[m] & 15;
      const int uy = h >= 8, vy = h < 4, vx = h == 12 || h == 14;
      v[m] = uint8_t(uy << 7 | vy << 6 | vx << 5 | (h & 1) << 4 | ((h >> 1) & 1) << 3);
    }
  }
};
constexpr GradCodes kGradCodes;

constexpr ShuffleTable kCodeRows = MakeShuffleTable(kGradCodes.v);

// By the comparison index a + 2b + 4c: the corner offsets as floats, and as
// the four corners' byte steps (corner n in byte n) for each axis.
struct alignas(32) VectorOffsets {
  float f1[3][8], f2[3][8];
  uint32_t steps[3][8];
  // Which of the cell's four pair-table bytes (k step + 2 * j step) each
  // corner reads.
  uint32_t pairSteps[8];
  // Which of the cell cube's eight vertices (i step + 2 k step + 4 j step)
  // each corner is.
  uint32_t vertexSteps[8];
  // Which of the 3 x 3 x 3 vertices from a lane's cell (i step + 3 j step +
  // 9 k step) each corner is.
  uint32_t blockSteps[8];
  constexpr VectorOffsets() : f1(), f2(), steps(), pairSteps(), vertexSteps(), blockSteps() {
    for (int idx = 0; idx < 8; ++idx) {
      const Offsets& o = kOffsets.v[idx];
      for (int a = 0; a < 3; ++a) {
        f1[a][idx] = o.f1[a];
        f2[a][idx] = o.f2[a];
        steps[a][idx] = uint32_t(o.f1[a] != 0.0f) << 8 | uint32_t(o.f2[a] != 0.0f) << 16 | 1u << 24;
      }
      const uint32_t c1 = uint32_t(o.f1[2] != 0.0f) + 2 * uint32_t(o.f1[1] != 0.0f);
      const uint32_t c2 = uint32_t(o.f2[2] != 0.0f) + 2 * uint32_t(o.f2[1] != 0.0f);
      pairSteps[idx] = c1 << 8 | c2 << 16 | 3u << 24;
      const uint32_t v1 = uint32_t(o.f1[0] != 0.0f) + 2 * c1, v2 = uint32_t(o.f2[0] != 0.0f) + 2 * c2;
      vertexSteps[idx] = v1 << 8 | v2 << 16 | 7u << 24;
      const uint32_t b1 = uint32_t(o.f1[0] != 0.0f) + 3 * uint32_t(o.f1[1] != 0.0f) + 9 * uint32_t(o.f1[2] != 0.0f);
      const uint32_t b2 = uint32_t(o.f2[0] != 0.0f) + 3 * uint32_t(o.f2[1] != 0.0f) + 9 * uint32_t(o.f2[2] != 0.0f);
      blockSteps[idx] = b1 << 8 | b2 << 16 | 13u << 24;
    }
  }
};
constexpr VectorOffsets kVectorOffsets;

// The pair table's four values around (j, k) in one word: (j, k), (j, k + 1),
// (j + 1, k), (j + 1, k + 1) in bytes 0 to 3. Scattered samples share no
// cells, and one gather from here brings what two from the pair table did.
struct QuadTable {
  uint32_t v[256 * 256];
  constexpr QuadTable() : v() {
    for (int j = 0; j < 256; ++j)
      for (int k = 0; k < 256; ++k) {
        const uint8_t* p = kPairs.v + j * 257 + k;
        v[j * 256 + k] = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[257]) << 16 | uint32_t(p[258]) << 24;
      }
  }
};
constexpr QuadTable kQuads;

__attribute__((target("avx2"), always_inline)) inline __m256i LookupBytes(const ShuffleTable& table, __m256i idx) {
  const __m256i lo = _mm256_and_si256(idx, _mm256_set1_epi8(15));
  const __m256i* rows = reinterpret_cast<const __m256i*>(table.v);
  // Blends pick by each byte's top bit: bring index bits 4, 5, 6 up there.
  const __m256i b4 = _mm256_slli_epi16(idx, 3), b5 = _mm256_slli_epi16(idx, 2), b6 = _mm256_slli_epi16(idx, 1);
  // Depth first, so that only a handful of partial results are live at once.
  auto pair = [&](int row) __attribute__((target("avx2"), always_inline)) {
    return _mm256_blendv_epi8(_mm256_shuffle_epi8(_mm256_load_si256(rows + row), lo),
                              _mm256_shuffle_epi8(_mm256_load_si256(rows + row + 1), lo), b4);
  };
  auto quad = [&](int row) __attribute__((target("avx2"), always_inline)) {
    return _mm256_blendv_epi8(pair(row), pair(row + 2), b5);
  };
  auto eight = [&](int row) __attribute__((target("avx2"), always_inline)) {
    return _mm256_blendv_epi8(quad(row), quad(row + 4), b6);
  };
  return _mm256_blendv_epi8(eight(0), eight(8), idx);
}

__attribute__((target("avx2"), always_inline)) inline __m256 Pick(__m256i order, const float* table) {
  return _mm256_permutevar8x32_ps(_mm256_load_ps(table), order);
}

__attribute__((target("avx2"), always_inline)) inline __m256i Steps(__m256i order, const uint32_t* table) {
  return _mm256_permutevar8x32_epi32(_mm256_load_si256(reinterpret_cast<const __m256i*>(table)), order);
}

// The flag at bit `bit` of corner `corner`'s code byte, moved to the sign.
template <int corner, int bit>
__attribute__((target("avx2"), always_inline)) inline __m256 Flag(__m256i codes) {
  constexpr int shift = 24 - 8 * corner + (7 - bit);
  return _mm256_castsi256_ps(shift == 0 ? codes : _mm256_slli_epi32(codes, shift));
}

template <int corner>
__attribute__((target("avx2"), always_inline)) inline __m256 CornerAvx2(__m256 x, __m256 y, __m256 z, __m256i codes,
                                                                        __m256 zero) {
  const __m256 sign = _mm256_castsi256_ps(_mm256_set1_epi32(int32_t(0x80000000u)));
  const __m256 t =
      _mm256_sub_ps(_mm256_sub_ps(_mm256_sub_ps(_mm256_set1_ps(0.6f), _mm256_mul_ps(x, x)), _mm256_mul_ps(y, y)),
                    _mm256_mul_ps(z, z));
  const __m256 u = _mm256_blendv_ps(x, y, Flag<corner, 7>(codes));
  const __m256 v = _mm256_blendv_ps(_mm256_blendv_ps(z, x, Flag<corner, 5>(codes)), y, Flag<corner, 6>(codes));
  // Flipping the sign bit is exactly the negation of the scalar code.
  const __m256 su = _mm256_xor_ps(u, _mm256_and_ps(Flag<corner, 4>(codes), sign));
  const __m256 sv = _mm256_xor_ps(v, _mm256_and_ps(Flag<corner, 3>(codes), sign));
  const __m256 g = _mm256_add_ps(su, sv);
  const __m256 t2 = _mm256_mul_ps(t, t);
  const __m256 n = _mm256_mul_ps(_mm256_mul_ps(t2, t2), g);
  // t is never -0, so its sign bit is t < 0: those corners give +0.
  return _mm256_blendv_ps(n, zero, t);
}

// A block of samples between the two stages of the vector path: the cell
// offsets, the corner order and the corners' gradient codes.
struct alignas(64) VectorBlock {
  float x0[kBlock], y0[kBlock], z0[kBlock];
  int32_t order[kBlock], codes[kBlock];
};

// The gradient codes of the eight vertices of cell (i, j, k) = the bytes of
// id; vertex (i step + 2 k step + 4 j step) in that byte of the result.
uint64_t CubeCodes(int id) {
  const unsigned ii = unsigned(id) & 255, jk = (unsigned(id) >> 8 & 255) * 257 + (unsigned(id) >> 16 & 255);
  uint64_t r = 0;
  for (unsigned v = 0; v < 8; ++v) {
    const unsigned p = kPairs.v[jk + (v >> 2) * 257 + (v >> 1 & 1)];
    r |= uint64_t(kGradCodes.v[(ii + (v & 1) + p) & 255]) << (8 * v);
  }
  return r;
}

// Cells met before on this thread, by a hash of the cell: the ore pass
// samples seven noises per row in short runs, and the next row (one step up
// in y) lands mostly in the same cells, so a small table outlives the calls.
// The codes are a pure function of the cell, so remembering them is exact.
struct CellCodeTable {
  static constexpr int kSlots = 256;
  int id[kSlots];
  uint64_t codes[kSlots];
  CellCodeTable() {
    for (int& i : id) i = -1;
  }
  uint64_t Get(int cell) {
    const unsigned slot = (unsigned(cell) * 2654435761u) >> 24;
    if (id[slot] != cell) {
      id[slot] = cell;
      codes[slot] = CubeCodes(cell);
    }
    return codes[slot];
  }
};

// The vertex codes of the last two cells seen, for the next sample runs.
struct CubeCache {
  int id[2] = {-1, -1};
  uint64_t codes[2] = {0, 0};
  int next = 0;
  CellCodeTable& table;
  explicit CubeCache(CellCodeTable& t) : table(t) {}
  uint64_t Codes(int cell) {
    int slot = cell == id[0] ? 0 : cell == id[1] ? 1 : -1;
    if (slot < 0) {
      slot = next;
      next ^= 1;
      id[slot] = cell;
      codes[slot] = table.Get(cell);
    }
    return codes[slot];
  }
};

// The gradient codes of the 3 x 3 x 3 lattice vertices from cell (i, j, k) =
// the bytes of id, vertex (a, b, c) steps along (i, j, k) in byte
// a + 3b + 9c. Eight samples whose cells all lie in the 2 x 2 x 2 block of
// cells from there find every corner's code among these 27 bytes. Along the
// generation rows that is nearly every group of eight, even where a short
// step crosses two or three cells in one group.
struct alignas(32) BlockCodes {
  uint8_t v[32];
};

BlockCodes MakeBlockCodes(int id) {
  const unsigned ii = unsigned(id) & 255, jj = unsigned(id) >> 8 & 255, kk = unsigned(id) >> 16 & 255;
  BlockCodes r{};
  for (unsigned c = 0; c < 3; ++c)
    for (unsigned b = 0; b < 3; ++b) {
      // perm repeats every 256 entries, so stepping the masked sums and
      // masking again reads what the textbook form reads.
      const unsigned p = kPairs.v[((jj + b) & 255) * 257 + ((kk + c) & 255)];
      for (unsigned a = 0; a < 3; ++a) r.v[a + 3 * b + 9 * c] = kGradCodes.v[(ii + a + p) & 255];
    }
  return r;
}

// Blocks met before on this thread, by a hash of the first cell. A block is
// met again by the next rows up in y and the next slabs in x; the seven ore
// rules keep about a thousand in use at once, and a table much smaller than
// this one throws them out before their reuse. A pure function of the cell,
// so remembering it is exact.
struct BlockCodeTable {
  static constexpr int kSlots = 8192;
  int id[kSlots];
  BlockCodes codes[kSlots];
  BlockCodeTable() {
    for (int& i : id) i = -1;
  }
  const BlockCodes& Get(int cell) {
    const unsigned slot = (unsigned(cell) * 2654435761u) >> 19;
    if (id[slot] != cell) {
      id[slot] = cell;
      codes[slot] = MakeBlockCodes(cell);
    }
    return codes[slot];
  }
};

// Where stage one reads its coordinates: three arrays, or a row along z
// with x and y the same for every sample.
struct ArrayCoords {
  static constexpr bool kRow = false;
  const float *xs, *ys, *zs;
  ArrayCoords From(size_t base) const { return {xs + base, ys + base, zs + base}; }
  // The last r < W samples, repeated up to a whole group of W in pad.
  template <size_t W>
  ArrayCoords Tail(size_t base, size_t r, float (&pad)[3][W]) const {
    for (size_t q = 0; q < W; ++q) {
      const size_t from = base + std::min(q, r - 1);
      pad[0][q] = xs[from], pad[1][q] = ys[from], pad[2][q] = zs[from];
    }
    return {pad[0], pad[1], pad[2]};
  }
};

struct RowCoords {
  static constexpr bool kRow = true;
  float x, y;
  const float* zs;
  RowCoords From(size_t base) const { return {x, y, zs + base}; }
  template <size_t W>
  RowCoords Tail(size_t base, size_t r, float (&pad)[3][W]) const {
    for (size_t q = 0; q < W; ++q) pad[2][q] = zs[base + std::min(q, r - 1)];
    return {x, y, pad[2]};
  }
};

// Stage one, m a multiple of 8: the cell and its hashes.
template <class Coords>
__attribute__((target("avx2"))) void CellStageAvx2(const Coords& at, size_t m, CubeCache& cache, BlockCodeTable& blocks,
                                                   VectorBlock& blk) {
  const __m256 f3 = _mm256_set1_ps(F3);
  const __m256 g3 = _mm256_set1_ps(G3);
  // Each 32-bit lane's first byte in all four of its bytes: as a shuffle
  // control it spreads a lane's low byte, and it is the base to which a
  // corner's byte choice within the lane is added.
  const __m256i laneBase = _mm256_setr_epi8(0, 0, 0, 0, 4, 4, 4, 4, 8, 8, 8, 8, 12, 12, 12, 12, 0, 0, 0, 0, 4, 4, 4, 4,
                                            8, 8, 8, 8, 12, 12, 12, 12);
  const __m256i m255 = _mm256_set1_epi32(255);
  const VectorOffsets& vo = kVectorOffsets;
  for (size_t q = 0; q < m; q += 8) {
    __m256 x, y;
    if constexpr (Coords::kRow) {
      x = _mm256_set1_ps(at.x), y = _mm256_set1_ps(at.y);
    } else {
      x = _mm256_loadu_ps(at.xs + q), y = _mm256_loadu_ps(at.ys + q);
    }
    const __m256 z = _mm256_loadu_ps(at.zs + q);
    const __m256 s = _mm256_mul_ps(_mm256_add_ps(_mm256_add_ps(x, y), z), f3);
    const __m256 fi = _mm256_floor_ps(_mm256_add_ps(x, s));
    const __m256 fj = _mm256_floor_ps(_mm256_add_ps(y, s));
    const __m256 fk = _mm256_floor_ps(_mm256_add_ps(z, s));
    const __m256i i = _mm256_cvttps_epi32(fi);
    const __m256i j = _mm256_cvttps_epi32(fj);
    const __m256i k = _mm256_cvttps_epi32(fk);
    const __m256 t = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_add_epi32(_mm256_add_epi32(i, j), k)), g3);
    const __m256 x0 = _mm256_sub_ps(x, _mm256_sub_ps(fi, t));
    const __m256 y0 = _mm256_sub_ps(y, _mm256_sub_ps(fj, t));
    const __m256 z0 = _mm256_sub_ps(z, _mm256_sub_ps(fk, t));

    const __m256i order = _mm256_or_si256(
        _mm256_or_si256(_mm256_and_si256(_mm256_castps_si256(_mm256_cmp_ps(x0, y0, _CMP_GE_OQ)), _mm256_set1_epi32(1)),
                        _mm256_and_si256(_mm256_castps_si256(_mm256_cmp_ps(y0, z0, _CMP_GE_OQ)), _mm256_set1_epi32(2))),
        _mm256_and_si256(_mm256_castps_si256(_mm256_cmp_ps(x0, z0, _CMP_GE_OQ)), _mm256_set1_epi32(4)));

    const __m256i ii = _mm256_and_si256(i, m255), jj = _mm256_and_si256(j, m255), kk = _mm256_and_si256(k, m255);
    // Rows along one axis put runs of eight samples in one lattice cell, or
    // in two when the run crosses a cell border. For them the codes of the
    // cells' eight vertices, worked out once per cell, are all that is
    // needed: each corner picks its vertex by a shuffle.
    const __m256i cell = _mm256_or_si256(ii, _mm256_or_si256(_mm256_slli_epi32(jj, 8), _mm256_slli_epi32(kk, 16)));
    const __m256i first = _mm256_broadcastd_epi32(_mm256_castsi256_si128(cell));
    const __m256i last = _mm256_permutevar8x32_epi32(cell, _mm256_set1_epi32(7));
    const __m256i inFirst = _mm256_cmpeq_epi32(cell, first);
    // Each lane's cell from the first lane's, as steps of 0 or 1 per axis.
    const __m256i di = _mm256_sub_epi32(i, _mm256_broadcastd_epi32(_mm256_castsi256_si128(i)));
    const __m256i dj = _mm256_sub_epi32(j, _mm256_broadcastd_epi32(_mm256_castsi256_si128(j)));
    const __m256i dk = _mm256_sub_epi32(k, _mm256_broadcastd_epi32(_mm256_castsi256_si128(k)));
    __m256i codes;
    if (_mm256_testz_si256(_mm256_or_si256(_mm256_or_si256(di, dj), dk), _mm256_set1_epi32(~1))) {
      const BlockCodes& bc = blocks.Get(_mm256_cvtsi256_si32(cell));
      const __m256i rel = _mm256_add_epi32(_mm256_add_epi32(di, _mm256_add_epi32(dj, _mm256_slli_epi32(dj, 1))),
                                           _mm256_add_epi32(dk, _mm256_slli_epi32(dk, 3)));
      const __m256i idx = _mm256_add_epi8(_mm256_shuffle_epi8(rel, laneBase), Steps(order, vo.blockSteps));
      const __m256i lo = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(bc.v)));
      const __m256i hi = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(bc.v + 16)));
      // Indices up to 26: bit 4 picks the upper sixteen.
      codes = _mm256_blendv_epi8(_mm256_shuffle_epi8(lo, idx), _mm256_shuffle_epi8(hi, idx), _mm256_slli_epi16(idx, 3));
    } else if (_mm256_movemask_epi8(_mm256_or_si256(inFirst, _mm256_cmpeq_epi32(cell, last))) == -1) {
      const __m256i vertex = Steps(order, vo.vertexSteps);
      const __m256i a =
          _mm256_shuffle_epi8(_mm256_set1_epi64x(int64_t(cache.Codes(_mm256_cvtsi256_si32(cell)))), vertex);
      const __m256i b =
          _mm256_shuffle_epi8(_mm256_set1_epi64x(int64_t(cache.Codes(_mm256_cvtsi256_si32(last)))), vertex);
      codes = _mm256_blendv_epi8(b, a, inFirst);
    } else {
      // The pair table's values for the four (j, k) steps of the cell, from
      // the quad table; each corner then picks its byte with a shuffle. Eight
      // plain loads cost less than one gather here.
      alignas(32) uint32_t at[8];
      _mm256_store_si256(reinterpret_cast<__m256i*>(at), _mm256_or_si256(_mm256_slli_epi32(jj, 8), kk));
      const uint32_t* qt = kQuads.v;
      const __m256i quad = _mm256_setr_epi32(int(qt[at[0]]), int(qt[at[1]]), int(qt[at[2]]), int(qt[at[3]]),
                                             int(qt[at[4]]), int(qt[at[5]]), int(qt[at[6]]), int(qt[at[7]]));
      const __m256i b = _mm256_shuffle_epi8(quad, _mm256_add_epi8(laneBase, Steps(order, vo.pairSteps)));
      codes = LookupBytes(
          kCodeRows, _mm256_add_epi8(_mm256_add_epi8(_mm256_shuffle_epi8(i, laneBase), Steps(order, vo.steps[0])), b));
    }

    _mm256_store_ps(blk.x0 + q, x0);
    _mm256_store_ps(blk.y0 + q, y0);
    _mm256_store_ps(blk.z0 + q, z0);
    _mm256_store_si256(reinterpret_cast<__m256i*>(blk.order + q), order);
    _mm256_store_si256(reinterpret_cast<__m256i*>(blk.codes + q), codes);
  }
}

// Stage two: the four corners' contributions.
__attribute__((target("avx2"))) void CornerStageAvx2(const VectorBlock& blk, size_t m, float* out) {
  const __m256 g3 = _mm256_set1_ps(G3);
  const __m256 g3x2 = _mm256_set1_ps(G3x2);
  const __m256 g3x3 = _mm256_set1_ps(G3x3);
  const __m256 one = _mm256_set1_ps(1.0f);
  const VectorOffsets& vo = kVectorOffsets;
  // Hidden from the compiler, which would otherwise turn the blend with zero
  // into a compare and a mask: two operations for one.
  __m256 zero = _mm256_setzero_ps();
  asm("" : "+x"(zero));
  for (size_t q = 0; q < m; q += 8) {
    const __m256 x0 = _mm256_load_ps(blk.x0 + q);
    const __m256 y0 = _mm256_load_ps(blk.y0 + q);
    const __m256 z0 = _mm256_load_ps(blk.z0 + q);
    const __m256i order = _mm256_load_si256(reinterpret_cast<const __m256i*>(blk.order + q));
    const __m256i codes = _mm256_load_si256(reinterpret_cast<const __m256i*>(blk.codes + q));
    const __m256 n0 = CornerAvx2<0>(x0, y0, z0, codes, zero);
    const __m256 n1 = CornerAvx2<1>(_mm256_add_ps(_mm256_sub_ps(x0, Pick(order, vo.f1[0])), g3),
                                    _mm256_add_ps(_mm256_sub_ps(y0, Pick(order, vo.f1[1])), g3),
                                    _mm256_add_ps(_mm256_sub_ps(z0, Pick(order, vo.f1[2])), g3), codes, zero);
    const __m256 n2 = CornerAvx2<2>(_mm256_add_ps(_mm256_sub_ps(x0, Pick(order, vo.f2[0])), g3x2),
                                    _mm256_add_ps(_mm256_sub_ps(y0, Pick(order, vo.f2[1])), g3x2),
                                    _mm256_add_ps(_mm256_sub_ps(z0, Pick(order, vo.f2[2])), g3x2), codes, zero);
    const __m256 n3 =
        CornerAvx2<3>(_mm256_add_ps(_mm256_sub_ps(x0, one), g3x3), _mm256_add_ps(_mm256_sub_ps(y0, one), g3x3),
                      _mm256_add_ps(_mm256_sub_ps(z0, one), g3x3), codes, zero);
    const __m256 sum = _mm256_add_ps(_mm256_add_ps(_mm256_add_ps(n0, n1), n2), n3);
    _mm256_storeu_ps(out + q, _mm256_mul_ps(_mm256_set1_ps(32.0f), sum));
  }
}

// The AVX-512 form of the two stages: the AVX2 stages line for line on
// sixteen lanes, with masks where those blend on sign bits. Only the
// foundation, DQ and BW subsets are used, so every processor with AVX-512
// runs it.
#define BH_AVX512 __attribute__((target("avx512f,avx512dq,avx512bw")))
#define BH_AVX512_INLINE __attribute__((target("avx512f,avx512dq,avx512bw"), always_inline)) inline

// As LookupBytes, for 64 bytes: sixteen in-lane shuffles and a tree of
// masked blends on the index's bits 4 to 7.
BH_AVX512_INLINE __m512i LookupBytes512(const ShuffleTable& table, __m512i idx) {
  const __m512i lo = _mm512_and_si512(idx, _mm512_set1_epi8(15));
  const __mmask64 b4 = _mm512_test_epi8_mask(idx, _mm512_set1_epi8(16));
  const __mmask64 b5 = _mm512_test_epi8_mask(idx, _mm512_set1_epi8(32));
  const __mmask64 b6 = _mm512_test_epi8_mask(idx, _mm512_set1_epi8(64));
  const __mmask64 b7 = _mm512_movepi8_mask(idx);
  auto row = [&](int r) __attribute__((target("avx512f,avx512dq,avx512bw"), always_inline)) {
    return _mm512_shuffle_epi8(_mm512_broadcast_i32x4(_mm_load_si128(reinterpret_cast<const __m128i*>(table.v[r]))),
                               lo);
  };
  auto pair = [&](int r) __attribute__((target("avx512f,avx512dq,avx512bw"), always_inline)) {
    return _mm512_mask_blend_epi8(b4, row(r), row(r + 1));
  };
  auto quad = [&](int r) __attribute__((target("avx512f,avx512dq,avx512bw"), always_inline)) {
    return _mm512_mask_blend_epi8(b5, pair(r), pair(r + 2));
  };
  auto eight = [&](int r) __attribute__((target("avx512f,avx512dq,avx512bw"), always_inline)) {
    return _mm512_mask_blend_epi8(b6, quad(r), quad(r + 4));
  };
  return _mm512_mask_blend_epi8(b7, eight(0), eight(8));
}

// The eight-entry tables by comparison index: one in-register permute.
BH_AVX512_INLINE __m512 Pick512(__m512i order, const float* table) {
  return _mm512_permutexvar_ps(order, _mm512_broadcast_f32x8(_mm256_load_ps(table)));
}

BH_AVX512_INLINE __m512i Steps512(__m512i order, const uint32_t* table) {
  return _mm512_permutexvar_epi32(order,
                                  _mm512_broadcast_i64x4(_mm256_load_si256(reinterpret_cast<const __m256i*>(table))));
}

// The flag at bit `bit` of a code byte brought down to the lane's low byte,
// as a lane mask. Shifting each corner's byte down first lets all four
// corners test against the same five constants, which stay in registers.
template <int bit>
BH_AVX512_INLINE __mmask16 Flag512(__m512i code) {
  return _mm512_test_epi32_mask(code, _mm512_set1_epi32(1 << bit));
}

// `code`: the corner's code byte in the low byte of each lane.
BH_AVX512_INLINE __m512 Corner512(__m512 x, __m512 y, __m512 z, __m512i code) {
  const __m512 sign = _mm512_castsi512_ps(_mm512_set1_epi32(int32_t(0x80000000u)));
  const __m512 t =
      _mm512_sub_ps(_mm512_sub_ps(_mm512_sub_ps(_mm512_set1_ps(0.6f), _mm512_mul_ps(x, x)), _mm512_mul_ps(y, y)),
                    _mm512_mul_ps(z, z));
  const __m512 u = _mm512_mask_blend_ps(Flag512<7>(code), x, y);
  const __m512 v = _mm512_mask_blend_ps(Flag512<6>(code), _mm512_mask_blend_ps(Flag512<5>(code), z, x), y);
  // Flipping the sign bit is exactly the negation of the scalar code.
  const __m512 su = _mm512_mask_xor_ps(u, Flag512<4>(code), u, sign);
  const __m512 sv = _mm512_mask_xor_ps(v, Flag512<3>(code), v, sign);
  const __m512 g = _mm512_add_ps(su, sv);
  const __m512 t2 = _mm512_mul_ps(t, t);
  // Corners with t < 0 give +0, as in the scalar code: the last product is
  // simply not taken there.
  const __mmask16 inside = _mm512_cmp_ps_mask(t, _mm512_setzero_ps(), _CMP_NLT_UQ);
  return _mm512_maskz_mul_ps(inside, _mm512_mul_ps(t2, t2), g);
}

// Stage one, m a multiple of 16: the cell and its hashes.
template <class Coords>
BH_AVX512 void CellStageAvx512(const Coords& at, size_t m, CubeCache& cache, BlockCodeTable& blocks, VectorBlock& blk) {
  const __m512 f3 = _mm512_set1_ps(F3);
  const __m512 g3 = _mm512_set1_ps(G3);
  const __m512i laneBase = _mm512_broadcast_i32x4(_mm_setr_epi8(0, 0, 0, 0, 4, 4, 4, 4, 8, 8, 8, 8, 12, 12, 12, 12));
  const __m512i m255 = _mm512_set1_epi32(255);
  const VectorOffsets& vo = kVectorOffsets;
  for (size_t q = 0; q < m; q += 16) {
    __m512 x, y;
    if constexpr (Coords::kRow) {
      x = _mm512_set1_ps(at.x), y = _mm512_set1_ps(at.y);
    } else {
      x = _mm512_loadu_ps(at.xs + q), y = _mm512_loadu_ps(at.ys + q);
    }
    const __m512 z = _mm512_loadu_ps(at.zs + q);
    const __m512 s = _mm512_mul_ps(_mm512_add_ps(_mm512_add_ps(x, y), z), f3);
    const __m512 fi = _mm512_roundscale_ps(_mm512_add_ps(x, s), _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
    const __m512 fj = _mm512_roundscale_ps(_mm512_add_ps(y, s), _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
    const __m512 fk = _mm512_roundscale_ps(_mm512_add_ps(z, s), _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
    const __m512i i = _mm512_cvttps_epi32(fi);
    const __m512i j = _mm512_cvttps_epi32(fj);
    const __m512i k = _mm512_cvttps_epi32(fk);
    const __m512 t = _mm512_mul_ps(_mm512_cvtepi32_ps(_mm512_add_epi32(_mm512_add_epi32(i, j), k)), g3);
    const __m512 x0 = _mm512_sub_ps(x, _mm512_sub_ps(fi, t));
    const __m512 y0 = _mm512_sub_ps(y, _mm512_sub_ps(fj, t));
    const __m512 z0 = _mm512_sub_ps(z, _mm512_sub_ps(fk, t));

    const __m512i order = _mm512_or_si512(
        _mm512_or_si512(_mm512_maskz_mov_epi32(_mm512_cmp_ps_mask(x0, y0, _CMP_GE_OQ), _mm512_set1_epi32(1)),
                        _mm512_maskz_mov_epi32(_mm512_cmp_ps_mask(y0, z0, _CMP_GE_OQ), _mm512_set1_epi32(2))),
        _mm512_maskz_mov_epi32(_mm512_cmp_ps_mask(x0, z0, _CMP_GE_OQ), _mm512_set1_epi32(4)));

    const __m512i ii = _mm512_and_si512(i, m255), jj = _mm512_and_si512(j, m255), kk = _mm512_and_si512(k, m255);
    const __m512i cell = _mm512_or_si512(ii, _mm512_or_si512(_mm512_slli_epi32(jj, 8), _mm512_slli_epi32(kk, 16)));
    const __m512i first = _mm512_broadcastd_epi32(_mm512_castsi512_si128(cell));
    const __m512i last = _mm512_permutexvar_epi32(_mm512_set1_epi32(15), cell);
    const __mmask16 inFirst = _mm512_cmpeq_epi32_mask(cell, first);
    const __m512i di = _mm512_sub_epi32(i, _mm512_broadcastd_epi32(_mm512_castsi512_si128(i)));
    const __m512i dj = _mm512_sub_epi32(j, _mm512_broadcastd_epi32(_mm512_castsi512_si128(j)));
    const __m512i dk = _mm512_sub_epi32(k, _mm512_broadcastd_epi32(_mm512_castsi512_si128(k)));
    __m512i codes;
    if (_mm512_test_epi32_mask(_mm512_or_si512(_mm512_or_si512(di, dj), dk), _mm512_set1_epi32(~1)) == 0) {
      const BlockCodes& bc = blocks.Get(_mm_cvtsi128_si32(_mm512_castsi512_si128(cell)));
      const __m512i rel = _mm512_add_epi32(_mm512_add_epi32(di, _mm512_add_epi32(dj, _mm512_slli_epi32(dj, 1))),
                                           _mm512_add_epi32(dk, _mm512_slli_epi32(dk, 3)));
      const __m512i idx = _mm512_add_epi8(_mm512_shuffle_epi8(rel, laneBase), Steps512(order, vo.blockSteps));
      const __m512i lo = _mm512_broadcast_i32x4(_mm_load_si128(reinterpret_cast<const __m128i*>(bc.v)));
      const __m512i hi = _mm512_broadcast_i32x4(_mm_load_si128(reinterpret_cast<const __m128i*>(bc.v + 16)));
      // Indices up to 26: bit 4 picks the upper sixteen.
      codes = _mm512_mask_blend_epi8(_mm512_test_epi8_mask(idx, _mm512_set1_epi8(16)), _mm512_shuffle_epi8(lo, idx),
                                     _mm512_shuffle_epi8(hi, idx));
    } else if ((inFirst | _mm512_cmpeq_epi32_mask(cell, last)) == 0xFFFF) {
      const __m512i vertex = Steps512(order, vo.vertexSteps);
      const __m512i a = _mm512_shuffle_epi8(
          _mm512_set1_epi64(int64_t(cache.Codes(_mm_cvtsi128_si32(_mm512_castsi512_si128(cell))))), vertex);
      const __m512i b = _mm512_shuffle_epi8(
          _mm512_set1_epi64(int64_t(cache.Codes(_mm_cvtsi128_si32(_mm512_castsi512_si128(last))))), vertex);
      codes = _mm512_mask_blend_epi32(inFirst, b, a);
    } else {
      // One gather of sixteen from the quad table: on the processors with
      // AVX-512 a gather is cheaper than sixteen loads and inserts.
      const __m512i quad = _mm512_i32gather_epi32(_mm512_or_si512(_mm512_slli_epi32(jj, 8), kk),
                                                  reinterpret_cast<const int*>(kQuads.v), 4);
      const __m512i b = _mm512_shuffle_epi8(quad, _mm512_add_epi8(laneBase, Steps512(order, vo.pairSteps)));
      codes = LookupBytes512(
          kCodeRows,
          _mm512_add_epi8(_mm512_add_epi8(_mm512_shuffle_epi8(i, laneBase), Steps512(order, vo.steps[0])), b));
    }

    _mm512_store_ps(blk.x0 + q, x0);
    _mm512_store_ps(blk.y0 + q, y0);
    _mm512_store_ps(blk.z0 + q, z0);
    _mm512_store_si512(blk.order + q, order);
    _mm512_store_si512(blk.codes + q, codes);
  }
}

// Stage two: the four corners' contributions.
BH_AVX512 void CornerStageAvx512(const VectorBlock& blk, size_t m, float* out) {
  const __m512 g3 = _mm512_set1_ps(G3);
  const __m512 g3x2 = _mm512_set1_ps(G3x2);
  const __m512 g3x3 = _mm512_set1_ps(G3x3);
  const __m512 one = _mm512_set1_ps(1.0f);
  const VectorOffsets& vo = kVectorOffsets;
  for (size_t q = 0; q < m; q += 16) {
    const __m512 x0 = _mm512_load_ps(blk.x0 + q);
    const __m512 y0 = _mm512_load_ps(blk.y0 + q);
    const __m512 z0 = _mm512_load_ps(blk.z0 + q);
    const __m512i order = _mm512_load_si512(blk.order + q);
    const __m512i codes = _mm512_load_si512(blk.codes + q);
    const __m512 n0 = Corner512(x0, y0, z0, codes);
    const __m512 n1 =
        Corner512(_mm512_add_ps(_mm512_sub_ps(x0, Pick512(order, vo.f1[0])), g3),
                  _mm512_add_ps(_mm512_sub_ps(y0, Pick512(order, vo.f1[1])), g3),
                  _mm512_add_ps(_mm512_sub_ps(z0, Pick512(order, vo.f1[2])), g3), _mm512_srli_epi32(codes, 8));
    const __m512 n2 =
        Corner512(_mm512_add_ps(_mm512_sub_ps(x0, Pick512(order, vo.f2[0])), g3x2),
                  _mm512_add_ps(_mm512_sub_ps(y0, Pick512(order, vo.f2[1])), g3x2),
                  _mm512_add_ps(_mm512_sub_ps(z0, Pick512(order, vo.f2[2])), g3x2), _mm512_srli_epi32(codes, 16));
    const __m512 n3 =
        Corner512(_mm512_add_ps(_mm512_sub_ps(x0, one), g3x3), _mm512_add_ps(_mm512_sub_ps(y0, one), g3x3),
                  _mm512_add_ps(_mm512_sub_ps(z0, one), g3x3), _mm512_srli_epi32(codes, 24));
    const __m512 sum = _mm512_add_ps(_mm512_add_ps(_mm512_add_ps(n0, n1), n2), n3);
    _mm512_storeu_ps(out + q, _mm512_mul_ps(_mm512_set1_ps(32.0f), sum));
  }
}

// The stages of one vector width, for the shared driver below.
struct Avx2Stages {
  static constexpr size_t kLanes = 8;
  template <class Coords>
  static void Cells(const Coords& at, size_t m, CubeCache& cache, BlockCodeTable& blocks, VectorBlock& blk) {
    CellStageAvx2(at, m, cache, blocks, blk);
  }
  static void Corners(const VectorBlock& blk, size_t m, float* out) { CornerStageAvx2(blk, m, out); }
};

struct Avx512Stages {
  static constexpr size_t kLanes = 16;
  template <class Coords>
  static void Cells(const Coords& at, size_t m, CubeCache& cache, BlockCodeTable& blocks, VectorBlock& blk) {
    CellStageAvx512(at, m, cache, blocks, blk);
  }
  static void Corners(const VectorBlock& blk, size_t m, float* out) { CornerStageAvx512(blk, m, out); }
};

// One pair of tables per thread, whichever path and entry point samples.
CellCodeTable& ThreadCells() {
  static thread_local CellCodeTable cells;
  return cells;
}

BlockCodeTable& ThreadBlocks() {
  // On the heap: a thread that never samples does not carry it.
  static thread_local std::unique_ptr<BlockCodeTable> blocks;
  if (!blocks) blocks = std::make_unique<BlockCodeTable>();
  return *blocks;
}

// Like the scalar path, in blocks and stages, so that the long chain of
// one group of lanes overlaps the next group's. A last group of fewer than
// a whole one is padded with copies of its last sample: lanes never mix, so
// the copies change nothing and are not written out.
template <class Stages, class Coords>
void RunVector(const Coords& at, float* out, size_t n) {
  constexpr size_t W = Stages::kLanes;
  VectorBlock blk;
  CubeCache cache(ThreadCells());
  BlockCodeTable& blocks = ThreadBlocks();
  size_t base = 0;
  while (base + W <= n) {
    const size_t m = std::min(kBlock, (n - base) & ~(W - 1));
    Stages::Cells(at.From(base), m, cache, blocks, blk);
    Stages::Corners(blk, m, out + base);
    base += m;
  }
  if (base < n) {
    float pad[3][W], tail[W];
    Stages::Cells(at.template Tail<W>(base, n - base, pad), W, cache, blocks, blk);
    Stages::Corners(blk, W, tail);
    std::copy(tail, tail + (n - base), out + base);
  }
}

// The processor must offer the subsets and the operating system must save
// the vector state on task switches (XCR0: SSE, AVX, opmask and both halves
// of the 512-bit registers); a processor that reports AVX-512 under a system
// that does not enable it faults at the first instruction.
bool CpuAndSystemOfferAvx512() {
  unsigned a, b, c, d;
  if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
  if (!(c & bit_OSXSAVE)) return false;
  if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return false;
  const unsigned wanted = bit_AVX512F | bit_AVX512DQ | bit_AVX512BW;
  if ((b & wanted) != wanted) return false;
  unsigned lo, hi;
  asm volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
  constexpr unsigned kStates = 1u << 1 | 1u << 2 | 1u << 5 | 1u << 6 | 1u << 7;
  return (lo & kStates) == kStates;
}

}  // namespace

void Simplex3BatchAvx2(const float* xs, const float* ys, const float* zs, float* out, size_t n) {
  RunVector<Avx2Stages>(ArrayCoords{xs, ys, zs}, out, n);
}

void Simplex3RowAvx2(float x, float y, const float* zs, float* out, size_t n) {
  RunVector<Avx2Stages>(RowCoords{x, y, zs}, out, n);
}

void Simplex3BatchAvx512(const float* xs, const float* ys, const float* zs, float* out, size_t n) {
  RunVector<Avx512Stages>(ArrayCoords{xs, ys, zs}, out, n);
}

void Simplex3RowAvx512(float x, float y, const float* zs, float* out, size_t n) {
  RunVector<Avx512Stages>(RowCoords{x, y, zs}, out, n);
}

bool Simplex3HasAvx2() {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return has;
}

bool Simplex3HasAvx512() {
  static const bool has = CpuAndSystemOfferAvx512();
  return has;
}

#else

void Simplex3BatchAvx2(const float* xs, const float* ys, const float* zs, float* out, size_t n) {
  Simplex3BatchScalar(xs, ys, zs, out, n);
}
void Simplex3RowAvx2(float x, float y, const float* zs, float* out, size_t n) { Simplex3RowScalar(x, y, zs, out, n); }
void Simplex3BatchAvx512(const float* xs, const float* ys, const float* zs, float* out, size_t n) {
  Simplex3BatchScalar(xs, ys, zs, out, n);
}
void Simplex3RowAvx512(float x, float y, const float* zs, float* out, size_t n) { Simplex3RowScalar(x, y, zs, out, n); }
bool Simplex3HasAvx2() { return false; }
bool Simplex3HasAvx512() { return false; }

#endif

void Simplex3RowScalar(float x, float y, const float* zs, float* out, size_t n) {
  float xs[kBlock], ys[kBlock];
  std::fill(xs, xs + kBlock, x);
  std::fill(ys, ys + kBlock, y);
  for (size_t base = 0; base < n; base += kBlock)
    Simplex3BatchScalar(xs, ys, zs + base, out + base, std::min(kBlock, n - base));
}

const char* Simplex3PathName(Simplex3Path path) {
  switch (path) {
    case Simplex3Path::kScalar:
      return "scalar";
    case Simplex3Path::kAvx2:
      return "avx2";
    case Simplex3Path::kAvx512:
      return "avx512";
  }
  return "?";
}

bool Simplex3ProcessorHas(Simplex3Path path) {
  switch (path) {
    case Simplex3Path::kScalar:
      return true;
    case Simplex3Path::kAvx2:
      return Simplex3HasAvx2();
    case Simplex3Path::kAvx512:
      return Simplex3HasAvx512() && Simplex3HasAvx2();
  }
  return false;
}

namespace {

using BatchFn = void (*)(const float*, const float*, const float*, float*, size_t);
using RowFn = void (*)(float, float, const float*, float*, size_t);

BatchFn BatchOf(Simplex3Path path) {
  return path == Simplex3Path::kAvx512 ? Simplex3BatchAvx512
         : path == Simplex3Path::kAvx2 ? Simplex3BatchAvx2
                                       : Simplex3BatchScalar;
}
RowFn RowOf(Simplex3Path path) {
  return path == Simplex3Path::kAvx512 ? Simplex3RowAvx512
         : path == Simplex3Path::kAvx2 ? Simplex3RowAvx2
                                       : Simplex3RowScalar;
}

// The samples a vector path must get right before it is trusted: rows at
// the ore and terrain steps (groups inside one cell, across two, across a
// 2 x 2 x 2 block), groups split between two far cells, scattered points
// that take the general hashing, lattice
// points and ties, negatives, -0, far-out values, and lengths that leave a
// partial last group. Fixed, so a fault shows the same way on every run.
struct CheckSamples {
  static constexpr size_t kScattered = 203;
  float xs[kScattered], ys[kScattered], zs[kScattered];
  float row10[61], row45[45], jumps[37];
  CheckSamples() {
    uint32_t h = 0x9E3779B9u;
    auto next = [&h] {
      h = h * 1664525u + 1013904223u;
      return float(h >> 8) / float(1 << 24);
    };
    const float specials[] = {-0.0f, 0.0f, 1.0f, 0.5f, -1.5f, -300.25f, 1.0e7f, 3.0e6f, 255.0f, 256.0f, 1e-30f};
    for (size_t i = 0; i < kScattered; ++i) {
      switch (i % 4) {
        case 0:
          xs[i] = next() * 4000.0f, ys[i] = next() * 64.0f, zs[i] = next() * 4000.0f;
          break;
        case 1:
          xs[i] = (next() - 0.5f) * 600.0f, ys[i] = (next() - 0.5f) * 40.0f, zs[i] = (next() - 0.5f) * 600.0f;
          break;
        case 2:
          xs[i] = specials[i % 11], ys[i] = specials[(i / 4) % 11], zs[i] = specials[(i / 16) % 11];
          break;
        default:
          xs[i] = float(int(next() * 300.0f)), ys[i] = xs[i], zs[i] = float(int(next() * 1024.0f)) / 16.0f;
      }
    }
    // Groups that straddle two far-apart cells: six samples in one and the
    // rest in another, for groups of eight and of sixteen alike.
    for (size_t i = 0; i < 32; ++i) {
      const bool far = i % 16 >= 6;
      const float d = float(i) / 64.0f;
      xs[i] = far ? 200.5f + d : 10.1f + d, ys[i] = far ? 3.3f : 20.2f, zs[i] = far ? 77.7f - d : 30.3f + d;
    }
    for (size_t i = 0; i < 61; ++i) row10[i] = float(1512 + int(i)) / 10.0f;
    for (size_t i = 0; i < 45; ++i) row45[i] = float(1000 + int(i)) / 45.0f;
    for (size_t i = 0; i < 37; ++i) jumps[i] = float(int(i * i * 7) % 113) - 20.0f + float(i) / 3.0f;
  }
};

bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Whether the path gives the textbook bits on every check sample; `spoil`
// flips one of its answers, so that tests can watch a failed check.
bool PathPassesCheck(Simplex3Path path, bool spoil) {
  static const CheckSamples samples;
  const CheckSamples& c = samples;
  float out[CheckSamples::kScattered];
  bool same = true;
  BatchOf(path)(c.xs, c.ys, c.zs, out, CheckSamples::kScattered);
  if (spoil) out[CheckSamples::kScattered / 2] = -out[CheckSamples::kScattered / 2] + 1.0f;
  for (size_t i = 0; i < CheckSamples::kScattered; ++i)
    same &= SameBits(out[i], Simplex3Reference(c.xs[i], c.ys[i], c.zs[i]));
  struct Row {
    float x, y;
    const float* zs;
    size_t n;
  };
  const Row rows[] = {{1512.0f / 10.0f, 1030.0f / 10.0f, c.row10, 61},
                      {1000.0f / 45.0f, 7.0f / 45.0f, c.row45, 45},
                      {-3.3f, -0.0f, c.jumps, 37},
                      {1.0e7f, 3.0f, c.row10, 13},
                      {151.2f, 9.0f, c.row45, 1}};
  for (const Row& r : rows) {
    RowOf(path)(r.x, r.y, r.zs, out, r.n);
    for (size_t i = 0; i < r.n; ++i) same &= SameBits(out[i], Simplex3Reference(r.x, r.y, r.zs[i]));
  }
  return same;
}

void SayCheckFailed(Simplex3Path path, Simplex3Path instead) {
  const std::string line = std::string("Noise: the ") + Simplex3PathName(path) +
                           " path disagreed with the reference in its self-check; using " + Simplex3PathName(instead) +
                           " instead";
  if (Engine::HasCurrent())
    GameLog().Error(line);
  else
    std::fprintf(stderr, "%s\n", line.c_str());
}

// The best path the processor offers that also passes its check, trying the
// widest first.
Simplex3Path ChoosePath(std::optional<Simplex3Path> spoiled) {
  for (Simplex3Path p : {Simplex3Path::kAvx512, Simplex3Path::kAvx2}) {
    if (!Simplex3ProcessorHas(p)) continue;
    if (PathPassesCheck(p, spoiled == p)) return p;
    SayCheckFailed(p, p == Simplex3Path::kAvx512 && Simplex3ProcessorHas(Simplex3Path::kAvx2) ? Simplex3Path::kAvx2
                                                                                              : Simplex3Path::kScalar);
    // A wider path that fails is never used; the next is checked in turn.
  }
  return Simplex3Path::kScalar;
}

constexpr int kUnchosen = -1;
std::atomic<int> gBest{kUnchosen};
std::atomic<int> gCap{int(Simplex3Path::kAvx512)};

Simplex3Path BestPath() {
  int best = gBest.load(std::memory_order_acquire);
  if (best == kUnchosen) [[unlikely]] {
    // Once per process, however many threads sample first.
    static const int chosen = [] {
      int expected = kUnchosen;
      gBest.compare_exchange_strong(expected, int(ChoosePath(std::nullopt)));
      return 0;
    }();
    (void)chosen;
    best = gBest.load(std::memory_order_acquire);
  }
  return Simplex3Path(best);
}

}  // namespace

Simplex3Path Simplex3ChosenPath() {
  if (!gVectorEnabled.load(std::memory_order_relaxed)) return Simplex3Path::kScalar;
  return Simplex3Path(std::min(int(BestPath()), gCap.load(std::memory_order_relaxed)));
}

Simplex3Path SetSimplex3Path(Simplex3Path widest) { return Simplex3Path(gCap.exchange(int(widest))); }

Simplex3Path RerunSimplex3SelfCheck(std::optional<Simplex3Path> spoiled) {
  BestPath();
  const Simplex3Path p = ChoosePath(spoiled);
  gBest.store(int(p), std::memory_order_release);
  return p;
}

bool SetSimplex3VectorEnabled(bool enabled) { return gVectorEnabled.exchange(enabled); }

void Simplex3Batch(const float* xs, const float* ys, const float* zs, float* out, size_t n) {
  BatchOf(Simplex3ChosenPath())(xs, ys, zs, out, n);
}

void Simplex3Row(float x, float y, const float* zs, float* out, size_t n) {
  RowOf(Simplex3ChosenPath())(x, y, zs, out, n);
}

float Perlin2(float a, float b) { return (stb_perlin_noise3(a, b, 0.0f, 0, 0, 0) + 1.0f) * 0.5f; }

}  // namespace bh::noise
