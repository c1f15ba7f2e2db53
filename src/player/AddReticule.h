// On the place marker: whether the player's own body overlaps the cell a
// placement would fill, so a block is never placed inside the player.
#pragma once

#include "platform/engine/Engine.h"
#include "platform/physics/Physics.h"

namespace bh {

class AddReticule : public Behaviour {
 public:
  const char* KindName() const override { return "AddReticule"; }
  bool touchingPlayer = false;

  void OnTriggerStay(Collider& other) override;
  void OnTriggerExit(Collider& other) override;
};

}  // namespace bh
