// A top-down picture of a saved world: each pixel is the highest block of its
// column, coloured by block id and darker the lower it stands.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "world/save/WorldData.h"

namespace bh::save {

struct RgbImage {
  int width = 0;             // world x
  int height = 0;            // world z; row 0 is z = 0
  std::vector<uint8_t> rgb;  // width * height * 3, row by row
};

// The base colour of a block id (air is black).
std::array<uint8_t, 3> BlockColour(uint8_t id);

// Columns that hold only air stay black.
RgbImage RenderTopDown(const WorldMap& map);

}  // namespace bh::save
