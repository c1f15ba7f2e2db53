/*
 * Sends host callbacks to an ad manager and checks which registered actions run, what is logged
 * and which calls go back to the host. Game code registers an action with a request; a JSON
 * payload then names an ad id in "param", and the manager looks the action up by that id. The
 * fixture connects a recording host, starts the manager and drops the start-up traffic, so each
 * test sees only what it caused. The last test checks callback records without a manager.
 */
#include <gtest/gtest.h>

#include "AdsTestSupport.h"
#include "ads/callBcakState.h"
#include "ads/loginOrRealNameCallBackInfo.h"

namespace bh {
namespace {

using Strings = std::vector<std::string>;

// Both arguments go into the JSON unescaped, so they must hold no quotes or backslashes.
std::string Payload(const std::string& param, const std::string& type = "interstitial") {
  return "{\"type\":\"" + type + "\",\"param\":\"" + param + "\",\"msg\":\"m\"}";
}

class CallbacksTest : public ::testing::Test, public test::AdsFixture {
 protected:
  // The host is connected before the manager is made, so the start-up step already finds it.
  // Take() and Lines() then discard what start-up called and logged, which the exact list
  // comparisons below depend on.
  void SetUp() override {
    host = Connect();
    mgr = &Make();
    host->Take();
    Lines();
  }
  // Delivered between frames, as the host's messages are.
  void Send(const std::string& method, const std::string& payload) {
    engine.SendMessageTo("SDKManager", method, payload);
    engine.Step(0.02f);
  }
  std::shared_ptr<test::FakeHost> host;
  // Not owned: the component lives in the fixture's engine.
  AdsMgr* mgr = nullptr;
};

// Uses Reply() instead of Send() so that the payload passes through the host bridge's own queue.
TEST_F(CallbacksTest, CloseRunsTheInterstitialActionOnceThroughTheBridgeQueue) {
  int a = 0;
  mgr->RequestInterstitialAd([&] { ++a; });
  host->Reply("onAdClose", Payload("16"));
  EXPECT_EQ(a, 0);  // queued until the frame's end, delivered at the next frame's start
  engine.Step(0.02f);
  engine.Step(0.02f);
  EXPECT_EQ(a, 1);
  EXPECT_TRUE(engine.log.Contains("KVvorta_onAdClose:" + Payload("16")));
  Send("onAdClose", Payload("16"));
  EXPECT_EQ(a, 1);
  EXPECT_TRUE(mgr->onAdCloseDic.count(16) && !mgr->onAdCloseDic.at(16));  // key kept, action absent
}

// One request registers the action for both failure and close. Failure leaves it in place, so two
// failures and a close give 1, 2, 3.
TEST_F(CallbacksTest, FailureRunsAndKeepsTheActionSoALaterCloseRunsItAgain) {
  int a = 0;
  mgr->RequestInterstitialAd([&] { ++a; });
  Send("onAdFailed", Payload("16"));
  EXPECT_EQ(a, 1);
  Send("onAdFailed", Payload("16"));
  EXPECT_EQ(a, 2);
  Send("onAdClose", Payload("16"));
  EXPECT_EQ(a, 3);
  EXPECT_FALSE(engine.log.Contains("ShowToastNo advertising"));
}

TEST_F(CallbacksTest, CompleteRunsTheRewardAndReopensTheGateEveryTime) {
  int a = 0;
  mgr->RequestRewardVideoAd([&] { ++a; });
  EXPECT_FALSE(mgr->isRequestAble);
  // Drops the lines logged by the request, so the list below starts with the callback.
  Lines();
  Send("onAdComplete", Payload("101", "reward"));
  EXPECT_EQ(a, 1);
  EXPECT_TRUE(mgr->isRequestAble);
  // Order matters here: the raw payload, its type, param and msg, then four error-level lines,
  // which Lines() marks with "E:".
  EXPECT_EQ(Lines(), (Strings{"KVvorta_onAdComplete:" + Payload("101", "reward"), "KV :reward", "KV :101", "KV :m",
                              "E:===>>>101", "E:===>>>1", "E:===>>>2", "E:===>>>3"}));
  Send("onAdComplete", Payload("101", "reward"));
  EXPECT_EQ(a, 2);
}

TEST_F(CallbacksTest, RewardFailureShowsTheToastAndRunsNothing) {
  int a = 0;
  mgr->RequestRewardVideoAd([&] { ++a; });
  Lines();
  Send("onAdFailed", Payload("101", "reward"));
  EXPECT_EQ(a, 0);
  EXPECT_EQ(Lines(), (Strings{"KVvorta_onAdFailed:" + Payload("101", "reward"), "ShowToastNo advertising"}));
  // Only the exact decimal text of the reward id counts as the reward video.
  for (const char* p : {"0101", " 101"}) {
    // Lines() has just emptied the log, so a toast found here could come only from these payloads.
    Send("onAdFailed", Payload(p, "reward"));
    EXPECT_FALSE(engine.log.Contains("ShowToastNo advertising")) << p;
  }
}

TEST_F(CallbacksTest, ParamConversionAndBadPayloads) {
  int a = 0;
  mgr->RequestInterstitialAd([&] { ++a; });
  struct Case {
    const char* payload;
    int runs;
  };
  // The param must convert as a whole: surrounding spaces and a plus sign pass, while trailing
  // letters, a missing member or a value beyond 32 bits run nothing. Text that isn't a JSON
  // object, such as an array, is dropped the same way.
  const Case cases[] = {
      {"{\"param\":\"abc\"}", 0},
      {"{\"param\":\"16x\"}", 0},
      {"{\"type\":\"interstitial\"}", 0},
      {"not json at all", 0},
      {"[\"16\"]", 0},
      {"{\"param\":\"99999999999\"}", 0},
      {"{\"param\":\" +16 \"}", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.payload);
    a = 0;
    // Registers a fresh action under 16 each round, so a count of 0 means the payload was refused
    // and not that the action was missing.
    mgr->onAdFailedDic[16] = [&] { ++a; };
    Lines();
    Send("onAdFailed", c.payload);
    EXPECT_EQ(a, c.runs);
    EXPECT_EQ(Lines().front(), std::string("KVvorta_onAdFailed:") + c.payload);
    // Neither a refused payload nor a delivered failure removes the entry.
    EXPECT_EQ(mgr->onAdFailedDic.count(16), 1u);
  }
}

TEST_F(CallbacksTest, ShowRunsOnlyWhatGameCodePutThereAndKeepsIt) {
  int a = 0;
  mgr->RequestInterstitialAd([&] { ++a; });
  Send("onAdShow", Payload("16"));
  EXPECT_EQ(a, 0);
  mgr->onAdShowDic[16] = [&] { a += 10; };
  Send("onAdShow", Payload("16"));
  Send("onAdShow", Payload("16"));
  EXPECT_EQ(a, 20);
}

// The action registers a new one under the same id while it is running. If the slot were cleared
// after the call instead of before it, the inner action would be lost and chained would stay 0.
TEST_F(CallbacksTest, CloseActionThatRequestsAgainKeepsItsNewRegistration) {
  int chained = 0;
  mgr->RequestInterstitialAd([&] { mgr->RequestInterstitialAd([&] { ++chained; }); });
  Send("onAdClose", Payload("16"));
  Send("onAdClose", Payload("16"));
  EXPECT_EQ(chained, 1);
}

TEST_F(CallbacksTest, LogOnlyCallbacks) {
  Send("onAdClick", "<not json>");
  Send("onAdReady", Payload("16"));
  Send("paySuccess", "{\"param\":\"7\",\"msg\":\"ok\"}");
  Send("payFailed", "{\"msg\":\"declined\"}");
  Send("payCancel", "oops");
  Strings lines = Lines();
  // A click logs its payload unparsed, so bad JSON raises no error there. The payment callbacks do
  // parse: a missing param logs as empty text, and a payload that isn't an object logs an error.
  EXPECT_EQ(lines, (Strings{"KVvorta_onAdClick:<not json>", Payload("16"),
                            "KV_LOG_paySuccess : {\"param\":\"7\",\"msg\":\"ok\"}", "KV :7", "KV :ok",
                            "KV_LOG_payFailed : {\"msg\":\"declined\"}", "KV :", "KV :declined",
                            "KV_LOG_payCancel : oops", "E:KV :payment payload is not a JSON object"}));
  EXPECT_TRUE(host->Take().empty());
}

TEST_F(CallbacksTest, AnalyticsReportsTheFirstMatchingRow) {
  mgr->tdDataItems = {{TDDataType{1}, "level_start"}, {TDDataType{2}, "first_kind2"}, {TDDataType{2}, "second_kind2"}};
  mgr->ReportTalkingDataEvent(TDDataType{2}, "lv3");
  mgr->ReportTalkingDataEvent(TDDataType{1});
  mgr->ReportTalkingDataEvent(TDDataType{9}, "dropped");
  // Type 2 has two rows and the first wins; type 9 has none, so nothing reaches the host. Leaving
  // out the second argument sends "1:1".
  EXPECT_EQ(host->Take(), (Strings{"tdEvent(\"first_kind2\",\"lv3\")", "tdEvent(\"level_start\",\"1:1\")"}));
}

TEST(CallbackRecords, LoginResultCodesAndRecord) {
  EXPECT_EQ(callBcakState::CODE_INIT_SDK_ACTIVITY_SUCCESS, 101);
  EXPECT_EQ(callBcakState::CODE_VERIFIED_FAILED_STOP_GAME, 411);
  auto info = loginOrRealNameCallBackInfo::FromJson("{\"code\":401,\"msg\":\"成年\"}");
  ASSERT_TRUE(info);
  // The JSON number 401 is kept as text, while a bare 401 is not an object and gives no record.
  EXPECT_EQ(info->code, "401");
  EXPECT_EQ(info->msg, "成年");
  EXPECT_FALSE(loginOrRealNameCallBackInfo::FromJson("401"));
}

}  // namespace
}  // namespace bh
