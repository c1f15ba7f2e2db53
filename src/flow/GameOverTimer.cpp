#include "flow/GameOverTimer.h"

#include "flow/GameEnd.h"

namespace bh {

void GameOverTimer::Update() {
  timeLeft -= Time::deltaTime();
  if (timeLeft < 0.0f) {
    // The first call clears the scene, this object with it, so it runs once.
    if (auto* end = gameObject().GetComponent<GameEnd>()) end->GameLose();
  }
}

}  // namespace bh
