// Block and chunk queries of the world grid, PlaceBlock's rules, the column
// heights behind the shade test, and the falling block.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "platform/core/Random.h"
#include "support/SandboxRig.h"
#include "world/PhysicsBlock.h"

namespace bh::test {
namespace {

// A new array's storage is never written at construction (its pages are
// left for the generation's workers to touch), so it must come zeroed even
// where the heap hands back memory an earlier array filled: small arrays
// from the heap's own lists, large ones from fresh pages.
TEST(WorldBlocks, ANewArrayIsAllAirEvenInMemoryAnEarlierOneFilled) {
  for (int width : {8, 40, 200}) {
    SCOPED_TRACE(width);
    for (int round = 0; round < 3; ++round) {
      BlockArray a(width, 48, width);
      ASSERT_EQ(a.size(), size_t(width) * 48 * width);
      EXPECT_EQ(std::count(a.data(), a.data() + a.size(), uint8_t{0}), std::ptrdiff_t(a.size()));
      EXPECT_EQ(a.ColumnTop(width - 1, width - 1), -1);
      std::memset(a.data(), 0xCD, a.size());
    }
  }
}

TEST(WorldBlocks, ReadsOutsideTheArrayGiveFixedAnswers) {
  SandboxRig rig;
  World& w = *rig.world;
  rig.ClearBlocks();
  const int wb = w.worldBlockWidth(), hb = w.worldBlockHeight();
  struct Case {
    int x, y, z;
    uint8_t expected;
  } cases[] = {
      {-1, 5, 5, 1}, {5, -1, 5, 1}, {5, 5, -1, 1},      {wb, 5, 5, 1},
      {5, 5, wb, 1}, {5, hb, 5, 0}, {5, hb + 40, 5, 0}, {-1, hb, 5, 1},  // a side answer wins over the sky
      {5, 5, 5, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(w.GetBlock(c.x, c.y, c.z), c.expected) << c.x << "," << c.y << "," << c.z;
  w.TrySetBlock(5, 5, 5, 7);
  EXPECT_EQ(w.GetBlock(5, 5, 5), 7);
  w.TrySetBlock(-1, 5, 5, 7);  // ignored, no crash
  w.TrySetBlock(5, hb, 5, 7);
  EXPECT_EQ(w.GetBlock(5, hb, 5), 0);
  // With no array at all, inside cells read as air.
  w.world.Reset();
  EXPECT_EQ(w.GetBlock(5, 5, 5), 0);
  EXPECT_EQ(w.GetBlock(-1, 5, 5), 1);
}

TEST(WorldBlocks, PlaceBlockKeepsBedrockAndRemovesPlants) {
  SandboxRig rig;
  World& w = *rig.world;
  rig.ClearBlocks();
  const int top = w.worldBlockHeight() - 1;

  w.TrySetBlock(3, 0, 3, 4);
  w.PlaceBlock(3, 0, 3, 0);
  EXPECT_EQ(w.GetBlock(3, 0, 3), 4);
  w.PlaceBlock(3, 0, 3, 3);
  EXPECT_EQ(w.GetBlock(3, 0, 3), 4);
  EXPECT_EQ(rig.Bursts(), 0) << "bedrock gives no particles";

  for (uint8_t plant : {29, 30, 31}) {
    w.TrySetBlock(5, 10, 5, 2);
    w.TrySetBlock(5, 11, 5, plant);
    int before = rig.Bursts();
    w.PlaceBlock(5, 10, 5, 0);
    EXPECT_EQ(w.GetBlock(5, 10, 5), 0);
    EXPECT_EQ(w.GetBlock(5, 11, 5), 0) << int(plant);
    EXPECT_EQ(rig.Bursts(), before + 1) << "one burst, for the grass";
    EXPECT_EQ(rig.LastBurstTexture(), "particle2");
  }

  // Removing plants directly: 29 bursts, 30 and 31 do not.
  for (auto [plant, bursts] : {std::pair<uint8_t, int>{29, 1}, {30, 0}, {31, 0}}) {
    w.TrySetBlock(7, 10, 7, plant);
    int before = rig.Bursts();
    w.PlaceBlock(7, 10, 7, 0);
    EXPECT_EQ(w.GetBlock(7, 10, 7), 0);
    EXPECT_EQ(rig.Bursts() - before, bursts) << int(plant);
  }

  // Removing air shows nothing; placing overwrites anything but bedrock.
  int before = rig.Bursts();
  w.PlaceBlock(9, 9, 9, 0);
  EXPECT_EQ(rig.Bursts(), before);
  w.PlaceBlock(9, 9, 9, 13);
  w.PlaceBlock(9, 9, 9, 5);
  EXPECT_EQ(w.GetBlock(9, 9, 9), 5);

  // The burst sits at the block's centre, a little low, with the template's rotation.
  w.TrySetBlock(4, 6, 4, 3);
  w.PlaceBlock(4, 6, 4, 0);
  auto all = rig.engine.FindObjectsOfType<ParticleSystem>(true);
  ASSERT_FALSE(all.empty());
  Vector3 at = all.back()->transform().position();
  EXPECT_FLOAT_EQ(at.x, 4.5f);
  EXPECT_FLOAT_EQ(at.y, 6.3f);
  EXPECT_FLOAT_EQ(at.z, 3.5f);

  // Top layer: nothing above to touch; outside: nothing at all.
  w.TrySetBlock(2, top, 2, 3);
  w.PlaceBlock(2, top, 2, 0);
  EXPECT_EQ(w.GetBlock(2, top, 2), 0);
  w.PlaceBlock(-1, 5, 5, 0);
  w.PlaceBlock(5, top + 1, 5, 3);
  EXPECT_EQ(w.GetBlock(5, top + 1, 5), 0);
}

TEST(WorldBlocks, ChunkBoundsAndExistence) {
  SandboxRig rig;
  World& w = *rig.world;
  EXPECT_TRUE(w.ChunkIsWithinBounds(0, 0, 0));
  EXPECT_TRUE(w.ChunkIsWithinBounds(1, 1, 1));
  EXPECT_FALSE(w.ChunkIsWithinBounds(-1, 0, 0));
  EXPECT_FALSE(w.ChunkIsWithinBounds(0, 2, 0));
  EXPECT_FALSE(w.ChunkIsWithinBounds(0, 0, 2));
  EXPECT_FALSE(w.ChunkExistsAt(0, w.worldHeight, 0));
  EXPECT_FALSE(w.ChunkExistsAt(0, 0, 0));
  rig.ClearBlocks();
  w.TrySetBlock(1, 1, 1, 3);
  w.CreateChunk({0, 0, 0});
  EXPECT_TRUE(w.ChunkExistsAt(0, 0, 0));
  EXPECT_FALSE(w.ChunkIsObscured(0, 0, 0)) << "neighbours missing";
  // A destroyed chunk's slot reads empty after the frame.
  rig.engine.Destroy(w.chunks(0, 0, 0)->gameObject());
  rig.engine.Step(1 / 60.0f);
  EXPECT_FALSE(w.ChunkExistsAt(0, 0, 0));
}

TEST(WorldBlocks, ObscuredChunkNeedsAllSixNeighbours) {
  SandboxRig rig(Sized(3, 3));
  World& w = *rig.world;
  rig.ClearBlocks();
  for (int x = 0; x < 3; ++x)
    for (int y = 0; y < 3; ++y)
      for (int z = 0; z < 3; ++z) w.CreateChunk({x, y, z});
  EXPECT_TRUE(w.ChunkIsObscured(1, 1, 1));
  EXPECT_FALSE(w.ChunkIsObscured(0, 1, 1));
  rig.engine.Destroy(w.chunks(1, 2, 1)->gameObject());
  rig.engine.Step(1 / 60.0f);
  EXPECT_FALSE(w.ChunkIsObscured(1, 1, 1));
}

// The straightforward reading of "every non-air block of the chunk is obscured".
bool NaiveInvisible(const World& w, int cx, int cy, int cz) {
  for (int x = cx * 16; x < cx * 16 + 16; ++x)
    for (int y = cy * 16; y < cy * 16 + 16; ++y)
      for (int z = cz * 16; z < cz * 16 + 16; ++z)
        if (w.GetBlock(x, y, z) != 0 && !w.BlockIsObscured(x, y, z)) return false;
  return true;
}

TEST(WorldBlocks, InvisibleChunkCases) {
  SandboxRig rig(Sized(3, 3));
  World& w = *rig.world;
  rig.ClearBlocks();
  EXPECT_TRUE(w.InvisibleChunk(1, 1, 1)) << "all air";
  w.TrySetBlock(20, 20, 20, 3);
  EXPECT_FALSE(w.InvisibleChunk(1, 1, 1)) << "one block with air around";
  // Fill chunk (1,1,1) and the layers around it solid.
  for (int x = 15; x <= 32; ++x)
    for (int y = 15; y <= 32; ++y)
      for (int z = 15; z <= 32; ++z) w.TrySetBlock(x, y, z, 3);
  EXPECT_TRUE(w.InvisibleChunk(1, 1, 1));
  w.TrySetBlock(24, 32, 24, 0);  // a hole in the layer above
  EXPECT_FALSE(w.InvisibleChunk(1, 1, 1));
  w.TrySetBlock(24, 32, 24, 3);
  w.TrySetBlock(15, 20, 20, 0);  // a hole in the layer beside
  EXPECT_FALSE(w.InvisibleChunk(1, 1, 1));
  // Plants count as blocks for this test (they are non-air).
  w.TrySetBlock(15, 20, 20, 30);
  EXPECT_TRUE(w.InvisibleChunk(1, 1, 1));
  // A corner chunk leans on the outside answers: solid sides and floor, open sky.
  for (int x = 0; x < 17; ++x)
    for (int y = 0; y < 17; ++y)
      for (int z = 0; z < 17; ++z) w.TrySetBlock(x, y, z, 3);
  EXPECT_TRUE(w.InvisibleChunk(0, 0, 0));
  EXPECT_FALSE(NaiveInvisible(w, 0, 2, 0) != w.InvisibleChunk(0, 2, 0));
}

TEST(WorldBlocks, InvisibleChunkAgreesWithTheBlockByBlockTestOnRandomWorlds) {
  SandboxRig rig(Sized(3, 3));
  World& w = *rig.world;
  Random rng;
  for (int round = 0; round < 12; ++round) {
    rng.InitState(round);
    rig.ClearBlocks();
    // Mostly solid with scattered holes: visibility hinges on single cells.
    const int holes = round * 3;
    for (int x = 0; x < 48; ++x)
      for (int y = 0; y < 48; ++y)
        for (int z = 0; z < 48; ++z) w.TrySetBlock(x, y, z, (round % 3 == 0 && y > 30) ? 0 : 3);
    for (int i = 0; i < holes; ++i) w.TrySetBlock(rng.Range(0, 48), rng.Range(0, 48), rng.Range(0, 48), 0);
    for (int cx = 0; cx < 3; ++cx)
      for (int cy = 0; cy < 3; ++cy)
        for (int cz = 0; cz < 3; ++cz)
          ASSERT_EQ(w.InvisibleChunk(cx, cy, cz), NaiveInvisible(w, cx, cy, cz)) << round << " " << cx << cy << cz;
  }
}

TEST(WorldBlocks, ShadeFollowsEveryWrite) {
  SandboxRig rig;
  World& w = *rig.world;
  rig.ClearBlocks();
  const int hb = w.worldBlockHeight();
  auto naive = [&](int x, int y, int z) {
    if (x < 0 || y < 0 || z < 0 || x >= w.worldBlockWidth() || y >= hb || z >= w.worldBlockWidth()) return false;
    for (int yy = y + 1; yy < hb; ++yy)
      if (w.GetBlock(x, yy, z) != 0) return true;
    return false;
  };
  EXPECT_FALSE(w.BlockIsShadedAt(4, 3, 4));
  w.TrySetBlock(4, 20, 4, 3);
  EXPECT_TRUE(w.BlockIsShadedAt(4, 3, 4));
  EXPECT_FALSE(w.BlockIsShadedAt(4, 20, 4)) << "a cell is not shaded by itself";
  EXPECT_FALSE(w.BlockIsShadedAt(-1, 3, 4));
  EXPECT_FALSE(w.BlockIsShadedAt(4, hb, 4));
  w.PlaceBlock(4, 20, 4, 0);
  EXPECT_FALSE(w.BlockIsShadedAt(4, 3, 4));

  Random rng;
  rng.InitState(7);
  for (int i = 0; i < 4000; ++i) {
    int x = rng.Range(0, 4), y = rng.Range(1, hb), z = rng.Range(0, 4);
    uint8_t id = rng.Range(0, 3) == 0 ? uint8_t(rng.Range(1, 32)) : 0;
    if (i % 2)
      w.PlaceBlock(x, y, z, id);
    else
      w.TrySetBlock(x, y, z, id);
    int qy = rng.Range(0, hb);
    ASSERT_EQ(w.BlockIsShadedAt(x, qy, z), naive(x, qy, z)) << i;
  }
}

TEST(WorldBlocks, BlockUnderPlayerUsesTheRoundedPosition) {
  SandboxRig rig(PlayerAt({4.5f, 10.5f, 6.4f}));  // rounds to (4, 10, 6): halves go to even
  World& w = *rig.world;
  rig.ClearBlocks();
  EXPECT_EQ(w.playerPos, (Vector3Int{4, 10, 6}));
  EXPECT_EQ(w.playerChunkPos, (Vector3Int{0, 1, 0}));
  w.TrySetBlock(4, 8, 6, 2);
  EXPECT_EQ(w.GetBlockUnderPlayer(), 2);
}

TEST(WorldBlocks, FallingBlockWritesItsCellWhileResting) {
  SandboxRig rig;
  World& w = *rig.world;
  rig.ClearBlocks();
  // Ground under the block, as a plain box, so only the ray matters.
  GameObject& ground = rig.engine.CreateObject("Ground");
  auto& box = ground.AddComponent<BoxCollider>();
  box.center = Vector3(5, 9.5f, 5);
  box.size = Vector3(4, 1, 4);
  RaycastHit probe;
  ASSERT_TRUE(Physics::Raycast(Vector3(5, 12, 5), Vector3::down(), probe)) << "the ground box is hit from above";

  GameObject& loose = rig.engine.CreateObject("Sand");
  loose.transform().SetPosition(Vector3(5.2f, 10.3f, 5.7f));
  auto& pb = loose.AddComponent<PhysicsBlock>();
  pb.blockID = 12;
  EXPECT_EQ(pb.world.get(), &w);
  rig.engine.Step(1 / 60.0f);
  EXPECT_EQ(w.GetBlock(5, 10, 5), 12);
  w.TrySetBlock(5, 10, 5, 0);
  rig.engine.Step(1 / 60.0f);
  EXPECT_EQ(w.GetBlock(5, 10, 5), 12) << "written again every frame";
  rig.engine.Destroy(loose);
  rig.engine.Step(1 / 60.0f);
  EXPECT_EQ(w.GetBlock(5, 10, 5), 12);

  // High above the ground: the 0.51 ray misses and nothing is written.
  GameObject& high = rig.engine.CreateObject("High");
  high.transform().SetPosition(Vector3(6.5f, 14.5f, 5.5f));
  high.AddComponent<PhysicsBlock>().blockID = 12;
  rig.engine.Step(1 / 60.0f);
  EXPECT_EQ(w.GetBlock(6, 14, 5), 0);
}

}  // namespace
}  // namespace bh::test
