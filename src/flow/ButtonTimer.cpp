/*
 * Counts down by frame time; below zero, every update activates the linked object.
 */
#include "flow/ButtonTimer.h"

namespace bh {

void ButtonTimer::Update() {
  timeLeft -= Time::deltaTime();
  if (timeLeft < 0.0f && gameObjects) gameObjects->SetActive(true);
}

}  // namespace bh
