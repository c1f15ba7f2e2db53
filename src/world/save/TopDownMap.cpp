#include "world/save/TopDownMap.h"

namespace bh::save {

std::array<uint8_t, 3> BlockColour(uint8_t id) {
  switch (id) {
    case 0:
      return {0, 0, 0};
    case 1:
      return {134, 96, 67};  // soil
    case 2:
      return {95, 159, 53};  // grass
    case 3:
      return {125, 125, 125};  // stone
    case 4:
      return {60, 60, 60};  // bedrock
    case 5:
      return {162, 130, 78};  // planks
    case 6:
      return {219, 207, 163};  // flat-region surface
    case 7:
      return {136, 126, 126};  // pocket fill
    case 8:
      return {45, 45, 45};  // ores
    case 9:
      return {216, 175, 147};
    case 10:
      return {252, 238, 75};
    case 11:
      return {93, 236, 245};
    case 12:
      return {255, 90, 90};
    case 13:
      return {102, 81, 51};  // log
    case 14:
      return {60, 120, 40};  // leaves
    case 29:
    case 30:
    case 31:
      return {110, 190, 70};  // plants
    default:
      break;
  }
  // Building blocks and unknown ids: a stable colour of their own.
  uint32_t h = id * 2654435761u;
  return {static_cast<uint8_t>(64 + (h >> 24) % 160), static_cast<uint8_t>(64 + (h >> 16) % 160),
          static_cast<uint8_t>(64 + (h >> 8) % 160)};
}

RgbImage RenderTopDown(const WorldMap& map) {
  RgbImage img;
  // A block array that disagrees with its dimensions draws nothing.
  if (map.x <= 0 || map.y <= 0 || map.z <= 0 ||
      map.blocks.size() != static_cast<size_t>(map.x) * static_cast<size_t>(map.y) * static_cast<size_t>(map.z))
    return img;
  img.width = map.x;
  img.height = map.z;
  img.rgb.assign(static_cast<size_t>(map.x) * static_cast<size_t>(map.z) * 3, 0);
  for (int32_t x = 0; x < map.x; ++x) {
    for (int32_t z = 0; z < map.z; ++z) {
      for (int32_t y = map.y - 1; y >= 0; --y) {
        uint8_t id = map.At(x, y, z);
        if (!id) continue;
        // Lowest blocks at 40 % brightness, the top layer at full.
        float shade = map.y == 1 ? 1.0f : 0.4f + 0.6f * static_cast<float>(y) / static_cast<float>(map.y - 1);
        auto c = BlockColour(id);
        uint8_t* px = &img.rgb[(static_cast<size_t>(z) * static_cast<size_t>(map.x) + static_cast<size_t>(x)) * 3];
        for (int i = 0; i < 3; ++i) px[i] = static_cast<uint8_t>(static_cast<float>(c[i]) * shade + 0.5f);
        break;
      }
    }
  }
  return img;
}

}  // namespace bh::save
