#include "content/behaviours/MenuKeys.h"

#include <algorithm>
#include <string>

#include "content/assets/GameAssets.h"
#include "content/behaviours/CampaignAudio.h"
#include "content/behaviours/NoticeOverlay.h"

namespace bh::content {

namespace {

const Color kBadge{0.05f, 0.06f, 0.1f, 0.95f};
const Color kBadgeText{1.0f, 0.9f, 0.55f, 1};

int DigitOf(KeyCode k) {
  static const KeyCode digits[] = {KeyCode::Alpha1, KeyCode::Alpha2, KeyCode::Alpha3, KeyCode::Alpha4, KeyCode::Alpha5,
                                   KeyCode::Alpha6, KeyCode::Alpha7, KeyCode::Alpha8, KeyCode::Alpha9};
  for (int i = 0; i < 9; ++i)
    if (digits[i] == k) return i + 1;
  return 0;
}

}  // namespace

Button* MenuKeys::Usable(int index) const {
  if (index < 0 || index >= int(buttons.size())) return nullptr;
  Button* b = buttons[size_t(index)].get();
  if (!b || !b->interactable || !b->gameObject().activeInHierarchy()) return nullptr;
  return b;
}

GameObject* MenuKeys::BadgeOf(const Button& b) const {
  for (size_t i = 0; i < buttons.size() && i < badges_.size(); ++i)
    if (buttons[i].get() == &b) return badges_[i].get();
  return nullptr;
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

void MenuKeys::OnDisable() {
  // Covered by another screen (the options): no stale highlight stays lit.
  Highlight(-1);
  focus = -1;
}

void MenuKeys::FocusOn(const Button* b) {
  for (int i = 0; i < int(buttons.size()); ++i)
    if (b && buttons[size_t(i)].get() == b && Usable(i)) {
      focus = i;
      Highlight(i);
      return;
    }
}

void MenuKeys::MoveFocus(int step) {
  const int n = int(buttons.size());
  if (n == 0) return;
  int at = focus;
  // Nothing focused yet: the first press lands on the first (or last) button.
  if (at < 0) step = step < 0 ? -1 : 1;
  // A wide button may fill several places of a grid: a step goes on to the
  // next button, not to another place of the same one.
  const Button* from = focus >= 0 && focus < n ? buttons[size_t(focus)].get() : nullptr;
  for (int tries = 0; tries < n; ++tries) {
    at = ((at < 0 && step < 0 ? 0 : at) + step + n) % n;
    if (Usable(at) && buttons[size_t(at)].get() != from) {
      if (focus != at) CampaignAudio::Play("move", 0.7f);
      focus = at;
      Highlight(at);
      return;
    }
  }
}

void MenuKeys::FocusOnShow() {
  if (!focusOnShow || focus >= 0) return;
  if (navigateOnlyWhile && !navigateOnlyWhile->activeInHierarchy()) return;
  for (int i = 0; i < int(buttons.size()); ++i)
    if (preferred && buttons[size_t(i)].get() == preferred.get() && Usable(i)) {
      focus = i;
      Highlight(i);
      return;
    }
  MoveFocus(1);
}

void MenuKeys::FollowPointer() {
  const InputState& in = GameInput();
  const Vector2 p{in.mousePosition().x, in.mousePosition().y};
  // Only a pointer that moved takes the focus, so a mouse left resting on a
  // button does not pull the highlight back from the keys.
  if (p.x == lastPointer_.x && p.y == lastPointer_.y) return;
  lastPointer_ = p;
  if (in.lastDevice != InputDevice::KeyboardMouse) return;
  for (int i = 0; i < int(buttons.size()); ++i) {
    Button* b = Usable(i);
    if (!b) continue;
    auto* rt = b->gameObject().GetComponent<RectTransform>();
    if (!rt) continue;
    Rect r = rt->ScreenRect();
    if (p.x >= r.x && p.x <= r.x + r.width && p.y >= r.y && p.y <= r.y + r.height) {
      if (i != focus) {
        focus = i;
        Highlight(i);
      }
      return;
    }
  }
}

bool MenuKeys::Typing() const {
  for (const Ref<TextField>& f : fields)
    if (f && f->focused()) return true;
  return false;
}

void MenuKeys::UpdateBadges() {
  if (!numberKeys || !badges) return;
  Engine& e = gameObject().engine();
  if (badges_.size() != buttons.size()) {
    badges_.assign(buttons.size(), {});
    badgeTexts_.assign(buttons.size(), {});
    for (size_t i = 0; i < buttons.size(); ++i) {
      Button* b = buttons[i].get();
      if (!b) continue;
      // Beside the button's left edge, outside it, so the label keeps its
      // whole width and its exact text.
      GameObject& badge = e.CreateObject("KeyBadge");
      badge.transform().SetParent(&b->transform(), false);
      auto& rt = badge.AddComponent<RectTransform>();
      rt.anchorMin = rt.anchorMax = {0, 0.5f};
      rt.pivot = {1, 0.5f};
      rt.SetAnchoredPosition({-6, 0});
      rt.sizeDelta = {38, 38};
      auto& img = badge.AddComponent<Image>();
      img.sprite = assets::WhiteSprite();
      img.color = kBadge;
      GameObject& label = e.CreateObject("Digit");
      label.transform().SetParent(&badge.transform(), false);
      auto& lrt = label.AddComponent<RectTransform>();
      // Inside the badge with a margin, so the digit is read on the badge.
      lrt.anchorMin = {0, 0};
      lrt.anchorMax = {1, 1};
      lrt.sizeDelta = {-18, -18};
      auto& t = label.AddComponent<Text>();
      t.fontSize = 28;
      t.color = kBadgeText;
      t.alignment = TextAnchor::MiddleCenter;
      badges_[i] = &badge;
      badgeTexts_[i] = &t;
    }
  }
  // Digits count the buttons shown now, so pages and panels that replace
  // each other share the same keys.
  int shown = 0;
  for (int i = 0; i < int(buttons.size()); ++i) {
    if (!badges_[size_t(i)]) continue;
    const bool usable = Usable(i) != nullptr && !Typing();
    const int digit = usable ? ++shown : 0;
    const bool show = digit >= 1 && digit <= std::min(9, digitButtons);
    if (badges_[size_t(i)]->activeSelf() != show) badges_[size_t(i)]->SetActive(show);
    if (show && badgeTexts_[size_t(i)]) {
      std::string d(1, char('0' + digit));
      if (badgeTexts_[size_t(i)]->text != d) badgeTexts_[size_t(i)]->text = d;
    }
  }
}

bool MenuKeys::Handle(KeyCode k, bool navigate) {
  const int row = columns > 0 ? columns : 1;
  if (navigate) {
    switch (k) {
      case KeyCode::Tab:
        MoveFocus(1);
        return false;
      case KeyCode::DownArrow:
        MoveFocus(row);
        return false;
      case KeyCode::UpArrow:
        MoveFocus(-row);
        return false;
      case KeyCode::RightArrow:
        if (columns > 0) MoveFocus(1);
        return false;
      case KeyCode::LeftArrow:
        if (columns > 0) MoveFocus(-1);
        return false;
      case KeyCode::Return:
        if (Button* b = Usable(focus)) {
          b->Click();
          return true;
        }
        return false;
      default:
        break;
    }
  }
  const int digit = numberKeys && !Typing() ? DigitOf(k) : 0;
  if (digit == 0 || digit > digitButtons) return false;
  int shown = 0;
  for (int i = 0; i < int(buttons.size()); ++i) {
    Button* b = Usable(i);
    if (b && ++shown == digit) {
      b->Click();
      return true;
    }
  }
  return false;
}

void MenuKeys::Update() {
  const InputState& in = GameInput();
  // A focused button that went away (an unlock bought, a page turned)
  // hands the focus on to the next one shown after it.
  if (focus >= 0 && !Usable(focus)) {
    const int was = focus;
    Highlight(-1);
    focus = -1;
    const int n = int(buttons.size());
    for (int step = 1; step < n; ++step)
      if (Usable((was + step) % n)) {
        focus = (was + step) % n;
        Highlight(focus);
        break;
      }
  }
  UpdateBadges();
  if (!aboveNotices && NoticeHoldsKeys(gameObject().engine())) return;
  const bool navigate = !navigateOnlyWhile || navigateOnlyWhile->activeInHierarchy();
  FocusOnShow();
  if (navigate) FollowPointer();
  // Every press of the frame in order; a press that clicks ends the frame's
  // keys, since the button may change the screen under the rest.
  for (KeyCode k : in.keyPresses()) {
    if (focus >= 0 && !Usable(focus)) {
      Highlight(-1);
      focus = -1;
    }
    if (Handle(k, navigate)) return;
  }
}

}  // namespace bh::content
