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

}  // namespace bh::gl
