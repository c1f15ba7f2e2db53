// Chunk streaming around the player, the start set, single chunk loads and
// putting the player on the ground.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <tuple>

#include "support/SandboxRig.h"

namespace bh::test {
namespace {

using Pos = std::tuple<int, int, int>;

// A world with one block in every chunk, so no chunk is invisible; the
// generation chain is called off so only streaming runs.
class Streaming : public ::testing::Test {
 protected:
  void Build(const SandboxRig::Options& o, bool everyChunk = true) {
    rig = std::make_unique<SandboxRig>(o);
    w = rig->world;
    w->CancelInvoke("GenerateWorld");
    rig->ClearBlocks();
    if (everyChunk)
      for (int cx = 0; cx < w->worldWidth; ++cx)
        for (int cy = 0; cy < w->worldHeight; ++cy)
          for (int cz = 0; cz < w->worldWidth; ++cz) w->TrySetBlock(cx * 16 + 8, cy * 16 + 8, cz * 16 + 8, 3);
  }
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) rig->engine.Step(1 / 60.0f);
  }
  std::unique_ptr<SandboxRig> rig;
  World* w = nullptr;
};

TEST_F(Streaming, PassAtViewDistanceSixCoversTheBoxAndQueuesTheSphere) {
  Build(PlayerAt({128, 64, 128}, 16, 8));  // chunk (8, 4, 8)
  Step();
  EXPECT_EQ(w->playerChunkPos, (Vector3Int{8, 4, 8}));
  EXPECT_FALSE(w->finishedGeneratingChunks);
  ASSERT_TRUE(RunUntil(
      rig->engine, [&] { return w->chunks.Count() > 0; }, 30.0));
  std::set<Pos> expected;
  for (int dx = -6; dx <= 6; ++dx)
    for (int dy = -3; dy <= 3; ++dy)
      for (int dz = -6; dz <= 6; ++dz)
        if (std::sqrt(float(dx * dx + dy * dy + dz * dz)) <= 6.0f) expected.insert({8 + dx, 4 + dy, 8 + dz});
  std::set<Pos> queued;
  for (auto& q : w->chunkSpawnCues) queued.insert({q.x, q.y, q.z});
  EXPECT_EQ(queued, expected);
  EXPECT_EQ(w->chunkSpawnCues.size(), expected.size()) << "each position once";
  // Nearest first, measured from the player's block to each chunk's corner.
  auto dist = [&](Vector3Int q) { return Vector3::Distance(w->playerPos.ToVector3(), q.ToVector3() * 16.0f); };
  for (size_t i = 1; i < w->chunkSpawnCues.size(); ++i)
    ASSERT_LE(dist(w->chunkSpawnCues[i - 1]), dist(w->chunkSpawnCues[i]));
  EXPECT_TRUE(w->ChunkExistsAt(w->chunkSpawnCues[0].x, w->chunkSpawnCues[0].y, w->chunkSpawnCues[0].z));

  // One chunk every 0.05 seconds.
  const int before = w->chunks.Count();
  rig->engine.RunFor(0.5, 0.01f);
  const int made = w->chunks.Count() - before;
  EXPECT_GE(made, 8);
  EXPECT_LE(made, 11);
}

TEST_F(Streaming, StandingStillStartsOnePassAndAStepStartsAnother) {
  SandboxRig::Options o = PlayerAt({8, 20, 8}, 3, 2);
  o.configure = [](World& world) { world.viewDistance = 1.0f; };
  Build(o);
  Step();
  ASSERT_TRUE(RunUntil(
      rig->engine, [&] { return w->finishedGeneratingChunks; }, 10.0));
  // At view distance 1 the box spans one layer (trunc(0.5) = 0, y <= 1.5):
  // (0,1,0), (1,1,0) and (0,1,1).
  EXPECT_EQ(w->chunks.Count(), 3);
  EXPECT_EQ(w->counter, 0);
  const Vector3Int first = w->lastPlayerChunkPos;
  EXPECT_EQ(first, w->playerChunkPos);
  // Standing still: nothing restarts, so the flag stays up.
  for (int i = 0; i < 120; ++i) {
    Step();
    ASSERT_TRUE(w->finishedGeneratingChunks) << i;
  }
  // Into the next chunk along x: the trigger fires in that frame, once.
  rig->player->transform().SetPosition({24.5f, 20, 8});
  Step();
  EXPECT_EQ(w->lastPlayerChunkPos, (Vector3Int{2, 1, 0}));
  EXPECT_FALSE(w->finishedGeneratingChunks);
  ASSERT_TRUE(RunUntil(
      rig->engine, [&] { return w->finishedGeneratingChunks; }, 10.0));
  EXPECT_EQ(w->chunks.Count(), 5) << "(2,1,0) and (2,1,1) are new";
  for (int i = 0; i < 60; ++i) {
    Step();
    ASSERT_TRUE(w->finishedGeneratingChunks);
  }
}

