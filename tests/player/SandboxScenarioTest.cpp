// The player in a world that goes through its whole start-up: generation,
// the start chunks, being put on the ground, then play.
#include <gtest/gtest.h>

#include "support/SandboxRig.h"

namespace bh {
namespace {

using test::Playground;
using test::SandboxRig;

TEST(SandboxScenarioTest, GeneratedWorldStartsThePlayerWhoWalksDigsAndPauses) {
  SandboxRig rig(Playground(SandboxRig::Terrain::Generated));
  rig.world->viewDistance = 4.0f;
  // Chunk positions round, so this spot is in chunk column (1, 1): the start
  // set holds the ground under the player.
  rig.PlaceFeet({20.5f, 40.0f, 20.5f});
  InputState& in = rig.engine.input;

  // Escape during start-up does nothing.
  rig.Tap(KeyCode::Escape);
  EXPECT_FALSE(rig.menu->paused);
  EXPECT_FALSE(rig.motor->enabled());

  ASSERT_TRUE(test::RunUntil(
      rig.engine, [&] { return rig.world->worldInitialized; }, 10.0, SandboxRig::kDt));
  EXPECT_TRUE(rig.motor->enabled());
  EXPECT_LT(rig.player->transform().position().y, 39.0f) << "moved down onto the ground";
  rig.engine.RunFor(1.0, SandboxRig::kDt);
  ASSERT_TRUE(rig.motor->m_Grounded) << "put on the generated ground";
  const Vector3 feet = rig.player->transform().position();
  EXPECT_EQ(rig.world->GetBlock(Mathf::FloorToInt(feet.x), Mathf::FloorToInt(feet.y - 1.2f),
                                Mathf::FloorToInt(feet.z) + 1) != 0,
            true)
      << "solid ground under the feet";
  EXPECT_FALSE(in.cursorVisible);

  // Walk: a wall of the terrain may stop the body, so the motor's velocity is
  // what is checked; the flat-world tests measure the distance.
  in.SetAxis("Vertical", 1.0f);
  rig.engine.Step(SandboxRig::kDt);
  EXPECT_TRUE(rig.motor->m_Grounded);
  EXPECT_NEAR(rig.motor->m_MoveDirection.z, 6.0f, 1e-3f);
  in.SetAxis("Vertical", 0.0f);
  rig.engine.RunFor(0.5, SandboxRig::kDt);

  // Look straight down and dig the block under the feet.
  in.SetAxis("Mouse Y", -100.0f);
  rig.engine.Step(SandboxRig::kDt);
  ASSERT_FLOAT_EQ(rig.motor->angle, 90.0f);
  ASSERT_TRUE(rig.io->retDel->activeSelf()) << "the ground is within reach";
  Vector3 marker = rig.io->retDel->transform().position();
  Vector3Int cell = PlayerIO::CellOf(marker);
  uint8_t before = rig.world->GetBlock(cell.x, cell.y, cell.z);
  ASSERT_NE(before, 0);
  ASSERT_NE(before, 4) << "the middle of the world has no bedrock on top";
  rig.Click({0});
  EXPECT_EQ(rig.world->GetBlock(cell.x, cell.y, cell.z), 0);
  EXPECT_EQ(rig.SoundsPlayed(test::StemOf(before)), 1);

  // Pause: the pointer is freed, the motor rests.
  rig.Tap(KeyCode::Escape);
  EXPECT_TRUE(rig.menu->paused);
  EXPECT_TRUE(in.cursorVisible);
}

}  // namespace
}  // namespace bh
