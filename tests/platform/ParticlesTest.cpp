// Particle motion, headless: where a burst's particles are, frame by frame.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/Components.h"
#include "platform/engine/Engine.h"

namespace bh {
namespace {

// Fixture with its own engine, so bursts from one test never reach another. Tests read particles
// through Live after stepping the engine, and compare whole clouds by their mean and spread
// because single directions vary.
class ParticlesTest : public ::testing::Test {
 protected:
  // The settings are filled in before EndConstruction, so the system has them when it starts.
  // Anything a test changes on the returned system comes after that start.
  ParticleSystem& Burst(Vector3 at, int count = 30, bool loop = false) {
    engine.BeginConstruction();
    GameObject& o = engine.CreateObject("burst");
    o.transform().localPosition = at;
    auto& ps = o.AddComponent<ParticleSystem>();
    ps.burstCount = count;
    ps.startLifetime = 0.5f;
    ps.duration = 0.05f;
    ps.startSpeed = 2.0f;
    ps.startSize = 0.15f;
    ps.loop = loop;
    engine.EndConstruction();
    return ps;
  }
  std::vector<ParticleSystem::Particle> Live(const ParticleSystem& ps) {
    std::vector<ParticleSystem::Particle> out;
    ps.LiveParticles(out);
    return out;
  }
  static Vector3 Mean(const std::vector<ParticleSystem::Particle>& ps) {
    Vector3 m;
    for (const auto& p : ps) m = m + p.position;
    return ps.empty() ? m : m * (1.0f / float(ps.size()));
  }
  // Root mean square distance from the mean: two particles 2 apart give 1. An empty list gives 0
  // instead of dividing by zero.
  static float Spread(const std::vector<ParticleSystem::Particle>& ps) {
    Vector3 m = Mean(ps);
    float s = 0;
    for (const auto& p : ps) s += (p.position - m).sqrMagnitude();
    return ps.empty() ? 0 : std::sqrt(s / float(ps.size()));
  }
  Engine engine;
};

// The checks follow the 0.5 s life: about 0.02 s, 0.32 s, 0.47 s and 0.57 s. At speed 2 the first
// step covers about 0.03, well under the 0.1 allowed.
TEST_F(ParticlesTest, ABurstLeavesItsOriginFliesApartFallsShrinksAndDies) {
  ParticleSystem& ps = Burst({4, 10, -2});
  engine.Step(1.0f / 60.0f);
  auto start = Live(ps);
  ASSERT_EQ(start.size(), 30u);
  for (const auto& p : start) {
    EXPECT_LT((p.position - Vector3{4, 10, -2}).magnitude(), 0.1f) << "all leave the origin at once";
    EXPECT_FLOAT_EQ(p.size, 0.15f);
    EXPECT_TRUE((p.tile.x == 0 || p.tile.x == 0.5f) && (p.tile.y == 0 || p.tile.y == 0.5f));
  }
  engine.RunFor(0.3);
  auto later = Live(ps);
  ASSERT_EQ(later.size(), 30u);
  EXPECT_GT(Spread(later), 4 * Spread(start)) << "they fly apart";
  engine.RunFor(0.15);  // 0.45 s: inside the last fifth of the half-second life
  auto late = Live(ps);
  // Without this, an empty list would let the size loop below pass without checking anything.
  ASSERT_FALSE(late.empty());
  EXPECT_LT(Mean(late).y, Mean(later).y) << "and fall";
  for (const auto& p : late) EXPECT_LT(p.size, 0.15f) << "shrinking away";
  engine.RunFor(0.1);
  EXPECT_TRUE(Live(ps).empty());
  EXPECT_FALSE(ps.IsAlive());
}

TEST_F(ParticlesTest, TheSameBurstMovesTheSameWayAndAnotherPlaceDiffers) {
  ParticleSystem& a = Burst({1, 2, 3});
  ParticleSystem& b = Burst({1, 2, 3});
  ParticleSystem& c = Burst({1, 2, 4});
  engine.RunFor(0.2);
  auto pa = Live(a), pb = Live(b), pc = Live(c);
  ASSERT_EQ(pa.size(), pb.size());
  for (size_t i = 0; i < pa.size(); ++i) EXPECT_EQ((pa[i].position - pb[i].position).magnitude(), 0.0f);
  ASSERT_EQ(pc.size(), pa.size());
  // Takes away the offset between the two origins, so what is left is a difference in motion only.
  Vector3 shifted = pc[0].position - Vector3{0, 0, 1};
  EXPECT_GT((shifted - pa[0].position).magnitude(), 0.01f) << "seeded by where the burst is";
}

// Both bursts share an origin and therefore the same launch directions, which leaves gravity as
// the only cause of the height difference.
TEST_F(ParticlesTest, GravityModifierScalesTheFallAndANotPlayingSystemHasNone) {
  ParticleSystem& heavy = Burst({0, 0, 0});
  ParticleSystem& light = Burst({0, 0, 0});
  light.gravityModifier = 0;
  engine.RunFor(0.3);
  EXPECT_LT(Mean(Live(heavy)).y, Mean(Live(light)).y - 0.3f);
  ParticleSystem& idle = Burst({5, 0, 0});
  // This comes too late to prevent the start, as the burst is already out; hence the 30 particles
  // after Stop. The system below sets the flag before EndConstruction and so emits nothing.
  idle.playOnAwake = false;
  idle.Stop();
  EXPECT_EQ(Live(idle).size(), 30u) << "stopping leaves the particles already out";
  engine.BeginConstruction();
  GameObject& o = engine.CreateObject("off");
  auto& off = o.AddComponent<ParticleSystem>();
  off.playOnAwake = false;
  engine.EndConstruction();
  EXPECT_TRUE(Live(off).empty());
}

TEST_F(ParticlesTest, ALoopingSystemKeepsItsParticlesSpreadOverOneLifetime) {
  ParticleSystem& ps = Burst({0, 0, 0}, 20, true);
  for (int i = 0; i < 5; ++i) {
    // 0.37 s does not divide the 0.5 s lifetime, so the samples land at different points of the
    // cycle: 0.37, 0.24, 0.11, 0.48 and 0.35.
    engine.RunFor(0.37);
    auto live = Live(ps);
    EXPECT_EQ(live.size(), 20u);
    int justBorn = 0;
    float farthest = 0;
    for (const auto& p : live) {
      // At speed 2 a particle is this close for about 0.025 s. Twenty spread over 0.5 s means
      // about one at a time, so the limit of 4 leaves room, while a joint rebirth would exceed it.
      justBorn += p.position.magnitude() < 0.05f ? 1 : 0;
      farthest = std::max(farthest, p.position.magnitude());
    }
    EXPECT_LE(justBorn, 4) << "not all born together";
    EXPECT_GT(farthest, 0.3f);
  }
}

}  // namespace
}  // namespace bh
