// bh-noise-check: runs every noise path this processor offers against the
// textbook form, on generation rows, scattered points and hard cases, then
// generates a small world on each path and compares it byte for byte with
// the cell-by-cell generator. One line per path and check; exit status 0
// only if every bit agrees.
//
// It is meant to be linked statically and run where no test runner is at
// hand, such as an emulated processor with AVX-512: the one kind of machine
// on which that path can be shown exact when the developer's own lacks it.
//
//   bh-noise-check [samples per kind, default 100000] [world width, default 24]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "support/ReferenceWorldGen.h"
#include "world/BlockArray.h"
#include "world/Noise.h"
#include "world/WorldGen.h"

namespace {

using namespace bh;
using noise::Simplex3Path;

struct Rows {
  // Row r runs along z from start[r] to start[r + 1] with x[r], y[r] fixed.
  std::vector<float> x, y, z;
  std::vector<size_t> start{0};
  void Add(float rx, float ry, const std::vector<float>& zs) {
    x.push_back(rx), y.push_back(ry);
    z.insert(z.end(), zs.begin(), zs.end());
    start.push_back(z.size());
  }
};

// The passes' own coordinates, slab by slab: terrain rows on the stretched
// lattice (x and y change with the stretch, so they stay three arrays), the
// seven ore rules and the caves as rows along z, until `want` samples.
void GenerationSamples(size_t want, std::vector<float>& bx, std::vector<float>& by, std::vector<float>& bz,
                       Rows& rows) {
  const int s = 777, w = 256, h = 64;
  std::vector<float> zs(w);
  for (int x = 0; bz.size() + rows.z.size() < want; ++x) {
    for (int y = 0; y < h; ++y)
      for (int z = 0; z < w; ++z) {
        const float t = gen::Stretch(s, x, z);
        bx.push_back(float(s + x) / t), by.push_back(float(y) / t), bz.push_back(float(s + z) / t);
      }
    for (const gen::OreRule& r : gen::kOreRules)
      for (int y = 0; y < h; y += 3) {
        if (r.maxY >= 0 && y > r.maxY) continue;
        // Runs of dense cells are short and start anywhere.
        const int z0 = (x * 37 + y * 11) % 200, len = 1 + (x * 13 + y * 7) % 56;
        zs.resize(size_t(len));
        for (int i = 0; i < len; ++i) zs[size_t(i)] = float(s + r.offset + z0 + i) / r.divZ;
        rows.Add(float(s + r.offset + x) / r.divX, float(s + r.offset + y) / r.divY, zs);
      }
    zs.resize(size_t(w));
    for (int y = 0; y < h; y += 2) {
      for (int z = 0; z < w; ++z) zs[size_t(z)] = float(s + z) / 40.0f;
      rows.Add(float(s + x) / 40.0f, float(s + y) / 40.0f, zs);
    }
  }
}

// Points that share no cells, with negatives, -0, lattice points, ties and
// far-out values among them.
void ScatteredSamples(size_t n, std::vector<float>& x, std::vector<float>& y, std::vector<float>& z) {
  uint32_t h = 12345;
  auto next = [&h] {
    h = h * 1664525u + 1013904223u;
    return float(h >> 8) / float(1 << 24);
  };
  const float specials[] = {-0.0f, 0.0f, 0.5f, 1.0f, 3.0f, -1.0f, 255.0f, 256.0f, 1.0e7f, -2.5e6f, 1e-30f};
  for (size_t i = 0; i < n; ++i) {
    float a, b, c;
    switch (i % 5) {
      case 0:
        a = next() * 4000.0f, b = next() * 64.0f, c = next() * 4000.0f;
        break;
      case 1:
        a = (next() - 0.5f) * 600.0f, b = (next() - 0.5f) * 40.0f, c = (next() - 0.5f) * 600.0f;
        break;
      case 2:
        a = specials[i % 11], b = specials[(i / 5) % 11], c = specials[(i / 55) % 11];
        break;
      case 3:
        a = float(int(next() * 300.0f)), b = a, c = float(int(next() * 4096.0f)) / 16.0f;
        break;
      default:
        a = next() * 1.0e8f, b = next() * 100.0f, c = next() * 1.0e8f;
    }
    x.push_back(a), y.push_back(b), z.push_back(c);
  }
}

size_t Differing(const std::vector<float>& a, const std::vector<float>& b) {
  size_t d = 0;
  for (size_t i = 0; i < a.size(); ++i) d += std::memcmp(&a[i], &b[i], sizeof(float)) != 0;
  return d;
}

}  // namespace

