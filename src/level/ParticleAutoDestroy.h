// Removes a finished one-shot effect; looping effects stay.
#pragma once

#include "platform/engine/Components.h"

namespace bh {

class ParticleAutoDestroy : public Behaviour {
 public:
  const char* KindName() const override { return "ParticleAutoDestroy"; }
  Ref<ParticleSystem> ps;

  void Start() override { ps = gameObject().GetComponent<ParticleSystem>(); }
  void Update() override;
};

}  // namespace bh
