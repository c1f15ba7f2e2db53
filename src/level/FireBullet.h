// A gun that fires on its own at random moments, shotsPerSeconds on average.
#pragma once

#include "platform/engine/Engine.h"
#include "platform/physics/Physics.h"

namespace bh {

class FireBullet : public Behaviour {
 public:
  const char* KindName() const override { return "FireBullet"; }
  Template bullet;
  Ref<Transform> bulletPoint;
  float shotsPerSeconds = 0.0f;
  float shotDelay = 0.0f;    // kept for the scenes; the random rate replaced it
  float shotCounter = 0.0f;  // kept for the scenes
  Ref<Rigidbody> nbullet;    // kept for the scenes

  void Update() override;
  void Fire();
};

}  // namespace bh
