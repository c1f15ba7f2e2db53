#include "world/BlockArray.h"

namespace bh {

BlockArray::BlockArray(int dimX, int dimY, int dimZ)
    : dimX_(dimX > 0 ? dimX : 0), dimY_(dimY > 0 ? dimY : 0), dimZ_(dimZ > 0 ? dimZ : 0) {
  if (dimX_ == 0 || dimY_ == 0 || dimZ_ == 0) {
    dimX_ = dimY_ = dimZ_ = 0;
    return;
  }
  bytes_.assign(size_t(dimX_) * dimY_ * dimZ_, 0);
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

// The highest non-air row, for a whole slab's columns at once: row by row
// upwards along z (the last non-air row met wins) rather than column by
// column down y, so that the loop runs in vector lanes over contiguous
// bytes. Unaliased pointers, or a byte load could alias the heights and
// every bound.
void SlabTops(const uint8_t* __restrict slab, int32_t* __restrict tops, int dimY, int dimZ) {
  for (int z = 0; z < dimZ; ++z) tops[z] = -1;
  for (int y = 0; y < dimY; ++y) {
    const uint8_t* row = slab + size_t(y) * size_t(dimZ);
    for (int z = 0; z < dimZ; ++z) tops[z] = row[z] != 0 ? y : tops[z];
  }
}

}  // namespace

void BlockArray::RecomputeHeights(int x0, int x1) {
  for (int x = x0; x < x1; ++x)
    SlabTops(bytes_.data() + Index(x, 0, 0), tops_.data() + size_t(x) * dimZ_, dimY_, dimZ_);
}

bool BlockArray::Assign(int dimX, int dimY, int dimZ, std::vector<uint8_t> bytes) {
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

}  // namespace bh
