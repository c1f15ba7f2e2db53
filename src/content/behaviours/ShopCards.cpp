/*
 * Matches each shop card to the stored unlock level and gives feedback on purchases. Update
 * refreshes the cards each frame and runs two timers, one clearing the message and one shaking the
 * refused button. Buy starts both on a refusal; on a success it clears the message and refreshes
 * the cards at once.
 */
#include "content/behaviours/ShopCards.h"

#include <cmath>

#include "content/behaviours/CampaignAudio.h"

namespace bh::content {

void ShopCards::Refresh() {
  const int unlocked = Engine::Current().prefs().GetInt("CharacterUnlock", 0);
  for (Card& c : cards) {
    const bool owned = c.character <= unlocked;
    if (c.unlockButton) c.unlockButton->SetActive(!owned);
    if (c.padlock) c.padlock->SetActive(!owned);
    if (c.equip) {
      c.equip->interactable = owned;
      if (Image* img = c.equip->gameObject().GetComponent<Image>()) img->color.a = owned ? 0.88f : 0.3f;
      if (Transform* label = c.equip->transform().Find("Label"))
        if (Text* t = label->gameObject().GetComponent<Text>()) t->color.a = owned ? 1.0f : 0.62f;
    }
  }
}

void ShopCards::Update() {
  Refresh();
  if (messageLeft_ > 0) {
    messageLeft_ -= Time::deltaTime();
    if (messageLeft_ <= 0 && message) message->text.clear();
  }
  if (shakeTime_ >= 0) {
    shakeTime_ += Time::deltaTime();
    // The step that reaches kShakeSeconds gets offset 0, so the button ends exactly at rest before
    // the timer goes idle at -1.
    if (shaking_) shaking_->SetAnchoredPosition(shakeHome_ + Vector2{ShakeOffset(shakeTime_), 0});
    if (shakeTime_ >= kShakeSeconds) shakeTime_ = -1;
  }
}

float ShopCards::ShakeOffset(float t) {
  if (t < 0 || t >= kShakeSeconds) return 0;
  // The swing fades linearly: at t = 0.2 its reach is 12 * 0.5 = 6, and sin(11) is about -1,
  // giving roughly -6.
  return 12.0f * (1.0f - t / kShakeSeconds) * std::sin(t * 55.0f);
}

void ShopCards::Buy(const std::function<void()>& purchase, const std::string& currencyKey, const std::string& refusal,
                    Button& pressed) {
  const int before = Engine::Current().prefs().GetInt(currencyKey, 0);
  purchase();
  const int after = Engine::Current().prefs().GetInt(currencyKey, 0);
  // The purchase returns nothing, so the balance decides: a fall is a success, an unchanged
  // balance a refusal.
  if (after < before) {
    CampaignAudio::Play("buy");
    if (message) message->text.clear();
    messageLeft_ = 0;
    Refresh();
    return;
  }
  CampaignAudio::Play("refuse");
  if (message) message->text = refusal;
  messageLeft_ = messageSeconds;
  // A second refusal during a shake moves the shake, from where the first
  // button stands at rest.
  if (shaking_ && shakeTime_ >= 0) shaking_->SetAnchoredPosition(shakeHome_);
  shaking_ = pressed.gameObject().GetComponent<RectTransform>();
  if (shaking_) shakeHome_ = shaking_->anchoredPosition();
  shakeTime_ = 0;
}

}  // namespace bh::content
