#include "world/WorldGen.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "platform/WorkerPool.h"
#include "world/Noise.h"

namespace bh::gen {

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
  std::vector<float> stretch, divisor, xc, zc, ys, n3;
  std::vector<uint8_t> flat;
  explicit ColumnTables(int wb)
      : stretch(size_t(wb)),
        divisor(size_t(wb)),
        xc(size_t(wb)),
        zc(size_t(wb)),
        ys(size_t(wb)),
        n3(size_t(wb)),
        flat(size_t(wb)) {}

  void Fill(int s, int x, int wb) {
    for (int z = 0; z < wb; ++z) {
      // The flatness divides reals; the stretch is one value per square.
      float st = Stretch(s, x, z);
      float flatness =
          noise::Perlin2(static_cast<float>(s + x - 512) / 100.0f, static_cast<float>(s + z - 512) / 100.0f) * 50.0f;
      stretch[size_t(z)] = st;
      divisor[size_t(z)] = (flatness - 20.0f) / -3.0f + 10.0f;
      flat[size_t(z)] = flatness > 30.0f;
      xc[size_t(z)] = static_cast<float>(s + x) / st;
      zc[size_t(z)] = static_cast<float>(s + z) / st;
    }
  }

  // Densities of row (x, y) for every z, into out.
  void Row(int y, int hb, int wb, float* out) {
    for (int z = 0; z < wb; ++z) ys[size_t(z)] = static_cast<float>(y) / stretch[size_t(z)];
    noise::Simplex3Batch(xc.data(), ys.data(), zc.data(), n3.data(), size_t(wb));
    float rise = static_cast<float>(hb - 25 - y);
    for (int z = 0; z < wb; ++z) out[z] = n3[size_t(z)] + rise / divisor[size_t(z)];
  }
};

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

float TerrainPass(BlockArray& w, int s, int threads, std::vector<uint8_t>* dense) {
  const int wb = w.dimX(), hb = w.dimY();
  if (dense) dense->assign(w.size(), 0);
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
        for (int z = 0; z < wb; ++z) {
          float d = density[size_t(z)];
          uint8_t id = 0;
          if (col.flat[size_t(z)]) {
            if (d > 0.1f) id = 6;
            if (d > 0.8f) id = 3;
          } else {
            if (d > 0.1f) id = 1;
            if (d > 0.4f) id = 3;
          }
          if (y == 0) id = 4;
          if ((wallX || z == 0 || z == wb - 1) && d > 0.4f) id = 4;
          row[z] = id;
          if (frow) frow[z] = d > 0.4f;
        }
        if (x == wb - 1 && y == hb - 1) last = density[size_t(wb - 1)];
      }
    }
  });
  ParallelFor(wb, threads, [&](int x0, int x1) { w.RecomputeHeights(x0, x1); });
  return last;
}

namespace {

struct OreRule {
  int offset;
  float divX, divY, divZ;
  float threshold;
  int maxY;  // -1: no limit
  uint8_t id;
};
constexpr OreRule kOres[7] = {
    {512, 10.0f, 10.0f, 10.0f, 0.875f, -1, 8},   {256, 14.0f, 18.0f, 14.0f, 0.92f, 63, 9},
    {1028, 17.0f, 17.0f, 17.0f, 0.94f, 31, 10},  {2048, 20.0f, 20.0f, 20.0f, 0.94f, 51, 11},
    {4096, 20.0f, 20.0f, 20.0f, 0.955f, 44, 12}, {1000, 30.0f, 30.0f, 30.0f, 0.9f, -1, 1},
    {2000, 32.0f, 32.0f, 32.0f, 0.9f, -1, 7},
};

}  // namespace

