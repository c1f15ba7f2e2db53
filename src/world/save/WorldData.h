// The sandbox's save record: the whole block array, the player's hotbar and
// three option settings. A fresh record holds every field at its default and
// no block array.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "world/save/BlockBytes.h"

namespace bh {

// The block array as saved: one byte per block, indexed [x, y, z] with x
// outermost, then y, and z varying fastest.
struct WorldMap {
  int32_t x = 0;
  int32_t y = 0;
  int32_t z = 0;
  BlockBytes blocks;

  WorldMap() = default;
  WorldMap(int32_t dimX, int32_t dimY, int32_t dimZ)
      : x(dimX),
        y(dimY),
        z(dimZ),
        blocks(static_cast<size_t>(dimX) * static_cast<size_t>(dimY) * static_cast<size_t>(dimZ)) {}

  size_t Index(int32_t ix, int32_t iy, int32_t iz) const {
    return (static_cast<size_t>(ix) * static_cast<size_t>(y) + static_cast<size_t>(iy)) * static_cast<size_t>(z) +
           static_cast<size_t>(iz);
  }
  uint8_t& At(int32_t ix, int32_t iy, int32_t iz) { return blocks[Index(ix, iy, iz)]; }
  uint8_t At(int32_t ix, int32_t iy, int32_t iz) const { return blocks[Index(ix, iy, iz)]; }
  bool operator==(const WorldMap&) const = default;
};

// What the hotbar of a freshly generated world holds.
inline const std::vector<uint8_t> kNewWorldHotbar = {5, 13, 14, 15, 5, 23, 24, 1, 2};

struct WorldData {
  std::optional<WorldMap> map;  // absent: the next start generates a new world
  float xPos = 0;
  float yPos = 0;
  float zPos = 0;
  float playerYRot = 0;
  float playerXRot = 0;
  std::vector<uint8_t> hotbar;
  int32_t curHotbarSlot = 0;
  bool music = false;
  int32_t gMode = 0;  // GraphicsMode: Fast 0, Fancy 1, Insane 2
  bool invertMouse = false;

  bool operator==(const WorldData&) const = default;
};

}  // namespace bh
