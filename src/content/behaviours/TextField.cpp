/*
 * Edits a line of text from the characters the engine reports while the field has the focus, and
 * redraws the label every frame. Focus moves the shared pointer here and unfocuses the former
 * holder; OnDestroy and the destructor both clear it if it still points here.
 */
#include "content/behaviours/TextField.h"

#include <cmath>

namespace bh::content {

TextField* TextField::focusedField_ = nullptr;

void TextField::Focus() {
  if (focusedField_ && focusedField_ != this) {
    focusedField_->focused_ = false;
    focusedField_->Show();
  }
  focusedField_ = this;
  focused_ = true;
  Show();
}

void TextField::OnDestroy() {
  if (focusedField_ == this) focusedField_ = nullptr;
}

TextField::~TextField() {
  if (focusedField_ == this) focusedField_ = nullptr;
}

void TextField::Type(const std::string& typed) {
  for (char c : typed) {
    if (c == '\b') {
      // Drop the last whole UTF-8 character.
      while (!value.empty() && (static_cast<unsigned char>(value.back()) & 0xC0) == 0x80) value.pop_back();
      // The loop above took the continuation bytes, so this removes the lead byte, or a plain
      // ASCII character.
      if (!value.empty()) value.pop_back();
    } else if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F && value.size() < maxBytes) {
      value += c;
    }
  }
  // A character cut in half by the limit is dropped whole.
  size_t i = value.size();
  while (i > 0 && (static_cast<unsigned char>(value[i - 1]) & 0xC0) == 0x80) --i;
  if (i > 0) {
    const unsigned char lead = static_cast<unsigned char>(value[i - 1]);
    const size_t need = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : 4;
    // With maxBytes 40 and 39 bytes held, a two-byte é adds only its lead 0xC3: need is 2, one
    // byte is there, so the value goes back to 39.
    if (value.size() - (i - 1) < need) value.resize(i - 1);
  }
}

void TextField::Update() {
  if (focused_) {
    const std::string& typed = gameObject().engine().input.inputString();
    if (!typed.empty()) Type(typed);
  }
  Show();
}

void TextField::Show() {
  Text* t = label.get();
  if (!t) return;
  if (value.empty() && !focused_) {
    t->text = placeholder;
    t->color = {1, 1, 1, 0.6f};  // dimmer than typed text, still readable
    return;
  }
  t->color = Color::white();
  // The caret blinks twice a second.
  const bool caret = focused_ && std::fmod(gameObject().engine().time(), 1.0) < 0.5;
  t->text = value + (caret ? "_" : "");
}

}  // namespace bh::content
