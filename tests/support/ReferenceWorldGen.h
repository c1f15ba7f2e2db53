// The terrain, ore and cave passes as first written: one cell at a time, one
// noise call per sample with every coordinate divided where it is used. Slow
// and obviously right; the fast passes (tables per column and per z, row
// batches, the worker pool) are compared with it byte for byte and timed
// against it.
#pragma once

#include <cstdint>

#include "world/BlockArray.h"
#include "world/Noise.h"
#include "world/WorldGen.h"

namespace bh::reference {

inline void TerrainOresCaves(BlockArray& w, int s) {
  const int wb = w.dimX(), hb = w.dimY();
  struct Ore {
    int offset;
    float dx, dy, dz, threshold;
    int maxY;
    uint8_t id;
  };
  const Ore ores[7] = {{512, 10, 10, 10, 0.875f, -1, 8},   {256, 14, 18, 14, 0.92f, 63, 9},
                       {1028, 17, 17, 17, 0.94f, 31, 10},  {2048, 20, 20, 20, 0.94f, 51, 11},
                       {4096, 20, 20, 20, 0.955f, 44, 12}, {1000, 30, 30, 30, 0.9f, -1, 1},
                       {2000, 32, 32, 32, 0.9f, -1, 7}};
  for (int x = 0; x < wb; ++x)
    for (int y = 0; y < hb; ++y)
      for (int z = 0; z < wb; ++z) {
        const float d = gen::TerrainDensity(s, wb, hb, x, y, z);
        const float flatness = noise::Perlin2(float(s + x - 512) / 100.0f, float(s + z - 512) / 100.0f) * 50.0f;
        uint8_t id = 0;
        if (flatness > 30.0f) {
          if (d > 0.1f) id = 6;
          if (d > 0.8f) id = 3;
        } else {
          if (d > 0.1f) id = 1;
          if (d > 0.4f) id = 3;
        }
        if (y == 0) id = 4;
        if ((x == 0 || z == 0 || x == wb - 1 || z == wb - 1) && d > 0.4f) id = 4;
        if (d > 0.4f)
          for (const Ore& o : ores) {
            if (o.maxY >= 0 && y > o.maxY) continue;
            const float n = noise::Simplex3Reference(float(s + o.offset + x) / o.dx, float(s + o.offset + y) / o.dy,
                                                     float(s + o.offset + z) / o.dz);
            if (n >= o.threshold) id = o.id;
          }
        if (id != 4 &&
            noise::Simplex3Reference(float(s + x) / 40.0f, float(s + y) / 40.0f, float(s + z) / 40.0f) >= 0.8f)
          id = 0;
        w.Set(x, y, z, id);
      }
}

}  // namespace bh::reference
