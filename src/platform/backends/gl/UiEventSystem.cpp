#include "platform/backends/gl/UiEventSystem.h"

#include <algorithm>

#include "platform/backends/gl/UiTree.h"

namespace bh::gl {

void UiEventSystem::OnFrameEnd(Engine& engine) {
  const InputState& in = engine.input;
  // A locked pointer belongs to the first-person view, not to the interface.
  bool pointerFree = in.cursorLockState != CursorLockMode::Locked;
  std::vector<Button*> toClick;
  if (useMouse) {
    Vector2 p{in.mousePosition().x, in.mousePosition().y};
    if (in.GetMouseButtonDown(0)) mousePressed_ = pointerFree ? ButtonAt(engine, p) : nullptr;
    if (in.GetMouseButtonUp(0)) {
      Button* over = pointerFree ? ButtonAt(engine, p) : nullptr;
      if (over && mousePressed_.get() == over) toClick.push_back(over);
      mousePressed_ = nullptr;
    }
  }
  if (useTouches) {
    for (const Touch& t : in.touches()) {
      if (t.phase == TouchPhase::Began) touchPressed_[t.fingerId] = TouchButtonAt(engine, t.position);
      if (t.phase == TouchPhase::Ended) {
        Button* over = TouchButtonAt(engine, t.position);
        auto it = touchPressed_.find(t.fingerId);
        // On a touch screen the first finger is the pointer as well: its tap
        // has already come in as a click, and must not press twice (a
        // second world created, a story page skipped).
        if (over && it != touchPressed_.end() && it->second.get() == over &&
            std::find(toClick.begin(), toClick.end(), over) == toClick.end())
          toClick.push_back(over);
        touchPressed_.erase(t.fingerId);
      }
      if (t.phase == TouchPhase::Canceled) touchPressed_.erase(t.fingerId);
    }
  }
  // Clicks run after the hit tests, so an operation that rebuilds the
  // interface cannot redirect another press of the same frame.
  for (Button* b : toClick) {
    ++clicks_;
    b->Click();
  }
}

}  // namespace bh::gl
