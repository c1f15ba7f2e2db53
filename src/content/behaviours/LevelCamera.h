// Follows the level's player (the object tagged "Player", spawned after the
// camera) from behind and above, looking at it.
#pragma once

#include "platform/Engine.h"

namespace bh::content {

class LevelCamera : public Behaviour {
 public:
  const char* KindName() const override { return "LevelCamera"; }
  Vector3 offset{0, 5.5f, -8.5f};
  float smoothing = 8.0f;  // per second; higher follows tighter
  Ref<Transform> target;
  void LateUpdate() override;
};

}  // namespace bh::content
