// Hides the mission line a few seconds into the level.
#pragma once

#include "platform/engine/Components.h"

namespace bh {

class TextTimer : public Behaviour {
 public:
  const char* KindName() const override { return "TextTimer"; }
  Ref<Text> Missiontext;
  float timeLeft = 3.0f;

  void Update() override;
};

}  // namespace bh
