/*
 * Checks the prize from its random draw to the stored currency, and the label that displays the
 * money. A prize draws its gold and souls in its first frame from the stored play time, may be
 * doubled once, and adds the amounts to the store on each save. Most tests step one frame and then
 * overwrite the drawn amounts with known ones, so the sums can be checked exactly.
 */
#include <gtest/gtest.h>

#include <climits>

#include "campaign/MoneyUpdate.h"
#include "campaign/Prize.h"
#include "platform/engine/MemoryPrefs.h"
#include "support/TestSupport.h"

namespace bh {
namespace {

class RewardsTest : public ::testing::Test {
 protected:
  Prize& OpenPrize() {
    // Both labels are assigned before construction ends and the first frame runs, so the prize has
    // them when it first writes its amounts.
    engine.BeginConstruction();
    auto& p = engine.CreateObject("prize").AddComponent<Prize>();
    p.goldnumber = engine.CreateObject("gold").AddComponent<Text>();
    p.soulnumber = engine.CreateObject("souls").AddComponent<Text>();
    engine.EndConstruction();
    engine.Step(0.02f);
    return p;
  }
  Engine engine;
};

TEST_F(RewardsTest, RewardRangesFollowPlayTime) {
  struct Case {
    bool stored;
    int playTime;
    int goldMin, goldMax, soulMin, soulMax;
  };
  // With play time t, gold runs from 10 * t to 500 * t - 1 and souls from 10 * t to 50 * t - 1, so
  // 2 gives 20 to 999 and 20 to 99. An absent key counts as 1, whereas a stored 0 pays nothing.
  for (Case c : {Case{false, 0, 10, 499, 10, 49}, Case{true, 0, 0, 0, 0, 0}, Case{true, 2, 20, 999, 20, 99}}) {
    int goldLo = INT_MAX, goldHi = INT_MIN, soulLo = INT_MAX, soulHi = INT_MIN;
    for (int i = 0; i < 400; ++i) {
      Engine e;
      // Seeds 0 to 399 make the draws repeatable. The seed must be set before the Step that draws.
      e.random.InitState(i);
      if (c.stored) e.prefs().SetInt("PlayTime", c.playTime);
      auto& p = e.CreateObject("prize").AddComponent<Prize>();
      e.Step(0.02f);
      goldLo = std::min(goldLo, p.goldprize);
      goldHi = std::max(goldHi, p.goldprize);
      soulLo = std::min(soulLo, p.soulprize);
      soulHi = std::max(soulHi, p.soulprize);
    }
    SCOPED_TRACE("PlayTime " + (c.stored ? std::to_string(c.playTime) : std::string("absent")));
    EXPECT_GE(goldLo, c.goldMin);
    EXPECT_LE(goldHi, c.goldMax);
    EXPECT_GE(soulLo, c.soulMin);
    EXPECT_LE(soulHi, c.soulMax);
    // The draws spread over the range rather than sticking to one end.
    EXPECT_LE(goldLo, c.goldMin + (c.goldMax - c.goldMin) / 10);
    // For gold from 10 to 499 a tenth of the range is 48, so the lowest draw must be at most 58
    // and the highest at least 451.
    EXPECT_GE(goldHi, c.goldMax - (c.goldMax - c.goldMin) / 10);
    // Souls get a wider margin because their range is short: from 10 to 49 a fifth is 7, which
    // allows 17 and 42.
    EXPECT_LE(soulLo, c.soulMin + (c.soulMax - c.soulMin) / 5);
    EXPECT_GE(soulHi, c.soulMax - (c.soulMax - c.soulMin) / 5);
  }
}

TEST_F(RewardsTest, ZeroPlayTimePaysNothing) {
  engine.prefs().SetInt("PlayTime", 0);
  engine.prefs().SetInt("MONEY", 500);
  auto& p = OpenPrize();
  p.Double();
  p.Save();
  EXPECT_EQ(p.goldprize, 0);
  EXPECT_EQ(p.soulprize, 0);
  EXPECT_EQ(engine.prefs().GetInt("MONEY"), 500);
  // The default of -1 shows that Save wrote the key even though it added nothing.
  EXPECT_EQ(engine.prefs().GetInt("SOUL", -1), 0);
}

TEST_F(RewardsTest, DoublesOnceAndEverySavePaysWhatIsShown) {
  engine.prefs().SetInt("MONEY", 500);
  auto& p = OpenPrize();
  p.goldprize = 120;
  p.soulprize = 30;
  p.Save();
  EXPECT_EQ(engine.prefs().GetInt("MONEY"), 620);
  EXPECT_EQ(engine.prefs().GetInt("SOUL"), 30);
  EXPECT_EQ(static_cast<MemoryPreferenceStore&>(engine.prefs()).saveCount, 1);
  p.Double();
  // The second call must change nothing, or the gold would be 480.
  p.Double();
  EXPECT_TRUE(p.doubletime);
  EXPECT_EQ(p.goldprize, 240);
  EXPECT_EQ(p.soulprize, 60);
  EXPECT_EQ(engine.prefs().GetInt("MONEY"), 620);  // doubling alone pays nothing
  engine.Step(0.02f);
  EXPECT_EQ(engine.Find("gold")->GetComponent<Text>()->text, "240");
  EXPECT_EQ(engine.Find("souls")->GetComponent<Text>()->text, "60");
  p.Save();
  // Saving does not use up the prize: 620 + 240 = 860 gold, and 30 + 60 = 90 souls.
  EXPECT_EQ(engine.prefs().GetInt("MONEY"), 860);
  EXPECT_EQ(engine.prefs().GetInt("SOUL"), 90);
}

TEST_F(RewardsTest, CurrencyStopsAtTheTopOfItsRangeInsteadOfWrapping) {
  engine.prefs().SetInt("MONEY", INT_MAX - 10);
  auto& p = OpenPrize();
  // Doubled, this is 3000000000, above INT_MAX at 2147483647, so both the doubling and the later
  // addition have to stop at the limit.
  p.goldprize = 1500000000;
  p.soulprize = 0;
  p.Double();
  EXPECT_EQ(p.goldprize, INT_MAX);
  p.Save();
  EXPECT_EQ(engine.prefs().GetInt("MONEY"), INT_MAX);
}

TEST_F(RewardsTest, MoneyLabelFollowsTheStoreFromTheNextFrame) {
  auto& label = engine.CreateObject("label").AddComponent<Text>();
  auto& m = engine.CreateObject("money").AddComponent<MoneyUpdate>();
  m.Money = label;
  engine.Step(0.02f);
  EXPECT_EQ(label.text, "0");
  engine.prefs().SetInt("MONEY", 620);
  // Writing to the store does not touch the label; it is refreshed when a frame runs.
  EXPECT_EQ(label.text, "0");
  engine.Step(0.02f);
  EXPECT_EQ(label.text, "620");
  EXPECT_EQ(m.gold, 620);
}

}  // namespace
}  // namespace bh
