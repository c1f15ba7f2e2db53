/*
 * Counts live chunks by testing every slot afresh, with no cached total.
 */
#include "world/ChunkGrid.h"

#include "world/Chunk.h"

namespace bh {

int ChunkGrid::Count() const {
  int n = 0;
  for (auto& r : slots_)
    if (r) ++n;
  return n;
}

}  // namespace bh
