/*
 * Turns the block array into a height map and answers light queries from it. BuildSkyLightMap
 * scans each column for its open height, then widens that into three rings of minima, four heights
 * side by side per column. SkyShareAt reads only the map, so block changes show after the next
 * build.
 */
#include "world/SkyLight.h"

#include <algorithm>
#include <cmath>

#include "world/BlockKinds.h"

namespace bh {

bool BlocksSkyLight(uint8_t id) { return blocks::IsCube(id) && id != blocks::kLeaves; }

int SkyOpenFrom(const BlockArray& blocks, int x, int z) {
  int y = blocks.ColumnTop(x, z);
  while (y >= 0 && !BlocksSkyLight(blocks.Get(x, y, z))) --y;
  // The scan stops on the blocker, so a blocker at y 11 gives 12; a column without one ends at -1
  // and gives 0.
  return y + 1;
}

void BuildSkyLightMap(const BlockArray& blocks, SkyLightMap& map) {
  const int w = blocks.dimX(), d = blocks.dimZ();
  map.width = w;
  map.depth = d;
  map.open.assign(size_t(w) * size_t(d) * 4, 0);
  if (w == 0 || d == 0) {
    ++map.version;
    return;
  }
  auto at = [&](int x, int z, int k) -> uint16_t& {
    return map.open[(size_t(z) * size_t(w) + size_t(x)) * 4 + size_t(k)];
  };
  for (int x = 0; x < w; ++x)
    for (int z = 0; z < d; ++z) at(x, z, 0) = uint16_t(std::min(SkyOpenFrom(blocks, x, z), 65535));
  // Ring k is ring k - 1 spread by one cell (a square), first along x then
  // along z. Past the world's edge the sky is open (height 0).
  std::vector<uint16_t> row(size_t(w) * size_t(d));
  for (int k = 1; k < 4; ++k) {
    for (int z = 0; z < d; ++z)
      for (int x = 0; x < w; ++x) {
        uint16_t m = at(x, z, k - 1);
        // The minimum lets an opening spread: 9, 4, 7 along x leave 4 in the middle. An edge's 0
        // survives the later minima.
        m = x > 0 ? std::min(m, at(x - 1, z, k - 1)) : 0;
        m = x + 1 < w ? std::min(m, at(x + 1, z, k - 1)) : 0;
        row[size_t(z) * size_t(w) + size_t(x)] = m;
      }
    for (int z = 0; z < d; ++z)
      for (int x = 0; x < w; ++x) {
        uint16_t m = row[size_t(z) * size_t(w) + size_t(x)];
        m = z > 0 ? std::min(m, row[size_t(z - 1) * size_t(w) + size_t(x)]) : 0;
        m = z + 1 < d ? std::min(m, row[size_t(z + 1) * size_t(w) + size_t(x)]) : 0;
        at(x, z, k) = m;
      }
  }
  ++map.version;
}

namespace {

float SmoothStep(float e0, float e1, float x) {
  float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

float OpenAt(const SkyLightMap& map, int cx, int cz, float y) {
  if (cx < 0 || cz < 0 || cx >= map.width || cz >= map.depth) return 1.0f;
  const uint16_t* h = &map.open[(size_t(cz) * size_t(map.width) + size_t(cx)) * 4];
  float best = 0.0f;
  // With height 12, y 11.5 gives none of the ring's share, 12 half and 12.5 all. The strongest
  // ring wins; they don't add up.
  for (int k = 0; k < 4; ++k) best = std::max(best, SmoothStep(-0.5f, 0.5f, y - float(h[k])) * SkyLightMap::kShare[k]);
  return best;
}

}  // namespace

float SkyShareAt(const SkyLightMap& map, Vector3 p) {
  // Column (cx, cz) counts alone at x = cx + 0.5, z = cz - 0.5; x 3.25 blends columns 2 and 3 with
  // fx 0.75.
  const float gx = p.x - 0.5f, gz = p.z + 0.5f;
  const float bx = std::floor(gx), bz = std::floor(gz);
  const float fx = gx - bx, fz = gz - bz;
  const int cx = int(bx), cz = int(bz);
  const float a0 = OpenAt(map, cx, cz, p.y), a1 = OpenAt(map, cx + 1, cz, p.y);
  const float a2 = OpenAt(map, cx, cz + 1, p.y), a3 = OpenAt(map, cx + 1, cz + 1, p.y);
  const float near = a0 + (a1 - a0) * fx, far = a2 + (a3 - a2) * fx;
  return near + (far - near) * fz;
}

float LanternReach(float distance, float range) {
  // The 0.01 floor keeps a zero range from dividing by zero. Half the range gives 0.25 after
  // squaring.
  const float reach = std::clamp(1.0f - distance / std::max(range, 0.01f), 0.0f, 1.0f);
  return reach * reach;
}

}  // namespace bh
