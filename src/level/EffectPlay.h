// Spawns an effect when its object starts, and an explosion on request.
#pragma once

#include "platform/engine/Engine.h"

namespace bh {

class EffectPlay : public Behaviour {
 public:
  const char* KindName() const override { return "EffectPlay"; }
  Template explode;
  Template spawn;

  void Start() override { Spawn(); }
  void Spawn();
  void Explode();
};

}  // namespace bh
