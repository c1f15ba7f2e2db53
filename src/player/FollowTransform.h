// Copies another object's world position into this object's local position.
#pragma once

#include "platform/engine/Engine.h"

namespace bh {

class FollowTransform : public Behaviour {
 public:
  const char* KindName() const override { return "FollowTransform"; }
  Ref<Transform> obj;

  void Update() override;
};

}  // namespace bh
