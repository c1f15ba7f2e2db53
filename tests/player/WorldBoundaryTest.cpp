// The ground and the edges the player meets before (and beyond) what is
// drawn: cells whose chunk is not built yet stop the body as the blocks they
// hold, the world's sides are walls at every height, the sky above is open,
// and none of it is seen by a ray.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/physics/Physics.h"
#include "support/SandboxRig.h"

namespace bh::test {
namespace {

class WorldBoundaryTest : public ::testing::Test {
 protected:
  // The player at `feet` on the flat world, its motor on, with the chunks
  // built or not.
  void Begin(Vector3 feet, bool chunks) {
    if (chunks) rig.MakeChunks();
    rig.PlaceFeet(feet);
    rig.engine.Step(SandboxRig::kDt);
    rig.world->worldInitialized = true;
    rig.motor->SetEnabled(true);
  }
  void Walk(float yaw, double seconds) {
    rig.player->transform().SetEulerAngles({0, yaw, 0});
    rig.engine.input.SetAxis("Vertical", 1.0f);
    rig.engine.RunFor(seconds, SandboxRig::kDt);
    rig.engine.input.SetAxis("Vertical", 0.0f);
  }
  Vector3 At() const { return rig.player->transform().position(); }
  float Width() const { return float(rig.world->worldBlockWidth()); }

  SandboxRig rig{Playground()};
};

TEST_F(WorldBoundaryTest, UnbuiltGroundHoldsThePlayerAndStaysOutOfRays) {
  rig.world->viewDistance = -1.0f;  // no streaming either
  Begin({24.5f, 20.0f, 24.5f}, false);
  ASSERT_EQ(rig.world->chunks.Count(), 0u) << "no chunk is built in this test";
  rig.engine.RunFor(1.0, SandboxRig::kDt);
  EXPECT_NEAR(rig.Feet(), SandboxRig::kGroundTop, 0.05f) << "the player stands on the ground no chunk draws yet";
  EXPECT_TRUE(rig.motor->m_Grounded);
  // Running ahead over more of it: still on the ground.
  Walk(90, 1.0);
  EXPECT_GT(At().x, 30.0f);
  EXPECT_NEAR(rig.Feet(), SandboxRig::kGroundTop, 0.05f);

  // Rays see only chunks: the block target, FloorPlayer and falling blocks
  // find nothing where nothing is built.
  RaycastHit hit;
  EXPECT_FALSE(Physics::Raycast(At(), Vector3::down(), hit)) << "the boundary was hit by a ray";
  EXPECT_FALSE(Physics::Raycast(At() + Vector3{0, 1, 0}, Vector3{1, -1, 0}.normalized(), hit, 20.0f));
  const MeshCollider* boundary = rig.world->boundary().collider();
  ASSERT_NE(boundary, nullptr);
  EXPECT_NE(boundary->gameObject().tag, "Chunk");
  EXPECT_EQ(boundary->gameObject().GetComponent<Chunk>(), nullptr);

  // A hole dug where no chunk stands is a hole for the body too.
  const int x = int(std::floor(At().x)), z = int(std::floor(At().z)) + 1;
  for (int y = 12; y <= 16; ++y) rig.world->PlaceBlock(x, y, z, 0);
  rig.engine.RunFor(1.0, SandboxRig::kDt);
  EXPECT_NEAR(rig.Feet(), 12.0f, 0.05f) << "the player drops into the dug pit and stands on its floor";
}

TEST_F(WorldBoundaryTest, TheBoundaryStandsAsideOnceTheChunksAreBuilt) {
  Begin({24.5f, 17.0f, 24.5f}, true);
  rig.engine.Step(SandboxRig::kDt);
  // Every chunk around the player is built: it collides alone.
  EXPECT_EQ(rig.world->boundary().solidCells(), 0u);
}

TEST_F(WorldBoundaryTest, EachEdgeIsAWallAtEveryHeightAndTheSkyIsOpen) {
  // Far enough to cross the edge by several blocks if nothing stopped it.
  const float w = Width();
  const float r = rig.body->radius;
  struct Case {
    const char* name;
    Vector3 feet;
    float yaw;
  };
  const float top = float(rig.world->worldBlockHeight()) + 4.0f;  // above the world, on a pillar's top
  const Case cases[] = {
      {"-x", {3.5f, 17, 24.5f}, 270},
      {"+x", {w - 3.5f, 17, 24.5f}, 90},
      {"-z", {24.5f, 17, 2.5f}, 180},
      {"+z", {24.5f, 17, w - 4.5f}, 0},
      {"corner", {w - 3.5f, 17, w - 4.5f}, 45},
      {"-x above the top", {3.5f, top, 24.5f}, 270},
      {"+z above the top", {24.5f, top, w - 4.5f}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SandboxRig fresh{Playground()};
    // Above the top there is nothing to stand on: a floor of the player's
    // own stops the fall there, one block wide along the walk.
    if (c.feet.y > 20) {
      auto& floor = fresh.engine.CreateObject("Floor").AddComponent<BoxCollider>();
      floor.transform().SetPosition({c.feet.x, c.feet.y - 0.5f, c.feet.z});
      floor.size = {40, 1, 40};
    }
    fresh.MakeChunks();
    fresh.PlaceFeet(c.feet);
    fresh.engine.Step(SandboxRig::kDt);
    fresh.world->worldInitialized = true;
    fresh.motor->SetEnabled(true);
    fresh.player->transform().SetEulerAngles({0, c.yaw, 0});
    fresh.engine.input.SetAxis("Vertical", 1.0f);
    fresh.engine.RunFor(2.0, SandboxRig::kDt);
    const Vector3 p = fresh.player->transform().position();
    // Block x spans x .. x + 1, block z spans z - 1 .. z.
    EXPECT_GE(p.x, r - 0.02f);
    EXPECT_LE(p.x, w - r + 0.02f);
    EXPECT_GE(p.z, -1.0f + r - 0.02f);
    EXPECT_LE(p.z, w - 1.0f - r + 0.02f);
    EXPECT_NEAR(fresh.Feet(), c.feet.y, 0.1f) << "the player walked along the wall's foot, neither up nor down";
    // The wall is no target: a ray through it finds nothing.
    RaycastHit hit;
    const Vector3 ahead = fresh.player->transform().forward();
    EXPECT_FALSE(Physics::Raycast(p + Vector3{0, 0.5f, 0}, ahead, hit, 6.0f));
  }

  // The top of the world has no lid: from its last layer the body rises free.
  SandboxRig sky{Playground()};
  sky.MakeChunks();
  sky.PlaceFeet({24.5f, float(sky.world->worldBlockHeight()) - 1.0f, 24.5f});
  sky.engine.Step(SandboxRig::kDt);
  sky.world->worldInitialized = true;
  sky.motor->SetEnabled(true);
  sky.engine.Step(SandboxRig::kDt);
  const float before = sky.player->transform().position().y;
  sky.body->Move({0, 10, 0});
  EXPECT_NEAR(sky.player->transform().position().y, before + 10.0f, 0.01f);
}

}  // namespace
}  // namespace bh::test
