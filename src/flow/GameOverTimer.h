// The level's time limit: when it runs out the level is lost.
#pragma once

#include "platform/engine/Engine.h"

namespace bh {

class GameOverTimer : public Behaviour {
 public:
  const char* KindName() const override { return "GameOverTimer"; }
  float timeLeft = 5.0f;

  void Start() override {
    startValue_ = timeLeft;
    started_ = true;
  }
  void Update() override;
  // The limit as the scene set it; the stars of a win are measured against it.
  float startValue() const { return started_ ? startValue_ : timeLeft; }

 private:
  float startValue_ = 5.0f;
  bool started_ = false;
};

}  // namespace bh
