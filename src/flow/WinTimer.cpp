/*
 * Counts down by frame time and returns to kCycle on reaching zero.
 */
#include "flow/WinTimer.h"

namespace bh {

void WinTimer::Update() {
  timeLeft -= Time::deltaTime();
  if (timeLeft <= 0.0f) timeLeft = kCycle;
}

void WinTimer::PopupClosedMethod() { GameLog().Info("Popup Closed -> Resume Game"); }

}  // namespace bh
