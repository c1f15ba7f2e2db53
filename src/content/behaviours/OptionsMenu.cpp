#include "content/behaviours/OptionsMenu.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/services/SettingsService.h"

namespace bh::content {

namespace {

std::string Format(double v, int decimals) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

bool Pressed(const InputState& in, InputControl c) {
  switch (c.kind) {
    case InputControl::Kind::Key:
      return in.GetKeyDown(static_cast<KeyCode>(c.code));
    case InputControl::Kind::Mouse:
      return in.GetMouseButtonDown(c.code);
    case InputControl::Kind::Wheel: {
      float w = in.GetAxis("Mouse ScrollWheel");
      // The sign of the code picks the direction, so a wheel at rest (0) matches neither.
      return c.code > 0 ? w > 0 : w < 0;
    }
    case InputControl::Kind::None:
      break;
  }
  return false;
}

// A slider takes the pointer a little above and below its thin track.
bool OverTrack(const RectTransform& track, Vector2 p) {
  Rect r = track.ScreenRect();
  // A track 10 high takes the pointer 20 above and below it and 10 past each end; the floor of 12
  // serves very thin tracks.
  float pad = std::max(r.height * 2.0f, 12.0f);
  return p.x >= r.x - pad * 0.5f && p.x <= r.x + r.width + pad * 0.5f && p.y >= r.y - pad &&
         p.y <= r.y + r.height + pad;
}

const char* kHint = "Up/Down: choose   Left/Right: change   Return: pick   Escape: back";

}  // namespace

// Rows with a negative page belong to every page. An index outside the list gives false, so
// callers may pass a focus of -1.
bool OptionsMenu::Shown(int row) const {
  if (row < 0 || row >= int(rows.size())) return false;
  return rows[size_t(row)].page < 0 || rows[size_t(row)].page == page_;
}

void OptionsMenu::Open() {
  if (open_) return;
  open_ = true;
  focus_ = -1;
  refusal_.clear();
  // While the screen is open its keys are its own: Escape goes back one
  // step (to the screen it opened from), and no pause menu under it
  // takes the same press.
  gameObject().engine().input.actionsSuspended = true;
  releaseSuspendAt_ = -1;
  if (root) root->SetActive(true);
  for (auto& b : coveredWhileOpen)
    if (b) b->SetEnabled(false);
  ShowPage(0);
  Refresh();
}

void OptionsMenu::Close() {
  if (!open_) return;
  if (capturing_) EndCapture();
  if (unsaved_) SettingsService::Writable(gameObject().engine()).Save();
  unsaved_ = false;
  dragging_ = -1;
  open_ = false;
  // Kept through this frame, so the press that closed it reaches nothing else.
  releaseSuspendAt_ = gameObject().engine().frameCount();
  if (root) root->SetActive(false);
  for (auto& b : coveredWhileOpen)
    if (b) b->SetEnabled(true);
  if (onClose) onClose();
}

void OptionsMenu::OnDestroy() {
  if (open_ || releaseSuspendAt_ >= 0) gameObject().engine().input.actionsSuspended = false;
}

void OptionsMenu::ShowPage(int page) {
  const int was = page_;
  page_ = std::clamp(page, 0, std::max(0, int(pages.size()) - 1));
  for (size_t i = 0; i < pages.size(); ++i)
    if (pages[i]) pages[i]->SetActive(int(i) == page_);
  // A page that comes up puts the focus on its own first row, not on the tab
  // (or the row of the other page) that had it.
  if (was != page_ || focus_ < 0 || !Shown(focus_)) {
    focus_ = -1;
    for (int i = 0; i < int(rows.size()); ++i)
      if (rows[size_t(i)].page == page_) {
        focus_ = i;
        break;
      }
    if (focus_ < 0) MoveFocus(1);
  }
  Refresh();
}

void OptionsMenu::MoveFocus(int step) {
  const int n = int(rows.size());
  int at = focus_;
  for (int tries = 0; tries < n; ++tries) {
    // Wraps at both ends. From no focus (-1), a step of 1 lands on row 0 and a step of -1 on the
    // last row, n - 1. If no row is shown the focus stays as it was, and an empty list never
    // reaches the modulo.
    at = ((at < 0 && step < 0 ? 0 : at) + step + n) % n;
    if (Shown(at)) {
      focus_ = at;
      return;
    }
  }
}

void OptionsMenu::Change(const std::string& key, const std::string& value, bool save) {
  SettingsService& s = SettingsService::Writable(gameObject().engine());
  if (std::string why = s.Change(key, value); !why.empty()) {
    GameLog().Error("Options: " + why);
    refusal_ = why;
    return;
  }
  refusal_.clear();
  // Interface size and contrast show at once, on this screen too.
  ApplyInterfaceSettings(gameObject().engine());
  unsaved_ = true;
  if (save) {
    s.Save();
    unsaved_ = false;
  }
}

void OptionsMenu::SetSlider(int row, double v, bool save) {
  const Row& r = rows[size_t(row)];
  const double scale = std::pow(10.0, r.decimals);
  // Rounds to the decimals the row displays, so with one decimal 2.34 is stored as 2.3. Clamping
  // comes after rounding, so rounding cannot push the value out of range.
  v = std::clamp(std::round(v * scale) / scale, r.min, r.max);
  Change(r.key, Format(v, r.decimals), save);
}

void OptionsMenu::Adjust(int row, int steps) {
  if (!Shown(row)) return;
  const Row& r = rows[size_t(row)];
  const SettingsService& s = SettingsService::Of(gameObject().engine());
  // Steps from the stored value, not from the knob's position. A switch ignores the sign of steps:
  // left and right both flip it.
  if (r.kind == Row::Kind::Slider) SetSlider(row, s.GetNumber(r.key, r.min) + steps * r.step, true);
  if (r.kind == Row::Kind::Switch) Change(r.key, s.GetSwitch(r.key) ? "off" : "on", true);
  Refresh();
}

void OptionsMenu::Activate(int row) {
  if (!Shown(row)) return;
  Row& r = rows[size_t(row)];
  focus_ = row;
  switch (r.kind) {
    case Row::Kind::Switch:
      Adjust(row, 1);
      break;
    case Row::Kind::Bind:
      StartRebind(r.action);
      break;
    case Row::Kind::Action:
      if (r.button) r.button->Click();
      break;
    case Row::Kind::Slider:
      break;
  }
  Refresh();
}

void OptionsMenu::StartRebind(InputAction a) {
  InputState& in = gameObject().engine().input;
  capturing_ = a;
  // The press that asked for the rebinding is not the new key.
  captureFrame_ = gameObject().engine().frameCount();
  // Nothing else acts on the keys while one is awaited.
  in.actionsSuspended = true;
  // A release still pending from an earlier capture would otherwise lift the suspension during
  // this one.
  releaseSuspendAt_ = -1;
  Refresh();
}

void OptionsMenu::EndCapture() {
  capturing_.reset();
  // The key that ended the wait (Escape too) reaches nothing else: the
  // actions stay suspended while the screen is open.
  Refresh();
}

void OptionsMenu::Rebind(InputAction a, InputControl c) {
  Engine& engine = gameObject().engine();
  SettingsService& s = SettingsService::Writable(engine);
  // A control that does another action already is refused by the settings'
  // one check, which names both; the hint shows why.
  Change(BindSettingKey(a), ControlName(c), false);
  engine.input.bindings = s.Bindings();
  if (s.Save()) unsaved_ = false;
}

void OptionsMenu::ResetControls() {
  Engine& engine = gameObject().engine();
  SettingsService& s = SettingsService::Writable(engine);
  std::vector<std::pair<std::string, std::string>> defaults;
  for (const auto& info : InputActions()) defaults.push_back({BindSettingKey(info.action), info.defaultControl});
  // All at once, so a swapped pair comes back without passing a clash.
  if (std::string why = s.ChangeAll(defaults); !why.empty()) {
    GameLog().Error("Options: " + why);
    refusal_ = why;
  } else {
    refusal_.clear();
  }
  engine.input.bindings = s.Bindings();
  if (s.Save()) unsaved_ = false;
  Refresh();
}

void OptionsMenu::Refresh() {
  const SettingsService& s = SettingsService::Of(gameObject().engine());
  const InputBindings bindings = s.Bindings();
  for (int i = 0; i < int(rows.size()); ++i) {
    Row& r = rows[size_t(i)];
    if (r.background) r.background->color = i == focus_ ? focusColor : rowColor;
    switch (r.kind) {
      case Row::Kind::Slider: {
        double v = s.GetNumber(r.key, r.min);
        float t = r.max > r.min ? float(std::clamp((v - r.min) / (r.max - r.min), 0.0, 1.0)) : 0.0f;
        if (r.fill) r.fill->anchorMax = {t, 1};
        if (r.knob) r.knob->anchorMin = r.knob->anchorMax = {t, 0.5f};
        if (r.value) r.value->text = Format(v, r.decimals) + r.unit;
        break;
      }
      case Row::Kind::Switch: {
        bool on = s.GetSwitch(r.key);
        if (r.value) r.value->text = on ? "On" : "Off";
        if (r.button && i != focus_)
          if (Image* img = r.button->gameObject().GetComponent<Image>())
            img->color = on ? Color{0.27f, 0.55f, 0.34f, 0.95f} : Color{0.3f, 0.3f, 0.34f, 0.95f};
        break;
      }
      case Row::Kind::Bind:
        if (r.value) r.value->text = capturing_ == r.action ? "Press a key..." : ControlLabel(bindings.Get(r.action));
        break;
      case Row::Kind::Action:
        break;
    }
  }
  for (size_t i = 0; i < tabs.size(); ++i) {
    if (!tabs[i]) continue;
    if (Image* img = tabs[i]->gameObject().GetComponent<Image>()) {
      bool focused = focus_ >= 0 && rows[size_t(focus_)].button.get() == tabs[i].get();
      if (!focused) img->color = int(i) == page_ ? tabShownColor : tabColor;
    }
  }
  if (hint) {
    hint->text = capturing_ ? "Press the new key or button for " + std::string(InfoOf(*capturing_).label) +
                                  "   (Escape keeps the old one)"
                 : !refusal_.empty() ? "Not changed: " + refusal_
                                     : kHint;
  }
}

void OptionsMenu::Update() {
  Engine& engine = gameObject().engine();
  if (!open_) {
    if (releaseSuspendAt_ >= 0 && engine.frameCount() > releaseSuspendAt_) {
      engine.input.actionsSuspended = false;
      releaseSuspendAt_ = -1;
    }
    return;
  }
  if (closeWith && !closeWith->activeInHierarchy()) {
    Close();
    return;
  }
  InputState& in = engine.input;

  if (capturing_) {
    if (engine.frameCount() == captureFrame_) return;
    if (in.GetKeyDown(KeyCode::Escape)) {
      EndCapture();
      return;
    }
    for (InputControl c : AllControls()) {
      if (c == InputControl::Key(KeyCode::Escape) || !Pressed(in, c)) continue;
      Rebind(*capturing_, c);
      EndCapture();
      return;
    }
    return;
  }

  // Every press of the frame, in order (quick ones too).
  for (KeyCode k : in.keyPresses()) {
    if (k == KeyCode::Escape) {
      Close();
      return;
    }
    if (k == KeyCode::Tab || k == KeyCode::DownArrow) MoveFocus(1);
    if (k == KeyCode::UpArrow) MoveFocus(-1);
    if (k == KeyCode::LeftArrow) Adjust(focus_, -1);
    if (k == KeyCode::RightArrow) Adjust(focus_, 1);
    if (k == KeyCode::Return) {
      Activate(focus_);
      if (!open_ || capturing_) return;
    }
  }

  // Sliders follow a dragging pointer or finger; the value is saved when it
  // lets go, not on every step of the drag.
  auto sliderAt = [&](Vector2 p) {
    for (int i = 0; i < int(rows.size()); ++i)
      if (Shown(i) && rows[size_t(i)].kind == Row::Kind::Slider && rows[size_t(i)].track &&
          OverTrack(*rows[size_t(i)].track, p))
        return i;
    return -1;
  };
  auto dragTo = [&](int row, Vector2 p) {
    const Row& r = rows[size_t(row)];
    Rect tr = r.track->ScreenRect();
    double t = tr.width > 0 ? std::clamp((p.x - tr.x) / tr.width, 0.0f, 1.0f) : 0.0;
    SetSlider(row, r.min + t * (r.max - r.min), false);
    focus_ = row;
  };
  const Vector2 pointer{in.mousePosition().x, in.mousePosition().y};
  if (in.GetMouseButtonDown(0) && dragFinger_ < 0) dragging_ = sliderAt(pointer);
  for (const Touch& t : in.touches()) {
    if (t.phase == TouchPhase::Began && dragging_ < 0) {
      dragging_ = sliderAt(t.position);
      if (dragging_ >= 0) dragFinger_ = t.fingerId;
    }
    if (t.fingerId != dragFinger_ || dragging_ < 0) continue;
    dragTo(dragging_, t.position);
    if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
      dragging_ = -1;
      dragFinger_ = -1;
      SettingsService::Writable(engine).Save();
      unsaved_ = false;
    }
  }
  if (dragging_ >= 0 && dragFinger_ < 0) {
    if (in.GetMouseButton(0) || in.GetMouseButtonUp(0)) dragTo(dragging_, pointer);
    if (!in.GetMouseButton(0)) {
      dragging_ = -1;
      SettingsService::Writable(engine).Save();
      unsaved_ = false;
    }
  }
  Refresh();
}

}  // namespace bh::content
