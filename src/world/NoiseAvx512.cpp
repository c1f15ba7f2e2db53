// The AVX-512 path: sixteen lanes, the same bits as the scalar path.
#include "world/Noise.h"
#include "world/NoiseIntrinsics.h"
#include "world/NoiseVector.h"

namespace bh::noise {

#if BH_NOISE_X86

using namespace vector;

namespace {

// The AVX-512 form of the two stages: the AVX2 stages line for line on
// sixteen lanes, with masks where those blend on sign bits. Only the
// foundation, DQ and BW subsets are used, so every processor with AVX-512
// runs it.
#define BH_AVX512 __attribute__((target("avx512f,avx512dq,avx512bw")))
#define BH_AVX512_INLINE __attribute__((target("avx512f,avx512dq,avx512bw"), always_inline)) inline

using WideBlockCodes = BlockCodesOf<4>;
using WideBlockCodeTable = BlockCodeTableOf<4>;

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

#define BH_AVX512_VBMI __attribute__((target("avx512f,avx512dq,avx512bw,avx512vbmi")))
#define BH_AVX512_VBMI_INLINE __attribute__((target("avx512f,avx512dq,avx512bw,avx512vbmi"), always_inline)) inline

// A 256-byte table in four registers, and a lookup of 64 bytes in it: two
// two-register byte permutes and a blend on the index's top bit.
struct ByteTable512 {
  __m512i q[4];
};

BH_AVX512_VBMI_INLINE ByteTable512 LoadByteTable512(const uint8_t* table) {
  return {{_mm512_loadu_si512(table), _mm512_loadu_si512(table + 64), _mm512_loadu_si512(table + 128),
           _mm512_loadu_si512(table + 192)}};
}

BH_AVX512_VBMI_INLINE __m512i LookupBytesVbmi(const ByteTable512& t, __m512i idx) {
  const __m512i low = _mm512_permutex2var_epi8(t.q[0], idx, t.q[1]);
  const __m512i high = _mm512_permutex2var_epi8(t.q[2], idx, t.q[3]);
  return _mm512_mask_blend_epi8(_mm512_movepi8_mask(idx), low, high);
}

// Stage one, m a multiple of 16: the cell and its hashes. The same stage
// twice: once for every processor with AVX-512, once for those that also
// have the byte permutes (VBMI), which hash scattered samples from tables
// held in registers instead of a gather and a tree of shuffles.
#define BH_CELL_STAGE CellStageAvx512
#define BH_CELL_TARGET BH_AVX512
#define BH_CELL_VBMI 0
#include "world/NoiseAvx512CellStage.inc"
#undef BH_CELL_STAGE
#undef BH_CELL_TARGET
#undef BH_CELL_VBMI

#define BH_CELL_STAGE CellStageAvx512Vbmi
#define BH_CELL_TARGET BH_AVX512_VBMI
#define BH_CELL_VBMI 1
#include "world/NoiseAvx512CellStage.inc"
#undef BH_CELL_STAGE
#undef BH_CELL_TARGET
#undef BH_CELL_VBMI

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

struct Avx512Stages {
  static constexpr size_t kLanes = 16;
  using Blocks = WideBlockCodeTable;
  template <class Coords>
  static void Cells(const Coords& at, size_t m, CubeCache& cache, Blocks& blocks, VectorBlock& blk) {
    CellStageAvx512(at, m, cache, blocks, blk);
  }
  static void Corners(const VectorBlock& blk, size_t m, float* out) { CornerStageAvx512(blk, m, out); }
};

struct Avx512VbmiStages : Avx512Stages {
  template <class Coords>
  static void Cells(const Coords& at, size_t m, CubeCache& cache, Blocks& blocks, VectorBlock& blk) {
    CellStageAvx512Vbmi(at, m, cache, blocks, blk);
  }
};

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

bool CpuOffersVbmi() {
  unsigned a, b, c, d;
  return __get_cpuid_count(7, 0, &a, &b, &c, &d) && (c & bit_AVX512VBMI) != 0;
}

}  // namespace

void Simplex3BatchAvx512Vbmi(const float* xs, const float* ys, const float* zs, float* out, size_t n) {
  RunVector<Avx512VbmiStages>(ArrayCoords{xs, ys, zs}, out, n);
}

void Simplex3RowAvx512Vbmi(float x, float y, const float* zs, float* out, size_t n) {
  RunVector<Avx512VbmiStages>(RowCoords{x, y, zs}, out, n);
}

bool Simplex3HasAvx512Vbmi() {
  static const bool has = Simplex3HasAvx512() && CpuOffersVbmi();
  return has;
}

void Simplex3BatchAvx512(const float* xs, const float* ys, const float* zs, float* out, size_t n) {
  RunVector<Avx512Stages>(ArrayCoords{xs, ys, zs}, out, n);
}

void Simplex3RowAvx512(float x, float y, const float* zs, float* out, size_t n) {
  RunVector<Avx512Stages>(RowCoords{x, y, zs}, out, n);
}

bool Simplex3HasAvx512() {
  static const bool has = CpuAndSystemOfferAvx512();
  return has;
}

#else

void Simplex3BatchAvx512(const float* xs, const float* ys, const float* zs, float* out, size_t n) {
  Simplex3BatchScalar(xs, ys, zs, out, n);
}
void Simplex3RowAvx512(float x, float y, const float* zs, float* out, size_t n) { Simplex3RowScalar(x, y, zs, out, n); }

bool Simplex3HasAvx512() { return false; }

void Simplex3BatchAvx512Vbmi(const float* xs, const float* ys, const float* zs, float* out, size_t n) {
  Simplex3BatchScalar(xs, ys, zs, out, n);
}
void Simplex3RowAvx512Vbmi(float x, float y, const float* zs, float* out, size_t n) {
  Simplex3RowScalar(x, y, zs, out, n);
}

bool Simplex3HasAvx512Vbmi() { return false; }

#endif

}  // namespace bh::noise
