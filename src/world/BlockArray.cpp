#include "world/BlockArray.h"

#include <algorithm>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace bh {

BlockArray::BlockArray(int dimX, int dimY, int dimZ)
    : dimX_(dimX > 0 ? dimX : 0), dimY_(dimY > 0 ? dimY : 0), dimZ_(dimZ > 0 ? dimZ : 0) {
  if (dimX_ == 0 || dimY_ == 0 || dimZ_ == 0) {
    dimX_ = dimY_ = dimZ_ = 0;
    return;
  }
  bytes_ = BlockBytes(size_t(dimX_) * dimY_ * dimZ_);
  tops_.assign(size_t(dimX_) * dimZ_, -1);
}

void BlockArray::Set(int x, int y, int z, uint8_t id) {
  bytes_[Index(x, y, z)] = id;
  int32_t& top = tops_[size_t(x) * dimZ_ + z];
  if (id != 0) {
    if (y > top) top = y;
  } else if (y == top) {
    int t = y - 1;
    while (t >= 0 && bytes_[Index(x, t, z)] == 0) --t;
    top = t;
  }
}

void BlockArray::RecomputeHeights() { RecomputeHeights(0, dimX_); }

namespace {

// The highest non-air row of each column, from the top row down, 64
// columns at a time, stopping as soon as each of them has met a block: a
// generated or loaded world has its ground well below the top, so most rows
// are never read. One bit a column says which have met nothing yet, and each
// column's height is written once.
constexpr int kDownColumns = 64;

// Bit i set where row[i] holds a block, for i < n (n <= 64).
inline uint64_t NonAirBits(const uint8_t* row, int n) {
  uint64_t bits = 0;
  int i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  for (; i + 16 <= n; i += 16) {
    const __m128i cells = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
    bits |= uint64_t(uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(cells, zero))) ^ 0xFFFFu) << i;
  }
#endif
  for (; i < n; ++i) bits |= uint64_t(row[i] != 0) << i;
  return bits;
}

#if defined(__x86_64__) || defined(__i386__)
// The same for a whole block of columns in a world under 256 rows, where
// the processor has AVX2. Rows come from the top down, so a column's height
// is the largest y + 1 among its blocks: a byte maximum, 64 columns in two
// registers, with no branch on single columns and no store until every
// column has met a block.
__attribute__((target("avx2"))) void BlockTopsAvx2(const uint8_t* slab, int32_t* out, int dimY, int dimZ) {
  const __m256i zero = _mm256_setzero_si256();
  __m256i t0 = zero, t1 = zero;
  for (int y = dimY - 1; y >= 0; --y) {
    const uint8_t* row = slab + size_t(y) * size_t(dimZ);
    const __m256i mark = _mm256_set1_epi8(char(y + 1));
    const __m256i air0 = _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(row)), zero);
    const __m256i air1 = _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + 32)), zero);
    t0 = _mm256_max_epu8(t0, _mm256_andnot_si256(air0, mark));
    t1 = _mm256_max_epu8(t1, _mm256_andnot_si256(air1, mark));
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_min_epu8(t0, t1), zero)) == 0) break;
  }
  alignas(32) uint8_t marks[kDownColumns];
  _mm256_store_si256(reinterpret_cast<__m256i*>(marks), t0);
  _mm256_store_si256(reinterpret_cast<__m256i*>(marks + 32), t1);
  for (int i = 0; i < kDownColumns; ++i) out[i] = int(marks[i]) - 1;
}

bool HasAvx2() {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return has;
}
#endif

void SlabTopsDown(const uint8_t* __restrict slab, int32_t* __restrict tops, int dimY, int dimZ) {
#if defined(__x86_64__) || defined(__i386__)
  const bool avx2 = HasAvx2();
#endif
  for (int z0 = 0; z0 < dimZ; z0 += kDownColumns) {
    const int n = std::min(kDownColumns, dimZ - z0);
    int32_t* out = tops + z0;
#if defined(__x86_64__) || defined(__i386__)
    if (avx2 && n == kDownColumns && dimY <= 255) {
      BlockTopsAvx2(slab + z0, out, dimY, dimZ);
      continue;
    }
#endif
    for (int i = 0; i < n; ++i) out[i] = -1;
    uint64_t unmet = n == 64 ? ~uint64_t{0} : (uint64_t{1} << n) - 1;
    for (int y = dimY - 1; y >= 0 && unmet; --y) {
      uint64_t met = NonAirBits(slab + size_t(y) * size_t(dimZ) + size_t(z0), n) & unmet;
      unmet &= ~met;
      for (; met; met &= met - 1) out[__builtin_ctzll(met)] = y;
    }
  }
}

}  // namespace

void BlockArray::RecomputeHeights(int x0, int x1) {
  for (int x = x0; x < x1; ++x) {
    const uint8_t* slab = bytes_.data() + Index(x, 0, 0);
    int32_t* tops = tops_.data() + size_t(x) * dimZ_;
    SlabTopsDown(slab, tops, dimY_, dimZ_);
  }
}

bool BlockArray::Assign(int dimX, int dimY, int dimZ, BlockBytes bytes) {
  if (dimX <= 0 || dimY <= 0 || dimZ <= 0) return false;
  if (bytes.size() != size_t(dimX) * size_t(dimY) * size_t(dimZ)) return false;
  dimX_ = dimX;
  dimY_ = dimY;
  dimZ_ = dimZ;
  bytes_ = std::move(bytes);
  tops_.assign(size_t(dimX_) * dimZ_, -1);
  RecomputeHeights();
  return true;
}

void BlockArray::ReturnBytes(BlockBytes bytes, bool changed) {
  if (bytes.size() != size_t(dimX_) * size_t(dimY_) * size_t(dimZ_)) {
    Reset();
    return;
  }
  bytes_ = std::move(bytes);
  if (changed) RecomputeHeights();
}

}  // namespace bh
