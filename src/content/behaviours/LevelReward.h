// The reward multiplier a level pays: when the level opens it stores its
// `playTime` under "PlayTime", which the win screen's Prize reads. Without
// it every reward would be the start default's 0.
#pragma once

#include "platform/engine/Engine.h"

namespace bh::content {

class LevelReward : public Behaviour {
 public:
  const char* KindName() const override { return "LevelReward"; }
  int playTime = 50;
  void Awake() override;
};

}  // namespace bh::content
