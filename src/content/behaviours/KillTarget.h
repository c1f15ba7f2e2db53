// A crate the player smashes by walking into it: the level's kill counter
// goes down (KillPlus.Kill1), the crate bursts (EffectPlay.Explode, whose
// remains drop items) with a sound (SoundPlay), and the crate is gone.
#pragma once

#include "level/EffectPlay.h"
#include "level/KillPlus.h"
#include "level/SoundPlay.h"
#include "platform/engine/Engine.h"
#include "platform/physics/Physics.h"

namespace bh::content {

class KillTarget : public Behaviour {
 public:
  const char* KindName() const override { return "KillTarget"; }
  Ref<KillPlus> counter;
  Ref<SoundPlay> sound;  // on an object that outlives the crate
  bool smashed = false;
  void OnTriggerEnter(Collider& other) override;
};

}  // namespace bh::content
