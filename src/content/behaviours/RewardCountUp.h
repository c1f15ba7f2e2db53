// The win screen's counters: they run up from 0 to the rewards Prize drew,
// ticking like coins dropping into a purse, and run on again if the rewards
// are doubled. Prize keeps its own number widgets; these are the screen's.
#pragma once

#include "campaign/Prize.h"
#include "platform/engine/Components.h"
#include "platform/engine/Engine.h"

namespace bh::content {

class RewardCountUp : public Behaviour {
 public:
  const char* KindName() const override { return "RewardCountUp"; }
  Ref<Prize> prize;
  Ref<Text> gold, soul;
  float seconds = 1.4f;  // to reach a new value
  float delay = 0.6f;    // after the screen opens
  float shownGold = 0, shownSoul = 0;
  void Update() override;

 private:
  float clock_ = 0, nextTick_ = 0;
};

}  // namespace bh::content
