// Reveals an object (a button row) a few seconds into the level.
#pragma once

#include "platform/engine/Engine.h"

namespace bh {

class ButtonTimer : public Behaviour {
 public:
  const char* KindName() const override { return "ButtonTimer"; }
  Ref<GameObject> gameObjects;
  float timeLeft = 5.0f;

  void Update() override;
};

}  // namespace bh
