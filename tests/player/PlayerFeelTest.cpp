// The held block, the view's bob and the footsteps: what walking, digging
// and placing feel like, on the player tests' flat world.
#include <gtest/gtest.h>

#include "platform/services/SettingsService.h"
#include "player/HeldBlock.h"
#include "player/ViewBob.h"
#include "support/SandboxRig.h"

namespace bh {
namespace {

using test::Playground;
using test::SandboxRig;
using test::StemOf;

class PlayerFeelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The scene's own held block and bob; each block action is also noted.
    held = rig.held;
    bob = rig.bob;
    rig.io->onBlockAction = [this, scene = rig.io->onBlockAction](bool placed, Vector3Int cell, int block) {
      actions.push_back({placed, cell, block});
      if (scene) scene(placed, cell, block);
    };
  }
  struct Action {
    bool placed;
    Vector3Int cell;
    int block;
  };
  // Walks (or runs) straight on for `seconds`; returns the steps taken.
  int Walk(float seconds, bool run) {
    rig.engine.input.SetKey(KeyCode::LeftShift, run);
    rig.engine.input.SetAxis("Vertical", 1.0f);
    const int before = bob->steps();
    rig.engine.RunFor(seconds, SandboxRig::kDt);
    rig.engine.input.SetAxis("Vertical", 0.0f);
    rig.engine.input.SetKey(KeyCode::LeftShift, false);
    return bob->steps() - before;
  }

  SandboxRig rig{Playground()};
  HeldBlock* held = nullptr;
  ViewBob* bob = nullptr;
  std::vector<Action> actions;
};

TEST_F(PlayerFeelTest, HeldBlockFollowsTheHotbarAndSwingsOnDigAndPlace) {
  rig.Start({40.5f, SandboxRig::kGroundTop, 40.5f});
  rig.engine.Step(SandboxRig::kDt);
  // Slots: 5 (cube), then 13 (log) ... 2; a plant and air in two of them.
  rig.io->hotbarBlocks = {5, 13, 29, 0, 5, 23, 24, 1, 2};
  struct Case {
    int slot;
    int block;
    size_t vertices;  // a cube has 24, a plant's crossed quads 16, air none
    bool drawn;
  } cases[] = {{0, 5, 24, true}, {1, 13, 24, true}, {2, 29, 16, true}, {3, 0, 0, false}};
  // The block is rebuilt in a frame step after the slot changes. A cube has 6 faces of 4 vertices,
  // and air leaves an empty mesh with the renderer switched off.
  for (const Case& c : cases) {
    rig.io->currentSlot = c.slot;
    rig.engine.Step(SandboxRig::kDt);
    EXPECT_EQ(held->shownBlock(), c.block) << "slot " << c.slot;
    EXPECT_EQ(held->filter->mesh->vertices.size(), c.vertices) << "slot " << c.slot;
    EXPECT_EQ(held->renderer->enabled, c.drawn) << "slot " << c.slot;
  }
  // The log's side and top are different tiles of the atlas.
  Mesh log;
  HeldBlock::BuildBlockMesh(log, 13);
  // With four vertices to a face, index 0 begins the first face and index 16 the fifth.
  EXPECT_NE(log.uv[0], log.uv[16]) << "front face against top face";
  EXPECT_EQ(held->renderer->material, rig.world->ChunkMaterial()) << "drawn with the chunks' atlas";

  rig.io->currentSlot = 1;
  const Vector3 rest = held->transform().localPosition;
  // The eye looks down at the grass block (5, 16, 5), which spans z 4 to 5, so the log goes into
  // the cell above it.
  rig.Aim({5.5f, 19.0f, 4.5f}, SandboxRig::kDown);
  rig.Click({1});
  ASSERT_EQ(actions.size(), 1u);
  EXPECT_TRUE(actions[0].placed);
  EXPECT_EQ(actions[0].block, 13);
  EXPECT_EQ(actions[0].cell, (Vector3Int{5, 17, 5}));
  EXPECT_EQ(rig.world->GetBlock(5, 17, 5), 13);
  EXPECT_TRUE(held->swinging());
  EXPECT_NE(held->transform().localPosition, rest);
  rig.engine.RunFor(0.3, SandboxRig::kDt);
  EXPECT_FALSE(held->swinging());
  EXPECT_EQ(held->transform().localPosition, rest) << "back at rest";
  // The log just placed is now the first thing below the eye, so the same aim digs it up again.
  rig.Click({0});
  ASSERT_EQ(actions.size(), 2u);
  EXPECT_FALSE(actions[1].placed);
  EXPECT_EQ(actions[1].block, 13) << "the log that was dug";
  EXPECT_TRUE(held->swinging());
}

