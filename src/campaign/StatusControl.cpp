/*
 * Copies the saved counters into the fields each frame and prints them, while the purchase and
 * choice methods write changes back to the store. Awake loads only the character and unlock level,
 * so Money and Soul stay 0 and purchases are refused until the first Update. A change made only to
 * a field lasts until the next Update replaces it with the stored value, so a lasting change has
 * to reach the store as well.
 */
#include "campaign/StatusControl.h"

#include <algorithm>
#include <string>

#include "progress/Counters.h"

namespace bh {

namespace {
// Indexed directly by character number. Unlock reads this table after its own range check, so the
// table and the limit of 21 must change together.
constexpr int kPrices[StatusControl::kCharacterCount] = {0,      900,    6900,   15900,  29900,  39900,  59900,  75900,
                                                         88900,  99900,  118900, 148900, 188900, 201900, 298900, 388900,
                                                         428900, 588900, 688900, 788900, 988900, 999900};

// Member pointers turn a number into a label field. This row starts at character 1, so AxeLabel
// subtracts 1; the equip row starts at 0 and needs no shift.
Ref<Text> StatusControl::*const kAxe[] = {
    &StatusControl::axe1,  &StatusControl::axe2,  &StatusControl::axe3,  &StatusControl::axe4,  &StatusControl::axe5,
    &StatusControl::axe6,  &StatusControl::axe7,  &StatusControl::axe8,  &StatusControl::axe9,  &StatusControl::axe10,
    &StatusControl::axe11, &StatusControl::axe12, &StatusControl::axe13, &StatusControl::axe14, &StatusControl::axe15,
    &StatusControl::axe16, &StatusControl::axe17, &StatusControl::axe18, &StatusControl::axe19, &StatusControl::axe20,
    &StatusControl::axe21};
Ref<Text> StatusControl::*const kEquip[] = {
    &StatusControl::equip0,  &StatusControl::equip1,  &StatusControl::equip2,  &StatusControl::equip3,
    &StatusControl::equip4,  &StatusControl::equip5,  &StatusControl::equip6,  &StatusControl::equip7,
    &StatusControl::equip8,  &StatusControl::equip9,  &StatusControl::equip10, &StatusControl::equip11,
    &StatusControl::equip12, &StatusControl::equip13, &StatusControl::equip14, &StatusControl::equip15,
    &StatusControl::equip16, &StatusControl::equip17, &StatusControl::equip18, &StatusControl::equip19,
    &StatusControl::equip20, &StatusControl::equip21};

// Skips a null pointer, which the label lookups give for a number outside their row, and also a
// label that was not set.
void SetLabel(Ref<Text>* label, const std::string& value) {
  if (label && *label) (*label)->text = value;
}
}  // namespace

int StatusControl::Price(int character) {
  return character >= 1 && character < kCharacterCount ? kPrices[character] : 0;
}

Ref<Text>* StatusControl::AxeLabel(int k) { return k >= 1 && k <= 21 ? &(this->*kAxe[k - 1]) : nullptr; }
Ref<Text>* StatusControl::EquipLabel(int k) { return k >= 0 && k <= 21 ? &(this->*kEquip[k]) : nullptr; }

void StatusControl::Awake() {
  PreferenceStore& store = Prefs();
  character = store.GetInt("Character", 0);
  unlock = store.GetInt("CharacterUnlock", 0);
  // The cap keeps a larger saved level within the row: 3 marks labels 1 to 3, and 30 stops at 21.
  for (int k = 1; k <= std::min(unlock, 21); ++k) SetLabel(AxeLabel(k), "UNLOCKED");
}

void StatusControl::Update() {
  // The store is the truth; rewards paid on other screens show next frame.
  PreferenceStore& store = Prefs();
  hp = store.GetInt("HP", 100);
  pw = store.GetInt("STAMINA", 100);
  Money = store.GetInt("MONEY", 0);
  Soul = store.GetInt("SOUL", 0);
  character = store.GetInt("Character", 0);
  unlock = store.GetInt("CharacterUnlock", 0);
  SetLabel(&Health, std::to_string(hp));
  SetLabel(&Power, std::to_string(pw));
  SetLabel(&money, std::to_string(Money));
  SetLabel(&soul, std::to_string(Soul));
  for (int k = 0; k < kCharacterCount; ++k) SetLabel(EquipLabel(k), character == k ? "EQUIPPED" : "EQUIP");
}

// The counter and key must name the same value, or the next Update undoes the change on screen.
// With Money at 2500 and hp at 100, one upgrade leaves 1500 and 110.
void StatusControl::Upgrade(int& counter, const char* key) {
  if (Money < kUpgradePrice) return;
  PreferenceStore& store = Prefs();
  Money -= kUpgradePrice;
  store.SetInt("MONEY", Money);
  counter = SaturatingAdd(counter, kUpgradeStep);
  store.SetInt(key, counter);
  store.Save();
}

void StatusControl::HPUP() { Upgrade(hp, "HP"); }
void StatusControl::PowerUP() { Upgrade(pw, "STAMINA"); }

void StatusControl::Choose(int characterint) {
  // Set before the check, so a refused number stays here until the next Update reads the stored
  // one.
  character = characterint;
  // Only an unlocked character may be equipped; there is none below 0.
  if (characterint < 0 || unlock < characterint) return;
  Prefs().SetInt("Character", characterint);
  Prefs().Save();
}

void StatusControl::Unlock(int unlockint) {
  unlockreq = unlockint;
  // The range test comes first because the price lookup has no bounds check. With 7000 souls,
  // character 2 costs 6900 and leaves 100.
  if (unlockint < 1 || unlockint > 21 || Soul < kPrices[unlockint]) return;
  PreferenceStore& store = Prefs();
  Soul -= kPrices[unlockint];
  store.SetInt("SOUL", Soul);
  // The level becomes the bought number, lower or higher: buying 5 opens 1..5.
  store.SetInt("CharacterUnlock", unlockreq);
  store.Save();
  SetLabel(AxeLabel(unlockint), "UNLOCKED");
}

}  // namespace bh
