// Graphics modes, landing particles and the frame-rate read-out.
#include <gtest/gtest.h>

#include "support/SandboxRig.h"
#include "world/WorldStatsDisplay.h"

namespace bh::test {
namespace {

// The three camera effects, the fog and the sun's soft shadows switch as one set, so a single flag
// describes a mode: on for Insane, off for Fancy and Fast.
void ExpectOptions(SandboxRig& rig, bool on) {
  EXPECT_EQ(rig.bloom->enabled, on);
  EXPECT_EQ(rig.blur->enabled, on);
  EXPECT_EQ(rig.occlusion->enabled, on);
  EXPECT_EQ(GetRenderSettings().fog, on);
  EXPECT_EQ(rig.sun->shadows, on ? LightShadows::Soft : LightShadows::None);
}

TEST(WorldModes, StartUpAppliesTheModesOptions) {
  {
    // The inner block destroys this rig before the second one is built.
    SandboxRig rig;  // class default Fancy
    EXPECT_EQ(rig.world->gMode, GraphicsMode::Fancy);
    ExpectOptions(rig, false);
  }
  SandboxRig::Options o;
  o.configure = [](World& w) { w.gMode = GraphicsMode::Insane; };
  SandboxRig rig(o);
  ExpectOptions(rig, true);
}

// One full cycle, Fancy to Insane to Fast and back to Fancy, checking after each switch that all
// eight chunks are new objects with that mode's material.
TEST(WorldModes, ThreeSwitchesReturnToFancyAndReplaceEveryChunk) {
  SandboxRig rig(Sized(2, 2));
  World& w = *rig.world;
  // The pending generation is cancelled so that it can't overwrite the blocks placed by hand
  // below.
  w.CancelInvoke("GenerateWorld");
  rig.ClearBlocks();
  // One block in each chunk, so none is empty: with cx = 1 the x is 1 * 16 + 3 = 19, which lies in
  // the second chunk.
  for (int cx = 0; cx < 2; ++cx)
    for (int cy = 0; cy < 2; ++cy)
      for (int cz = 0; cz < 2; ++cz) w.TrySetBlock(cx * 16 + 3, cy * 16 + 3, cz * 16 + 3, 3);
  w.GenerateChunksAroundPlayer();
  rig.engine.Step(1 / 60.0f);
  ASSERT_EQ(w.chunks.Count(), 8);

  struct Step {
    GraphicsMode mode;
    bool options;
    std::shared_ptr<Material> material;
  } steps[] = {{GraphicsMode::Insane, true, rig.insaneMat},
               {GraphicsMode::Fast, false, rig.fastMat},
               {GraphicsMode::Fancy, false, rig.fancyMat}};
  for (const Step& s : steps) {
    // The old pointers are only compared, never dereferenced, since a switch replaces the chunks
    // they point to.
    std::vector<Chunk*> before;
    for (int x = 0; x < 2; ++x)
      for (int y = 0; y < 2; ++y)
        for (int z = 0; z < 2; ++z) before.push_back(w.chunks(x, y, z).get());
    w.ChangeGraphicsMode();
    EXPECT_EQ(w.gMode, s.mode);
    ExpectOptions(rig, s.options);
    // The switch may pause a frame now and then; give it time to finish.
    rig.engine.RunFor(0.5);
    EXPECT_EQ(w.chunks.Count(), 8);
    int i = 0;
    for (int x = 0; x < 2; ++x)
      for (int y = 0; y < 2; ++y)
        for (int z = 0; z < 2; ++z, ++i) {
          Chunk* c = w.chunks(x, y, z).get();
          ASSERT_NE(c, nullptr);
          EXPECT_NE(c, before[size_t(i)]) << "replaced";
          EXPECT_EQ(c->gameObject().GetComponent<MeshRenderer>()->material, s.material);
          EXPECT_TRUE(c->initialized) << "built on its first frame";
        }
  }
  // Any other value moves to Fast.
  w.gMode = static_cast<GraphicsMode>(7);
  // 7 is none of the three modes used here, so this takes the fallback rather than a step of the
  // cycle.
  w.ChangeGraphicsMode();
  EXPECT_EQ(w.gMode, GraphicsMode::Fast);
}

TEST(WorldModes, SwitchToFastCullsLeavesAndBuildsTheStartSet) {
  // The player's y of 20 lies in the chunk layer from 16 to 31, so the set built around the player
  // includes chunk (0, 1, 0), which holds both blocks.
  SandboxRig::Options o = PlayerAt({8, 20, 8}, 3, 3);
  o.configure = [](World& w) { w.gMode = GraphicsMode::Insane; };
  SandboxRig rig(o);
  World& w = *rig.world;
  w.CancelInvoke("GenerateWorld");
  rig.ClearBlocks();
  w.TrySetBlock(5, 20, 5, 3);
  w.TrySetBlock(6, 20, 5, 14);
  w.CreateChunk({0, 1, 0});
  rig.engine.Step(1 / 60.0f);
  // The blocks touch along x. The leaves drop their face toward the stone while the stone keeps
  // all six: 11 faces of 4 vertices, 44 in all.
  EXPECT_EQ(w.chunks(0, 1, 0)->mesh->vertices.size(), (6u + 5u) * 4u) << "Insane: leaves see-through";

  w.ChangeGraphicsMode();  // Insane -> Fast
  ASSERT_EQ(w.gMode, GraphicsMode::Fast);
  rig.engine.RunFor(0.2);
  // Looked up again after the switch, because the chunk built earlier has been replaced.
  Chunk* c = w.chunks(0, 1, 0).get();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->mesh->vertices.size(), (5u + 5u) * 4u) << "Fast: the stone hides its face toward the leaves";
}

TEST(WorldModes, SwitchWithoutChunks) {
  SandboxRig rig(Sized(2, 2));
  World& w = *rig.world;
  w.CancelInvoke("GenerateWorld");
  rig.ClearBlocks();
  w.TrySetBlock(3, 3, 3, 3);
  w.gMode = GraphicsMode::Insane;
  // With no chunk to replace, the switch must still build some.
  w.ChangeGraphicsMode();  // to Fast: the start set is built
  EXPECT_TRUE(w.ChunkExistsAt(0, 0, 0));
  ExpectOptions(rig, false);
}

TEST(WorldModes, LandParticles) {
  SandboxRig rig(PlayerAt({8.4f, 20.2f, 8.6f}));  // rounds to (8, 20, 9)
  World& w = *rig.world;
  rig.ClearBlocks();
  rig.engine.Step(1 / 60.0f);
  w.SpawnLandParticles();
  EXPECT_EQ(rig.Bursts(), 0) << "air two below: no burst";
  // The cell tested is the rounded player position two lower: (8, 20, 9) gives (8, 18, 9). The
  // block's number then picks the texture, 2 giving particle2.
  w.TrySetBlock(8, 18, 9, 2);
  w.SpawnLandParticles();
  ASSERT_EQ(rig.Bursts(), 1);
  EXPECT_EQ(rig.LastBurstTexture(), "particle2");
  auto all = rig.engine.FindObjectsOfType<ParticleSystem>(true);
  // The burst sits one below the player's unrounded position: 20.2 - 1 = 19.2.
  EXPECT_EQ(all.back()->transform().position(), (Vector3{8.4f, 19.2f, 8.6f}));
  // Each burst has its own material, the template's stays as it was.
  w.TrySetBlock(8, 18, 9, 3);
  w.SpawnLandParticles();
  EXPECT_EQ(rig.LastBurstTexture(), "particle3");
}

TEST(WorldModes, FrameRateReadOut) {
  Engine engine;
  GameObject& o = engine.CreateObject("Stats");
  Text& label = o.AddComponent<Text>();
  // The label must be set before construction ends, as the display already writes its first text
  // then.
  engine.BeginConstruction();
  GameObject& s = engine.CreateObject("Display");
  auto& display = s.AddComponent<WorldStatsDisplay>();
  display.statsText = &label;
  engine.EndConstruction();
  EXPECT_EQ(label.text, "FPS: 0") << "no frame yet";
  engine.Step(1 / 60.0f);
  // Called directly because a single step of 1/60 s is shorter than the refresh interval.
  display.UpdateFPS();
  EXPECT_EQ(label.text, "FPS: 60");
  // Refreshes on its own every 0.25 s with the last frame's rate only.
  engine.RunFor(0.3, 1 / 30.0f);
  EXPECT_EQ(label.text, "FPS: 30");
  engine.Step(0.4f);  // 2.5 rounds to the even neighbour
  // One step of 0.4 s outlasts the 0.25 s interval, so a refresh falls due; rounding 1 / 0.4 = 2.5
  // half up would show 3.
  engine.RunFor(0.3, 0.4f);
  EXPECT_EQ(label.text, "FPS: 2");
}

}  // namespace
}  // namespace bh::test
