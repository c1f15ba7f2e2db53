#include <gtest/gtest.h>

#include "platform/engine/Components.h"
#include "platform/engine/Engine.h"
#include "player/DestroyWithDelay.h"
#include "player/SoundManager.h"

namespace bh {
namespace {

std::shared_ptr<AudioClip> MakeClip(const std::string& name, float length) {
  auto c = std::make_shared<AudioClip>();
  c->name = name;
  c->lengthOverride = length;
  return c;
}

class SoundManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.BeginConstruction();
    GameObject& o = engine.CreateObject("SoundManager");
    manager = &o.AddComponent<SoundManager>();
    manager->clips = {MakeClip("dig1", 1.0f), MakeClip("dup", 0.5f), MakeClip("other", 0.3f), MakeClip("dup", 2.0f)};
    engine.EndConstruction();
  }
  std::vector<AudioSource*> Players() {
    std::vector<AudioSource*> out;
    for (Transform* t : manager->transform().children())
      if (auto* s = t->gameObject().GetComponent<AudioSource>(); s && !t->gameObject().IsDestroyed()) out.push_back(s);
    return out;
  }
  // Runs frames until the one temporary player is gone; returns how long after
  // the request it went.
  double LifetimeOfOnlyPlayer(float dt = 0.01f) {
    double start = engine.time();
    Ref<GameObject> obj(&Players().at(0)->gameObject());
    while (obj && engine.time() - start < 10.0) engine.Step(dt);
    return engine.time() - start;
  }
  Engine engine;
  SoundManager* manager = nullptr;
};

TEST_F(SoundManagerTest, CreationPublishesInstanceAndClipList) {
  EXPECT_EQ(SoundManager::SOUND_MANAGER.get(), manager);
  EXPECT_EQ(SoundManager::CLIPS.size(), 4u);
}

TEST_F(SoundManagerTest, OverlappingRequestsGetIndependentPlayers) {
  SoundManager::PlayAudio("dig1", 0.2f, 1.0f);
  SoundManager::PlayAudio("dig1", 0.2f, 1.0f);
  engine.Step(0.1f);
  auto players = Players();
  ASSERT_EQ(players.size(), 2u);
  EXPECT_NE(players[0], players[1]);
  for (auto* p : players) {
    EXPECT_TRUE(p->isPlaying());
    EXPECT_EQ(p->clip->name, "dig1");
    EXPECT_NE(p->gameObject().GetComponent<DestroyWithDelay>(), nullptr);
  }
}

TEST_F(SoundManagerTest, LastClipOfASharedNameWins) {
  SoundManager::PlayAudio("dup", 1.0f);
  auto players = Players();
  ASSERT_EQ(players.size(), 1u);
  EXPECT_FLOAT_EQ(players[0]->clip->Length(), 2.0f);
}

TEST_F(SoundManagerTest, UnknownNameIsSilentlyNothing) {
  size_t lines = engine.log.lines().size();
  SoundManager::PlayAudio("Dig1", 0.2f, 1.0f);  // names are case-sensitive
  manager->PlayAudio("nope");
  EXPECT_TRUE(Players().empty());
  EXPECT_EQ(engine.log.lines().size(), lines);
}

TEST_F(SoundManagerTest, FormsSetVolumePitchAndBypass) {
  manager->PlayAudio("other");
  SoundManager::PlayAudio("other", 0.7f);
  SoundManager::PlayAudio("other", 0.3f, 1.5f, true);
  SoundManager::PlayAudio("other", 0.25f, 0.9f);
  auto p = Players();
  ASSERT_EQ(p.size(), 4u);
  EXPECT_FLOAT_EQ(p[0]->volume, 0.5f);
  EXPECT_FLOAT_EQ(p[0]->pitch, 1.0f);
  EXPECT_FLOAT_EQ(p[1]->volume, 0.7f);
  EXPECT_FLOAT_EQ(p[1]->pitch, 1.0f);
  EXPECT_FLOAT_EQ(p[2]->volume, 0.3f);
  EXPECT_FLOAT_EQ(p[2]->pitch, 1.5f);
  EXPECT_TRUE(p[2]->bypassReverbZones);
  EXPECT_FALSE(p[3]->bypassReverbZones);
  EXPECT_FLOAT_EQ(p[3]->volume, 0.25f);
  EXPECT_FLOAT_EQ(p[3]->pitch, 0.9f);
  // Lifetimes: clip length for the first three forms, length x pitch for the last.
  float expected[] = {0.3f, 0.3f, 0.3f, 0.27f};
  for (int i = 0; i < 4; ++i)
    EXPECT_FLOAT_EQ(p[i]->gameObject().GetComponent<DestroyWithDelay>()->delay, expected[i]) << "form " << i;
}

// The volume-and-pitch form multiplies the clip length by the pitch, and the
// player goes when that time is up, finished or not. The delay counts from the
// player's first frame, one frame after the request.
TEST_F(SoundManagerTest, PitchFormLifetimeIsLengthTimesPitch) {
  const float dt = 0.01f;
  for (float pitch : {0.5f, 1.0f, 2.0f}) {
    SoundManager::PlayAudio("dig1", 0.2f, pitch);
    double life = LifetimeOfOnlyPlayer(dt);
    EXPECT_NEAR(life, 1.0 * pitch + dt, dt * 1.5) << "pitch " << pitch;
  }
  // At pitch 0.5 the clip is still sounding when its player is removed.
  SoundManager::PlayAudio("dig1", 0.2f, 0.5f);
  AudioSource* src = Players().at(0);
  engine.RunFor(0.45, dt);
  EXPECT_TRUE(src->isPlaying());
  engine.RunFor(0.1, dt);
  EXPECT_TRUE(Players().empty());
}

TEST_F(SoundManagerTest, NoManagerInSceneMeansNoSound) {
  engine.Destroy(manager->gameObject());
  engine.Step(0.01f);
  ASSERT_FALSE(SoundManager::SOUND_MANAGER);
  size_t before = engine.ObjectCount();
  SoundManager::PlayAudio("dig1", 0.2f, 1.0f);
  EXPECT_EQ(engine.ObjectCount(), before);
}

}  // namespace
}  // namespace bh
