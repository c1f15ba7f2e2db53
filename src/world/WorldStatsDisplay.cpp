#include "world/WorldStatsDisplay.h"

#include <cmath>
#include <string>

namespace bh {

void WorldStatsDisplay::Awake() { UpdateFPS(); }

void WorldStatsDisplay::UpdateFPS() {
  const float dt = Time::deltaTime();
  // Before the first frame there is no last frame to measure: show 0 rather
  // than dividing by zero.
  const long fps = dt > 0.0f ? std::lrint(1.0 / double(dt)) : 0;
  if (statsText) statsText->text = "FPS: " + std::to_string(fps);
  Invoke(&WorldStatsDisplay::UpdateFPS, fpsUpdateTime, "UpdateFPS");
}

}  // namespace bh
