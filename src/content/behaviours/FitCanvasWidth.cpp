#include "content/behaviours/FitCanvasWidth.h"

namespace bh::content {

void FitCanvasWidth::Awake() { canvas = gameObject().GetComponent<CanvasScaler>(); }

// LateUpdate, so the shorter-side scale of this frame is already in place
// before the interface is laid out, drawn and clicked.
void FitCanvasWidth::LateUpdate() {
  if (!canvas || referenceWidth <= 0) return;
  float widest = float(gameObject().engine().screen.width) / referenceWidth;
  if (canvas->scaleFactor > widest) canvas->scaleFactor = widest;
}

}  // namespace bh::content
