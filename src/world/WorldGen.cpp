#include "world/WorldGen.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

#include "platform/services/WorkerPool.h"
#include "world/BlockKinds.h"
#include "world/Noise.h"

namespace bh::gen {

using namespace blocks;

void ParallelFor(int n, int threads, const std::function<void(int, int)>& fn) {
  if (n <= 0) return;
  WorkerPool& pool = WorkerPool::Shared();
  int t = threads > 0 ? threads : pool.size();
  t = std::min(t, n);
  if (t <= 1) {
    fn(0, n);
    return;
  }
  // Small slabs handed out in order balance the uneven cost of the columns.
  std::atomic<int> next{0};
  const int slab = std::max(1, n / (t * 4));
  auto work = [&] {
    for (;;) {
      int x0 = next.fetch_add(slab);
      if (x0 >= n) return;
      fn(x0, std::min(n, x0 + slab));
    }
  };
  // The process's one pool: a world's six calls no longer start and join
  // fourteen threads each.
  pool.Run(t, work);
}

namespace {

// Per-x tables of the terrain density: everything that depends on the column.
struct ColumnTables {
  std::vector<float> divisor, xc, zc, ys, n3;
  std::vector<uint8_t> flat;
  // Where each square along the column starts, and its stretch.
  struct Run {
    int start;
    float stretch;
  };
  std::vector<Run> runs;
  explicit ColumnTables(int wb)
      : divisor(size_t(wb)), xc(size_t(wb)), zc(size_t(wb)), ys(size_t(wb)), n3(size_t(wb)), flat(size_t(wb)) {}

  void Fill(int s, int x, int wb) {
    // The stretch is one value per 75-wide square: worked out once per
    // square met along the column, not once per cell.
    int square = -1;
    float st = 0.0f;
    runs.clear();
    for (int z = 0; z < wb; ++z) {
      if ((s + z) / 75 != square) {
        square = (s + z) / 75;
        st = Stretch(s, x, z);
        runs.push_back({z, st});
      }
      // The flatness divides reals.
      float flatness =
          noise::Perlin2(static_cast<float>(s + x - 512) / 100.0f, static_cast<float>(s + z - 512) / 100.0f) * 50.0f;
      divisor[size_t(z)] = (flatness - 20.0f) / -3.0f + 10.0f;
      flat[size_t(z)] = flatness > 30.0f;
      xc[size_t(z)] = static_cast<float>(s + x) / st;
      zc[size_t(z)] = static_cast<float>(s + z) / st;
    }
  }

