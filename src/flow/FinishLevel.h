// Notes which build position the level scene has; kept for the scenes.
#pragma once

#include "platform/engine/Engine.h"

namespace bh {

class FinishLevel : public Behaviour {
 public:
  const char* KindName() const override { return "FinishLevel"; }
  int nextLevelIndex = 0;
  int levelIndex = 0;

  void Awake() override { levelIndex = Engine::Current().activeSceneIndex(); }
};

}  // namespace bh
