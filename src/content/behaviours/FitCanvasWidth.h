// Keeps a wide layout on screen when the window is narrower than 16:9.
// UIScaleCorrection scales a canvas by the screen's shorter side, which on a
// 4:3 or 16:10 window leaves too few reference pixels across for a layout
// drawn for 16:9; after it has run each frame, this lowers the scale so that
// `referenceWidth` reference pixels fit across the screen. On wide screens it
// changes nothing.
#pragma once

#include "platform/engine/Components.h"
#include "platform/engine/Engine.h"

namespace bh::content {

class FitCanvasWidth : public Behaviour {
 public:
  const char* KindName() const override { return "FitCanvasWidth"; }
  Ref<CanvasScaler> canvas;  // the scaler on the same object
  float referenceWidth = 1770.0f;

  void Awake() override;
  void LateUpdate() override;
};

}  // namespace bh::content
