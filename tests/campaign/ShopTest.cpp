/*
 * Runs the upgrade screen and the character spawner in an Engine whose preference store lives in
 * memory. A test writes keys such as MONEY, SOUL or CharacterUnlock, builds the scene, calls a
 * button's method, then checks the store for what was kept and the label texts for what is shown.
 * The screen works from copies that it refreshes each frame, so values written after it has opened
 * need another Step before a button sees them. The spawner tests follow the stored Character
 * number from the store to the object that appears in the scene.
 */
#include <gtest/gtest.h>

#include "campaign/CharacterChoose.h"
#include "campaign/CharacterSelect.h"
#include "campaign/StatusControl.h"
#include "platform/engine/MemoryPrefs.h"
#include "support/TestSupport.h"

namespace bh {
namespace {

class ShopTest : public ::testing::Test {
 protected:
  // The upgrade screen with every label wired, as the shop scene builds it.
  StatusControl& OpenShop() {
    engine.BeginConstruction();
    auto& obj = engine.CreateObject("Status");
    auto& s = obj.AddComponent<StatusControl>();
    auto label = [&](const std::string& name) {
      auto& t = engine.CreateObject(name).AddComponent<Text>();
      // A marker text: a label that still reads "scene" was not written by the screen.
      t.text = "scene";
      return Ref<Text>(t);
    };
    s.Health = label("Health");
    s.Power = label("Power");
    s.money = label("money");
    s.soul = label("soul");
    for (int k = 1; k <= 21; ++k) *s.AxeLabel(k) = label("axe" + std::to_string(k));
    // Equip labels start at 0 and axe labels at 1, because character 0 can be equipped but has no
    // unlock label.
    for (int k = 0; k <= 21; ++k) *s.EquipLabel(k) = label("equip" + std::to_string(k));
    engine.EndConstruction();
    // One frame, so the labels and the screen's copies reflect the store before the test acts.
    engine.Step(0.02f);
    return s;
  }
  std::string Label(const std::string& name) { return engine.Find(name)->GetComponent<Text>()->text; }
  // The unlikely fallback tells a key that was never written from a stored 0.
  int Stored(const std::string& key) { return engine.prefs().GetInt(key, -12345); }
  // A running count, so tests that reset the store compare it with a value taken just before the
  // action.
  int Saves() { return static_cast<MemoryPreferenceStore&>(engine.prefs()).saveCount; }
  // Leaves the screen: every object goes, and the store starts empty.
  void Reset() {
    // Label() finds objects by name, so the old screen has to be gone before the next OpenShop()
    // creates the same names again. The store is cleared last, which also drops anything written
    // during that final frame.
    for (GameObject* o : engine.AllActiveObjects()) engine.Destroy(*o);
    engine.Step(0.02f);
    engine.prefs().DeleteAll();
  }

