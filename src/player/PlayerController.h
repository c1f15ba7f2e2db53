// First-person motor of the sandbox player.
#pragma once

#include "platform/components.h"
#include "platform/engine.h"
#include "platform/physics.h"

namespace bh {

class PlayerController : public Behaviour {
 public:
  const char* KindName() const override { return "PlayerController"; }
  bool controlsEnabled = true;
};

}  // namespace bh
