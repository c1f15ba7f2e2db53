#include "player/UIScaleCorrection.h"

namespace bh {

void UIScaleCorrection::Awake() { canvas = gameObject().engine().FindObjectOfType<CanvasScaler>(); }

void UIScaleCorrection::Update() {
  if (!canvas) return;
  const Screen& s = gameObject().engine().screen;
  // The shorter side survives rotating the phone, so the scale does too.
  int shorter = s.width < s.height ? s.width : s.height;
  canvas->scaleFactor = static_cast<float>(shorter) / dividend;
}

}  // namespace bh
