// Follows the level's player (the object tagged "Player", spawned after the
// camera) from behind and above: smoothly, a little ahead of where it walks,
// and with a short shake when something hits it.
#pragma once

#include "platform/engine/Engine.h"

namespace bh::content {

class LevelCamera : public Behaviour {
 public:
  const char* KindName() const override { return "LevelCamera"; }
  Vector3 offset{0, 5.5f, -8.5f};
  float smoothing = 5.0f;  // per second; higher follows tighter
  float lookAhead = 0.3f;  // seconds of the player's walk to lead by
  Ref<Transform> target;
  void LateUpdate() override;
  void Shake(float seconds, float strength);

 private:
  Vector3 lead_;
  float shakeLeft_ = 0, shakeTotal_ = 0, shakeStrength_ = 0, clock_ = 0;
};

}  // namespace bh::content
