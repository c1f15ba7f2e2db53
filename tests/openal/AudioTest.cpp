// Audio sources played through OpenAL Soft's loopback device, which mixes
// into memory so what was heard can be measured.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "app/game/FollowSettings.h"
#include "content/assets/SoundBank.h"
#include "platform/backends/openal/OpenAlAudio.h"

namespace bh::openal {
namespace {

constexpr int kRate = 22050;

std::shared_ptr<AudioClip> Tone(float seconds, float hz = 440.0f) {
  auto c = std::make_shared<AudioClip>();
  c->name = "tone";
  c->frequency = kRate;
  int n = int(seconds * kRate);
  for (int i = 0; i < n; ++i) c->samples.push_back(int16_t(12000 * std::sin(6.2831853f * hz * float(i) / kRate)));
  return c;
}

class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // These cases time starts and stops to the millisecond; the limiter's
    // look-ahead would shift them (the mix tests keep it on, as the game does).
    audio = OpenAlAudio::OpenLoopback(engine.log, kRate, /*limiter=*/false);
    if (!audio) GTEST_SKIP() << "OpenAL Soft's loopback device is not available";
    engine.AddFrameListener(audio.get());
  }
  void TearDown() override {
    if (audio) engine.RemoveFrameListener(audio.get());
  }
  AudioSource& Source(std::shared_ptr<AudioClip> clip, float volume = 1, float pitch = 1) {
    auto& s = engine.CreateObject("src").AddComponent<AudioSource>();
    s.clip = std::move(clip);
    s.volume = volume;
    s.pitch = pitch;
    return s;
  }
  // Mixes `seconds` of output; the RMS of the left channel.
  float Listen(float seconds) {
    int frames = int(seconds * kRate);
    std::vector<float> buf(size_t(frames) * 2);
    audio->Render(buf.data(), frames);
    double sum = 0;
    for (int i = 0; i < frames; ++i) sum += double(buf[size_t(i) * 2]) * buf[size_t(i) * 2];
    return float(std::sqrt(sum / std::max(frames, 1)));
  }
  // Seconds of output until it falls silent (10 ms steps).
  float HeardFor(float limit) {
    float t = 0;
    while (t < limit && Listen(0.01f) > 1e-3f) t += 0.01f;
    return t;
  }
  Engine engine;
  std::unique_ptr<OpenAlAudio> audio;
};

TEST_F(AudioTest, APlayedClipIsHeardAtTheRequestedVolume) {
  auto clip = Tone(1.0f);
  AudioSource& loud = Source(clip, 1.0f);
  engine.Step(0.01f);
  EXPECT_LT(Listen(0.05f), 1e-4f);  // nothing asked yet
  loud.Play();
  engine.Step(0.01f);
  Listen(0.02f);
  float full = Listen(0.2f);
  EXPECT_GT(full, 0.05f);
  loud.Stop();
  engine.Step(0.01f);
  EXPECT_LT(Listen(0.05f), 1e-4f);
  AudioSource& quiet = Source(clip, 0.5f);
  quiet.Play();
  engine.Step(0.01f);
  Listen(0.02f);
  EXPECT_NEAR(Listen(0.2f) / full, 0.5f, 0.03f);
}

TEST_F(AudioTest, PitchTwoHalvesTheLengthOfAClip) {
  auto clip = Tone(0.4f);
  Source(clip, 1, 1).Play();
  engine.Step(0.01f);
  float normal = HeardFor(2);
  Source(clip, 1, 2).Play();
  engine.Step(0.01f);
  float fast = HeardFor(2);
  EXPECT_NEAR(normal, 0.4f, 0.03f);
  EXPECT_NEAR(fast / normal, 0.5f, 0.06f);
}

