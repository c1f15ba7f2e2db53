/*
 * Turns trigger contacts and the loss timer into sounds, on-screen text and preference values. The
 * two contact handlers act when something enters, while the timer watcher polls every frame. Its
 * Start clears the stored loss reason, so a reason found later was written after this level
 * opened.
 */
#include "content/behaviours/LevelFeedback.h"

#include <algorithm>
#include <cmath>

#include "content/behaviours/CampaignAudio.h"
#include "content/behaviours/LevelCamera.h"
#include "flow/LevelResult.h"

namespace bh::content {

void HitReaction::OnTriggerEnter(Collider& other) {
  if (hit || !other.gameObject().CompareTag("DeadZone")) return;
  hit = true;
  // Bullets fly on rigid bodies; the dead zone under the course does not.
  const bool bullet = other.gameObject().GetComponent<Rigidbody>() != nullptr;
  CampaignAudio::Play(bullet ? "hurt" : "fall");
  if (reason) reason->text = bullet ? "A tower's bullet got you." : "You fell into the lava.";
  if (rig) rig->Flash();
  if (LevelCamera* cam = Engine::Current().FindObjectOfType<LevelCamera>()) cam->Shake(0.45f, bullet ? 0.25f : 0.4f);
}

void WinNote::OnTriggerEnter(Collider& other) {
  if (!other.gameObject().CompareTag("Player")) return;
  // Without a timer the win counts as a full clock and three stars; a timer already below zero is
  // stored as 0.
  const float left = timer ? std::max(0.0f, timer->timeLeft) : startValue;
  Prefs().SetInt(kWinLevelKey, level);
  Prefs().SetInt(kWinStarsKey, timer ? StarsForTimeLeft(left, startValue) : 3);
  Prefs().SetFloat(kWinTimeLeftKey, left);
  CampaignAudio::Play("win");
}

void TimeWarning::Start() { Prefs().DeleteKey(kLossReasonKey); }

void TimeWarning::Update() {
  if (!timer) return;
  const float t = timer->timeLeft;
  if (t < 0) {
    Prefs().SetString(kLossReasonKey, "The time ran out before you reached the door.");
    return;
  }
  // Rounded up, so 9.2 seconds left is second 10. The tick sounds when this number changes, not on
  // each frame.
  const int second = int(std::ceil(t));
  const bool warn = t <= 10.0f;
  if (warn && second != lastTick) {
    lastTick = second;
    CampaignAudio::Play("tick", second <= 3 ? 1.0f : 0.6f);
  }
  if (label) {
    // Red pulsing with each second in the warning, white before.
    const float pulse = warn ? 0.5f + 0.5f * std::cos((float(second) - t) * 6.2832f) : 0.0f;
    // Green runs from 0.35 as a second begins to 0.65 halfway through it, then back.
    label->color = warn ? Color{1.0f, 0.35f + 0.3f * (1 - pulse), 0.3f, 1} : Color::white();
  }
}

}  // namespace bh::content
