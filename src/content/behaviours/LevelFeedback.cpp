/*
 * Turns level events into health, sounds, on-screen text and saved results. HitReaction owns the
 * health and the short protection after a hit, and VitalsBars reads both from the player each
 * frame. WinNote stores a win's stars and time left, while TimeWarning ticks through the last
 * seconds and stores the loss when time runs out. The results travel through Prefs.
 */
#include "content/behaviours/LevelFeedback.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "content/behaviours/CampaignAudio.h"
#include "content/behaviours/LevelCamera.h"
#include "content/behaviours/LevelMotor.h"
#include "flow/LevelResult.h"

namespace bh::content {

void HitReaction::Start() {
  // At least 1, because VitalsBars divides by maxHealth.
  maxHealth = float(std::max(1, Prefs().GetInt("HP", 100)));
  health = maxHealth;
}

void HitReaction::Update() { invulnerableLeft = std::max(0.0f, invulnerableLeft - Time::deltaTime()); }

void HitReaction::OnTriggerEnter(Collider& other) {
  // Once the character is defeated, later triggers are ignored, so the losing sounds and text come
  // only once.
  if (hit) return;
  LevelCamera* cam = Engine::Current().FindObjectOfType<LevelCamera>();
  // Tested before the protection check, so a recent hit does not save the character from the lava.
  if (other.gameObject().CompareTag("DeadZone")) {
    hit = true;
    // Three sounds at once: each a little under full level, so together
    // they stay under the limiter's ceiling.
    CampaignAudio::Play("fall", 0.6f);
    CampaignAudio::Play("lose", 0.45f);
    CampaignAudio::PlayAt("lava", transform().position(), 0.6f);
    if (reason) reason->text = "You fell into the lava.";
    if (rig) rig->Flash();
    if (cam) cam->Shake(0.45f, 0.4f);
    return;
  }
  // A bullet that arrives during the protection does no damage and is not destroyed here.
  if (!other.gameObject().CompareTag(kBulletTag) || invulnerableLeft > 0) return;
  health = std::max(0.0f, health - bulletDamage);
  invulnerableLeft = invulnerableSeconds;
  CampaignAudio::Play("hurt");
  CampaignAudio::PlayAt("impact", other.transform().position());
  // The bullet is spent on the character.
  Engine::Current().Destroy(other.gameObject());
  if (rig) rig->Flash(invulnerableSeconds);
  if (cam) cam->Shake(0.35f, health > 0 ? 0.2f : 0.3f);
  if (health > 0) return;
  hit = true;
  CampaignAudio::Play("lose", 0.8f);
  if (reason) reason->text = "The towers' bullets wore you down.";
  if (panel) panel->SetActive(true);
  if (message) message->text = "Try Again";
}

void WinNote::OnTriggerEnter(Collider& other) {
  if (!other.gameObject().CompareTag("Player")) return;
  // Without a timer the win counts as the full startValue and three stars.
  const float left = timer ? std::max(0.0f, timer->timeLeft) : startValue;
  Prefs().SetInt(kWinLevelKey, level);
  Prefs().SetInt(kWinStarsKey, timer ? StarsForTimeLeft(left, startValue) : 3);
  Prefs().SetFloat(kWinTimeLeftKey, left);
  const std::string best = BestTimeLeftKey(level);
  // More time left is better. HasKey lets a first win be stored even with 0 left, which the
  // comparison alone would reject.
  if (!Prefs().HasKey(best) || Prefs().GetFloat(best, 0) < left) Prefs().SetFloat(best, left);
  CampaignAudio::Play("win");
}

void VitalsBars::Update() {
  GameObject* player = Engine::Current().FindWithTag("Player");
  if (!player) return;
  auto fill = [&](Ref<RectTransform>& bar, float share, Color c) {
    if (!bar) return;
    bar->sizeDelta.x = fullWidth * std::clamp(share, 0.0f, 1.0f);
    if (auto* img = bar->gameObject().GetComponent<Image>()) img->color = c;
  };
  if (auto* h = player->GetComponent<HitReaction>()) {
    const float share = h->health / h->maxHealth;
    // Blinks while the character cannot be hurt, after a hit.
    const bool blink = h->invulnerableLeft > 0 && std::fmod(h->invulnerableLeft, 0.2f) > 0.1f;
    // The colour runs from green at full health (0.35, 0.85, 0.3) to red at none (0.95, 0.25,
    // 0.3).
    fill(healthFill, share, blink ? Color{1, 1, 1, 1} : Color{0.95f - 0.6f * share, 0.25f + 0.6f * share, 0.3f, 1});
    // Rounded up, so 0.4 health reads as 1 HP and 0 appears only when none is left.
    if (healthText) healthText->text = std::to_string(int(std::ceil(h->health))) + " HP";
  }
  if (auto* m = player->GetComponent<LevelMotor>()) {
    fill(staminaFill, m->stamina / m->staminaMax, m->winded ? Color{0.55f, 0.55f, 0.55f, 1} : Color{1, 0.8f, 0.2f, 1});
    if (staminaText) staminaText->text = m->winded ? "Winded" : "Stamina";
  }
}

// Clears the reason left by an earlier loss, so it cannot be taken for this attempt's.
void TimeWarning::Start() { Prefs().DeleteKey(kLossReasonKey); }

void TimeWarning::NoteLoss(const std::string& reason) const {
  Prefs().SetString(kLossReasonKey, reason);
  Prefs().SetInt(kLossLevelKey, level);
  Prefs().SetFloat(kLossTimeLeftKey, timer ? std::max(0.0f, timer->timeLeft) : 0.0f);
}

void TimeWarning::Update() {
  if (!timer) return;
  const float t = timer->timeLeft;
  // Exactly 0 is not yet a loss. The note is written again each frame while the time stays
  // negative, with the time left stored as 0.
  if (t < 0) {
    NoteLoss("The time ran out before you reached the door.");
    return;
  }
  const int second = int(std::ceil(t));
  const bool warn = t <= 10.0f;
  // lastTick limits the sound to one per whole second: 9.3 and 9.1 both round up to 10 and tick
  // once. From 3 down it plays at full volume.
  if (warn && second != lastTick) {
    lastTick = second;
    CampaignAudio::Play("tick", second <= 3 ? 1.0f : 0.6f);
  }
  if (label) {
    // Red pulsing with each second in the warning, white before.
    const float pulse = warn ? 0.5f + 0.5f * std::cos((float(second) - t) * 6.2832f) : 0.0f;
    // Green is 0.35 as a second begins and 0.65 half a second later.
    label->color = warn ? Color{1.0f, 0.35f + 0.3f * (1 - pulse), 0.3f, 1} : Color::white();
  }
}

}  // namespace bh::content
