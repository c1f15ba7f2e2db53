// The AVX2 path: eight lanes, the same bits as the scalar path.
#include "world/Noise.h"
#include "world/NoiseIntrinsics.h"
#include "world/NoiseVector.h"

namespace bh::noise {

#if BH_NOISE_X86

using namespace vector;

namespace {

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

// The stages of one vector width, for the shared driver below.
struct Avx2Stages {
  static constexpr size_t kLanes = 8;
  using Blocks = BlockCodeTable;
  template <class Coords>
  static void Cells(const Coords& at, size_t m, CubeCache& cache, BlockCodeTable& blocks, VectorBlock& blk) {
    CellStageAvx2(at, m, cache, blocks, blk);
  }
  static void Corners(const VectorBlock& blk, size_t m, float* out) { CornerStageAvx2(blk, m, out); }
};

}  // namespace

void Simplex3BatchAvx2(const float* xs, const float* ys, const float* zs, float* out, size_t n) {
  RunVector<Avx2Stages>(ArrayCoords{xs, ys, zs}, out, n);
}

void Simplex3RowAvx2(float x, float y, const float* zs, float* out, size_t n) {
  RunVector<Avx2Stages>(RowCoords{x, y, zs}, out, n);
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
void Simplex3RowAvx2(float x, float y, const float* zs, float* out, size_t n) { Simplex3RowScalar(x, y, zs, out, n); }

bool Simplex3HasAvx2() { return false; }

#endif

}  // namespace bh::noise
