/*
 * Walks the widgets in drawing order and answers hit tests from that same walk, so whatever is
 * drawn last under a point is what gets pressed. ButtonAt overwrites its answer as the walk goes
 * on; TouchButtonAt tries that exact test first and only then looks for a button close by. Nothing
 * is kept between calls.
 */
#include "platform/backends/gl/UiTree.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Components.h"

namespace bh::gl {

namespace {
void Walk(GameObject& o, const std::function<void(GameObject&)>& visit) {
  if (!o.activeSelf() || o.destroyRequested()) return;
  visit(o);
  for (Transform* c : o.transform().children()) Walk(c->gameObject(), visit);
}
}  // namespace

void VisitUi(const Engine& engine, const std::function<void(GameObject&)>& visit) {
  std::vector<Canvas*> roots;
  for (Canvas* c : engine.FindObjectsOfType<Canvas>()) {
    // Nested canvases draw with their parent.
    Transform* p = c->transform().parent();
    bool nested = false;
    for (; p; p = p->parent())
      if (p->gameObject().GetComponent<Canvas>()) nested = true;
    if (!nested) roots.push_back(c);
  }
  // Stable, so canvases with equal sortingOrder keep the order FindObjectsOfType gave them.
  std::stable_sort(roots.begin(), roots.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  for (Canvas* c : roots) Walk(c->gameObject(), visit);
}

Button* ButtonAt(const Engine& engine, Vector2 point) {
  // The topmost widget under the point takes the press: a button, or a
  // raycast-target image, whose press goes to the nearest button above it
  // (a button's own background or icon), or to nothing.
  Button* hit = nullptr;
  VisitUi(engine, [&](GameObject& o) {
    auto* rt = o.GetComponent<RectTransform>();
    if (!rt || !rt->ScreenRect().Contains(point)) return;
    auto* img = o.GetComponent<Image>();
    bool blocks = o.GetComponent<Button>() || (img && img->enabled && img->raycastTarget && img->color.a > 0);
    if (!blocks) return;
    Button* b = o.GetComponentInParent<Button>();
    // Null is written too: a panel or a disabled button drawn later cancels a button hit before
    // it.
    hit = b && b->interactable ? b : nullptr;
  });
  return hit;
}

Button* TouchButtonAt(const Engine& engine, Vector2 point) {
  if (Button* under = ButtonAt(engine, point)) return under;
  // With a short side of 1080 the box is 54 * 1080 / 720 = 81 pixels; a button already larger
  // keeps its own size on that axis.
  const float need = kTouchTargetAt720 * float(std::min(engine.screen.width, engine.screen.height)) / 720.0f;
  Button* best = nullptr;
  float bestDistance = 0;
  VisitUi(engine, [&](GameObject& o) {
    auto* b = o.GetComponent<Button>();
    auto* rt = o.GetComponent<RectTransform>();
    if (!b || !b->interactable || !rt) return;
    const Rect r = rt->ScreenRect();
    const float w = std::max(r.width, need), h = std::max(r.height, need);
    const float cx = r.x + r.width / 2, cy = r.y + r.height / 2;
    if (std::fabs(point.x - cx) > w / 2 || std::fabs(point.y - cy) > h / 2) return;
    if (ButtonAt(engine, {cx, cy}) != b) return;
    // Measured to the drawn edge, not the centre, so a large button is not put at a disadvantage;
    // on a tie the one drawn earlier stays.
    const float dx = std::max({r.x - point.x, point.x - (r.x + r.width), 0.0f});
    const float dy = std::max({r.y - point.y, point.y - (r.y + r.height), 0.0f});
    const float d = std::hypot(dx, dy);
    if (!best || d < bestDistance) best = b, bestDistance = d;
  });
  return best;
}

}  // namespace bh::gl
