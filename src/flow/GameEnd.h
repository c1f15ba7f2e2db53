// The two ends of a level, each clearing the scene and opening its result.
#pragma once

#include "platform/engine/Engine.h"

namespace bh {

class GameEnd : public Behaviour {
 public:
  const char* KindName() const override { return "GameEnd"; }
  void GameWin();
  void GameLose();
};

}  // namespace bh
