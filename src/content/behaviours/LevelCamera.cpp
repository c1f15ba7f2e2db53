#include "content/behaviours/LevelCamera.h"

#include <algorithm>
#include <cmath>

#include "content/behaviours/LevelMotor.h"

namespace bh::content {

void LevelCamera::Shake(float seconds, float strength) {
  shakeLeft_ = shakeTotal_ = seconds;
  shakeStrength_ = strength;
}

void LevelCamera::LateUpdate() {
  const float dt = Time::deltaTime();
  clock_ += dt;
  if (!target) {
    GameObject* player = Engine::Current().FindWithTag("Player");
    if (!player) return;
    target = &player->transform();
    transform().SetPosition(target->position() + offset);
  }
  // Lead the view a little in the direction of the walk, eased so a turn
  // does not swing the camera.
  Vector3 walk;
  if (auto* motor = target->gameObject().GetComponent<LevelMotor>(); motor && !motor->Resting())
    walk = {motor->velocity.x, 0, motor->velocity.z};
  lead_ = Vector3::Lerp(lead_, walk * lookAhead, std::clamp(dt * 2.5f, 0.0f, 1.0f));
  const Vector3 focus = target->position() + lead_;
  const Vector3 goal = focus + offset;
  const float t = std::clamp(smoothing * dt, 0.0f, 1.0f);
  Vector3 at = Vector3::Lerp(transform().position(), goal, t);
  transform().SetPosition(at);
  Vector3 look = focus + Vector3{0, 1.0f, 0} - at;
  if (look.sqrMagnitude() > 1e-6f) transform().SetRotation(Quaternion::LookRotation(look));
  if (shakeLeft_ > 0) {
    shakeLeft_ -= dt;
    const float k = shakeStrength_ * std::max(0.0f, shakeLeft_ / shakeTotal_);
    // The shake moves the view, not the follow: it adds to the eased position.
    transform().SetPosition(at + Vector3{std::sin(clock_ * 53.0f) * k, std::sin(clock_ * 41.0f + 1.3f) * k * 0.7f, 0});
  }
}

}  // namespace bh::content
