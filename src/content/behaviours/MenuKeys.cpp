#include "content/behaviours/MenuKeys.h"

#include "content/behaviours/NoticeOverlay.h"

namespace bh::content {

Button* MenuKeys::Usable(int index) const {
  if (index < 0 || index >= int(buttons.size())) return nullptr;
  Button* b = buttons[size_t(index)].get();
  if (!b || !b->interactable || !b->gameObject().activeInHierarchy()) return nullptr;
  return b;
}

void MenuKeys::Highlight(int index) {
  if (lit_) lit_->color = litColor_;
  lit_ = nullptr;
  Button* b = Usable(index);
  if (!b) return;
  if (Image* img = b->gameObject().GetComponent<Image>()) {
    lit_ = img;
    litColor_ = img->color;
    img->color = focusColor;
  }
}

void MenuKeys::MoveFocus(int step) {
  const int n = int(buttons.size());
  if (n == 0) return;
  int at = focus;
  // Nothing focused yet: the first press lands on the first (or last) button.
  if (at < 0) step = step < 0 ? -1 : 1;
  for (int tries = 0; tries < n; ++tries) {
    at = ((at < 0 && step < 0 ? 0 : at) + step + n) % n;
    if (Usable(at)) {
      focus = at;
      Highlight(at);
      return;
    }
  }
}

void MenuKeys::Update() {
  const InputState& in = GameInput();
  // A focused button that was hidden since loses the focus.
  if (focus >= 0 && !Usable(focus)) {
    Highlight(-1);
    focus = -1;
  }
  if (!aboveNotices && NoticeHoldsKeys(gameObject().engine())) return;
  const bool navigate = !navigateOnlyWhile || navigateOnlyWhile->activeInHierarchy();
  const int row = columns > 0 ? columns : 1;
  if (navigate) {
    if (in.GetKeyDown(KeyCode::Tab)) MoveFocus(1);
    if (in.GetKeyDown(KeyCode::DownArrow)) MoveFocus(row);
    if (in.GetKeyDown(KeyCode::UpArrow)) MoveFocus(-row);
    if (columns > 0 && in.GetKeyDown(KeyCode::RightArrow)) MoveFocus(1);
    if (columns > 0 && in.GetKeyDown(KeyCode::LeftArrow)) MoveFocus(-1);
    if (in.GetKeyDown(KeyCode::Return)) {
      if (Button* b = Usable(focus)) b->Click();
      return;
    }
  }
  if (!numberKeys) return;
  static const KeyCode digits[] = {KeyCode::Alpha1, KeyCode::Alpha2, KeyCode::Alpha3, KeyCode::Alpha4, KeyCode::Alpha5,
                                   KeyCode::Alpha6, KeyCode::Alpha7, KeyCode::Alpha8, KeyCode::Alpha9};
  // Digits count the buttons shown now, so pages and panels that replace
  // each other share the same keys.
  std::vector<Button*> shown;
  for (int i = 0; i < int(buttons.size()); ++i)
    if (Button* b = Usable(i)) shown.push_back(b);
  for (size_t i = 0; i < 9 && i < shown.size(); ++i) {
    if (!in.GetKeyDown(digits[i])) continue;
    // One press per frame: the first button may change the screen.
    shown[i]->Click();
    return;
  }
}

}  // namespace bh::content