  // Densities of row (x, y) for every z, into out.
  void Row(int y, int hb, int wb, float* out) {
    // One division per square, not per cell: the same quotient.
    for (size_t r = 0; r < runs.size(); ++r) {
      const int end = r + 1 < runs.size() ? runs[r + 1].start : wb;
      std::fill(ys.begin() + runs[r].start, ys.begin() + end, static_cast<float>(y) / runs[r].stretch);
    }
    noise::Simplex3Batch(xc.data(), ys.data(), zc.data(), n3.data(), size_t(wb));
    float rise = static_cast<float>(hb - 25 - y);
    for (int z = 0; z < wb; ++z) out[z] = n3[size_t(z)] + rise / divisor[size_t(z)];
  }
};

// The row loops below take unaliased pointers and a plain count: a byte
// store may alias anything, and without that promise the compiler reloads
// every pointer and bound per cell instead of running the row in vector
// lanes.

// A terrain row's ids from its densities. Flat columns: stone above 0.8,
// the flat surface above 0.1; others: stone above 0.4, soil above 0.1; else
// air.
void TerrainIds(const float* __restrict d, const uint8_t* __restrict flat, uint8_t* __restrict row, int n) {
  // Bytes and masks throughout: a select between int results keeps the
  // compiler from packing the comparisons into vector lanes.
  for (int z = 0; z < n; ++z) {
    const uint8_t a = d[z] > 0.1f, b = d[z] > 0.4f, c = d[z] > 0.8f;
    // Sums of the comparisons with constant weights: soil, soil + (stone -
    // soil), flat surface, flat surface - (flat surface - stone).
    const uint8_t hill = static_cast<uint8_t>(kSoil * a + (kStone - kSoil) * b),
                  flatId = static_cast<uint8_t>(kFlatSurface * a - (kFlatSurface - kStone) * c);
    const uint8_t pick = static_cast<uint8_t>(-flat[z]);
    row[z] = static_cast<uint8_t>((flatId & pick) | (hill & ~pick));
  }
}

void DenseRow(const float* __restrict d, uint8_t* __restrict flags, int n) {
  for (int z = 0; z < n; ++z) flags[z] = d[z] > 0.4f;
}

void OreHits(const float* __restrict noise, float threshold, uint8_t id, uint8_t* __restrict cells, size_t n) {
  for (size_t i = 0; i < n; ++i) cells[i] = noise[i] >= threshold ? id : cells[i];
}

// Bedrock is never carved.
void CaveCuts(const float* __restrict noise, uint8_t* __restrict row, int n) {
  for (int z = 0; z < n; ++z) row[z] = noise[z] >= 0.8f && row[z] != kBedrock ? kAir : row[z];
}

}  // namespace

float Stretch(int s, int x, int z) {
  // Whole-number quotients: one value per 75 x 75 square of columns. Perlin
  // noise is 0.5 at every lattice point, so sampled there the stretch would
  // be 45 everywhere; a fixed fractional offset lands each square somewhere
  // inside a lattice cell, which gives hillier and flatter regions.
  const float a = static_cast<float>((s + x) / 75) + kStretchOffsetA;
  const float b = static_cast<float>((s + z) / 75) + kStretchOffsetB;
  return noise::Perlin2(a, b) * 30.0f + 30.0f;
}

float TerrainDensity(int s, int wb, int hb, int x, int y, int z) {
  (void)wb;
  float st = Stretch(s, x, z);
  float flatness =
      noise::Perlin2(static_cast<float>(s + x - 512) / 100.0f, static_cast<float>(s + z - 512) / 100.0f) * 50.0f;
  float n = noise::Simplex3(static_cast<float>(s + x) / st, static_cast<float>(y) / st, static_cast<float>(s + z) / st);
  return n + static_cast<float>(hb - 25 - y) / ((flatness - 20.0f) / -3.0f + 10.0f);
}

void DenseFlags::Prepare(size_t n) {
  if (n == size_ && data_) return;
  data_.reset();
  // Default-initialised (a plain new[], which every standard library the
  // game is built with has): no fill, so no page is touched here.
  data_.reset(new uint8_t[n]);
  size_ = n;
}

float TerrainPass(BlockArray& w, int s, int threads, DenseFlags* dense) {
  const int wb = w.dimX(), hb = w.dimY();
  // Every flag is written below, by the thread that works on its slab.
  if (dense) dense->Prepare(w.size());
  uint8_t* blocks = w.data();
  uint8_t* flags = dense ? dense->data() : nullptr;
  float last = 0.0f;
  ParallelFor(wb, threads, [&](int x0, int x1) {
    ColumnTables col(wb);
    std::vector<float> density(static_cast<size_t>(wb));
    for (int x = x0; x < x1; ++x) {
      col.Fill(s, x, wb);
      for (int y = 0; y < hb; ++y) {
        col.Row(y, hb, wb, density.data());
        uint8_t* row = blocks + w.Index(x, y, 0);
        uint8_t* frow = flags ? flags + w.Index(x, y, 0) : nullptr;
        const bool wallX = x == 0 || x == wb - 1;
        const float* d = density.data();
        TerrainIds(d, col.flat.data(), row, wb);
        if (wallX) {
          for (int z = 0; z < wb; ++z)
            if (d[z] > 0.4f) row[z] = kBedrock;
        } else {
          if (d[0] > 0.4f) row[0] = kBedrock;
          if (d[wb - 1] > 0.4f) row[wb - 1] = kBedrock;
        }
        if (y == 0) std::fill(row, row + wb, kBedrock);
        if (frow) DenseRow(d, frow, wb);
        if (x == wb - 1 && y == hb - 1) last = density[size_t(wb - 1)];
      }
      // While the slab is still in the cache.
      w.RecomputeHeights(x, x + 1);
    }
  });
  return last;
}

void OrePass(BlockArray& w, int s, int threads, const DenseFlags* dense) {
  const int wb = w.dimX(), hb = w.dimY();
  uint8_t* blocks = w.data();
  // The z coordinate of every rule's sample depends on z alone: divided once
  // per pass here rather than once per sample (the same division, so the
  // same bits).
  std::vector<float> zTable[7];
  for (size_t r = 0; r < 7; ++r) {
    zTable[r].resize(size_t(wb));
    for (int z = 0; z < wb; ++z)
      zTable[r][size_t(z)] = static_cast<float>(s + kOreRules[r].offset + z) / kOreRules[r].divZ;
  }
  ParallelFor(wb, threads, [&](int x0, int x1) {
    ColumnTables col(wb);
    std::vector<float> density(static_cast<size_t>(wb));
    const size_t n = static_cast<size_t>(wb);
    std::vector<float> out(n);
    // The row's runs of dense cells, [start, end) pairs.
    std::vector<int> runs;
    runs.reserve(n + 1);
    auto listRuns = [&](auto isDense) {
      for (int z = 0; z < wb;) {
        while (z < wb && !isDense(z)) ++z;
        if (z == wb) break;
        runs.push_back(z);
        while (z < wb && isDense(z)) ++z;
        runs.push_back(z);
      }
    };
    for (int x = x0; x < x1; ++x) {
      if (!dense) col.Fill(s, x, wb);
      for (int y = 0; y < hb; ++y) {
        uint8_t* row = blocks + w.Index(x, y, 0);
        // Only dense cells can take an ore, so only they are sampled: in
        // runs along the row, each straight from the z tables and worked on
        // in place. Most rows are dense all along or not at all.
        runs.clear();
        if (dense) {
          const uint8_t* frow = dense->data() + w.Index(x, y, 0);
          if (!std::memchr(frow, 0, n)) {
            runs = {0, wb};
          } else if (std::memchr(frow, 1, n)) {
            listRuns([frow](int z) { return frow[z] != 0; });
          }
        } else {
          col.Row(y, hb, wb, density.data());
          const float* d = density.data();
          listRuns([d](int z) { return d[z] > 0.4f; });
        }
        if (runs.empty()) continue;
        for (size_t k = 0; k < 7; ++k) {
          const OreRule& r = kOreRules[k];
          if (r.maxY >= 0 && y > r.maxY) continue;
          float cx = static_cast<float>(s + r.offset + x) / r.divX;
          float cy = static_cast<float>(s + r.offset + y) / r.divY;
          const float* zt = zTable[k].data();
          for (size_t i = 0; i < runs.size(); i += 2) {
            const int a = runs[i];
            const size_t len = size_t(runs[i + 1] - a);
            noise::Simplex3Row(cx, cy, zt + a, out.data() + a, len);
            // Later rules overwrite earlier ones, as in rule order.
            OreHits(out.data() + a, r.threshold, r.id, row + a, len);
          }
        }
      }
      w.RecomputeHeights(x, x + 1);
    }
  });
}

void CavePass(BlockArray& w, int s, int threads) {
  const int wb = w.dimX(), hb = w.dimY();
  uint8_t* blocks = w.data();
  ParallelFor(wb, threads, [&](int x0, int x1) {
    const size_t n = static_cast<size_t>(wb);
    std::vector<float> az(n), out(n);
    for (int z = 0; z < wb; ++z) az[size_t(z)] = static_cast<float>(s + z) / 40.0f;
    for (int x = x0; x < x1; ++x) {
      float cx = static_cast<float>(s + x) / 40.0f;
      for (int y = 0; y < hb; ++y) {
        uint8_t* row = blocks + w.Index(x, y, 0);
        float cy = static_cast<float>(s + y) / 40.0f;
        noise::Simplex3Row(cx, cy, az.data(), out.data(), n);
        CaveCuts(out.data(), row, wb);
      }
      w.RecomputeHeights(x, x + 1);
    }
  });
}

namespace {

void TrySet(BlockArray& w, int x, int y, int z, uint8_t id) {
  if (w.Contains(x, y, z)) w.Set(x, y, z, id);
}

}  // namespace

void TreeStep(BlockArray& w, Random& rng) {
  const int wb = w.dimX(), hb = w.dimY();
  for (int x = 0; x < wb; ++x) {
    for (int z = 0; z < wb; ++z) {
      if (rng.Range(0, 1000) > 4) continue;
      int dir = rng.Range(0, 2);
      int ground = -1;
      if (dir == 1) {
        for (int y = 0; y < hb; ++y)
          if (w.Get(x, y, z) == kSoil && ReadBlock(w, x, y + 1, z) == kAir) {
            ground = y;
            break;
          }
      } else {
        for (int y = hb - 1; y >= 0; --y)
          if (w.Get(x, y, z) == kSoil && ReadBlock(w, x, y + 1, z) == kAir) {
            ground = y;
            break;
          }
      }
      if (ground <= 0) continue;
      int top = ground + rng.Range(4, 8);
      for (int y = ground + 1; y <= top; ++y) TrySet(w, x, y, z, kLog);
      for (int lx = x - 2; lx <= x + 2; ++lx) {
        for (int ly = top - 2; ly <= top + 2; ++ly) {
          for (int lz = z - 2; lz <= z + 2; ++lz) {
            if (ReadBlock(w, lx, ly, lz) == kLog) continue;
            if (ly <= top) {
              TrySet(w, lx, ly, lz, kLeaves);
            } else if ((lx == x && lz == z) || (lz == z && (lx == x - 1 || lx == x + 1)) ||
                       (lx == x && (lz == z - 1 || lz == z + 1))) {
              TrySet(w, lx, ly, lz, kLeaves);
            }
          }
        }
      }
    }
  }
}

void GrassStep(BlockArray& w, int s, Random& rng) {
  const int wb = w.dimX(), hb = w.dimY();
  for (int x = 0; x < wb; ++x) {
    for (int y = 19; y < hb; ++y) {
      for (int z = 0; z < wb; ++z) {
        if (w.Get(x, y, z) != kSoil || ReadBlock(w, x, y + 1, z) != kAir) continue;
        float p = noise::Perlin2(static_cast<float>(s + x) / 30.0f, static_cast<float>(s + z) / 30.0f) * 200.0f;
        float r1 = rng.Range(0.0f, p + 30.0f);
        float r2 = rng.Range(0.0f, p + 600.0f);
        float r3 = rng.Range(0.0f, p + 600.0f);
        w.Set(x, y, z, kGrass);
        if (r1 < 2.0f) TrySet(w, x, y + 1, z, kTallGrass);
        if (r2 < 2.0f) TrySet(w, x, y + 1, z, kRedFlower);
        if (r3 < 2.0f) TrySet(w, x, y + 1, z, kYellowFlower);
      }
    }
  }
}

}  // namespace bh::gen
