#include "world/Noise.h"

#include <atomic>
#include <cmath>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define BH_NOISE_X86 1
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
// one. Bytes keep it small enough for the caches; the vector path reads it
// with 32-bit gathers, so it is padded by three bytes.
struct PairTable {
  uint8_t v[257 * 257 + 3];
  constexpr PairTable() : v() {
    for (int j = 0; j < 257; ++j)
      for (int k = 0; k < 257; ++k) v[j * 257 + k] = static_cast<uint8_t>(kTable.v[j + kTable.v[k]]);
  }
};
constexpr PairTable kPairs;

inline int RefFloor(float v) { return static_cast<int>(std::floor(v)); }

inline int FastFloor(float v) {
  int i = static_cast<int>(v);
  return v < static_cast<float>(i) ? i - 1 : i;
}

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

// Gradient by table: which offset is u and which is v, and their signs as
// factors. Multiplying by -1 is exactly a negation, so this matches Grad bit
// for bit without branching on random hash bits.
constexpr uint8_t kGradU[16] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1};
constexpr uint8_t kGradV[16] = {1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 0, 2, 0, 2};
constexpr float kSignU[16] = {1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1};
constexpr float kSignV[16] = {1, 1, -1, -1, 1, 1, -1, -1, 1, 1, -1, -1, 1, 1, -1, -1};

inline float Corner(float x, float y, float z, int32_t hash) {
  const float t = 0.6f - x * x - y * y - z * z;
  const int h = hash & 15;
  const float c[3] = {x, y, z};
  const float g = c[kGradU[h]] * kSignU[h] + c[kGradV[h]] * kSignV[h];
  const float t2 = t * t;
  const float n = t2 * t2 * g;
  return t < 0.0f ? 0.0f : n;
}

// Corner offsets of the simplex by the three comparisons a = x0 >= y0,
// b = y0 >= z0, c = x0 >= z0 (index a + 2b + 4c): the decision tree's
// answers, and for the two impossible combinations what the vector path's
// mask formulas give.
struct Offsets {
  int i1, j1, k1, i2, j2, k2;
  float fi1, fj1, fk1, fi2, fj2, fk2;
};
struct OffsetTable {
  Offsets v[8];
  constexpr OffsetTable() : v() {
    for (int idx = 0; idx < 8; ++idx) {
      const int a = idx & 1, b = (idx >> 1) & 1, c = (idx >> 2) & 1;
      const int i1 = a & c, j1 = (1 - a) & b, k1 = (1 - b) & (1 - i1);
      const int i2 = a | (b & c), j2 = (a & b) | (1 - a), k2 = (a & (1 - b)) | ((1 - a) & (1 - (b & c)));
      v[idx] = {i1, j1, k1, i2, j2, k2, float(i1), float(j1), float(k1), float(i2), float(j2), float(k2)};
    }
  }
};
constexpr OffsetTable kOffsets;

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
  const int32_t* perm = kTable.v;
  float s = (x + y + z) * F3;
  int i = FastFloor(x + s);
  int j = FastFloor(y + s);
  int k = FastFloor(z + s);
  float t = static_cast<float>(i + j + k) * G3;
  float x0 = x - (static_cast<float>(i) - t);
  float y0 = y - (static_cast<float>(j) - t);
  float z0 = z - (static_cast<float>(k) - t);

  const Offsets& o = kOffsets.v[int(x0 >= y0) + 2 * int(y0 >= z0) + 4 * int(x0 >= z0)];
  const int i1 = o.i1, j1 = o.j1, k1 = o.k1, i2 = o.i2, j2 = o.j2, k2 = o.k2;
  float x1 = x0 - o.fi1 + G3;
  float y1 = y0 - o.fj1 + G3;
  float z1 = z0 - o.fk1 + G3;
  float x2 = x0 - o.fi2 + G3x2;
  float y2 = y0 - o.fj2 + G3x2;
  float z2 = z0 - o.fk2 + G3x2;
  float x3 = x0 - 1.0f + G3x3;
  float y3 = y0 - 1.0f + G3x3;
  float z3 = z0 - 1.0f + G3x3;

  int ii = i & 255, jj = j & 255, kk = k & 255;
  const uint8_t* pairs = kPairs.v;
  int32_t h0 = perm[ii + pairs[jj * 257 + kk]];
  int32_t h1 = perm[ii + i1 + pairs[(jj + j1) * 257 + kk + k1]];
  int32_t h2 = perm[ii + i2 + pairs[(jj + j2) * 257 + kk + k2]];
  int32_t h3 = perm[ii + 1 + pairs[(jj + 1) * 257 + kk + 1]];

  float n0 = Corner(x0, y0, z0, h0);
  float n1 = Corner(x1, y1, z1, h1);
  float n2 = Corner(x2, y2, z2, h2);
  float n3 = Corner(x3, y3, z3, h3);
  return 32.0f * (n0 + n1 + n2 + n3);
}