TEST_F(AudioTest, OneShotsOverlapAndPauseAndStopSilenceThem) {
  auto clip = Tone(1.0f);
  AudioSource& s = Source(clip);
  s.PlayOneShot(clip);
  engine.Step(0.01f);
  Listen(0.02f);
  float one = Listen(0.1f);
  AudioSource& t = Source(clip);
  t.PlayOneShot(clip);
  t.PlayOneShot(clip);
  engine.Step(0.01f);
  EXPECT_EQ(audio->playingVoices(), 3);
  EXPECT_GT(Listen(0.1f), one * 1.5f);
  s.Pause();
  t.Pause();
  engine.Step(0.01f);
  EXPECT_LT(Listen(0.05f), 1e-4f);
  s.UnPause();
  engine.Step(0.01f);
  EXPECT_GT(Listen(0.05f), one * 0.5f);
  s.Stop();
  t.Stop();
  engine.Step(0.01f);
  EXPECT_EQ(audio->playingVoices(), 0);
  EXPECT_LT(Listen(0.05f), 1e-4f);
}

TEST_F(AudioTest, MusicLoopsUntilMutedAndGoesWithItsObject) {
  AudioSource& music = Source(assets::MakeMusicLoop(), 0.8f);
  music.loop = true;
  music.Play();
  engine.Step(0.01f);
  Listen(music.clip->Length() + 0.5f);
  EXPECT_GT(Listen(0.3f), 1e-3f);  // past the end of the clip and still playing
  music.mute = true;
  engine.Step(0.01f);
  Listen(0.02f);
  EXPECT_LT(Listen(0.1f), 1e-4f);
  music.mute = false;
  engine.Step(0.01f);
  Listen(0.02f);
  EXPECT_GT(Listen(0.3f), 1e-3f);
  engine.Destroy(music.gameObject());
  engine.Step(0.01f);
  engine.Step(0.01f);
  EXPECT_EQ(audio->playingVoices(), 0);
  EXPECT_LT(Listen(0.1f), 1e-4f);
}

// The player's three volumes, from the settings to what is heard, changed
// while the sounds play as a slider on the options screen does.
TEST_F(AudioTest, ThePlayersVolumesScaleTheMixAndEachKindOfSource) {
  auto& settings = SettingsService::Writable(engine);
  game::SettingsFollower follower([&](const SettingsService& s) {
    const game::PlayerVolumes v = game::VolumesFrom(s);
    audio->masterVolume = v.master;
    audio->musicVolume = v.music;
    audio->effectsVolume = v.effects;
  });
  engine.AddFrameListener(&follower);
  AudioSource& music = Source(Tone(5.0f, 440.0f));
  music.music = true;
  AudioSource& effect = Source(Tone(5.0f, 440.0f));
  // One at a time, each measured alone at full volume first.
  auto heard = [&](AudioSource& on, const char* key, const char* value) {
    music.Stop();
    effect.Stop();
    if (key) {
      EXPECT_EQ(settings.Change(key, value), "");
    }
    on.Play();
    engine.Step(0.01f);
    engine.Step(0.01f);
    Listen(0.02f);
    return Listen(0.2f);
  };
  const float musicFull = heard(music, nullptr, nullptr);
  const float effectFull = heard(effect, nullptr, nullptr);
  ASSERT_GT(musicFull, 0.05f);
  EXPECT_NEAR(heard(music, setting::kMusicVolume, "50") / musicFull, 0.5f, 0.03f);
  EXPECT_NEAR(heard(effect, nullptr, nullptr) / effectFull, 1.0f, 0.03f);  // effects untouched
  EXPECT_LT(heard(effect, setting::kEffectsVolume, "0"), 1e-4f);
  EXPECT_NEAR(heard(music, setting::kMasterVolume, "50") / musicFull, 0.25f, 0.03f);
  // A change while a sound plays is heard from the next frame.
  EXPECT_EQ(settings.Change(setting::kMusicVolume, "100"), "");
  engine.Step(0.01f);
  engine.Step(0.01f);
  Listen(0.02f);
  EXPECT_NEAR(Listen(0.2f) / musicFull, 0.5f, 0.03f);
  engine.RemoveFrameListener(&follower);
}

