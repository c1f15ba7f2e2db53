// Keyboard and gamepad for a screen's buttons: Tab or the down arrow (the
// d-pad) moves the focus to the next shown button, the up arrow back, Return
// (the pad's A) presses the focused one, and the digit keys 1 to 9 press the
// first nine of the buttons shown now.
#pragma once

#include <vector>

#include "platform/engine/Components.h"
#include "platform/engine/Engine.h"

namespace bh::content {

class MenuKeys : public Behaviour {
 public:
  const char* KindName() const override { return "MenuKeys"; }
  std::vector<Ref<Button>> buttons;
  bool numberKeys = true;
  // When set, the arrows, Tab and Return act only while this object is
  // shown: on a level's HUD they walk and jump (a pad's A is Return) until
  // the game-over panel comes up.
  Ref<GameObject> navigateOnlyWhile;
  // Buttons in rows of this many (0: one column): left and right step by one,
  // up and down by a row.
  int columns = 0;
  Color focusColor{0.85f, 0.55f, 0.2f, 0.95f};
  int focus = -1;
  // The notice overlay's own keys; every other screen's keys wait while a
  // notice covers it.
  bool aboveNotices = false;

  void Update() override;
  // A shown, pressable button at that place of the list, or null.
  Button* Usable(int index) const;

 private:
  void MoveFocus(int step);
  void Highlight(int index);
  Ref<Image> lit_;
  Color litColor_;
};

}  // namespace bh::content
