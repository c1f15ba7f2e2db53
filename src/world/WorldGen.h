// The generation passes over a block array: terrain, ores, caves (pure
// functions of the seed, split over a worker pool by slabs of x with the same
// bytes for any thread count) and the planting steps (trees, then grass and
// plants), which draw from the shared random generator in visiting order and
// so run on one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/Random.h"
#include "world/BlockArray.h"
#include "world/BlockKinds.h"

namespace bh::gen {

// Block read with the world's fixed answers outside the array: below 0 or
// beyond the sides reads as soil, above the top as air.
inline uint8_t ReadBlock(const BlockArray& w, int x, int y, int z) {
  if (x < 0 || y < 0 || z < 0 || x >= w.dimX() || z >= w.dimZ()) return blocks::kSoil;
  if (y >= w.dimY()) return blocks::kAir;
  return w.Get(x, y, z);
}

// Runs fn(x0, x1) over slabs covering [0, n) on up to `threads` threads
// (0: one per processor; 1: on the calling thread).
void ParallelFor(int n, int threads, const std::function<void(int, int)>& fn);

// The terrain's vertical stretch, about 30 to 60, the same over each 75 x 75
// square of columns (aligned on multiples of 75 in s + x and s + z).
float Stretch(int s, int x, int z);
inline constexpr float kStretchOffsetA = 0.37f;
inline constexpr float kStretchOffsetB = 0.61f;

// Terrain density of one cell, computed on its own (tests and the ore pass
// fallback use it; the passes compute whole rows the same way).
float TerrainDensity(int s, int wb, int hb, int x, int y, int z);

// One flag per cell (density above 0.4), handed from the terrain pass to the
// ore pass. Fresh storage is not cleared: the terrain pass writes every flag
// from the pool's threads, so at a large world the kernel's clearing of the
// fresh pages happens there, in parallel, instead of as one serial fill on
// the calling thread ahead of the pass.
class DenseFlags {
 public:
  size_t size() const { return size_; }
  uint8_t* data() { return data_.get(); }
  const uint8_t* data() const { return data_.get(); }
  uint8_t operator[](size_t i) const { return data_[i]; }
  // Storage for n flags, contents unspecified until written; storage of the
  // same size is kept, so a reused buffer's pages are touched already.
  void Prepare(size_t n);
  void clear() {
    data_.reset();
    size_ = 0;
  }

 private:
  std::unique_ptr<uint8_t[]> data_;
  size_t size_ = 0;
};

// Fills an all-air array. When `dense` is given it receives the flag of every
// cell for the ore pass. Returns the density of the last cell in visiting
// order.
float TerrainPass(BlockArray& w, int s, int threads, DenseFlags* dense);
// The ore rules in the order they are applied (a later hit overwrites an
// earlier one): a dense cell takes `id` where the simplex noise at
// ((s + offset + x) / divX, (s + offset + y) / divY, (s + offset + z) / divZ)
// is at least `threshold`, up to row `maxY` (-1: no limit).
struct OreRule {
  int offset;
  float divX, divY, divZ;
  float threshold;
  int maxY;
  uint8_t id;
};
inline constexpr OreRule kOreRules[7] = {
    // clang-format off
    // offset  divX   divY   divZ   threshold  maxY  id
    {512,      10.0f, 10.0f, 10.0f, 0.875f,    -1,   blocks::kCoalOre},
    {256,      14.0f, 18.0f, 14.0f, 0.92f,     63,   blocks::kIronOre},
    {1028,     17.0f, 17.0f, 17.0f, 0.94f,     31,   blocks::kGoldOre},
    {2048,     20.0f, 20.0f, 20.0f, 0.94f,     51,   blocks::kDiamondOre},
    {4096,     20.0f, 20.0f, 20.0f, 0.955f,    44,   blocks::kRubyOre},
    {1000,     30.0f, 30.0f, 30.0f, 0.9f,      -1,   blocks::kSoil},
    {2000,     32.0f, 32.0f, 32.0f, 0.9f,      -1,   blocks::kPocketFill},
    // clang-format on
};

// `dense` as produced by TerrainPass, or null to compute the densities again.
void OrePass(BlockArray& w, int s, int threads, const DenseFlags* dense);
void CavePass(BlockArray& w, int s, int threads);
void TreeStep(BlockArray& w, Random& rng);
void GrassStep(BlockArray& w, int s, Random& rng);

}  // namespace bh::gen