void Simplex3BatchScalar(const float* xs, const float* ys, const float* zs, float* out, size_t n) {
  for (size_t i = 0; i < n; ++i) out[i] = Simplex3(xs[i], ys[i], zs[i]);
}

#if BH_NOISE_X86

namespace {

__attribute__((target("avx2"))) inline __m256 CornerAvx2(__m256 x, __m256 y, __m256 z, __m256i hash) {
  const __m256 c06 = _mm256_set1_ps(0.6f);
  __m256 t = _mm256_sub_ps(_mm256_sub_ps(_mm256_sub_ps(c06, _mm256_mul_ps(x, x)), _mm256_mul_ps(y, y)),
                           _mm256_mul_ps(z, z));
  __m256 live = _mm256_cmp_ps(t, _mm256_setzero_ps(), _CMP_GE_OQ);
  __m256i h = _mm256_and_si256(hash, _mm256_set1_epi32(15));
  // u = h < 8 ? x : y
  __m256 hLt8 = _mm256_castsi256_ps(_mm256_cmpgt_epi32(_mm256_set1_epi32(8), h));
  __m256 u = _mm256_blendv_ps(y, x, hLt8);
  // v = h < 4 ? y : (h == 12 || h == 14 ? x : z)
  __m256 hLt4 = _mm256_castsi256_ps(_mm256_cmpgt_epi32(_mm256_set1_epi32(4), h));
  __m256 h12or14 = _mm256_castsi256_ps(_mm256_or_si256(_mm256_cmpeq_epi32(h, _mm256_set1_epi32(12)),
                                                       _mm256_cmpeq_epi32(h, _mm256_set1_epi32(14))));
  __m256 v = _mm256_blendv_ps(_mm256_blendv_ps(z, x, h12or14), y, hLt4);
  // Sign flips by bits 0 and 1: exactly a negation, as in the scalar code.
  __m256 signU = _mm256_castsi256_ps(_mm256_slli_epi32(_mm256_and_si256(h, _mm256_set1_epi32(1)), 31));
  __m256 signV = _mm256_castsi256_ps(_mm256_slli_epi32(_mm256_and_si256(h, _mm256_set1_epi32(2)), 30));
  __m256 g = _mm256_add_ps(_mm256_xor_ps(u, signU), _mm256_xor_ps(v, signV));
  __m256 t2 = _mm256_mul_ps(t, t);
  __m256 n = _mm256_mul_ps(_mm256_mul_ps(t2, t2), g);
  return _mm256_and_ps(n, live);
}

__attribute__((target("avx2"))) inline __m256i Hash(const int* perm, __m256i i, __m256i j, __m256i k) {
  const __m256i pairIndex = _mm256_add_epi32(_mm256_mullo_epi32(j, _mm256_set1_epi32(257)), k);
  const __m256i b = _mm256_and_si256(
      _mm256_i32gather_epi32(reinterpret_cast<const int*>(kPairs.v), pairIndex, 1), _mm256_set1_epi32(255));
  return _mm256_i32gather_epi32(perm, _mm256_add_epi32(i, b), 4);
}

}  // namespace