// A sound in the world is heard from where it stands, by ears on the main
// camera: to the left of the camera it is louder on the left, turning the
// camera round swaps the sides, and it falls off with distance.
TEST_F(AudioTest, ASpatialSourceIsPannedAndFadedFromTheCamera) {
  GameObject& eye = engine.CreateObject("Main Camera");
  eye.tag = "MainCamera";
  eye.AddComponent<Camera>();
  auto clip = Tone(3.0f);
  AudioSource& s = Source(clip);
  s.spatial = true;
  s.loop = true;
  s.minDistance = 2;
  // Left and right RMS of 0.2 s, after the mixer has moved the source.
  auto sides = [&](Vector3 where) {
    s.transform().SetPosition(where);
    engine.Step(0.01f);
    std::vector<float> buf(size_t(0.25f * kRate) * 2);
    audio->Render(buf.data(), int(buf.size() / 2));
    double l = 0, r = 0;
    const size_t skip = size_t(0.05f * kRate);
    for (size_t i = skip; i < buf.size() / 2; ++i) {
      l += double(buf[2 * i]) * buf[2 * i];
      r += double(buf[2 * i + 1]) * buf[2 * i + 1];
    }
    return std::pair<float, float>{float(std::sqrt(l)), float(std::sqrt(r))};
  };
  s.Play();
  struct Case {
    const char* what;
    float cameraYaw;
    Vector3 at;
    bool louderLeft;
  };
  for (const Case& c : {Case{"left, camera ahead", 0, {-6, 0, 3}, true},
                        {"right, camera ahead", 0, {6, 0, 3}, false},
                        {"left of the world, camera turned round", 180, {-6, 0, 3}, false},
                        {"right of the world, camera turned round", 180, {6, 0, 3}, true}}) {
    SCOPED_TRACE(c.what);
    eye.transform().SetEulerAngles({0, c.cameraYaw, 0});
    auto [l, r] = sides(c.at);
    ASSERT_GT(l + r, 0.01f);
    EXPECT_GT(c.louderLeft ? l / r : r / l, 1.5f);
  }
  eye.transform().SetEulerAngles({0, 0, 0});
  auto [nl, nr] = sides({0, 0, 4});
  auto [fl, fr] = sides({0, 0, 32});
  EXPECT_NEAR(nl / nr, 1.0f, 0.05f);  // straight ahead: both ears alike
  EXPECT_LT((fl + fr) / (nl + nr), 0.3f);
  // An interface sound ignores all of it.
  s.spatial = false;
  auto [il, ir] = sides({-30, 0, 0});
  EXPECT_NEAR(il / ir, 1.0f, 0.05f);
  EXPECT_NEAR((il + ir) / (nl + nr), 2.0f, 0.6f);
}

// The game opens the default device on a thread of its own while its window
// opens: what it takes is what opening in place gives (a device, or none
// with the same line), and an opening given up closes what it opened.
TEST(DeviceOpeningTest, TakesWhatOpeningInPlaceGivesAndCanBeGivenUp) {
  Log inPlace, beside;
  const bool direct = OpenAlAudio::OpenDefault(inPlace) != nullptr;
  const bool opened = DeviceOpening::Start().Take(beside) != nullptr;
  EXPECT_EQ(opened, direct);
  ASSERT_EQ(beside.lines().size(), inPlace.lines().size());
  for (size_t i = 0; i < beside.lines().size(); ++i) EXPECT_EQ(beside.lines()[i].text, inPlace.lines()[i].text);
  EXPECT_EQ(beside.Contains("audio: no output device, the game runs silent"), !direct);
  { DeviceOpening givenUp = DeviceOpening::Start(); }
  Log none;
  EXPECT_EQ(DeviceOpening().Take(none), nullptr);  // never started: no device and nothing said
  EXPECT_TRUE(none.lines().empty());
}

}  // namespace
}  // namespace bh::openal
