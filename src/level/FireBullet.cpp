#include "level/FireBullet.h"

namespace bh {

void FireBullet::Update() {
  // One draw per frame: a frame fires at most once, and every frame once
  // the expected shots per frame pass 1.
  float r = SharedRandom().value();
  if (r < Time::deltaTime() * shotsPerSeconds) Fire();
}

void FireBullet::Fire() {
  if (!bullet || !bulletPoint) return;
  Engine::Current().Instantiate(bullet, bulletPoint->position(), bulletPoint->rotation());
}

}  // namespace bh