TEST_F(Streaming, OneCueAndEmptyCueChains) {
  Build(PlayerAt({8, 20, 8}), false);
  Step();
  EXPECT_TRUE(w->chunkSpawnCues.empty());
  EXPECT_FALSE(w->finishedGeneratingChunks) << "an empty chain never finishes";
  Step(30);
  EXPECT_FALSE(w->finishedGeneratingChunks);

  w->TrySetBlock(4, 20, 4, 3);  // one visible chunk: (0, 1, 0)
  w->SpawnNextChunk();          // nothing queued yet: ends at once
  EXPECT_EQ(w->chunks.Count(), 0);
  w->chunkSpawnCues = {{0, 1, 0}};
  w->counter = 5;  // beyond the list: starts over at 0
  w->SpawnNextChunk();
  EXPECT_TRUE(w->ChunkExistsAt(0, 1, 0));
  EXPECT_TRUE(w->finishedGeneratingChunks);
  EXPECT_EQ(w->counter, 0);
  EXPECT_FALSE(w->IsInvoking("SpawnNextChunk"));
}

TEST_F(Streaming, ChainSharesTheCueListAndSkipsFilledSlots) {
  Build(PlayerAt({8, 20, 8}), false);
  Step();  // the first frame's pass finds nothing visible
  w->chunkSpawnCues = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  w->CreateChunk({1, 0, 0});
  w->SpawnNextChunk();
  EXPECT_EQ(w->counter, 1);
  EXPECT_TRUE(w->IsInvoking("SpawnNextChunk"));
  rig->engine.RunFor(0.06, 0.01f);  // the filled slot still uses its 0.05 s
  EXPECT_EQ(w->counter, 2);
  EXPECT_FALSE(w->ChunkExistsAt(0, 1, 0));
  rig->engine.RunFor(0.06, 0.01f);
  EXPECT_TRUE(w->ChunkExistsAt(0, 1, 0));
  EXPECT_TRUE(w->finishedGeneratingChunks);
  EXPECT_EQ(w->chunks.Count(), 3);
}

TEST_F(Streaming, StartSetTakesHalfTheRadiusAndThePlayersColumn) {
  Build(PlayerAt({16, 112, 16}, 3, 8));  // chunk (1, 7, 1)
  w->GenerateStartChunks();
  EXPECT_EQ(rig->info->text, "Building Terrain");
  EXPECT_EQ(rig->infoShadow->text, "Building Terrain");
  for (int y = 1; y < 8; ++y) EXPECT_TRUE(w->ChunkExistsAt(1, y, 1)) << y;
  EXPECT_FALSE(w->ChunkExistsAt(1, 0, 1)) << "layer 0 only when within the half radius";
  EXPECT_TRUE(w->ChunkExistsAt(0, 6, 0));
  EXPECT_FALSE(w->ChunkExistsAt(0, 3, 0)) << "outside the half radius and off the column";
  int expected = 0;
  for (int x = 0; x < 3; ++x)
    for (int y = 0; y < 8; ++y)
      for (int z = 0; z < 3; ++z)
        expected += (std::sqrt(float((x - 1) * (x - 1) + (y - 7) * (y - 7) + (z - 1) * (z - 1))) <= 3.0f) ||
                    (x == 1 && z == 1 && y >= 1);
  EXPECT_EQ(w->chunks.Count(), expected) << "a position listed twice is made once";
  EXPECT_TRUE(w->IsInvoking("FloorPlayer"));

  // Around the player again: nothing new, no text, no second FloorPlayer.
  rig->info->text = "";
  w->CancelInvoke("FloorPlayer");
  w->GenerateChunksAroundPlayer();
  EXPECT_EQ(w->chunks.Count(), expected);
  EXPECT_EQ(rig->info->text, "");
  EXPECT_FALSE(w->IsInvoking("FloorPlayer"));
}

