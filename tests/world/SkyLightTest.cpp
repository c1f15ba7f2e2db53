// The sky's light underground: which cells it reaches, how it spreads
// sideways into an overhang, and the lantern's reach. The shader reads the
// map exactly as SkyShareAt does (the frame tests check the pictures).
#include <gtest/gtest.h>

#include "world/SkyLight.h"

namespace bh {
namespace {

// A flat world: stone up to y = 9, so the ground's top is 10; a roof of
// stone at y = 14 over the square x, z in [10, 20).
BlockArray RoofedWorld() {
  BlockArray b(32, 24, 32);
  for (int x = 0; x < 32; ++x)
    for (int z = 0; z < 32; ++z) {
      for (int y = 0; y < 10; ++y) b.Set(x, y, z, 3);
      if (x >= 10 && x < 20 && z >= 10 && z < 20) b.Set(x, 14, z, 3);
    }
  return b;
}

// The air cell (x, y, z) at its centre.
Vector3 Cell(int x, int y, int z) { return {float(x) + 0.5f, float(y) + 0.5f, float(z) - 0.5f}; }

TEST(SkyLight, OpenGroundIsLitARoofDarkensAndItsEdgeLiesBetween) {
  const BlockArray b = RoofedWorld();
  SkyLightMap map;
  BuildSkyLightMap(b, map);
  EXPECT_EQ(map.width, 32);
  EXPECT_EQ(map.depth, 32);
  const float open = SkyShareAt(map, Cell(3, 11, 3));
  const float deep = SkyShareAt(map, Cell(15, 11, 15));   // five cells in under the roof
  const float mouth = SkyShareAt(map, Cell(11, 11, 15));  // one cell in from its edge
  EXPECT_FLOAT_EQ(open, 1.0f);
  EXPECT_FLOAT_EQ(deep, 0.0f);
  EXPECT_GT(mouth, deep + 0.2f) << "light comes in sideways under the edge";
  EXPECT_LT(mouth, open - 0.2f);
  // Deeper under the edge, darker: the rings are in order.
  float last = open;
  for (int x = 9; x <= 14; ++x) {
    const float s = SkyShareAt(map, Cell(x, 11, 15));
    EXPECT_LE(s, last + 1e-6f) << "x = " << x;
    last = s;
  }
  // On the roof, the sky is open again.
  EXPECT_FLOAT_EQ(SkyShareAt(map, Cell(15, 15, 15)), 1.0f);
}

TEST(SkyLight, LeavesAndPlantsLetTheLightThroughAndEditsShowOnRebuild) {
  BlockArray b = RoofedWorld();
  b.Set(4, 15, 4, 14);  // leaves high over open ground
  b.Set(5, 10, 5, 30);  // a plant on the ground
  SkyLightMap map;
  BuildSkyLightMap(b, map);
  EXPECT_FLOAT_EQ(SkyShareAt(map, Cell(4, 11, 4)), 1.0f);
  EXPECT_EQ(SkyOpenFrom(b, 5, 5), 10) << "the plant's cell is open";
  const uint64_t before = map.version;
  b.Set(4, 15, 4, 3);  // the leaves become stone
  BuildSkyLightMap(b, map);
  EXPECT_GT(map.version, before);
  EXPECT_LT(SkyShareAt(map, Cell(4, 11, 4)), 0.9f);
  // The edge of the world opens onto the sky.
  EXPECT_FLOAT_EQ(SkyShareAt(map, Cell(-3, 2, 5)), 1.0f);
}

TEST(SkyLight, TheLanternLightsAWallAtTwoCellsAndNotAtTwenty) {
  const float range = 11.0f;
  EXPECT_GT(LanternReach(2.0f, range), 0.6f);
  EXPECT_EQ(LanternReach(20.0f, range), 0.0f);
  EXPECT_EQ(LanternReach(0.0f, range), 1.0f);
  EXPECT_GT(LanternReach(5.0f, range), LanternReach(8.0f, range));
}

}  // namespace
}  // namespace bh
