/*
 * Checks which preferences a Statistic component and Data::SaveData leave behind, using an
 * in-memory store that the fixture hands to the engine before each test. Tests act through the
 * component or the static call, then read the same store back and compare its save counter.
 */
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/MemoryPrefs.h"
#include "progress/Data.h"
#include "progress/Statistic.h"

namespace bh {
namespace {

class StatisticTest : public ::testing::Test {
 protected:
  void SetUp() override { engine.SetPreferenceStore(store); }
  // The tests read the store right after this returns, with no frame stepped, so the defaults must
  // be written by the time EndConstruction is done.
  void CreateStatistic() {
    engine.BeginConstruction();
    engine.CreateObject("Statistic").AddComponent<Statistic>();
    engine.EndConstruction();
  }
  Engine engine;
  std::shared_ptr<MemoryPreferenceStore> store = std::make_shared<MemoryPreferenceStore>();
};

TEST_F(StatisticTest, EmptyStoreGetsExactlyTheTwentyDefaultsAndASave) {
  CreateStatistic();
  std::vector<std::pair<std::string, int>> got;
  for (auto& e : store->Entries()) {
    EXPECT_EQ(e.kind, PreferenceStore::Kind::Int) << e.key;
    got.emplace_back(e.key, e.intValue);
  }
  std::vector<std::pair<std::string, int>> want = {{"AK47AMMO", 20},    {"AK47POWER", 20},    {"CharacterUnlock", 0},
                                                   {"Character", 0},    {"HANDGUNAMMO", 20},  {"HANDGUNPOWER", 20},
                                                   {"HP", 100},         {"KillLeft", 0},      {"LEVEL", 1},
                                                   {"M416AMMO", 20},    {"M416POWER", 20},    {"MONEY", 0},
                                                   {"PlayTime", 0},     {"PlayerHP", 100},    {"PlayerPower", 100},
                                                   {"SHOTGUNAMMO", 20}, {"SHOTGUNPOWER", 20}, {"SOUL", 0},
                                                   {"STAMINA", 100},    {"Story", 0}};
  // Only the expected list is sorted, so Entries() has to come back in byte order of the keys:
  // "Character" before "CharacterUnlock", "PlayTime" before "PlayerHP".
  std::sort(want.begin(), want.end());
  EXPECT_EQ(got, want);
  // Twenty writes, one save.
  EXPECT_EQ(store->saveCount, 1);
}

TEST_F(StatisticTest, PresentKeysKeepWhateverTheyHoldAndSaveIsAlwaysRequested) {
  store->SetInt("MONEY", 5000);
  store->SetString("LEVEL", "odd");  // even a value of another kind stays
  CreateStatistic();
  EXPECT_EQ(store->GetInt("MONEY"), 5000);
  EXPECT_EQ(store->GetString("LEVEL"), "odd");
  EXPECT_EQ(store->GetInt("HP"), 100);
  CreateStatistic();  // nothing absent any more, but it still saves
  EXPECT_EQ(store->saveCount, 2);
  // After an erase the next one brings the defaults back.
  store->DeleteAll();
  CreateStatistic();
  EXPECT_EQ(store->GetInt("LEVEL"), 1);
  EXPECT_EQ(store->Entries().size(), 20u);
}

TEST_F(StatisticTest, SaveDataKeepsTheBestStarsAndTheLatestFlagWithoutSaving) {
  Data::SaveData(3, true, 2);
  EXPECT_EQ(store->GetInt("isFinished3"), 1);
  EXPECT_EQ(store->GetInt("startsCount3"), 2);
  // A worse replay: the flag drops from 1 to 0, while the stars stay at max(2, 1) = 2.
  Data::SaveData(3, false, 1);
  // The fallback 9 tells a stored 0 from a missing key.
  EXPECT_EQ(store->GetInt("isFinished3", 9), 0);
  EXPECT_EQ(store->GetInt("startsCount3"), 2);
  Data::SaveData(3, false, 3);
  EXPECT_EQ(store->GetInt("startsCount3"), 3);

  Data::SaveData(12, false, 0);
  // Zero stars on a first result must still create the key.
  EXPECT_TRUE(store->HasKey("startsCount12"));
  EXPECT_EQ(store->GetInt("startsCount12", 9), 0);
  EXPECT_FALSE(store->HasKey("isFinished1"));  // "12" is its own key, not "1" + "2"
  EXPECT_EQ(store->saveCount, 0);
}

}  // namespace
}  // namespace bh
