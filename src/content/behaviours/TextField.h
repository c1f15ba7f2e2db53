// A one-line text box: click it to type into it. It takes the text the input
// layer reports as typed (backspace removes one whole character) and shows a
// caret while it has the focus; only one field of a scene has the focus.
#pragma once

#include <string>

#include "platform/engine/Components.h"
#include "platform/engine/Engine.h"

namespace bh::content {

class TextField : public Behaviour {
 public:
  const char* KindName() const override { return "TextField"; }
  Ref<Text> label;
  std::string value;
  std::string placeholder;
  size_t maxBytes = 40;

  void Focus();
  bool focused() const { return focused_; }
  // Whether any field has the focus (the browser opens a phone's on-screen
  // keyboard while one has).
  static bool AnyFocused() { return focusedField_ != nullptr && focusedField_->focused_; }
  void Update() override;
  void OnDestroy() override;
  // An engine torn down whole (a test's, or the game's at exit) may not call
  // OnDestroy: the scene-wide focus must never point at a field that is gone.
  ~TextField() override;
  // Applies typed text as the field would ('\b' is a backspace).
  void Type(const std::string& typed);

 private:
  void Show();
  bool focused_ = false;
  static TextField* focusedField_;
};

}  // namespace bh::content
