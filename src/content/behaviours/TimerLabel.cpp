/*
 * Rounds the remaining seconds up and stops at zero, so 59.2 reads 1:00 and 0:00 means time is up.
 */
#include "content/behaviours/TimerLabel.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace bh::content {

void TimerLabel::Update() {
  if (!timer || !label) return;
  int left = std::max(0, int(std::ceil(timer->timeLeft)));
  label->text = "Time " + std::to_string(left / 60) + ":" + (left % 60 < 10 ? "0" : "") + std::to_string(left % 60);
}

}  // namespace bh::content
