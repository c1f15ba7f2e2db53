// The options screen: sliders for look sensitivity, field of view and the
// three volumes, switches for v-sync and the frame-rate read-out, and a
// controls page that rebinds an action to the next key, button or wheel
// turn (Escape cancels; a control that does another action already is
// refused, naming both), and puts every control back to its default.
// Every change goes to the settings service at once and is saved.
//
// Keyboard and gamepad: up and down (or Tab) move the focus, left and right
// change a slider or switch, Return picks, Escape goes back. Mouse and touch:
// drag a slider, tap anything else (those rows are buttons).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Components.h"
#include "platform/engine/Engine.h"
#include "platform/input/InputBindings.h"

namespace bh::content {

class OptionsMenu : public Behaviour {
 public:
  const char* KindName() const override { return "OptionsMenu"; }

  struct Row {
    enum class Kind { Slider, Switch, Bind, Action } kind = Kind::Action;
    int page = 0;  // 0 general, 1 controls, -1 both (tabs, back)
    std::string key;
    double min = 0, max = 1, step = 1;  // sliders: range and one key press
    int decimals = 0;
    std::string unit;
    InputAction action = InputAction::Jump;
    Ref<Image> background;
    Ref<RectTransform> track;  // sliders: where the pointer drags
    Ref<RectTransform> fill;
    Ref<RectTransform> knob;
    Ref<Text> value;
    Ref<Button> button;  // switches, binds, tabs and back
  };

  Ref<GameObject> root;  // the overlay, shown while open
  std::vector<Ref<GameObject>> pages;
  std::vector<Ref<Button>> tabs;
  std::vector<Row> rows;
  Ref<Text> hint;
  // The screen closes with this object (the sandbox's pause menu root).
  Ref<GameObject> closeWith;
  // Switched off while the screen is open (the menu keys under it).
  std::vector<Ref<Behaviour>> coveredWhileOpen;
  std::function<void()> onClose;
  Color rowColor{0.16f, 0.18f, 0.27f, 0.92f};
  Color focusColor{0.58f, 0.27f, 0.03f, 0.97f};  // as the menus' focus
  Color tabColor{0.13f, 0.15f, 0.22f, 0.88f};
  Color tabShownColor{0.3f, 0.36f, 0.58f, 0.95f};

  bool isOpen() const { return open_; }
  int page() const { return page_; }
  int focus() const { return focus_; }
  std::optional<InputAction> waitingFor() const { return capturing_; }

  void Open();
  void Close();
  void ShowPage(int page);
  void Activate(int row);           // as Return on the row
  void Adjust(int row, int steps);  // as left/right on the row
  void StartRebind(InputAction a);
  void ResetControls();
  // Why the last change was refused ("" when it went through).
  const std::string& refusal() const { return refusal_; }

  void Update() override;
  // Left with the screen open (a scene change): the keys are given back.
  void OnDestroy() override;

 private:
  bool Shown(int row) const;
  void MoveFocus(int step);
  void Refresh();
  void SetSlider(int row, double v, bool save);
  void Change(const std::string& key, const std::string& value, bool save);
  void Rebind(InputAction a, InputControl c);
  void EndCapture();
  bool open_ = false;
  int page_ = 0;
  int focus_ = -1;
  int dragging_ = -1;
  int dragFinger_ = -1;
  bool unsaved_ = false;
  std::string refusal_;
  std::optional<InputAction> capturing_;
  long captureFrame_ = -1;
  long releaseSuspendAt_ = -1;
};

}  // namespace bh::content
