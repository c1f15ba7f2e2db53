/*
 * Plays a clip as a one-shot; an AudioSource assigned beforehand wins over the object's own.
 */
#include "level/SoundPlay.h"

namespace bh {

void SoundPlay::Start() {
  if (!audioSource) audioSource = gameObject().GetComponent<AudioSource>();
  sound = true;
}

void SoundPlay::PlaySound() {
  if (!sound || !audioSource) return;
  audioSource->PlayOneShot(soundplay);
}

}  // namespace bh
