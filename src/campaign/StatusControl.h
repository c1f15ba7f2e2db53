// The hub's upgrade screen: money buys health and stamina upgrades, souls
// buy characters, and an unlocked character can be equipped.
#pragma once

#include "platform/engine/Components.h"
#include "platform/engine/Engine.h"

namespace bh {

class StatusControl : public Behaviour {
 public:
  const char* KindName() const override { return "StatusControl"; }
  static constexpr int kCharacterCount = 22;
  static constexpr int kUpgradePrice = 1000;
  static constexpr int kUpgradeStep = 10;
  // Price in souls of characters 1 to 21; character 0 is free.
  static int Price(int character);

  Ref<Text> Health;
  Ref<Text> Power;
  Ref<Text> money;
  Ref<Text> soul;
  Ref<Text> axe1;
  Ref<Text> axe2;
  Ref<Text> axe3;
  Ref<Text> axe4;
  Ref<Text> axe5;
  Ref<Text> axe6;
  Ref<Text> axe7;
  Ref<Text> axe8;
  Ref<Text> axe9;
  Ref<Text> axe10;
  Ref<Text> axe11;
  Ref<Text> axe12;
  Ref<Text> axe13;
  Ref<Text> axe14;
  Ref<Text> axe15;
  Ref<Text> axe16;
  Ref<Text> axe17;
  Ref<Text> axe18;
  Ref<Text> axe19;
  Ref<Text> axe20;
  Ref<Text> axe21;
  Ref<Text> equip0;
  Ref<Text> equip1;
  Ref<Text> equip2;
  Ref<Text> equip3;
  Ref<Text> equip4;
  Ref<Text> equip5;
  Ref<Text> equip6;
  Ref<Text> equip7;
  Ref<Text> equip8;
  Ref<Text> equip9;
  Ref<Text> equip10;
  Ref<Text> equip11;
  Ref<Text> equip12;
  Ref<Text> equip13;
  Ref<Text> equip14;
  Ref<Text> equip15;
  Ref<Text> equip16;
  Ref<Text> equip17;
  Ref<Text> equip18;
  Ref<Text> equip19;
  Ref<Text> equip20;
  Ref<Text> equip21;
  int hp = 0;
  int pw = 0;
  int Money = 0;
  int Soul = 0;
  int unlock = 0;
  int unlockreq = 0;
  int character = 0;

  void Awake() override;
  void Update() override;
  void HPUP();
  void PowerUP();
  void Choose(int characterint);
  void Unlock(int unlockint);

  // Label k of the unlock row (1..21) or the equip row (0..21); null outside.
  Ref<Text>* AxeLabel(int k);
  Ref<Text>* EquipLabel(int k);

 private:
  void Upgrade(int& counter, const char* key);
};

}  // namespace bh