TEST_F(PlayerFeelTest, FootstepsSoundTheGroundAndComeFasterAtARun) {
  rig.Start({24.5f, SandboxRig::kGroundTop, 8.5f});
  rig.engine.RunFor(0.5, SandboxRig::kDt);
  EXPECT_EQ(bob->steps(), 0) << "standing still makes no steps";
  Random rules = rig.engine.random;
  const int walking = Walk(1.0f, false);  // 6 blocks at walking speed
  // The steps draw from the game's own generator: the rules' numbers (the
  // next world's seed among them) are where they were.
  EXPECT_EQ(rig.engine.random.NextUInt(), rules.NextUInt());
  EXPECT_NEAR(walking, 6.0f / bob->strideLength, 1.0f);
  EXPECT_EQ(bob->lastStepClip().rfind(StemOf(2), 0), 0u) << bob->lastStepClip();
  const int running = Walk(1.0f, true);  // 11 blocks
  EXPECT_NEAR(running, 11.0f / bob->strideLength, 1.0f);
  EXPECT_GT(running, walking);
  // Heard, and quietly: under the dig and place sounds.
  bool heard = false;
  for (Transform* t : rig.sounds->transform().children())
    if (auto* a = t->gameObject().GetComponent<AudioSource>(); a && a->clip && a->clip->name.rfind(StemOf(2), 0) == 0) {
      heard = true;
      EXPECT_LT(a->volume, 0.2f);
    }
  EXPECT_TRUE(heard);

  // A strip of stone across the way: the steps there sound of stone.
  const Vector3 p = rig.player->transform().position();
  for (int x = 20; x < 30; ++x)
    for (int z = int(p.z) + 1; z < int(p.z) + 9; ++z) rig.world->TrySetBlock(x, 16, z, 3);
  for (int cx = 0; cx < 3; ++cx)
    for (int cz = 0; cz < 3; ++cz)
      if (Chunk* c = rig.ChunkAt(cx, 1, cz)) c->Regenerate();
  Walk(1.0f, false);
  EXPECT_EQ(bob->lastStepClip().rfind(StemOf(3), 0), 0u) << bob->lastStepClip();
}

TEST_F(PlayerFeelTest, ViewBobsWhileWalkingUnlessTheSettingIsOff) {
  rig.Start({24.5f, SandboxRig::kGroundTop, 8.5f});
  rig.engine.RunFor(0.5, SandboxRig::kDt);
  const Vector3 rest = rig.camera->transform().localPosition;
  float highest = 0;
  rig.engine.input.SetAxis("Vertical", 1.0f);
  // 40 frames are 0.8 s, or about 4.8 units of walking, in which the view must reach a high point
  // of its bob.
  for (int i = 0; i < 40; ++i) {
    rig.engine.Step(SandboxRig::kDt);
    highest = std::max(highest, rig.camera->transform().localPosition.y - rest.y);
  }
  EXPECT_GT(highest, 0.03f) << "the view rises and falls with the stride";
  EXPECT_LT(highest, 0.1f);
  SettingsService::Writable(rig.engine).Change(setting::kViewBobbing, "off");
  // The forward axis is still held, so the view has to be back at rest from the first frame after
  // the change, without fading out and while the player keeps walking.
  for (int i = 0; i < 10; ++i) {
    rig.engine.Step(SandboxRig::kDt);
    EXPECT_NEAR(rig.camera->transform().localPosition.y, rest.y, 1e-5f);
    EXPECT_NEAR(rig.camera->transform().localPosition.x, rest.x, 1e-5f);
  }
  // The change above went to the live settings and must leave the defaults alone.
  EXPECT_EQ(SettingsService::Defaults().at(setting::kViewBobbing), "on");
}

}  // namespace
}  // namespace bh
