// Plays one clip on request, overlapping whatever the player already plays.
#pragma once

#include <memory>

#include "platform/engine/Components.h"

namespace bh {

class SoundPlay : public Behaviour {
 public:
  const char* KindName() const override { return "SoundPlay"; }
  std::shared_ptr<AudioClip> soundplay;
  Ref<AudioSource> audioSource;
  bool sound = false;  // armed at start, so requests before it are dropped

  void Start() override;
  void PlaySound();
};

}  // namespace bh
