#include "platform/backends/gl/UiTree.h"

#include <algorithm>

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
    hit = b && b->interactable ? b : nullptr;
  });
  return hit;
}

}  // namespace bh::gl
