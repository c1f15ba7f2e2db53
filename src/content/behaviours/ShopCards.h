// The upgrade room's cards and purchase feedback. StatusControl does the
// buying; this keeps the cards honest about what can be bought: an owned
// character's card offers no unlock button (StatusControl.Unlock would
// charge again and lower the unlock level), a locked card shows its padlock
// and price and its EQUIP cannot be pressed. A purchase plays a chime; one
// that cannot be paid shakes its button, plays a refusal and says why.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Components.h"
#include "platform/engine/Engine.h"

namespace bh::content {

class ShopCards : public Behaviour {
 public:
  const char* KindName() const override { return "ShopCards"; }
  struct Card {
    int character = 0;
    Ref<GameObject> unlockButton;  // absent for character 0
    Ref<GameObject> padlock;
    Ref<Button> equip;
  };
  std::vector<Card> cards;
  Ref<Text> message;  // "Not enough souls" and the like, for a moment
  float messageSeconds = 2.0f;

  void Update() override;

  // Runs `purchase` (a StatusControl operation) and tells the player how it
  // went: the store's `currencyKey` falls on a purchase, stays on a refusal.
  void Buy(const std::function<void()>& purchase, const std::string& currencyKey, const std::string& refusal,
           Button& pressed);

  // The shake's sideways offset `t` seconds into it (0 once it is over).
  static float ShakeOffset(float t);
  static constexpr float kShakeSeconds = 0.4f;

 private:
  void Refresh();
  Ref<RectTransform> shaking_;
  Vector2 shakeHome_;
  float shakeTime_ = -1;
  float messageLeft_ = 0;
};

}  // namespace bh::content