__attribute__((target("avx2"))) void Simplex3BatchAvx2(const float* xs, const float* ys, const float* zs, float* out,
                                                       size_t n) {
  const int* perm = reinterpret_cast<const int*>(kTable.v);
  const __m256 f3 = _mm256_set1_ps(F3);
  const __m256 g3 = _mm256_set1_ps(G3);
  const __m256 g3x2 = _mm256_set1_ps(G3x2);
  const __m256 g3x3 = _mm256_set1_ps(G3x3);
  const __m256 one = _mm256_set1_ps(1.0f);
  const __m256i one_i = _mm256_set1_epi32(1);
  const __m256i m255 = _mm256_set1_epi32(255);
  size_t idx = 0;
  for (; idx + 8 <= n; idx += 8) {
    __m256 x = _mm256_loadu_ps(xs + idx);
    __m256 y = _mm256_loadu_ps(ys + idx);
    __m256 z = _mm256_loadu_ps(zs + idx);
    __m256 s = _mm256_mul_ps(_mm256_add_ps(_mm256_add_ps(x, y), z), f3);
    __m256i i = _mm256_cvttps_epi32(_mm256_floor_ps(_mm256_add_ps(x, s)));
    __m256i j = _mm256_cvttps_epi32(_mm256_floor_ps(_mm256_add_ps(y, s)));
    __m256i k = _mm256_cvttps_epi32(_mm256_floor_ps(_mm256_add_ps(z, s)));
    __m256 t = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_add_epi32(_mm256_add_epi32(i, j), k)), g3);
    __m256 x0 = _mm256_sub_ps(x, _mm256_sub_ps(_mm256_cvtepi32_ps(i), t));
    __m256 y0 = _mm256_sub_ps(y, _mm256_sub_ps(_mm256_cvtepi32_ps(j), t));
    __m256 z0 = _mm256_sub_ps(z, _mm256_sub_ps(_mm256_cvtepi32_ps(k), t));

    // The scalar branch tree as masks: a = x0 >= y0, b = y0 >= z0, c = x0 >= z0.
    __m256 a = _mm256_cmp_ps(x0, y0, _CMP_GE_OQ);
    __m256 b = _mm256_cmp_ps(y0, z0, _CMP_GE_OQ);
    __m256 c = _mm256_cmp_ps(x0, z0, _CMP_GE_OQ);
    __m256 i1 = _mm256_and_ps(a, c);
    __m256 j1 = _mm256_andnot_ps(a, b);
    __m256 k1 = _mm256_andnot_ps(b, _mm256_andnot_ps(i1, _mm256_castsi256_ps(_mm256_set1_epi32(-1))));
    __m256 i2 = _mm256_or_ps(a, _mm256_and_ps(b, c));
    __m256 j2 = _mm256_or_ps(_mm256_and_ps(a, b), _mm256_andnot_ps(a, _mm256_castsi256_ps(_mm256_set1_epi32(-1))));
    __m256 k2 = _mm256_or_ps(_mm256_andnot_ps(b, a), _mm256_andnot_ps(a, _mm256_andnot_ps(_mm256_and_ps(b, c),
                                                                                      _mm256_castsi256_ps(_mm256_set1_epi32(-1)))));

    __m256 x1 = _mm256_add_ps(_mm256_sub_ps(x0, _mm256_and_ps(i1, one)), g3);
    __m256 y1 = _mm256_add_ps(_mm256_sub_ps(y0, _mm256_and_ps(j1, one)), g3);
    __m256 z1 = _mm256_add_ps(_mm256_sub_ps(z0, _mm256_and_ps(k1, one)), g3);
    __m256 x2 = _mm256_add_ps(_mm256_sub_ps(x0, _mm256_and_ps(i2, one)), g3x2);
    __m256 y2 = _mm256_add_ps(_mm256_sub_ps(y0, _mm256_and_ps(j2, one)), g3x2);
    __m256 z2 = _mm256_add_ps(_mm256_sub_ps(z0, _mm256_and_ps(k2, one)), g3x2);
    __m256 x3 = _mm256_add_ps(_mm256_sub_ps(x0, one), g3x3);
    __m256 y3 = _mm256_add_ps(_mm256_sub_ps(y0, one), g3x3);
    __m256 z3 = _mm256_add_ps(_mm256_sub_ps(z0, one), g3x3);

    __m256i ii = _mm256_and_si256(i, m255);
    __m256i jj = _mm256_and_si256(j, m255);
    __m256i kk = _mm256_and_si256(k, m255);
    // Masks are all ones (-1) where set: subtracting adds 1.
    __m256i h0 = Hash(perm, ii, jj, kk);
    __m256i h1 = Hash(perm, _mm256_sub_epi32(ii, _mm256_castps_si256(i1)), _mm256_sub_epi32(jj, _mm256_castps_si256(j1)),
                      _mm256_sub_epi32(kk, _mm256_castps_si256(k1)));
    __m256i h2 = Hash(perm, _mm256_sub_epi32(ii, _mm256_castps_si256(i2)), _mm256_sub_epi32(jj, _mm256_castps_si256(j2)),
                      _mm256_sub_epi32(kk, _mm256_castps_si256(k2)));
    __m256i h3 = Hash(perm, _mm256_add_epi32(ii, one_i), _mm256_add_epi32(jj, one_i), _mm256_add_epi32(kk, one_i));

    __m256 n0 = CornerAvx2(x0, y0, z0, h0);
    __m256 n1 = CornerAvx2(x1, y1, z1, h1);
    __m256 n2 = CornerAvx2(x2, y2, z2, h2);
    __m256 n3 = CornerAvx2(x3, y3, z3, h3);
    __m256 sum = _mm256_add_ps(_mm256_add_ps(_mm256_add_ps(n0, n1), n2), n3);
    _mm256_storeu_ps(out + idx, _mm256_mul_ps(_mm256_set1_ps(32.0f), sum));
  }
  for (; idx < n; ++idx) out[idx] = Simplex3(xs[idx], ys[idx], zs[idx]);
}

bool Simplex3HasAvx2() {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return has;
}

#else

void Simplex3BatchAvx2(const float* xs, const float* ys, const float* zs, float* out, size_t n) {
  Simplex3BatchScalar(xs, ys, zs, out, n);
}
bool Simplex3HasAvx2() { return false; }

#endif

bool SetSimplex3VectorEnabled(bool enabled) { return gVectorEnabled.exchange(enabled); }

void Simplex3Batch(const float* xs, const float* ys, const float* zs, float* out, size_t n) {
  if (gVectorEnabled.load(std::memory_order_relaxed) && Simplex3HasAvx2())
    Simplex3BatchAvx2(xs, ys, zs, out, n);
  else
    Simplex3BatchScalar(xs, ys, zs, out, n);
}

float Perlin2(float a, float b) { return (stb_perlin_noise3(a, b, 0.0f, 0, 0, 0) + 1.0f) * 0.5f; }

}  // namespace bh::noise
