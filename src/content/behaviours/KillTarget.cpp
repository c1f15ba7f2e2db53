/*
 * Smashes the crate at the first touch by the player.
 */
#include "content/behaviours/KillTarget.h"

#include "content/behaviours/CampaignAudio.h"

namespace bh::content {

void KillTarget::OnTriggerEnter(Collider& other) {
  if (smashed || !other.gameObject().CompareTag("Player")) return;
  // Set before the effects, so a second trigger before the object goes cannot count the crate
  // twice.
  smashed = true;
  if (counter) counter->Kill1();
  if (auto* effect = gameObject().GetComponent<EffectPlay>()) effect->Explode();
  if (sound) sound->PlaySound();
  CampaignAudio::PlayAt("smash", transform().position());
  Engine::Current().Destroy(gameObject());
}

}  // namespace bh::content
