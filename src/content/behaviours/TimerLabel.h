// Shows the level's loss timer as whole seconds left.
#pragma once

#include "flow/GameOverTimer.h"
#include "platform/engine/Components.h"
#include "platform/engine/Engine.h"

namespace bh::content {

class TimerLabel : public Behaviour {
 public:
  const char* KindName() const override { return "TimerLabel"; }
  Ref<GameOverTimer> timer;
  Ref<Text> label;
  void Update() override;
};

}  // namespace bh::content
