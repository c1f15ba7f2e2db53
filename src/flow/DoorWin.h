// The exit door: the player walking into its trigger wins the level.
#pragma once

#include "platform/physics/Physics.h"

namespace bh {

class DoorWin : public Behaviour {
 public:
  const char* KindName() const override { return "DoorWin"; }
  void OnTriggerEnter(Collider& other) override;
};

}  // namespace bh
