#include "content/behaviours/LevelCamera.h"

#include <algorithm>

namespace bh::content {

void LevelCamera::LateUpdate() {
  if (!target) {
    GameObject* player = Engine::Current().FindWithTag("Player");
    if (!player) return;
    target = &player->transform();
    transform().SetPosition(target->position() + offset);
  }
  Vector3 goal = target->position() + offset;
  float t = std::clamp(smoothing * Time::deltaTime(), 0.0f, 1.0f);
  transform().SetPosition(Vector3::Lerp(transform().position(), goal, t));
  Vector3 look = target->position() + Vector3{0, 1.0f, 0} - transform().position();
  if (look.sqrMagnitude() > 1e-6f) transform().SetRotation(Quaternion::LookRotation(look));
}

}  // namespace bh::content