int main(int argc, char** argv) {
  const size_t perKind = argc > 1 ? size_t(std::strtoul(argv[1], nullptr, 10)) : 100000;
  const int width = argc > 2 ? std::atoi(argv[2]) : 24;
  if (perKind == 0 || width < 2 || width > 256) {
    std::fprintf(stderr, "usage: bh-noise-check [samples per kind > 0] [world width 2..256]\n");
    return 2;
  }

  std::vector<Simplex3Path> paths;
  for (Simplex3Path p : {Simplex3Path::kScalar, Simplex3Path::kAvx2, Simplex3Path::kAvx512, Simplex3Path::kAvx512Vbmi})
    if (noise::Simplex3ProcessorHas(p)) paths.push_back(p);
  std::printf("offered:");
  for (Simplex3Path p : paths) std::printf(" %s", noise::Simplex3PathName(p));
  std::printf("; chosen after the self-checks: %s\n", noise::Simplex3PathName(noise::Simplex3ChosenPath()));

  std::vector<float> gx, gy, gz, sx, sy, sz;
  Rows rows;
  GenerationSamples(perKind, gx, gy, gz, rows);
  ScatteredSamples(perKind, sx, sy, sz);
  std::vector<float> gRef(gx.size()), rRef(rows.z.size()), sRef(sx.size());
  for (size_t i = 0; i < gx.size(); ++i) gRef[i] = noise::Simplex3Reference(gx[i], gy[i], gz[i]);
  for (size_t r = 0; r + 1 < rows.start.size(); ++r)
    for (size_t i = rows.start[r]; i < rows.start[r + 1]; ++i)
      rRef[i] = noise::Simplex3Reference(rows.x[r], rows.y[r], rows.z[i]);
  for (size_t i = 0; i < sx.size(); ++i) sRef[i] = noise::Simplex3Reference(sx[i], sy[i], sz[i]);

  const int seed = 777;
  BlockArray expected(width, 64, width);
  reference::TerrainOresCaves(expected, seed);
  const size_t cells = size_t(width) * 64 * size_t(width);

  bool allSame = true;
  for (Simplex3Path p : paths) {
    using Batch = void (*)(const float*, const float*, const float*, float*, size_t);
    using Row = void (*)(float, float, const float*, float*, size_t);
    const Batch batch = p == Simplex3Path::kAvx512Vbmi ? noise::Simplex3BatchAvx512Vbmi
                        : p == Simplex3Path::kAvx512   ? noise::Simplex3BatchAvx512
                        : p == Simplex3Path::kAvx2     ? noise::Simplex3BatchAvx2
                                                       : noise::Simplex3BatchScalar;
    const Row row = p == Simplex3Path::kAvx512Vbmi ? noise::Simplex3RowAvx512Vbmi
                    : p == Simplex3Path::kAvx512   ? noise::Simplex3RowAvx512
                    : p == Simplex3Path::kAvx2     ? noise::Simplex3RowAvx2
                                                   : noise::Simplex3RowScalar;
    std::vector<float> g(gx.size()), r(rows.z.size()), sc(sx.size());
    batch(gx.data(), gy.data(), gz.data(), g.data(), gx.size());
    for (size_t k = 0; k + 1 < rows.start.size(); ++k)
      row(rows.x[k], rows.y[k], rows.z.data() + rows.start[k], r.data() + rows.start[k],
          rows.start[k + 1] - rows.start[k]);
    batch(sx.data(), sy.data(), sz.data(), sc.data(), sx.size());
    const size_t samples = g.size() + r.size() + sc.size();
    const size_t differ = Differing(g, gRef) + Differing(r, rRef) + Differing(sc, sRef);
    std::printf("%s: %zu samples, %zu differ (generation %zu/%zu, rows %zu/%zu, scattered %zu/%zu)\n",
                noise::Simplex3PathName(p), samples, differ, Differing(g, gRef), g.size(), Differing(r, rRef), r.size(),
                Differing(sc, sRef), sc.size());

    // The world through the generation's own entry points on this path.
    const Simplex3Path was = noise::SetSimplex3Path(p);
    const bool taken = noise::Simplex3ChosenPath() == p;
    BlockArray w(width, 64, width);
    gen::DenseFlags dense;
    gen::TerrainPass(w, seed, 1, &dense);
    gen::OrePass(w, seed, 1, &dense);
    gen::CavePass(w, seed, 1);
    noise::SetSimplex3Path(was);
    size_t bytes = 0;
    for (size_t i = 0; i < cells; ++i) bytes += w.data()[i] != expected.data()[i];
    std::printf("%s: world %dx64x%d, %zu of %zu bytes differ%s\n", noise::Simplex3PathName(p), width, width, bytes,
                cells, taken ? "" : " (the self-check refused this path, so the world used another)");
    allSame = allSame && differ == 0 && bytes == 0 && taken;
  }
  std::printf("%s\n", allSame ? "all paths agree" : "PATHS DIFFER");
  return allSame ? 0 : 1;
}
