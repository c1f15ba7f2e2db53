// The frame-rate read-out: the rate of the single last frame, refreshed every
// fpsUpdateTime seconds.
#pragma once

#include "platform/engine/Components.h"
#include "platform/engine/Engine.h"

namespace bh {

class WorldStatsDisplay : public Behaviour {
 public:
  const char* KindName() const override { return "WorldStatsDisplay"; }
  Ref<Text> statsText;  // scene
  float fpsUpdateTime = 0.25f;

  void Awake() override;
  void UpdateFPS();
};

}  // namespace bh
