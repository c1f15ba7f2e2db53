// The world's block ids: one byte per cell in one flat array indexed
// [x, y, z] with z fastest, then y, then x (the order of the save file, so a
// save is one copy). Beside the bytes it keeps, per column, the height of the
// highest non-air cell, which makes the shade test constant time.
//
// Writes through Set keep the column heights right. Bulk writers that go
// through data() (generation, loading) call RecomputeHeights afterwards.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "world/save/BlockBytes.h"

namespace bh {

class BlockArray {
 public:
  BlockArray() = default;
  // An all-air array of the given dimensions, in pages nothing has touched
  // yet: whoever writes them first (the generation's workers) has the
  // kernel clear them.
  BlockArray(int dimX, int dimY, int dimZ);

  bool exists() const { return dimX_ > 0 && dimY_ > 0 && dimZ_ > 0; }
  explicit operator bool() const { return exists(); }
  // Length along a dimension: 0 = x, 1 = y, 2 = z.
  int GetLength(int dim) const { return dim == 0 ? dimX_ : (dim == 1 ? dimY_ : dimZ_); }
  int dimX() const { return dimX_; }
  int dimY() const { return dimY_; }
  int dimZ() const { return dimZ_; }
  size_t size() const { return bytes_.size(); }

  bool Contains(int x, int y, int z) const {
    return unsigned(x) < unsigned(dimX_) && unsigned(y) < unsigned(dimY_) && unsigned(z) < unsigned(dimZ_);
  }
  size_t Index(int x, int y, int z) const {
    return (size_t(x) * size_t(dimY_) + size_t(y)) * size_t(dimZ_) + size_t(z);
  }
  // Unchecked: the cell must be inside.
  uint8_t Get(int x, int y, int z) const { return bytes_[Index(x, y, z)]; }
  uint8_t operator()(int x, int y, int z) const { return bytes_[Index(x, y, z)]; }
  // Unchecked write that keeps the column height up to date.
  void Set(int x, int y, int z, uint8_t id);

  // Height of the highest non-air cell of column (x, z), or -1 for an empty
  // column. Unchecked.
  int ColumnTop(int x, int z) const { return tops_[size_t(x) * size_t(dimZ_) + size_t(z)]; }
  void RecomputeHeights();
  // Recomputes the heights of the columns x in [x0, x1); lets a worker pool
  // split the work by slabs.
  void RecomputeHeights(int x0, int x1);

  uint8_t* data() { return bytes_.data(); }
  const uint8_t* data() const { return bytes_.data(); }
  const BlockBytes& bytes() const { return bytes_; }
  // Takes over a byte block of the right size (dimX * dimY * dimZ); the heights
  // are recomputed. Returns false, keeping the old contents, on a size mismatch.
  bool Assign(int dimX, int dimY, int dimZ, BlockBytes bytes);
  void Reset() { *this = BlockArray(); }
  // Lends the byte block out and takes it back, so that a load can read the
  // file's blocks into storage that is already there instead of fresh pages.
  // Nothing may read the array in between. A block given back changed (or of
  // another size) has its heights recomputed (or the array is emptied).
  BlockBytes LendBytes() { return std::move(bytes_); }
  void ReturnBytes(BlockBytes bytes, bool changed);

 private:
  int dimX_ = 0, dimY_ = 0, dimZ_ = 0;
  BlockBytes bytes_;
  std::vector<int32_t> tops_;
};

}  // namespace bh
