// The simulated desktop host and the backend factory, with a real ad manager.
#include <gtest/gtest.h>

#include "AdsTestSupport.h"
#include "app/Backends.h"
#include "platform/backends/hostbridge/SimHostBridge.h"
#include "support/TestSupport.h"

namespace bh {
namespace {

class SimHostTest : public ::testing::Test, public test::AdsFixture {
 protected:
  // Call this before Make: the manager's start-up already talks to the host, as the
  // initInterstitialAd line in the log shows. The returned reference relies on the installed
  // bridge living on with the engine.
  SimHostBridge& Install(const std::string& failAds = "") {
    Settings s;
    // The setting is a comma-separated list of ad ids, blanks allowed, and an empty string makes
    // no ad fail. It has to be set before the bridge is created from these settings.
    s.Set(setting::kSimFailAds, failAds);
    auto bridge = CreateHostBridge("sim", s, engine.log);
    InstallHostBridge(engine, bridge);
    return static_cast<SimHostBridge&>(*bridge);
  }
};

TEST_F(SimHostTest, AnswersShowRequestsLikeAnAdHost) {
  auto& sim = Install();
  auto& m = Make();
  EXPECT_EQ(m.channel, "desktop");
  EXPECT_FALSE(m.isEditor);
  EXPECT_TRUE(engine.log.Contains("[sim host] initInterstitialAd(\"e7d31f09a5c8b4\", \"\", 16, -1)"));

  int closed = 0, rewarded = 0, patched = 0;
  m.RequestInterstitialAd([&] { ++closed; });
  m.RequestWaterFallPatchAd(10002, [&] { ++patched; });
  engine.RunFor(0.3, 0.02f);
  EXPECT_EQ(closed, 0);  // the host answers a moment later
  EXPECT_TRUE(test::RunUntil(
      engine, [&] { return closed == 1 && patched == 1; }, 3));
  EXPECT_TRUE(engine.log.Contains(
      "KVvorta_onAdShow:{\"msg\":\"simulated: shown\",\"param\":\"16\",\"type\":\"interstitial\"}"));

  m.RequestRewardVideoAd([&] { ++rewarded; });
  EXPECT_TRUE(test::RunUntil(
      engine, [&] { return rewarded == 1; }, 3));
  // After the reward the manager must be ready for another request; a flag left false here would
  // block later ads.
  EXPECT_TRUE(m.isRequestAble);
  EXPECT_EQ(sim.calls.back(), "showRewardVideo(101)");
}

TEST_F(SimHostTest, FailsTheAdIdsItIsToldTo) {
  // 16 is the interstitial id and 101 the reward video id, as the host calls in the previous test
  // show.
  Install("16, 101");
  auto& m = Make();
  int a = 0, r = 0;
  m.RequestInterstitialAd([&] { ++a; });
  m.RequestRewardVideoAd([&] { ++r; });
  // This runs the full 3 seconds instead of stopping at the first callback, because a reward that
  // must not come can only be ruled out by letting time pass.
  engine.RunFor(3, 0.02f);
  EXPECT_EQ(a, 1);  // released by the failure
  EXPECT_EQ(r, 0);
  EXPECT_TRUE(engine.log.Contains("ShowToastNo advertising"));
  EXPECT_FALSE(engine.log.Contains("KVvorta_onAdClose:"));
}

TEST(SimHostSplashTest, AnsweredUnderTheSplashKindAsItsAdId) {
  // showSplashAd carries no ad id; the answers must still name one.
  struct Case {
    const char* failAds;
    std::vector<const char*> callbacks;
  };
  // The 9 is the splash kind standing in for an ad id, so listing 9 as failing must turn show and
  // close into a single failure.
  const Case cases[] = {
      {"", {"onAdShow", "onAdClose"}},
      {"9", {"onAdFailed"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failAds);
    // A fixture per case gives each its own engine, log and bridge, so answers from one case
    // cannot be counted in the next.
    test::AdsFixture f;
    Settings s;
    s.Set(setting::kSimFailAds, c.failAds);
    auto bridge = CreateHostBridge("sim", s, f.engine.log);
    InstallHostBridge(f.engine, bridge);
    auto& m = f.Make();
    m.RequestAds(AdsType::ShowSplashAd, 5);
    f.engine.RunFor(2, 0.02f);
    EXPECT_EQ(static_cast<SimHostBridge&>(*bridge).calls.back(), "showSplashAd()");
    std::vector<std::string> answers;
    for (auto& l : f.engine.log.lines()) {
      EXPECT_EQ(l.text.find("not an ad id"), std::string::npos) << l.text;
      if (l.text.rfind("KVvorta_", 0) != 0) continue;
      // The quotes belong to the match: the id must be sent as a string, and one such as 19 would
      // not pass.
      EXPECT_NE(l.text.find("\"param\":\"9\""), std::string::npos) << l.text;
      EXPECT_NE(l.text.find("\"type\":\"splash\""), std::string::npos) << l.text;
      // "KVvorta_" is 8 characters long, so the callback name runs from there to the first colon.
      // In "KVvorta_onAdShow:{" the colon is at 16, which gives 8 characters, "onAdShow".
      answers.push_back(l.text.substr(8, l.text.find(':') - 8));
    }
    // Comparing whole vectors checks order and number too, so a repeated close or a close before
    // the show fails.
    EXPECT_EQ(answers, std::vector<std::string>(c.callbacks.begin(), c.callbacks.end()));
  }
}

TEST_F(SimHostTest, FactoryPicksTheBackendAndFallsBackToNone) {
  Settings s;
  EXPECT_STREQ(CreateHostBridge("none", s, engine.log)->BackendName(), "none");
  // Without a host class there is nothing to call into, which is how the "none" backend stands for
  // running without a host.
  EXPECT_EQ(CreateHostBridge("none", s, engine.log)->FindHostClass(), nullptr);
  EXPECT_STREQ(CreateHostBridge("sim", s, engine.log)->BackendName(), "sim");
  EXPECT_STREQ(CreateHostBridge("bogus", s, engine.log)->BackendName(), "none");
  EXPECT_TRUE(engine.log.ContainsError("Host bridge: unknown backend 'bogus'; running without a host"));
}

}  // namespace
}  // namespace bh
