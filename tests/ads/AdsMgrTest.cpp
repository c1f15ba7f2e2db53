/*
 * Runs AdsMgr against a fake host and checks three outlets: the calls the host received, the lines
 * logged and the callbacks run. A typical test connects the host, makes the manager, then discards
 * the start-up traffic with Take() and Lines(), which hand over what has gathered since their last
 * use. Later comparisons therefore cover just the step before them. Time passes only when a test
 * steps the engine. Tests that need several independent runs build a local AdsFixture for each
 * pass, because the manager is reached through the static AdsMgr::ins.
 */
#include <gtest/gtest.h>

#include "AdsTestSupport.h"
#include "ads/MoreGame.h"

namespace bh {
namespace {

using Strings = std::vector<std::string>;

// The fixture is a plain second base, so a test can also create further AdsFixture objects of its
// own inside a loop.
class AdsMgrTest : public ::testing::Test, public test::AdsFixture {};

// A host is connected here, so the empty Take() results show that the demo flag holds the calls
// back, not a missing bridge.
TEST_F(AdsMgrTest, DemoBuildReleasesCallersAndReachesTheHostOnlyForPayment) {
  auto host = Connect();
  auto& m = Make([](AdsMgr& a) { a.isDemoAPK = true; });
  EXPECT_TRUE(m.isEditor);
  EXPECT_TRUE(host->Take().empty());
  // Drops the start-up lines; the empty log expected further down then speaks for the requests
  // alone.
  Lines();

  int ran = 0;
  m.RequestInterstitialAd([&] { ++ran; });
  m.RequestRewardVideoAd([&] { ++ran; });
  m.RequestRewardVideoAd([&] { ++ran; });  // no gate in a demo build
  EXPECT_EQ(ran, 3);
  m.RequestAds(AdsType::ShowBanner, 5);
  m.ShowBanner(5);
  m.RequreFloatIcon();
  m.ShowFloatIcon();
  m.Jump(1);
  m.ShowPrivacyDialog(0);
  m.ShowToast("x");
  m.InitializeAds("initInterstitialAd", "k", "", 16, -1);
  EXPECT_EQ(m.GetChannel(), "");
  EXPECT_EQ(m.getWaterFallSetting(1, 2), "");
  EXPECT_EQ(Lines(), Strings{});
  EXPECT_TRUE(host->Take().empty());

  // The back key is not watched in a demo build; Quit itself ends the game.
  engine.input.SetKey(KeyCode::Escape, true);
  engine.Step(0.02f);
  EXPECT_FALSE(platform().quit);
  m.Quit();
  EXPECT_TRUE(platform().quit);
  EXPECT_TRUE(host->Take().empty());

  // Payment and real-name only ask whether this is a phone.
  m.ShowPay("Gem", "100 gems", 600, 7);
  EXPECT_TRUE(host->Take().empty());
  platform().android = true;
  m.ShowPay("Gem", "100 gems", 600, 7);
  m.RealName();
  EXPECT_EQ(host->Take(), (Strings{"pay(\"Gem\",\"100 gems\",600,7)", "verified()"}));
}

TEST_F(AdsMgrTest, WithoutAHostCallersAreReleasedAtOnce) {
  // Before the start-up step, and after a start-up that found no bridge.
  for (bool started : {false, true}) {
    SCOPED_TRACE(started ? "after start-up" : "before start-up");
    // A new fixture for each pass shadows the test's own, so the second pass starts with no
    // manager, callbacks or log left from the first.
    AdsFixture f;
    auto& m = f.Make(nullptr, started);
    EXPECT_TRUE(m.isEditor);
    f.Lines();
    int ran = 0;
    m.RequestInterstitialAd([&] { ++ran; });
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(f.Lines(), Strings{"显示插屏1"});
    EXPECT_TRUE(m.onAdCloseDic.empty());
    m.RequestRewardVideoAd([&] { ++ran; });
    EXPECT_EQ(ran, 2);
    EXPECT_TRUE(m.isRequestAble);  // the completion reopened the gate
    EXPECT_EQ(f.Lines(), (Strings{"KV+观看激励视频", "KV+激励视频关闭"}));
    // With no host to report the close, the patch is opened and closed within this one call, which
    // is what releases the caller.
    m.RequestWaterFallPatchAd(7, [&] { ++ran; });
    EXPECT_EQ(ran, 3);
    EXPECT_EQ(f.Lines(), (Strings{"显示贴片7", "关闭贴片7"}));
    m.RequestAds(AdsType::ShowBanner, 5);
    m.ShowPrivacyDialog(3);
    m.Quit();
    EXPECT_EQ(f.Lines(),
              (Strings{"E:OnAdRequest------Type: ShowBanner Param: 5", "展示适龄提示3", "E:onQuitGame===>>>True"}));
    // Unlike in the demo build, Quit without a host only logs and leaves the game running.
    EXPECT_FALSE(f.platform().quit);
  }
}

TEST_F(AdsMgrTest, StartUpWithABridgeConnectsAndInitialisesTheInterstitialSlot) {
  auto host = Connect();
  auto& m = Make();
  EXPECT_FALSE(m.isEditor);
  EXPECT_TRUE(m.ac && m.ao);
  EXPECT_EQ(m.channel, "test-channel");
  // The order is part of the check: other tests pick the channel query with front() and the slot
  // set-up with at(1).
  EXPECT_EQ(host->Take(), (Strings{"getChannel()", "initInterstitialAd(\"e7d31f09a5c8b4\",\"\",16,-1)"}));
  EXPECT_TRUE(engine.log.Contains("初始化广告"));
}

TEST_F(AdsMgrTest, PlacementKeyComesFromTheSettings) {
  auto settings = std::make_shared<Settings>();
  settings->Set(setting::kAdPlacementKey, "0123456789abcd");
  // Has to be in place before Make(), because start-up sends the key to the host during that call.
  engine.SetService<SettingsService>(settings);
  auto host = Connect();
  Make();
  EXPECT_EQ(host->Take().at(1), "initInterstitialAd(\"0123456789abcd\",\"\",16,-1)");
}

TEST_F(AdsMgrTest, StartUpWhereTheHostHasNoActivityStaysWithoutAHost) {
  auto host = Connect();
  // Set before start-up. The bridge exists, yet not even the channel is asked for, and the manager
  // behaves as if there were no host.
  host->reachable = false;
  auto& m = Make();
  EXPECT_TRUE(m.isEditor);
  EXPECT_TRUE(host->Take().empty());
  EXPECT_FALSE(engine.log.Contains("初始化广告"));
}

TEST_F(AdsMgrTest, RequestAdsCallsTheHostMethodOfEachKind) {
  auto host = Connect();
  auto& m = Make();
  host->Take();
  Lines();
  struct Row {
    int type;
    const char* name;
    const char* call;  // "" when nothing is called
  };
  // Type 9 is the one row whose host call drops the parameter. Types 0, 99 and -1 reach no host
  // method but are still logged, the two unknown ones by their number.
  const Row rows[] = {
      {0, "Null", ""},
      {1, "ShowBanner", "showBanner(5)"},
      {2, "CloseBanner", "closeBanner(5)"},
      {3, "ShowNativeBanner", "showNativeBanner(5)"},
      {4, "CloseNativeBanner", "closeNativeBanner(5)"},
      {5, "ShowInterstitialAd", "showInterstitialAd(5)"},
      {6, "ShowReward", "showRewardVideo(5)"},
      {7, "ShowFullScreenVideo", "showFullVideo(5)"},
      {8, "ShowNativeInterstitialAd", "showNativeInterstitialAd(5)"},
      {9, "ShowSplashAd", "showSplashAd()"},
      {10, "ShowMultipleNativeInterstitialAd", "showMultipleNativeInterstitialAd(5)"},
      {11, "ShowNativePatch", "showNativePatch(5)"},
      {12, "CloseNativePatch", "closeNativePatch(5)"},
      {13, "ShowWaterFallBanner", "showWaterFallBannerAd(5)"},
      {14, "CloseWaterFallBanner", "closeWaterFallBannerAd(5)"},
      {15, "ShowWaterFallInterstitialAd", "showWaterFallInterstitialAd(5)"},
      {16, "ShowWaterFallReward", "showWaterFallRewardAd(5)"},
      {17, "ShowWaterFallPatch", "showWaterFallPatchAd(5)"},
      {18, "CloseWaterFallPatch", "closeWaterFallPatchAd(5)"},
      {19, "ShowWaterFallFloatIconAd", "showWaterFallFloatIconAd(5)"},
      {20, "CloseWaterFallFloatIconAd", "closeWaterFallFloatIconAd(5)"},
      {99, "99", ""},
      {-1, "-1", ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    m.RequestAds(static_cast<AdsType>(r.type), 5);
    EXPECT_EQ(Lines(), Strings{std::string("E:OnAdRequest------Type: ") + r.name + " Param: 5"});
    // Compares the whole list, so an extra call fails the row as well as a missing one.
    EXPECT_EQ(host->Take(), std::string(r.call).empty() ? Strings{} : Strings{r.call});
  }
}

TEST_F(AdsMgrTest, InterstitialsRegisterTheCallerForCloseAndFailure) {
  auto host = Connect();
  auto& m = Make();
  host->Take();
  Lines();
  int ran = 0;
  m.RequestInterstitialAd([&] { ++ran; });
  EXPECT_EQ(host->Take(), Strings{"showInterstitialAd(16)"});
  EXPECT_EQ(Lines(), (Strings{"显示插屏1", "E:OnAdRequest------Type: ShowInterstitialAd Param: 16"}));
  ASSERT_TRUE(m.onAdCloseDic.at(16) && m.onAdFailedDic.at(16));
  EXPECT_EQ(ran, 0);
  // Close and failure hold the same action and neither cancels the other: invoking both takes
  // `ran` from 0 to 2.
  m.onAdCloseDic.at(16)();
  m.onAdFailedDic.at(16)();
  EXPECT_EQ(ran, 2);

  // The second variant asks for the plain interstitial kind, with id 17.
  m.RequestNativeInterstitialAd2();
  EXPECT_EQ(host->Take(), Strings{"showInterstitialAd(17)"});
  EXPECT_EQ(Lines(),
            (Strings{"2222222222222222", "显示插屏2", "E:OnAdRequest------Type: ShowInterstitialAd Param: 17"}));
  EXPECT_TRUE(m.onAdCloseDic.count(17) && !m.onAdCloseDic.at(17));  // registered as absent
  m.RequestNativeInterstitialAd3();
  EXPECT_EQ(host->Take(), Strings{"showInterstitialAd(18)"});
  EXPECT_TRUE(engine.log.Contains("显示插屏3"));
}

TEST_F(AdsMgrTest, CountedInterstitialShowsOnEveryCountthCall) {
  auto host = Connect();
  auto& m = Make();
  host->Take();
  Lines();
  int ran = 0;
  // With a count of 3, Count runs 1, 2, 0, 1, 2, 0, 1, so calls 3 and 6 show an ad and call 7
  // begins a new round.
  for (int call = 1; call <= 7; ++call) {
    SCOPED_TRACE(call);
    m.RequestCountInterstitialAd(3, [&] { ++ran; });
    bool shows = call % 3 == 0;
    EXPECT_EQ(host->Take(), shows ? Strings{"showInterstitialAd(16)"} : Strings{});
    // A call that shows logs two lines, the slot's own and the request trace; a call that merely
    // counts logs nothing.
    EXPECT_EQ(Lines().size(), shows ? 2u : 0u);
    EXPECT_EQ(m.Count, call % 3);
  }
  EXPECT_EQ(ran, 0);  // the action waits for the host
  EXPECT_EQ(m.onAdCloseDic.count(16), 1u);
}

TEST_F(AdsMgrTest, RewardGateDropsRequestsUntilCompletionOrCoolDown) {
  auto host = Connect();
  auto& m = Make();
  host->Take();
  int first = 0, second = 0, third = 0;
  m.RequestRewardVideoAd([&] { ++first; });
  EXPECT_EQ(host->Take(), Strings{"showRewardVideo(101)"});
  EXPECT_FALSE(m.isRequestAble);
  EXPECT_TRUE(m.isRunning);
  EXPECT_TRUE(engine.log.Contains("KV+观看激励视频"));

  // Two seconds in, the gate is still shut. The second request is dropped, not queued: its action
  // never runs, even after the gate reopens.
  engine.RunFor(2.0, 0.02f);
  m.RequestRewardVideoAd([&] { ++second; });  // the first never completed
  EXPECT_TRUE(host->Take().empty());

  // Together the two runs bound the cool-down: longer than 2 s and at most 11 s of game time.
  engine.RunFor(9.0, 0.02f);  // 11 s after the first request
  EXPECT_TRUE(m.isRequestAble);
  EXPECT_FALSE(m.isRunning);
  m.RequestRewardVideoAd([&] { ++third; });
  EXPECT_EQ(host->Take(), Strings{"showRewardVideo(101)"});

  // Completion runs the latest caller and reopens the gate at once.
  m.onAdCompleteDic.at(101)();
  // The third request replaced the first one's action under id 101, so a late completion releases
  // only the third caller.
  EXPECT_EQ(std::make_tuple(first, second, third), std::make_tuple(0, 0, 1));
  EXPECT_TRUE(m.isRequestAble);
  // A request without an action still goes to the host, and here it passes at once because
  // completion, not the cool-down, opened the gate.
  m.RequestRewardVideoAd(nullptr);
  EXPECT_EQ(host->Take(), Strings{"showRewardVideo(101)"});
}

TEST_F(AdsMgrTest, PatchBannerAndFloatIconRequests) {
  auto host = Connect();
  auto& m = Make();
  host->Take();
  Lines();
  m.RequestWaterFallPatchAd(10003, [] {});
  EXPECT_EQ(m.onAdCloseDic.count(10003), 1u);
  // A patch registers its caller for the close alone, whereas an interstitial registers for
  // failure too.
  EXPECT_EQ(m.onAdFailedDic.count(10003), 0u);
  m.ClosePatchAd(10003);
  m.ShowBanner(7);
  EXPECT_TRUE(m.isRefreshBanner1);
  m.CloseBanner(7);
  EXPECT_FALSE(m.isRefreshBanner1);
  // No ShowBanner(1200) appears in this test; that request in the list below comes from the float
  // icon methods.
  m.RequreFloatIcon();
  m.ShowFloatIcon();
  m.CloseFloatIcon();
  EXPECT_EQ(host->Take(),
            (Strings{"showWaterFallPatchAd(10003)", "closeWaterFallPatchAd(10003)", "showBanner(7)", "closeBanner(7)",
                     "showBanner(1200)", "showWaterFallFloatIconAd(1400)", "closeWaterFallFloatIconAd(1400)"}));
  // Leaves out the request traces, which have a test of their own, and keeps the lines written by
  // the individual methods.
  Strings plain;
  for (auto& l : Lines())
    if (l.rfind("E:", 0) != 0) plain.push_back(l);
  // The banner lines print the flag as it was before the change: False when banner 7 is shown,
  // True when it is closed, and False again for banner 1200.
  EXPECT_EQ(plain, (Strings{"显示贴片10003", "关闭贴片10003", "False刷新banner7", "True刷新banner7", "关闭banner7",
                            "False刷新banner1200", "打开悬浮icon", "关闭悬浮icon"}));
}

TEST_F(AdsMgrTest, PublisherServicesWithAHost) {
  auto host = Connect();
  host->answers["getWaterFallSetting"] = "{\"order\":[1,2]}";
  auto& m = Make();
  host->Take();
  Lines();
  EXPECT_EQ(m.getWaterFallSetting(1, 2), "{\"order\":[1,2]}");
  m.Jump(3);
  // Both values make the same host call, but 0 is logged as the privacy agreement and 2 as the age
  // notice.
  m.ShowPrivacyDialog(0);
  m.ShowPrivacyDialog(2);
  // A list of keys reaches the host as one bracketed argument with each string quoted.
  m.InitializeAds("initNativeAds", std::vector<std::string>{"a", "b"}, "o", 3, 4);
  m.ShowToast("Hi");  // not a phone: logged only
  m.ShowPay("Gem", "d", 1, 2);
  // Off a phone, payment and real-name leave no trace at all, neither a host call nor a log line.
  m.RealName();
  EXPECT_EQ(host->Take(), (Strings{"getWaterFallSetting(1,2)", "jump(3)", "showPrivacyDialog(0)",
                                   "showPrivacyDialog(2)", "initNativeAds([\"a\",\"b\"],\"o\",3,4)"}));
  EXPECT_EQ(Lines(), (Strings{"展示隐私协议0", "展示适龄提示2", "ShowToastHi"}));

  platform().android = true;
  // Taken just before the phone calls. The toast adds no class lookup, so the expected rise of 2
  // belongs to the other two.
  int lookups = host->classLookups;
  m.ShowToast("Hi");
  m.ShowPay("Gem", "d", 1, 2);
  m.RealName();
  EXPECT_EQ(host->Take(), (Strings{"showToast(\"Hi\")", "pay(\"Gem\",\"d\",1,2)", "verified()"}));
  EXPECT_EQ(host->classLookups, lookups + 2);  // payment and real-name fetch the activity afresh
}

TEST_F(AdsMgrTest, BackKeyHandsTheQuitToTheHostOrEndsTheGame) {
  for (bool byPlatform : {true, false}) {
    SCOPED_TRACE(byPlatform ? "hand-over" : "direct");
    // Key state and quit flag live in the fixture, so each pass begins with the key up and the
    // game running.
    AdsFixture f;
    auto host = f.Connect();
    auto& m = f.Make([&](AdsMgr& a) { a.isQuitByPlatform = byPlatform; });
    host->Take();
    f.Lines();
    f.engine.input.SetKey(KeyCode::Escape, true);
    f.engine.Step(0.02f);
    // A second step with the key still down must not repeat the hand-over, so exactly one
    // onQuitGame() is expected.
    f.engine.Step(0.02f);  // held, not pressed again
    EXPECT_EQ(host->Take(), byPlatform ? Strings{"onQuitGame()"} : Strings{});
    EXPECT_EQ(f.platform().quit, !byPlatform);
    EXPECT_FALSE(f.engine.log.Contains("onQuitGame===>>>True"));
    (void)m;
  }
  // With the back key handed to someone else, nothing happens here.
  auto host = Connect();
  Make([](AdsMgr& a) { a.isUpdateToQuit = false; });
  host->Take();
  engine.input.SetKey(KeyCode::Escape, true);
  engine.Step(0.02f);
  EXPECT_TRUE(host->Take().empty());
  EXPECT_FALSE(platform().quit);
}

TEST_F(AdsMgrTest, SecondManagerDestroysItselfAndTheFirstSurvivesSceneChanges) {
  engine.SetBuildList({{"A", nullptr}, {"B", nullptr}});
  engine.LoadSceneNow("A");
  auto host = Connect();
  auto& first = Make();
  // Marks this instance: a fresh manager would not carry the 2, so the later check proves that the
  // original survived the scene change.
  first.Count = 2;
  host->Take();
  EXPECT_EQ(first.gameObject().name, "SDKManager");
  EXPECT_EQ(AdsMgr::ins.get(), &first);

  engine.LoadSceneNow("B");
  auto& second = Make(nullptr, false);
  // Destruction has two stages: the object is flagged at once and freed by the next Step, so the
  // flag has to be read before stepping.
  EXPECT_TRUE(second.IsDestroyed());
  engine.Step(0.02f);  // `second` is freed from here on
  EXPECT_EQ(AdsMgr::ins.get(), &first);
  EXPECT_EQ(first.Count, 2);
  EXPECT_EQ(engine.Find("SDKManager"), &first.gameObject());
  EXPECT_TRUE(host->Take().empty());  // the copy ran no start-up step

  // Once the first is gone, the next one takes its place and starts again.
  engine.Destroy(first.gameObject());
  // AdsMgr::ins is checked after this step, once the destroyed manager has really gone.
  engine.Step(0.02f);
  EXPECT_FALSE(AdsMgr::ins);
  auto& third = Make();
  EXPECT_EQ(AdsMgr::ins.get(), &third);
  // The queue was emptied above, so its front is the first call of the third manager's own
  // start-up.
  EXPECT_EQ(host->Take().front(), "getChannel()");
  EXPECT_TRUE(engine.log.Contains("不要重复初始化!!"));
}

// Times (game seconds) at which automatic interstitials were asked for.
std::vector<double> AutoInterstitialTimes(test::AdsFixture& f, test::FakeHost& host, double seconds) {
  // Steps of 0.5 s add up without rounding in binary, so the times can be compared exactly. Taking
  // the calls after every step ties each request to the time of that step.
  std::vector<double> times;
  while (f.engine.time() < seconds) {
    f.engine.Step(0.5f);
    for (auto& c : host.Take())
      if (c == "showInterstitialAd(16)") times.push_back(f.engine.time());
  }
  return times;
}

// The first ad comes at 50 s whatever the interval. An interval of 30 then gives 80 and 110, with
// 140 past the 115 s limit; an interval of 0 keeps the period at 50 and gives 100. A record marked
// free still sets the period to 30 but stops the clock before the first ad.
TEST_F(AdsMgrTest, AutomaticInterstitialComesAt50SecondsThenAtTheSwitchInterval) {
  struct Case {
    const char* what;
    std::optional<OpenIdDescItem> record;
    std::vector<double> times;
    float periodAfter;
    bool clockRuns;
  };
  OpenIdDescItem every30;
  every30.interval = 30;
  OpenIdDescItem free;
  free.interval = 30;
  free.is_free = 1;
  OpenIdDescItem zero;
  std::vector<Case> cases = {
      {"interval 30", every30, {50, 80, 110}, 30, true},
      {"interval 0", zero, {50, 100}, 50, true},
      {"no record yet", std::nullopt, {50, 100}, 50, true},
      {"free of ads", free, {}, 30, false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    AdsFixture f;
    auto host = f.Connect();
    // Start-up is held back so that the switch record can be stored before the first engine step.
    auto& m = f.Make([](AdsMgr& a) { a.isAutoInsert = true; }, false);
    if (c.record) OAControl::ins().openIdDic.emplace()[OAControl::AutoInsertOpenId] = *c.record;
    EXPECT_EQ(AutoInterstitialTimes(f, *host, 115), c.times);
    EXPECT_EQ(m.InterstitialAdRefreshMaxTime, c.periodAfter);
    EXPECT_EQ(m.isRefreshInterstitial, c.clockRuns);
  }
}

TEST_F(AdsMgrTest, CorActionWaitsGameTimeAndClearErasesTheStore) {
  auto& m = Make();
  int ran = 0;
  m.StartRoutine(m.CorAction([&] { ++ran; }, 1.5f));
  // A null action must be accepted: its wait ends at 0.5 s, inside the first run below.
  m.StartRoutine(m.CorAction(nullptr, 0.5f));
  engine.RunFor(1.0, 0.02f);
  EXPECT_EQ(ran, 0);
  // Brings the total to 1.6 s, just past the 1.5 s wait that the first 1.0 s had not reached.
  engine.RunFor(0.6, 0.02f);
  EXPECT_EQ(ran, 1);

  // Two value types under unrelated keys, to show that Clear empties the whole store and not a
  // chosen set of entries.
  Prefs().SetInt("MONEY", 5000);
  Prefs().SetString("currentCamPos", "abc");
  m.Clear();
  EXPECT_TRUE(Prefs().Entries().empty());
}

TEST_F(AdsMgrTest, MoreGameButtonsOpenTheEmptyAddress) {
  // No manager or host is made here: the buttons go straight to the platform and open one address
  // per press.
  auto& g = engine.CreateObject("Menu").AddComponent<MoreGame>();
  g.More();
  g.Privacy();
  g.Rate();
  EXPECT_EQ(platform().openedUrls, (Strings{"", "", ""}));
}

}  // namespace
}  // namespace bh
