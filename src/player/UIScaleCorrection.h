// Scales the interface with the screen's shorter side.
#pragma once

#include "platform/engine/Components.h"
#include "platform/engine/Engine.h"

namespace bh {

class UIScaleCorrection : public Behaviour {
 public:
  const char* KindName() const override { return "UIScaleCorrection"; }
  Ref<CanvasScaler> canvas;
  float dividend = 1000.0f;  // shorter side in pixels at which the scale is 1

  void Awake() override;
  void Update() override;
};

}  // namespace bh