  Engine engine;
};

TEST_F(ShopTest, FreshStoreShowsDefaultsAndEquipsCharacterZero) {
  OpenShop();
  EXPECT_EQ(Label("Health"), "100");
  EXPECT_EQ(Label("Power"), "100");
  EXPECT_EQ(Label("money"), "0");
  EXPECT_EQ(Label("soul"), "0");
  EXPECT_EQ(Label("equip0"), "EQUIPPED");
  for (int k = 1; k <= 21; ++k) {
    EXPECT_EQ(Label("equip" + std::to_string(k)), "EQUIP");
    EXPECT_EQ(Label("axe" + std::to_string(k)), "scene");
  }
}

TEST_F(ShopTest, UpgradesCostAThousandAndStopShortOfIt) {
  struct Case {
    int money;
    int purchases;  // tried twice each
    int moneyAfter, counterAfter;
  };
  // A purchase takes 1000 and adds 10 to a counter that starts at 100. From 1999 the first call
  // leaves 999 and 110, and the second is refused; from 2000 both succeed, giving 0 and 120.
  for (Case c : {Case{1999, 1, 999, 110}, Case{1000, 1, 0, 110}, Case{999, 0, 999, 100}, Case{2000, 2, 0, 120}}) {
    for (bool health : {true, false}) {
      Reset();
      engine.prefs().SetInt("MONEY", c.money);
      auto& s = OpenShop();
      int savesBefore = Saves();
      health ? s.HPUP() : s.PowerUP();
      engine.Step(0.02f);  // the check uses the copy refreshed each frame
      health ? s.HPUP() : s.PowerUP();
      const char* key = health ? "HP" : "STAMINA";
      SCOPED_TRACE(std::string(key) + " from " + std::to_string(c.money));
      EXPECT_EQ(Stored("MONEY"), c.moneyAfter);
      // With 999 nothing is bought and the key may be absent, so the fallback of 100 stands for
      // the untouched counter.
      EXPECT_EQ(engine.prefs().GetInt(key, 100), c.counterAfter);
      // Each purchase saves once, and a refused one does not save.
      EXPECT_EQ(Saves() - savesBefore, c.purchases);
      engine.Step(0.02f);
      EXPECT_EQ(Label(health ? "Health" : "Power"), std::to_string(c.counterAfter));
      EXPECT_EQ(Label("money"), std::to_string(c.moneyAfter));
    }
  }
}

// The counters have no upper limit, but they stop at the 32-bit edge
// instead of wrapping to a negative health, as the currencies do.
TEST_F(ShopTest, UpgradesHoldAtTheEdgeOfTheIntRange) {
  for (const char* key : {"HP", "STAMINA"}) {
    Reset();
    engine.prefs().SetInt("MONEY", 5000);
    // Adding the usual 10 would pass the limit by 5, so the counter stops at INT32_MAX. The full
    // 1000 is still charged, taking 5000 to 4000.
    engine.prefs().SetInt(key, INT32_MAX - 5);
    auto& s = OpenShop();
    std::string(key) == "HP" ? s.HPUP() : s.PowerUP();
    EXPECT_EQ(engine.prefs().GetInt(key), INT32_MAX) << key;
    EXPECT_EQ(Stored("MONEY"), 4000) << key;
  }
}

TEST_F(ShopTest, UnlockChargesThePriceAndSetsTheLevelToTheBoughtNumber) {
  struct Case {
    int souls, unlockBefore, request;
    bool bought;
    int soulsAfter, unlockAfter;
  };
  // The pairs sit on both sides of a price: 900 souls buy number 1 and 899 do not, and 999900 buy
  // number 21 while 999899 do not. Requests 0, 22 and -1 lie outside 1 to 21, so even ten million
  // souls change nothing.
  std::vector<Case> cases = {
      {900, 0, 1, true, 0, 1},
      {899, 0, 1, false, 899, 0},
      {999900, 0, 21, true, 0, 21},
      {999899, 0, 21, false, 999899, 0},
      {100000, 5, 2, true, 93100, 2},  // a lower number lowers the level and charges again
      {10000000, 3, 0, false, 10000000, 3},
      {10000000, 3, 22, false, 10000000, 3},
      {10000000, 3, -1, false, 10000000, 3},
  };
  for (const Case& c : cases) {
    Reset();
    engine.prefs().SetInt("SOUL", c.souls);
    engine.prefs().SetInt("CharacterUnlock", c.unlockBefore);
    auto& s = OpenShop();
    SCOPED_TRACE("unlock " + std::to_string(c.request) + " with " + std::to_string(c.souls));
    int savesBefore = Saves();
    s.Unlock(c.request);
    // The request is remembered even when it is refused.
    EXPECT_EQ(s.unlockreq, c.request);
    EXPECT_EQ(Stored("SOUL"), c.soulsAfter);
    EXPECT_EQ(Stored("CharacterUnlock"), c.unlockAfter);
    EXPECT_EQ(Saves() - savesBefore, c.bought ? 1 : 0);
    // Only 1 to 21 have an axe label. It reads UNLOCKED after a purchase, or when the earlier
    // level already covered the number.
    if (c.request >= 1 && c.request <= 21) {
      EXPECT_EQ(Label("axe" + std::to_string(c.request)),
                c.bought || c.request <= c.unlockBefore ? "UNLOCKED" : "scene");
    }
  }
}

TEST_F(ShopTest, OpeningMarksUnlockedCharactersAndBuyingFiveOpensOneToFive) {
  engine.prefs().SetInt("CharacterUnlock", 3);
  auto& s = OpenShop();
  EXPECT_EQ(Label("axe3"), "UNLOCKED");
  EXPECT_EQ(Label("axe4"), "scene");
  // Exactly the price of number 5. The Step after it lets the screen pick up the new amount before
  // Unlock checks it.
  engine.prefs().SetInt("SOUL", 39900);
  engine.Step(0.02f);
  s.Unlock(5);
  engine.Step(0.02f);
  EXPECT_EQ(s.unlock, 5);
  // Number 4 was never bought itself; it is allowed because the level is now 5 and covers every
  // number up to that.
  s.Choose(4);
  EXPECT_EQ(Stored("Character"), 4);
  engine.Step(0.02f);
  EXPECT_EQ(Label("equip4"), "EQUIPPED");
  EXPECT_EQ(Label("equip0"), "EQUIP");
}

TEST_F(ShopTest, ChooseStoresOnlyUnlockedCharacters) {
  engine.prefs().SetInt("CharacterUnlock", 5);
  auto& s = OpenShop();
  s.Choose(3);
  EXPECT_EQ(Stored("Character"), 3);
  EXPECT_EQ(Saves(), 1);
  // One above the level of 5, the highest character, and a number below the range.
  for (int refused : {6, 21, -1}) {
    s.Choose(refused);
    EXPECT_EQ(s.character, refused);  // until the next refresh
    EXPECT_EQ(Stored("Character"), 3);
    engine.Step(0.02f);
    EXPECT_EQ(s.character, 3);
    EXPECT_EQ(Label("equip3"), "EQUIPPED");
    // There is no label for -1 to look up.
    if (refused >= 0) {
      EXPECT_EQ(Label("equip" + std::to_string(refused)), "EQUIP");
    }
  }
  EXPECT_EQ(Saves(), 1);
}

// ---- characters ---------------------------------------------------------------

class CharacterTest : public ::testing::Test {
 protected:
  // Builds a spawner with 22 templates tagged "Player", so tests can find and count what was
  // spawned by tag. It takes no Step itself: the spawn happens in the caller's next frame.
  CharacterSelect& Spawner() {
    engine.BeginConstruction();
    auto& point = engine.CreateObject("spawn");
    point.transform().SetPosition({4, 1, -2});
    point.transform().SetEulerAngles({0, 90, 0});
    auto& sel = engine.CreateObject("select").AddComponent<CharacterSelect>();
    for (int k = 0; k <= 21; ++k)
      *sel.CharTemplate(k) = Template{"Char" + std::to_string(k), {}, {}, "Player", [](GameObject&) {}};
    sel.spawnpoint = &point.transform();
    engine.EndConstruction();
    return sel;
  }
  Engine engine;
};

TEST_F(CharacterTest, SpawnsTheStoredCharacterAtTheSpawnPoint) {
  struct Case {
    bool stored;
    int character;
    const char* expected;  // nullptr: nothing spawns
  };
  // No stored value means character 0, and 21 is the last template. 22 and -1 have no template, so
  // nothing spawns.
  for (Case c : {Case{false, 0, "Char0(Clone)"}, Case{true, 21, "Char21(Clone)"}, Case{true, 22, nullptr},
                 Case{true, -1, nullptr}}) {
    // A separate engine for each row keeps players and stored values from carrying over to the
    // next.
    Engine e;
    if (c.stored) e.prefs().SetInt("Character", c.character);
    e.BeginConstruction();
    auto& point = e.CreateObject("spawn");
    point.transform().SetPosition({4, 1, -2});
    point.transform().SetEulerAngles({0, 90, 0});
    auto& sel = e.CreateObject("select").AddComponent<CharacterSelect>();
    for (int k = 0; k <= 21; ++k)
      *sel.CharTemplate(k) = Template{"Char" + std::to_string(k), {}, {}, "Player", [](GameObject&) {}};
    sel.spawnpoint = &point.transform();
    auto& earlier = e.CreateObject("earlier");
    sel.player = &earlier;  // the scene's own reference stays when nothing spawns
    e.EndConstruction();
    e.Step(0.02f);
    SCOPED_TRACE("character " + std::to_string(c.character));
    // The number is kept as read, even when it is out of range.
    EXPECT_EQ(sel.charselect, c.character);
    std::vector<GameObject*> players = e.FindGameObjectsWithTag("Player");
    if (!c.expected) {
      EXPECT_TRUE(players.empty());
      EXPECT_EQ(sel.player.get(), &earlier);
      continue;
    }
    ASSERT_EQ(players.size(), 1u);
    EXPECT_EQ(players[0]->name, c.expected);
    EXPECT_EQ(sel.player.get(), players[0]);
    EXPECT_EQ(players[0]->transform().position(), (Vector3{4, 1, -2}));
    EXPECT_NEAR(players[0]->transform().eulerAngles().y, 90, 1e-3);
    // The copy takes the spawn point's position and rotation but does not become its child.
    EXPECT_EQ(players[0]->transform().parent(), nullptr);
  }
}

TEST_F(CharacterTest, ChooseStoresAnyNumberAndTheNextSpawnUsesIt) {
  engine.prefs().SetInt("Character", 2);
  // Level 1 would make the upgrade screen refuse character 7; this chooser does not look at the
  // level.
  engine.prefs().SetInt("CharacterUnlock", 1);
  auto& chooser = engine.CreateObject("chooser").AddComponent<CharacterChoose>();
  engine.Step(0.02f);
  EXPECT_EQ(chooser.character, 2);
  chooser.Choose(7);
  EXPECT_EQ(engine.prefs().GetInt("Character"), 7);
  EXPECT_EQ(static_cast<MemoryPreferenceStore&>(engine.prefs()).saveCount, 1);
  // Built only after the choice, so its first frame reads 7 and not the 2 stored at the start.
  auto& sel = Spawner();
  engine.Step(0.02f);
  ASSERT_TRUE(sel.player);
  EXPECT_EQ(sel.player->name, "Char7(Clone)");
  sel.SpawnChar();  // each spawn is one more copy
  EXPECT_EQ(engine.FindGameObjectsWithTag("Player").size(), 2u);
}

}  // namespace
}  // namespace bh
