// The grid of chunk slots, [cx, cy, cz]. A slot holds a weak reference, so a
// chunk whose object has been destroyed reads as an empty slot.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/engine/Object.h"

namespace bh {

class Chunk;

class ChunkGrid {
 public:
  ChunkGrid() = default;
  ChunkGrid(int dimX, int dimY, int dimZ) : dimX_(dimX), dimY_(dimY), dimZ_(dimZ), slots_(size_t(dimX) * dimY * dimZ) {}
  int GetLength(int dim) const { return dim == 0 ? dimX_ : (dim == 1 ? dimY_ : dimZ_); }
  bool Contains(int x, int y, int z) const {
    return unsigned(x) < unsigned(dimX_) && unsigned(y) < unsigned(dimY_) && unsigned(z) < unsigned(dimZ_);
  }
  // Unchecked: the position must be inside.
  Ref<Chunk>& operator()(int x, int y, int z) { return slots_[(size_t(x) * dimY_ + y) * dimZ_ + z]; }
  const Ref<Chunk>& operator()(int x, int y, int z) const { return slots_[(size_t(x) * dimY_ + y) * dimZ_ + z]; }
  // Live chunks in the grid.
  int Count() const;

 private:
  int dimX_ = 0, dimY_ = 0, dimZ_ = 0;
  std::vector<Ref<Chunk>> slots_;
};

}  // namespace bh
