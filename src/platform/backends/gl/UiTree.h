// The order interface widgets are drawn and hit: canvases by sorting order
// (then creation), each canvas depth first with children in order, so later
// widgets lie on top. Hidden objects hide everything under them.
#pragma once

#include <functional>

#include "platform/engine/Components.h"
#include "platform/engine/Engine.h"

namespace bh::gl {

// Calls visit for every active object under every canvas, in drawing order.
void VisitUi(const Engine& engine, const std::function<void(GameObject&)>& visit);

// The topmost interactable button whose rect holds the point, or null.
Button* ButtonAt(const Engine& engine, Vector2 point);

// The button a finger at `point` presses. A fingertip is wider than many
// drawn buttons, so each takes touches on a box of at least
// `kTouchTargetAt720` pixels on a 720-pixel short side (9 mm on a phone of
// that size), scaled with the short side and centred on the button; where
// no button is drawn under the finger the nearest such box holding it wins.
// A button covered at its centre (under a panel) takes none.
inline constexpr float kTouchTargetAt720 = 54;
Button* TouchButtonAt(const Engine& engine, Vector2 point);

}  // namespace bh::gl
