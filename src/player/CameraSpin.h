// A slow turntable for title and menu cameras.
#pragma once

#include "platform/Engine.h"

namespace bh {

class CameraSpin : public Behaviour {
 public:
  const char* KindName() const override { return "CameraSpin"; }
  float spinSpeed = 0.1f;  // degrees per second about the vertical axis

  void Update() override;
};

}  // namespace bh
