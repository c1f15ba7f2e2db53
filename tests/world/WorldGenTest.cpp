// Terrain generation: the passes' rules, identical bytes for any thread count
// and either noise path, and the timed chain with its status texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "support/ReferenceWorldGen.h"
#include "support/SandboxRig.h"
#include "world/Noise.h"
#include "world/WorldGen.h"

namespace bh::test {
namespace {

BlockArray Generate(int s, int wb, int hb, int threads, uint32_t rngSeed = 99) {
  BlockArray w(wb, hb, wb);
  gen::DenseFlags dense;
  gen::TerrainPass(w, s, threads, &dense);
  gen::OrePass(w, s, threads, &dense);
  gen::CavePass(w, s, threads);
  Random rng;
  rng.InitState(int32_t(rngSeed));
  gen::TreeStep(w, rng);
  gen::GrassStep(w, s, rng);
  return w;
}

TEST(WorldGen, SameSeedSameBytesOnAnyPoolAndNoisePath) {
  const BlockArray one = Generate(4242, 64, 64, 1);
  const BlockArray pool = Generate(4242, 64, 64, 6);
  EXPECT_TRUE(one.bytes() == pool.bytes());
  const bool was = noise::SetSimplex3VectorEnabled(false);
  const BlockArray scalar = Generate(4242, 64, 64, 3);
  noise::SetSimplex3VectorEnabled(was);
  EXPECT_TRUE(one.bytes() == scalar.bytes());
  // The ore pass gives the same result whether it keeps the terrain pass's
  // densities or computes them again.
  BlockArray a(48, 64, 48), b(48, 64, 48);
  gen::DenseFlags dense;
  gen::TerrainPass(a, 77, 2, &dense);
  gen::OrePass(a, 77, 2, &dense);
  gen::TerrainPass(b, 77, 2, nullptr);
  gen::OrePass(b, 77, 2, nullptr);
  EXPECT_TRUE(a.bytes() == b.bytes());
  // A different seed is a different world.
  EXPECT_FALSE(one.bytes() == Generate(4243, 64, 64, 1).bytes());
}

// Every column's height is its highest non-air cell, as the shade test and
// the streaming read it.
void ExpectHeightsFollowBytes(const BlockArray& w, const char* after) {
  for (int x = 0; x < w.dimX(); ++x)
    for (int z = 0; z < w.dimZ(); ++z) {
      int top = w.dimY() - 1;
      while (top >= 0 && w.Get(x, top, z) == 0) --top;
      ASSERT_EQ(w.ColumnTop(x, z), top) << "after " << after << " at " << x << "," << z;
    }
}

// The fast passes against the plain cell-by-cell ones, on one thread and on
// the pool, on the vector noise path and the scalar one.
// Heights after a bulk write, on shapes that take every way through the
// height scan, which goes down from the top in blocks of 64 columns: whole
// and partial blocks, partial vectors, a single row, tall worlds; columns
// empty, full, with one block at the floor or the ceiling, or with air
// between blocks.
TEST(WorldGen, HeightsFollowTheBytesOnEveryShape) {
  struct Shape {
    int x, y, z;
  } shapes[] = {{3, 64, 256}, {2, 255, 70}, {2, 256, 33}, {1, 1, 5}, {2, 300, 16}};
  for (const Shape& sh : shapes) {
    BlockArray w(sh.x, sh.y, sh.z);
    uint32_t h = 12345;
    for (int x = 0; x < sh.x; ++x)
      for (int z = 0; z < sh.z; ++z) {
        h = h * 1664525u + 1013904223u;
        uint8_t* column = w.data() + w.Index(x, 0, z);
        const size_t stride = size_t(sh.z);
        switch ((h >> 24) % 5) {
          case 0:  // empty
            break;
          case 1:  // full
            for (int y = 0; y < sh.y; ++y) column[size_t(y) * stride] = 3;
            break;
          case 2:  // one block at the floor
            column[0] = 1;
            break;
          case 3:  // one block at the ceiling, air below
            column[size_t(sh.y - 1) * stride] = 7;
            break;
          default:  // ground up to a random height and one block floating above
            for (int y = 0; y < int((h >> 8) % unsigned(sh.y)); ++y) column[size_t(y) * stride] = 2;
            column[size_t((h >> 4) % unsigned(sh.y)) * stride] = 5;
        }
      }
    w.RecomputeHeights();
    SCOPED_TRACE(testing::Message() << sh.x << " x " << sh.y << " x " << sh.z);
    ExpectHeightsFollowBytes(w, "a bulk write");
  }
}

TEST(WorldGen, PassesMatchThePlainCellByCellGenerator) {
  for (int s : {0, 31337, 99999}) {
    BlockArray ref(40, 72, 40);
    reference::TerrainOresCaves(ref, s);
    for (int threads : {1, 5})
      for (bool vector : {true, false}) {
        const bool was = noise::SetSimplex3VectorEnabled(vector);
        BlockArray w(40, 72, 40);
        gen::DenseFlags dense;
        gen::TerrainPass(w, s, threads, &dense);
        ExpectHeightsFollowBytes(w, "terrain");
        gen::OrePass(w, s, threads, &dense);
        ExpectHeightsFollowBytes(w, "ores");
        gen::CavePass(w, s, threads);
        ExpectHeightsFollowBytes(w, "caves");
        noise::SetSimplex3VectorEnabled(was);
        EXPECT_TRUE(w.bytes() == ref.bytes()) << "seed " << s << " threads " << threads << " vector " << vector;
      }
  }
}

// The stretch gives the terrain its character: hillier where it is small,
// flatter where it is large. It must vary between the 75 x 75 squares and
// stay constant inside each.
TEST(WorldGen, StretchVariesAcrossAWorldAndIsOneValuePerSquare) {
  float lowest = 60.0f, highest = 30.0f;
  for (int s : {0, 4242, 31337, 99999}) {
    std::set<float> values;
    float lo = 60.0f, hi = 30.0f;
    for (int x = 0; x < 256; ++x)
      for (int z = 0; z < 256; ++z) {
        const float st = gen::Stretch(s, x, z);
        ASSERT_GE(st, 30.0f);
        ASSERT_LE(st, 60.0f);
        // Same square, same stretch.
        const int x0 = ((s + x) / 75) * 75 - s, z0 = ((s + z) / 75) * 75 - s;
        ASSERT_EQ(st, gen::Stretch(s, std::max(x0, 0), std::max(z0, 0))) << s << ": " << x << "," << z;
        values.insert(st);
        lo = std::min(lo, st);
        hi = std::max(hi, st);
      }
    // A 256-wide world touches 4 or 5 squares a side: each its own value.
    EXPECT_GE(values.size(), 16u) << "seed " << s;
    EXPECT_GE(hi - lo, 12.0f) << "seed " << s;
    lowest = std::min(lowest, lo);
    highest = std::max(highest, hi);
  }
  EXPECT_LE(lowest, 37.0f);
  EXPECT_GE(highest, 53.0f);
}

TEST(WorldGen, TerrainPassFollowsTheDensityCellByCell) {
  const int s = 31337, wb = 48, hb = 64;
  BlockArray w(wb, hb, wb);
  gen::DenseFlags dense;
  const float last = gen::TerrainPass(w, s, 3, &dense);
  EXPECT_EQ(last, gen::TerrainDensity(s, wb, hb, wb - 1, hb - 1, wb - 1));
  int solid = 0, air = 0;
  for (int x = 0; x < wb; ++x)
    for (int y = 0; y < hb; ++y)
      for (int z = 0; z < wb; ++z) {
        const float d = gen::TerrainDensity(s, wb, hb, x, y, z);
        const float flatness = noise::Perlin2(float(s + x - 512) / 100.0f, float(s + z - 512) / 100.0f) * 50.0f;
        uint8_t id = 0;
        if (flatness > 30) {
          id = d > 0.8f ? 3 : (d > 0.1f ? 6 : 0);
        } else {
          id = d > 0.4f ? 3 : (d > 0.1f ? 1 : 0);
        }
        if (y == 0) id = 4;
        if ((x == 0 || z == 0 || x == wb - 1 || z == wb - 1) && d > 0.4f) id = 4;
        ASSERT_EQ(w.Get(x, y, z), id) << x << "," << y << "," << z << " density " << d;
        ASSERT_EQ(dense[w.Index(x, y, z)], d > 0.4f ? 1 : 0);
        (id ? solid : air)++;
      }
  // The surface sits about 25 cells below the top: both kinds are plentiful.
  EXPECT_GT(solid, wb * wb * 20);
  EXPECT_GT(air, wb * wb * 10);
  EXPECT_EQ(w.ColumnTop(5, 5) >= 0, true);
}

// The flags' storage is never cleared, so every flag must come from the pass:
// a kept buffer full of another value must end up the same as a fresh one,
// and so must the ores read from it.
TEST(WorldGen, DenseFlagsKeptFromEarlierUseAreWrittenWhole) {
  const int s = 2024, wb = 40, hb = 48;
  BlockArray fresh(wb, hb, wb), reused(wb, hb, wb);
  gen::DenseFlags freshFlags, keptFlags;
  keptFlags.Prepare(fresh.size());
  std::memset(keptFlags.data(), 0xAB, keptFlags.size());
  const uint8_t* kept = keptFlags.data();
  gen::TerrainPass(fresh, s, 3, &freshFlags);
  gen::TerrainPass(reused, s, 3, &keptFlags);
  EXPECT_EQ(keptFlags.data(), kept) << "storage of the right size is reused";
  ASSERT_EQ(keptFlags.size(), freshFlags.size());
  EXPECT_EQ(std::memcmp(keptFlags.data(), freshFlags.data(), freshFlags.size()), 0);
  gen::OrePass(fresh, s, 3, &freshFlags);
  gen::OrePass(reused, s, 3, &keptFlags);
  EXPECT_EQ(reused.bytes(), fresh.bytes());
}

TEST(WorldGen, OresCavesAndPlantsKeepTheirRules) {
  const int s = 500, wb = 64, hb = 96;
  BlockArray terrain(wb, hb, wb);
  gen::DenseFlags dense;
  gen::TerrainPass(terrain, s, 2, &dense);
  BlockArray ores = terrain;
  gen::OrePass(ores, s, 2, &dense);
  std::set<uint8_t> oreIds;
  for (int x = 0; x < wb; ++x)
    for (int y = 0; y < hb; ++y)
      for (int z = 0; z < wb; ++z) {
        const uint8_t before = terrain.Get(x, y, z), after = ores.Get(x, y, z);
        if (before == after) continue;
        ASSERT_TRUE(dense[terrain.Index(x, y, z)]) << "only dense cells take ores";
        oreIds.insert(after);
        if (after == 9) {
          ASSERT_LE(y, 63);
        }
        if (after == 10) {
          ASSERT_LE(y, 31);
        }
        if (after == 11) {
          ASSERT_LE(y, 51);
        }
        if (after == 12) {
          ASSERT_LE(y, 44);
        }
      }
  for (uint8_t id : oreIds) EXPECT_TRUE(id == 1 || id == 7 || (id >= 8 && id <= 12)) << int(id);
  EXPECT_GE(oreIds.size(), 3u);

  BlockArray caves = ores;
  gen::CavePass(caves, s, 2);
  int dug = 0;
  for (int x = 0; x < wb; ++x)
    for (int y = 0; y < hb; ++y)
      for (int z = 0; z < wb; ++z) {
        const uint8_t before = ores.Get(x, y, z), after = caves.Get(x, y, z);
        if (before == 4) {
          ASSERT_EQ(after, 4) << "caves skip bedrock";
        }
        const bool cave = noise::Simplex3(float(s + x) / 40.0f, float(s + y) / 40.0f, float(s + z) / 40.0f) >= 0.8f;
        ASSERT_EQ(after, (cave && before != 4) ? 0 : before);
        dug += before != 0 && after == 0;
      }
  EXPECT_GT(dug, 0);

  BlockArray planted = caves;
  Random rng;
  rng.InitState(1);
  gen::TreeStep(planted, rng);
  gen::GrassStep(planted, s, rng);
  int grass = 0, plants = 0, logs = 0;
  for (int x = 0; x < wb; ++x)
    for (int y = 0; y < hb; ++y)
      for (int z = 0; z < wb; ++z) {
        const uint8_t id = planted.Get(x, y, z);
        const uint8_t above = gen::ReadBlock(planted, x, y + 1, z);
        if (id == 2) {
          ++grass;
          ASSERT_GE(y, 19);
          ASSERT_TRUE(above == 0 || above >= 29 || above == 14) << "grass had air above when planted";
        }
        if (id >= 29) {
          ++plants;
          ASSERT_EQ(gen::ReadBlock(planted, x, y - 1, z), 2) << "plants stand on grass";
        }
        if (id == 13) ++logs;
        // Soil with air above survives only below 19.
        if (id == 1 && above == 0) {
          ASSERT_LT(y, 19);
        }
      }
  EXPECT_GT(grass, 500);
  EXPECT_GT(plants, 0);
  EXPECT_GT(logs, 0) << "64 x 64 columns give a few trees";
}

TEST(WorldGen, TreeCrownShapeAndTrunkOnAFlatField) {
  BlockArray w(16, 40, 16);
  for (int x = 0; x < 16; ++x)
    for (int z = 0; z < 16; ++z) w.Set(x, 10, z, 1);
  // Find a seed whose first tree lands at column (8, 8) is impractical; plant
  // many and check every trunk's shape instead.
  Random rng;
  rng.InitState(2024);
  for (int round = 0; round < 40; ++round) gen::TreeStep(w, rng);
  int trunks = 0;
  for (int x = 0; x < 16; ++x)
    for (int z = 0; z < 16; ++z) {
      if (w.Get(x, 11, z) != 13) continue;
      ++trunks;
      EXPECT_EQ(w.Get(x, 10, z), 1) << "soil under a trunk stays soil";
      int top = 11;
      while (w.Get(x, top + 1, z) == 13) ++top;
      EXPECT_GE(top - 10, 4);
      EXPECT_LE(top - 10, 7 * 40) << "stacked trees only grow on air";
      EXPECT_EQ(w.Get(x, top + 2, z), 14) << "the plus shape's centre tops the crown";
    }
  EXPECT_GT(trunks, 0);
}

TEST(WorldGen, ChainRunsWithItsTextsAndDelays) {
  SandboxRig rig(Sized(2, 3));
  World& w = *rig.world;
  ASSERT_FALSE(w.worldIsFromSaveFile);
  EXPECT_GE(w.s, 0);
  EXPECT_LT(w.s, 100000);
  EXPECT_EQ(rig.io->hotbarBlocks, (std::vector<uint8_t>{3, 3, 3, 3, 3, 3, 3, 3, 3})) << "no file: scene hotbar";
  // Each stage is scheduled a fixed delay after the previous one ran, so
  // every gap is that delay, rounded up to whole frames.
  struct Stage {
    double delay;
    const char* text;
  } stages[] = {{2.0, "Generating World"}, {0.05, "Spawning Ores"},   {0.25, "Digging"},
                {0.25, "Planting"},        {1.0, "Building Terrain"}, {1.75, ""}};
  const float dt = 0.01f;
  double previous = 0.0;
  for (const Stage& st : stages) {
    const std::string before = rig.info->text;
    bool seen = false;
    while (rig.engine.time() < previous + st.delay + 0.05) {
      rig.engine.Step(dt);
      const bool fired = *st.text ? rig.info->text == st.text : w.worldInitialized;
      if (fired) {
        seen = true;
        break;
      }
    }
    ASSERT_TRUE(seen) << st.text;
    const double gap = rig.engine.time() - previous;
    EXPECT_GE(gap, st.delay - 1e-6) << st.text;
    EXPECT_LT(gap, st.delay + dt + 1e-4) << st.text;
    if (*st.text) {
      EXPECT_EQ(rig.infoShadow->text, st.text);
    } else {
      EXPECT_EQ(rig.info->text, before) << "putting the player down shows no text";
    }
    previous = rig.engine.time();
    if (std::string(st.text) == "Building Terrain") {
      EXPECT_GT(w.chunks.Count(), 0) << "the start set exists";
      EXPECT_FALSE(w.worldInitialized);
      EXPECT_FALSE(rig.motor->enabled());
    }
  }
  EXPECT_TRUE(w.worldInitialized);
  EXPECT_TRUE(rig.motor->enabled());
  EXPECT_FALSE(rig.loadingScreen->activeSelf());
  // The world holds generated terrain and the bedrock floor.
  EXPECT_EQ(w.GetBlock(10, 0, 10), 4);
  EXPECT_EQ(w.curNoise, gen::TerrainDensity(w.s, 32, 48, 31, 47, 31));
}

TEST(WorldGen, SameSeedSameWorldThroughTheChain) {
  auto run = [](int seed, int threads) {
    SandboxRig rig(Sized(2, 3));
    rig.world->generationThreads = threads;
    rig.world->s = seed;
    rig.engine.random.InitState(seed);
    rig.engine.RunFor(3.0, 0.05f);
    return rig.world->world.bytes();
  };
  EXPECT_TRUE(run(1234, 1) == run(1234, 4));
}

}  // namespace
}  // namespace bh::test
