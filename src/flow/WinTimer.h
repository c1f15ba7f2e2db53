// A running clock that only ever restarts; nothing depends on it expiring.
#pragma once

#include "platform/engine/Engine.h"

namespace bh {

class WinTimer : public Behaviour {
 public:
  const char* KindName() const override { return "WinTimer"; }
  static constexpr float kCycle = 300.0f;
  float timeLeft = kCycle;

  void Update() override;
  void PopupClosedMethod();
};

}  // namespace bh
