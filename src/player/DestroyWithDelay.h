// Removes its own object a set time after the object's first frame.
#pragma once

#include "platform/engine/Engine.h"

namespace bh {

class DestroyWithDelay : public Behaviour {
 public:
  const char* KindName() const override { return "DestroyWithDelay"; }
  float delay = 0.0f;

  // Counted from Start, not from creation: the sound manager sets the delay
  // right after making its temporary players.
  void Start() override;
  void DestroySelf();
};

}  // namespace bh
