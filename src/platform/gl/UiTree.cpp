/*
 * Visits the active UI objects canvas by canvas and finds the button under a point. VisitUi sorts
 * the outermost canvases by sortingOrder, then Walk goes down each one, parent before children.
 * ButtonAt relies on that order: a later hit replaces an earlier one.
 */
#include "platform/gl/UiTree.h"

#include <algorithm>

#include "platform/components.h"

namespace bh::gl {

namespace {
void Walk(GameObject& o, const std::function<void(GameObject&)>& visit) {
  // Returning here skips the whole subtree, so active children of an inactive object are not
  // visited either.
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
  // Stable, so canvases with equal sortingOrder keep the order the engine returned them in.
  std::stable_sort(roots.begin(), roots.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  for (Canvas* c : roots) Walk(c->gameObject(), visit);
}

Button* ButtonAt(const Engine& engine, Vector2 point) {
  Button* hit = nullptr;
  VisitUi(engine, [&](GameObject& o) {
    auto* b = o.GetComponent<Button>();
    auto* rt = o.GetComponent<RectTransform>();
    if (b && rt && b->interactable && rt->ScreenRect().Contains(point)) {
      hit = b;
      return;
    }
    // A raycast-target image over a button takes the press away from it.
    auto* img = o.GetComponent<Image>();
    // An image with zero alpha takes nothing away.
    if (img && rt && img->enabled && img->raycastTarget && img->color.a > 0 && rt->ScreenRect().Contains(point))
      hit = b && b->interactable ? b : nullptr;
  });
  return hit;
}

}  // namespace bh::gl