void OrePass(BlockArray& w, int s, int threads, const std::vector<uint8_t>* dense) {
  const int wb = w.dimX(), hb = w.dimY();
  uint8_t* blocks = w.data();
  // The z coordinate of every rule's sample depends on z alone: divided once
  // per pass here rather than once per sample (the same division, so the
  // same bits).
  std::vector<float> zTable[7];
  for (size_t r = 0; r < 7; ++r) {
    zTable[r].resize(size_t(wb));
    for (int z = 0; z < wb; ++z) zTable[r][size_t(z)] = static_cast<float>(s + kOres[r].offset + z) / kOres[r].divZ;
  }
  ParallelFor(wb, threads, [&](int x0, int x1) {
    ColumnTables col(wb);
    std::vector<float> density(static_cast<size_t>(wb));
    std::vector<int> zs(static_cast<size_t>(wb));
    const size_t n = static_cast<size_t>(wb);
    std::vector<float> ax(n), ay(n), az(n), out(n);
    for (int x = x0; x < x1; ++x) {
      if (!dense) col.Fill(s, x, wb);
      for (int y = 0; y < hb; ++y) {
        uint8_t* row = blocks + w.Index(x, y, 0);
        // Only dense cells can take an ore, so only they are sampled.
        size_t m = 0;
        if (dense) {
          const uint8_t* frow = dense->data() + w.Index(x, y, 0);
          for (int z = 0; z < wb; ++z)
            if (frow[z]) zs[m++] = z;
        } else {
          col.Row(y, hb, wb, density.data());
          for (int z = 0; z < wb; ++z)
            if (density[size_t(z)] > 0.4f) zs[m++] = z;
        }
        if (m == 0) continue;
        for (size_t k = 0; k < 7; ++k) {
          const OreRule& r = kOres[k];
          if (r.maxY >= 0 && y > r.maxY) continue;
          float cx = static_cast<float>(s + r.offset + x) / r.divX;
          float cy = static_cast<float>(s + r.offset + y) / r.divY;
          const float* zt = zTable[k].data();
          // A row that is dense all along (most rows below the surface)
          // samples the z table as it stands.
          const bool whole = m == n;
          std::fill(ax.begin(), ax.begin() + std::ptrdiff_t(m), cx);
          std::fill(ay.begin(), ay.begin() + std::ptrdiff_t(m), cy);
          if (!whole)
            for (size_t i = 0; i < m; ++i) az[i] = zt[zs[i]];
          noise::Simplex3Batch(ax.data(), ay.data(), whole ? zt : az.data(), out.data(), m);
          if (whole) {
            for (size_t i = 0; i < m; ++i)
              if (out[i] >= r.threshold) row[i] = r.id;
          } else {
            for (size_t i = 0; i < m; ++i)
              if (out[i] >= r.threshold) row[zs[i]] = r.id;
          }
        }
      }
    }
  });
  ParallelFor(wb, threads, [&](int x0, int x1) { w.RecomputeHeights(x0, x1); });
}

void CavePass(BlockArray& w, int s, int threads) {
  const int wb = w.dimX(), hb = w.dimY();
  uint8_t* blocks = w.data();
  ParallelFor(wb, threads, [&](int x0, int x1) {
    const size_t n = static_cast<size_t>(wb);
    std::vector<float> ax(n), ay(n), az(n), out(n);
    for (int z = 0; z < wb; ++z) az[size_t(z)] = static_cast<float>(s + z) / 40.0f;
    for (int x = x0; x < x1; ++x) {
      float cx = static_cast<float>(s + x) / 40.0f;
      for (int y = 0; y < hb; ++y) {
        uint8_t* row = blocks + w.Index(x, y, 0);
        float cy = static_cast<float>(s + y) / 40.0f;
        std::fill(ax.begin(), ax.end(), cx);
        std::fill(ay.begin(), ay.end(), cy);
        noise::Simplex3Batch(ax.data(), ay.data(), az.data(), out.data(), size_t(wb));
        for (int z = 0; z < wb; ++z)
          if (out[size_t(z)] >= 0.8f && row[z] != 4) row[z] = 0;
      }
    }
  });
  ParallelFor(wb, threads, [&](int x0, int x1) { w.RecomputeHeights(x0, x1); });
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
          if (w.Get(x, y, z) == 1 && ReadBlock(w, x, y + 1, z) == 0) {
            ground = y;
            break;
          }
      } else {
        for (int y = hb - 1; y >= 0; --y)
          if (w.Get(x, y, z) == 1 && ReadBlock(w, x, y + 1, z) == 0) {
            ground = y;
            break;
          }
      }
      if (ground <= 0) continue;
      int top = ground + rng.Range(4, 8);
      for (int y = ground + 1; y <= top; ++y) TrySet(w, x, y, z, 13);
      for (int lx = x - 2; lx <= x + 2; ++lx) {
        for (int ly = top - 2; ly <= top + 2; ++ly) {
          for (int lz = z - 2; lz <= z + 2; ++lz) {
            if (ReadBlock(w, lx, ly, lz) == 13) continue;
            if (ly <= top) {
              TrySet(w, lx, ly, lz, 14);
            } else if ((lx == x && lz == z) || (lz == z && (lx == x - 1 || lx == x + 1)) ||
                       (lx == x && (lz == z - 1 || lz == z + 1))) {
              TrySet(w, lx, ly, lz, 14);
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
        if (w.Get(x, y, z) != 1 || ReadBlock(w, x, y + 1, z) != 0) continue;
        float p = noise::Perlin2(static_cast<float>(s + x) / 30.0f, static_cast<float>(s + z) / 30.0f) * 200.0f;
        float r1 = rng.Range(0.0f, p + 30.0f);
        float r2 = rng.Range(0.0f, p + 600.0f);
        float r3 = rng.Range(0.0f, p + 600.0f);
        w.Set(x, y, z, 2);
        if (r1 < 2.0f) TrySet(w, x, y + 1, z, 29);
        if (r2 < 2.0f) TrySet(w, x, y + 1, z, 30);
        if (r3 < 2.0f) TrySet(w, x, y + 1, z, 31);
      }
    }
  }
}

}  // namespace bh::gen
