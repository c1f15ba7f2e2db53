/*
 * Pins down how the remote switch decides about ads, without a network. A JSON reply is parsed
 * into a record, and stored records then allow or refuse an ad and may set the automatic period.
 * Decision tests put records straight into the shared OAControl and read back its answers, times
 * and log lines. A replaceable clock lets cooldowns pass without waiting. The last tests cover
 * start-up without a host and a request without an ad manager, both of which must report an error.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "AdsTestSupport.h"

namespace bh {
namespace {

using Strings = std::vector<std::string>;
using std::chrono::seconds;

class SwitchTest : public ::testing::Test, public test::AdsFixture {
 protected:
  OAControl& Switch() { return OAControl::ins(); }
  void Store(const std::string& id, OpenIdDescItem item) {
    // The dictionary is an optional that has no value until Init runs, so it is created here on
    // first use. Storing an id again replaces its record.
    if (!Switch().openIdDic) Switch().openIdDic.emplace();
    (*Switch().openIdDic)[id] = std::move(item);
  }
};

TEST_F(SwitchTest, ParseReadsTheReplyMembers) {
  struct Case {
    const char* reply;
    bool stored;
    int id, isFree, isInTime;
    float interval;
    // True when the record is kept although its is_in_time could not be read, which logs an error.
    bool conversionError;
  };
  // Numbers may come as numeric strings, and null reads as 0. A missing or unreadable id, is_free
  // or interval rejects the whole reply, as 5.5 and true do for the integer members. is_in_time is
  // the exception: missing or unreadable, it becomes 0 with an error and the record is kept.
  const Case cases[] = {
      {R"({"data":{"id":18426,"is_free":0,"interval":30,"is_in_time":0}})", true, 18426, 0, 0, 30, false},
      {R"({"data":{"id":"7","is_free":"1","interval":"12.5","is_in_time":"1"}})", true, 7, 1, 1, 12.5f, false},
      {R"({"data":{"id":1,"is_free":0,"interval":30.0,"is_in_time":0},"extra":[1]})", true, 1, 0, 0, 30, false},
      {R"({"data":null})", true, 0, 0, 0, 0, false},
      {R"({"data":{"id":5,"is_free":0,"interval":10,"is_in_time":"x"}})", true, 5, 0, 0, 10, true},
      {R"({"data":{"id":5,"is_free":0,"interval":10}})", true, 5, 0, 0, 10, true},
      {R"({"data":{"id":5,"is_free":0,"interval":10,"is_in_time":null}})", true, 5, 0, 0, 10, false},
      {R"({"data":{"id":null,"is_free":null,"interval":null,"is_in_time":0}})", true, 0, 0, 0, 0, false},
      {R"({"data":{"id":"five","is_free":0,"interval":10,"is_in_time":0}})", false, 0, 0, 0, 0, false},
      {R"({"data":{"id":5,"is_free":0,"is_in_time":0}})", false, 0, 0, 0, 0, false},
      {R"({"data":{"id":5.5,"is_free":0,"interval":1,"is_in_time":0}})", false, 0, 0, 0, 0, false},
      {R"({"data":{"id":5,"is_free":true,"interval":1,"is_in_time":0}})", false, 0, 0, 0, 0, false},
      {R"({"data":7})", false, 0, 0, 0, 0, false},
      {R"({"nodata":{}})", false, 0, 0, 0, 0, false},
      {R"(<html>switch offline</html>)", false, 0, 0, 0, 0, false},
      {R"([1,2])", false, 0, 0, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    engine.log.Clear();
    std::optional<OpenIdDescItem> r = OAControl::ParseOpenIdStr(c.reply);
    // The reply is logged before it is parsed, so it is the first line even when parsing fails.
    // The Clear above is what makes front() belong to this case.
    EXPECT_EQ(engine.log.lines().front().text, c.reply);
    ASSERT_EQ(r.has_value(), c.stored);
    if (!r) {
      EXPECT_EQ(engine.log.lines().back().level, LogLevel::Error);
      continue;
    }
    EXPECT_EQ(r->id, c.id);
    EXPECT_EQ(r->is_free, c.isFree);
    EXPECT_EQ(r->is_in_time, c.isInTime);
    EXPECT_FLOAT_EQ(r->interval, c.interval);
    // Members the reply does not carry keep their defaults.
    EXPECT_EQ(r->show_limit, 0);
    EXPECT_FALSE(r->product_name || r->area);
    bool error = engine.log.lines().back().level == LogLevel::Error;
    EXPECT_EQ(error, c.conversionError);
  }
}

TEST_F(SwitchTest, AutoAdTakesThePeriodFromTheRecord) {
  struct Case {
    float interval;
    int isFree, isInTime;
    bool answer;
    float period;
    bool refresh;
    const char* logged;
  };
  // The record's interval replaces the caller's period only when it is above 0; otherwise the 50
  // passed in stands, while the log shows the raw value. A record with is_free 1 answers false and
  // turns refresh off, yet the period still becomes 30. is_in_time has no effect here.
  const Case cases[] = {
      {30, 0, 0, true, 30, true, "自动插屏,时间间隔：30"},
      {12.5f, 0, 0, true, 12.5f, true, "自动插屏,时间间隔：12.5"},
      {0, 0, 0, true, 50, true, "自动插屏,时间间隔：0"},
      // Not above 0 the automatic interstitial would fire every frame.
      {-5, 0, 0, true, 50, true, "自动插屏,时间间隔：-5"},
      {std::nanf(""), 0, 0, true, 50, true, "自动插屏,时间间隔：nan"},
      {0.5f, 0, 0, true, 0.5f, true, "自动插屏,时间间隔：0.5"},
      {1, 0, 0, true, 1, true, "自动插屏,时间间隔：1"},
      {30, 1, 0, false, 30, false, "QG,广告openId:18426 is_free:关闭"},
      {30, 0, 1, true, 30, true, "自动插屏,时间间隔：30"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.logged);
    OpenIdDescItem item;
    item.interval = c.interval;
    item.is_free = c.isFree;
    item.is_in_time = c.isInTime;
    Store(OAControl::AutoInsertOpenId, item);
    bool refresh = true;
    float period = 50;
    engine.log.Clear();
    EXPECT_EQ(Switch().IsShowAutoAd(OAControl::AutoInsertOpenId, refresh, period), c.answer);
    EXPECT_EQ(period, c.period);
    EXPECT_EQ(refresh, c.refresh);
    EXPECT_TRUE(engine.log.Contains(c.logged));
  }
}

TEST_F(SwitchTest, WithoutARecordAdsAreAllowedAndNothingChanges) {
  // With no dictionary yet the lookup must return null instead of reading an empty optional.
  EXPECT_EQ(Switch().GetOpenIdItem(OAControl::AutoInsertOpenId), nullptr);  // before any fetch
  bool refresh = true;
  float period = 42;
  EXPECT_TRUE(Switch().IsShowAutoAd(OAControl::AutoInsertOpenId, refresh, period));
  EXPECT_EQ(period, 42);
  EXPECT_TRUE(refresh);
  auto t0 = OAControl::Clock::now();
  // A frozen clock allows an exact comparison with the time stored below.
  Switch().now = [&] { return t0; };
  EXPECT_TRUE(Switch().IsShowAd("777"));
  // An allowed ad notes its time even when the id has no record, so a record that arrives later
  // has a start for its cooldown.
  EXPECT_EQ(Switch().lastTime.at("777"), t0);
}

TEST_F(SwitchTest, PlainAdCheckKeepsTheIntervalSince_TheLastAllowedAd) {
  auto t0 = OAControl::Clock::now();
  auto now = t0;
  Switch().now = [&] { return now; };
  Switch().lastTime["9"] = t0;
  OpenIdDescItem item;
  item.interval = 90;
  Store("9", item);
  struct Step {
    int at;
    bool answer;
  };
  // The interval is 90 s and the last ad was at 0. At 89.4 s, 89 whole seconds have passed and the
  // ad is refused; at 90.4 s it is allowed and the cooldown restarts there. So 179.4 s is 89 s
  // later and refused, and 180.4 s is 90 s later and allowed. Refusals must not move the stored
  // time, or the ad asked for at 90.4 s would count from 89.4 s.
  for (Step s : {Step{0, false}, Step{61, false}, Step{89, false}, Step{90, true}, Step{91, false}, Step{179, false},
                 Step{180, true}}) {
    now = t0 + seconds(s.at) + std::chrono::milliseconds(400);
    EXPECT_EQ(Switch().IsShowAd("9"), s.answer) << "at " << s.at << " s";
  }
  EXPECT_TRUE(engine.log.Contains("QG,广告openId:9 interval:冷却中"));
  EXPECT_EQ(Switch().lastTime.at("9"), now);
}

TEST_F(SwitchTest, PlainAdCheckHonoursBothSwitches) {
  OpenIdDescItem inTime;
  inTime.is_in_time = 1;
  Store("1", inTime);
  OpenIdDescItem isFree;
  isFree.is_free = 1;
  // Both switches are set on record 2, and the log below names is_free alone, so is_free is tested
  // first and ends the check.
  isFree.is_in_time = 1;
  Store("2", isFree);
  EXPECT_FALSE(Switch().IsShowAd("1"));
  EXPECT_FALSE(Switch().IsShowAd("2"));
  EXPECT_EQ(Lines(), (Strings{"QG,广告openId:1 is_in_time:关闭", "QG,广告openId:2 is_free:关闭"}));
  bool refresh = true;
  float period = 50;
  EXPECT_TRUE(Switch().IsShowAutoAd("1", refresh, period));  // the auto check ignores is_in_time
}

TEST_F(SwitchTest, GetSubSecondsIsTheAbsoluteWholeSeconds) {
  auto t = OAControl::Clock::now();
  // 90.9 s gives 90: the fraction is dropped, not rounded, and the order of the two times does not
  // matter.
  EXPECT_EQ(OAControl::GetSubSeconds(t, t + std::chrono::milliseconds(90900)), 90);
  EXPECT_EQ(OAControl::GetSubSeconds(t + std::chrono::milliseconds(90900), t), 90);
  EXPECT_EQ(OAControl::GetSubSeconds(t, t), 0);
}

TEST_F(SwitchTest, InitFetchesRegisteredIdsOnceAndAnEmptyHostFailsLoudly) {
  // The default settings name no switch host.
  Make();
  EXPECT_TRUE(Switch().isInit);
  // Init creates the dictionary even when the fetch fails, so "fetched nothing" differs from
  // "never initialised".
  EXPECT_TRUE(Switch().openIdDic.has_value());
  EXPECT_TRUE(Switch().openIdDic->empty());
  EXPECT_TRUE(engine.log.ContainsError("OAControl: no switch service host is set (ads.switchHost)"));
  // Lines() hands over the lines so far and starts afresh, so the next call sees just what the
  // second Init logs.
  Lines();
  Switch().Init();
  EXPECT_EQ(Lines(), Strings{"不要重复初始化!!"});
}

TEST_F(SwitchTest, ARequestWithoutAnAdManagerFailsWithALoggedError) {
  auto settings = std::make_shared<Settings>();
  // A host has to be set, or the request would fail earlier for the lack of one and not for the
  // lack of a manager.
  settings->Set(setting::kSwitchHost, "127.0.0.1:1");
  engine.SetService<SettingsService>(settings);
  std::string failed;
  // The failure handler runs before the call returns, so the message can be checked at once
  // without stepping the engine.
  Switch().requestAdOpen("18426", nullptr, [&](const std::string& e) { failed = e; });
  EXPECT_EQ(failed, "OAControl: no ad manager to carry the switch request");
}

}  // namespace
}  // namespace bh
