// The campaign's mix as the player hears it: the title and a level played
// in an engine whose sound goes to OpenAL Soft's loopback device, measured
// as a level meter would. The music sits near -20 dBFS RMS, the effects
// above it, and nothing reaches full scale.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "content/BuildList.h"
#include "content/behaviours/CampaignAudio.h"
#include "platform/backends/openal/OpenAlAudio.h"

namespace bh::openal {
namespace {

constexpr int kRate = 44100;
constexpr float kDt = 1.0f / 60;

struct Meter {
  double sum = 0;
  size_t n = 0;
  float peak = 0;
  void Add(const std::vector<float>& stereo) {
    for (float v : stereo) {
      sum += double(v) * v;
      peak = std::max(peak, std::fabs(v));
    }
    n += stereo.size();
  }
  double RmsDb() const { return 10 * std::log10(std::max(sum / double(std::max<size_t>(n, 1)), 1e-12)); }
  double PeakDb() const { return 20 * std::log10(std::max(double(peak), 1e-9)); }
};

class CampaignMixTest : public ::testing::Test {
 protected:
  void SetUp() override {
    audio = OpenAlAudio::OpenLoopback(engine.log, kRate);
    if (!audio) GTEST_SKIP() << "OpenAL Soft's loopback device is not available";
    engine.AddFrameListener(audio.get());
    engine.SetBuildList(content::GameBuildList());
  }
  void TearDown() override {
    if (audio) engine.RemoveFrameListener(audio.get());
  }
  // Plays `seconds` frame by frame, rendering each frame's share of sound.
  Meter Play(double seconds, double skip = 0) {
    Meter m;
    std::vector<float> buf;
    for (double t = 0; t < seconds; t += kDt) {
      engine.Step(kDt);
      buf.assign(size_t(kRate * kDt) * 2, 0);
      audio->Render(buf.data(), int(buf.size() / 2));
      if (t >= skip) m.Add(buf);
    }
    return m;
  }
  Engine engine;
  std::unique_ptr<OpenAlAudio> audio;
};

TEST_F(CampaignMixTest, TheTitleAndALevelPlayAtGameLoudnessWithoutClipping) {
  struct Case {
    const char* scene;
    double loLimit, hiLimit;
  };
  // The title is music alone; a level adds the ferries' motors, the
  // character's steps and the towers to it.
  for (const Case& c : {Case{"Title", -23, -17}, {"LV1", -23, -15}}) {
    SCOPED_TRACE(c.scene);
    engine.LoadSceneNow(c.scene);
    // Past the fade-in, across a few bars of the piece.
    engine.input.SetAxis("Vertical", std::string(c.scene) == "LV1" ? 1.0f : 0.0f);
    const Meter m = Play(8.0, 2.0);
    engine.input.SetAxis("Vertical", 0);
    std::printf("%s: RMS %.1f dBFS, peak %.1f dBFS\n", c.scene, m.RmsDb(), m.PeakDb());
    EXPECT_GE(m.RmsDb(), c.loLimit);
    EXPECT_LE(m.RmsDb(), c.hiLimit);
    EXPECT_LT(m.peak, 1.0f);
  }
}

// Effects stand above the music: a crate's smash and a coin heard over the
// level's piece are louder than the piece alone, and the limiter keeps a
// pile of them under full scale.
TEST_F(CampaignMixTest, EffectsRiseAboveTheMusicAndAPileOfThemStaysUnderFullScale) {
  engine.LoadSceneNow("LV1");
  const Meter music = Play(3.0, 2.0);
  Meter burst;
  for (int i = 0; i < 8; ++i) {
    content::CampaignAudio::Play("smash");
    content::CampaignAudio::Play("coin");
    content::CampaignAudio::Play("hurt");
    Meter m = Play(0.1);
    burst.sum += m.sum;
    burst.n += m.n;
    burst.peak = std::max(burst.peak, m.peak);
  }
  std::printf("LV1 music %.1f dBFS, with effects %.1f dBFS RMS, peak %.1f dBFS\n", music.RmsDb(), burst.RmsDb(),
              burst.PeakDb());
  EXPECT_GT(burst.RmsDb(), music.RmsDb() + 6);
  EXPECT_LE(burst.peak, 1.0f);
}

}  // namespace
}  // namespace bh::openal