TEST_F(Streaming, ForceLoadRefusesExistingInvisibleAndOutside) {
  Build(PlayerAt({8, 20, 8}), false);
  w->TrySetBlock(20, 4, 4, 3);  // chunk (1, 0, 0) visible; everything else air
  w->ForceLoadChunkAt(0, 0, 0);
  w->ForceLoadChunkAt(-1, 0, 0);
  w->ForceLoadChunkAt(0, 2, 0);
  EXPECT_EQ(w->chunks.Count(), 0);
  w->ForceLoadChunkAt(1, 0, 0);
  ASSERT_TRUE(w->ChunkExistsAt(1, 0, 0));
  Chunk* made = w->chunks(1, 0, 0).get();
  w->ForceLoadChunkAt(1, 0, 0);
  EXPECT_EQ(w->chunks(1, 0, 0).get(), made);
  EXPECT_EQ(w->chunks.Count(), 1);
  // The new chunk stands at 16 x its chunk position, under the world, with the mode's material.
  EXPECT_EQ(made->transform().position(), (Vector3{16, 0, 0}));
  EXPECT_EQ(made->transform().parent(), &w->transform());
  EXPECT_EQ(made->gameObject().GetComponent<MeshRenderer>()->material, rig->fancyMat);
}

// A chunk the streaming pass makes rises from invisible to whole over a
// quarter second of game time, each on its own clock; a chunk made for a
// dig shows at once.
TEST_F(Streaming, StreamedChunksFadeInOverAQuarterSecond) {
  Build(PlayerAt({8, 20, 8}, 3, 2), false);
  for (int cx = 0; cx < 3; ++cx) w->TrySetBlock(cx * 16 + 4, 4, 4, 3);
  auto fadeOf = [](Chunk* c) { return c->gameObject().GetComponent<MeshRenderer>()->fade; };
  std::map<Chunk*, double> born;
  for (int i = 0; i < 60; ++i) {
    rig->engine.Step(0.01f);
    const double now = rig->engine.time();
    for (int cx = 0; cx < 3; ++cx) {
      Chunk* c = w->chunks(cx, 0, 0).get();
      if (!c) continue;
      if (!born.count(c)) {
        born[c] = now;
        EXPECT_LE(fadeOf(c), 0.05f) << "chunk " << cx << " shows at once";
      }
      const float expected = std::clamp(float(now - born[c]) / 0.25f, 0.0f, 1.0f);
      ASSERT_NEAR(fadeOf(c), expected, 0.06f) << "chunk " << cx << " at " << now;
    }
  }
  EXPECT_EQ(born.size(), 3u);
  for (auto& [c, t] : born) EXPECT_EQ(fadeOf(c), 1.0f);
  w->TrySetBlock(4, 20, 4, 3);
  w->ForceLoadChunkAt(0, 1, 0);
  ASSERT_TRUE(w->ChunkExistsAt(0, 1, 0));
  EXPECT_EQ(fadeOf(w->chunks(0, 1, 0).get()), 1.0f);
}

TEST_F(Streaming, FloorPlayerWithGround) {
  Build(PlayerAt({8, 20, 8}), false);
  for (int x = 0; x < 32; ++x)
    for (int y = 0; y < 10; ++y)
      for (int z = 0; z < 32; ++z) w->TrySetBlock(x, y, z, 3);
  w->GenerateChunksAroundPlayer();
  Step();  // chunks build their colliders on their first frame
  rig->menu->music = true;
  w->FloorPlayer();
  EXPECT_NEAR(rig->player->transform().position().y, 10.5f, 0.05f);
  EXPECT_TRUE(rig->motor->enabled());
  EXPECT_FALSE(rig->loadingScreen->activeSelf());
  EXPECT_TRUE(rig->music->isPlaying());
  EXPECT_TRUE(w->worldInitialized);
}

TEST_F(Streaming, FloorPlayerWithoutGround) {
  Build(PlayerAt({8, 20, 8}), false);
  rig->menu->music = false;
  w->FloorPlayer();
  EXPECT_EQ(rig->player->transform().position(), (Vector3{8, 20, 8}));
  EXPECT_TRUE(rig->motor->enabled());
  EXPECT_FALSE(rig->loadingScreen->activeSelf());
  EXPECT_FALSE(rig->music->isPlaying());
  EXPECT_TRUE(w->worldInitialized);
}

}  // namespace
}  // namespace bh::test
