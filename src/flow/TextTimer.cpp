/*
 * Counts down by frame time; once below zero, each update disables the text again.
 */
#include "flow/TextTimer.h"

#include "platform/engine/Engine.h"

namespace bh {

void TextTimer::Update() {
  timeLeft -= Time::deltaTime();
  if (timeLeft < 0.0f && Missiontext) Missiontext->enabled = false;
}

}  // namespace bh
