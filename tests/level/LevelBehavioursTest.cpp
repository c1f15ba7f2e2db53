/*
 * Runs the small level behaviours in an engine and judges them by what they leave in the scene, in
 * the preferences or in their own fields. Spawned things come from Marker templates that do
 * nothing but carry a name, so CountNamed can count the copies as "Name(Clone)". What a component
 * does on its own needs frames: it is set up first, then Step or RunFor lets it start and act.
 * Where chance decides, the generator is seeded so that runs repeat.
 */
#include <gtest/gtest.h>

#include "level/EffectPlay.h"
#include "level/FireBullet.h"
#include "level/ItemDropX.h"
#include "level/KillPlus.h"
#include "level/ParticleAutoDestroy.h"
#include "level/SoundPlay.h"
#include "platform/engine/Components.h"
#include "platform/engine/MemoryPrefs.h"
#include "support/TestSupport.h"

namespace bh {
namespace {

// The empty build function still makes this a template that can be copied, unlike Template{},
// which the effects test uses for a missing one.
Template Marker(const std::string& name) {
  return Template{name, {}, {}, "Untagged", [](GameObject&) {}};
}

int CountNamed(const Engine& e, const std::string& name) {
  int n = 0;
  for (GameObject* o : e.AllActiveObjects()) n += o->name == name;
  return n;
}

class LevelTest : public ::testing::Test {
 protected:
  Engine engine;
};

TEST_F(LevelTest, GunFiresAtItsRateAndAtMostOncePerFrame) {
  struct Case {
    float rate;
    int frames;
    // Rate 10 at 0.02 s a frame is a chance of 0.2, so 1000 frames give about 200 shots; 140 to
    // 260 allows 30 percent either way.
    int minShots, maxShots;
  };
  // dt 0.02: rate 0 never fires; rate 1000 (20 a frame) fires exactly once a
  // frame; rate 10 fires on about a fifth of the frames.
  for (Case c : {Case{0.0f, 500, 0, 0}, Case{1000.0f, 50, 50, 50}, Case{10.0f, 1000, 140, 260}}) {
    // A fresh engine for each case keeps the clones of the case before out of the count.
    Engine e;
    e.random.InitState(42);
    auto& muzzle = e.CreateObject("muzzle");
    muzzle.transform().SetPosition({1, 2, 3});
    auto& gun = e.CreateObject("gun").AddComponent<FireBullet>();
    gun.bullet = Marker("Bullet");
    gun.bulletPoint = &muzzle.transform();
    gun.shotsPerSeconds = c.rate;
    for (int i = 0; i < c.frames; ++i) e.Step(0.02f);
    int shots = CountNamed(e, "Bullet(Clone)");
    EXPECT_GE(shots, c.minShots) << "rate " << c.rate;
    EXPECT_LE(shots, c.maxShots) << "rate " << c.rate;
    if (shots > 0) {
      EXPECT_EQ(e.Find("Bullet(Clone)")->transform().position(), (Vector3{1, 2, 3}));
    }
  }
}

TEST_F(LevelTest, GunWithoutBulletOrMuzzleFiresNothing) {
  auto& gun = engine.CreateObject("gun").AddComponent<FireBullet>();
  gun.shotsPerSeconds = 1000;
  gun.bulletPoint = &gun.transform();
  engine.RunFor(0.2);
  gun.bullet = Marker("Bullet");
  // Now the other half: a bullet but no muzzle. At rate 1000 each frame would fire if both were
  // there.
  gun.bulletPoint.reset();
  engine.RunFor(0.2);
  EXPECT_EQ(CountNamed(engine, "Bullet(Clone)"), 0);
}

TEST_F(LevelTest, KillCounterGoesBelowZeroWithoutASave) {
  auto& counter = engine.CreateObject("k").AddComponent<KillPlus>();
  auto& store = static_cast<MemoryPreferenceStore&>(engine.prefs());
  counter.Kill1();
  counter.Kill1();
  // The default 99 would show if the key had never been written; two kills from zero give -2.
  EXPECT_EQ(engine.prefs().GetInt("KillLeft", 99), -2);
  EXPECT_EQ(counter.kill, -2);
  EXPECT_EQ(store.saveCount, 0);
  // A stored value wins over the field.
  engine.prefs().SetInt("KillLeft", 5);
  // Counts on from the stored 5, not from the field's -2, and gives 4.
  counter.Kill1();
  EXPECT_EQ(engine.prefs().GetInt("KillLeft"), 4);
  counter.Kill3();
  counter.Kill3();
  counter.Kill9();
  EXPECT_EQ(counter.kill3, 2);
  EXPECT_EQ(counter.kill9, 1);
  EXPECT_EQ(engine.prefs().GetInt("KillLeft"), 4);
}

TEST_F(LevelTest, DropChanceDecidesAndDropsScatterUpAndTowardsPlus) {
  struct Case {
    int chance;
    float randomPosition;
    int expected;  // of 200 rolls
  };
  // The third case closes the range to a point: with no scatter x must be exactly 10 and z exactly
  // -4.
  for (Case c : {Case{99, 1.0f, 200}, Case{-1, 1.0f, 0}, Case{99, 0.0f, 200}}) {
    Engine e;
    e.random.InitState(7);
    for (int i = 0; i < 200; ++i) {
      auto& body = e.CreateObject("enemy");
      body.transform().SetPosition({10, 0, -4});
      auto& drop = body.AddComponent<ItemDropX>();
      drop.itemDropSetting[0].itemPrefab = Marker("Coin");
      drop.itemDropSetting[0].dropChance = c.chance;
      drop.randomPosition = c.randomPosition;
      drop.dropUpward = 0.5f;
    }
    e.Step(0.02f);
    EXPECT_EQ(CountNamed(e, "Coin(Clone)"), c.expected) << "chance " << c.chance;
    for (GameObject* o : e.AllActiveObjects()) {
      if (o->name != "Coin(Clone)") continue;
      Vector3 p = o->transform().position();
      EXPECT_FLOAT_EQ(p.y, 0.5f);
      EXPECT_GE(p.x, 10.0f);
      EXPECT_LE(p.x, 10.0f + c.randomPosition);
      EXPECT_GE(p.z, -4.0f);
      EXPECT_LE(p.z, -4.0f + c.randomPosition);
    }
  }
}

TEST_F(LevelTest, DefaultChanceDropsAboutTwentyOneInAHundredAndEmptyRulesAreSkipped) {
  engine.random.InitState(3);
  for (int i = 0; i < 2000; ++i) {
    auto& drop = engine.CreateObject("enemy").AddComponent<ItemDropX>();
    // The filled rule sits between two empty ones, so a loop that stopped at the first empty rule
    // would drop no gems.
    drop.itemDropSetting.resize(3);  // first and last rules have no item
    drop.itemDropSetting[1].itemPrefab = Marker("Gem");
  }
  engine.Step(0.02f);
  int gems = CountNamed(engine, "Gem(Clone)");
  // 21 percent of 2000 is 420; the bounds are 340 and 500.
  EXPECT_GT(gems, 2000 * 0.17);
  EXPECT_LT(gems, 2000 * 0.25);
}

TEST_F(LevelTest, EffectsCopyAtTheirObjectAndMissingTemplatesGiveNothing) {
  auto& host = engine.CreateObject("fx");
  host.transform().SetPosition({3, 4, 5});
  auto& fx = host.AddComponent<EffectPlay>();
  fx.spawn = Marker("Spark");
  fx.explode = Marker("Boom");
  engine.Step(0.02f);
  ASSERT_EQ(CountNamed(engine, "Spark(Clone)"), 1);
  EXPECT_EQ(engine.Find("Spark(Clone)")->transform().position(), (Vector3{3, 4, 5}));
  EXPECT_EQ(CountNamed(engine, "Boom(Clone)"), 0);
  fx.Explode();
  EXPECT_EQ(CountNamed(engine, "Boom(Clone)"), 1);
  // Counting all active objects also catches a copy made under another name.
  size_t before = engine.AllActiveObjects().size();
  fx.explode = Template{};
  fx.Explode();
  fx.spawn = Template{};
  fx.Spawn();
  EXPECT_EQ(engine.AllActiveObjects().size(), before);
}

TEST_F(LevelTest, SoundPlaysOnlyOnceStartedAndOverlaps) {
  auto& host = engine.CreateObject("speaker");
  auto& source = host.AddComponent<AudioSource>();
  auto& sp = host.AddComponent<SoundPlay>();
  sp.soundplay = std::make_shared<AudioClip>();
  sp.soundplay->lengthOverride = 1.0f;
  sp.PlaySound();  // not started yet
  EXPECT_EQ(source.oneShotCount(), 0);
  engine.Step(0.02f);
  EXPECT_TRUE(sp.sound);
  EXPECT_EQ(sp.audioSource.get(), &source);
  sp.PlaySound();
  sp.PlaySound();
  // Both shots count at once: the second does not cut off the first.
  EXPECT_EQ(source.oneShotCount(), 2);
}

TEST_F(LevelTest, FinishedParticleDestroysItsObjectLoopingOneNever) {
  auto& once = engine.CreateObject("once");
  auto& burst = once.AddComponent<ParticleSystem>();
  // Half a second of emission plus half a second of life: the last particle can live until 1.0 s.
  // So the object is still there at 0.5 s and gone by 1.5 s.
  burst.duration = 0.5f;
  burst.startLifetime = 0.5f;
  once.AddComponent<ParticleAutoDestroy>();
  auto& looping = engine.CreateObject("loop");
  looping.AddComponent<ParticleSystem>().loop = true;
  looping.AddComponent<ParticleAutoDestroy>();
  auto& bare = engine.CreateObject("bare");
  bare.AddComponent<ParticleAutoDestroy>();
  // A Ref turns false once its object is destroyed, while the plain reference would dangle.
  Ref<GameObject> onceRef(once), loopRef(looping), bareRef(bare);
  engine.RunFor(0.5, 0.05f);
  EXPECT_TRUE(onceRef);
  engine.RunFor(1.0, 0.05f);
  EXPECT_FALSE(onceRef);
  engine.RunFor(30.0, 0.1f);
  EXPECT_TRUE(loopRef);
  EXPECT_TRUE(bareRef);
}

}  // namespace
}  // namespace bh
