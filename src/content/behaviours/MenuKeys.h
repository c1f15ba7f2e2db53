// One way through a screen's buttons for every input. The focus lands on a
// button as soon as the screen shows (the first, or `preferred`), so Return
// (the pad's A) works at once; Tab or the down arrow (the d-pad) moves it to
// the next shown button, the up arrow back; the mouse lights the button
// under it; the digit keys 1 to 9 press the first nine of the buttons shown
// now, each marked with its digit on a badge beside it (never in its label,
// whose text may be fixed). A tap presses a button through the interface,
// with nothing to hover first.
#pragma once

#include <vector>

#include "content/behaviours/TextField.h"
#include "platform/engine/Components.h"
#include "platform/engine/Engine.h"

namespace bh::content {

class MenuKeys : public Behaviour {
 public:
  const char* KindName() const override { return "MenuKeys"; }
  std::vector<Ref<Button>> buttons;
  bool numberKeys = true;
  // How many of the shown buttons take a digit (and a badge), from the
  // first: a screen whose later buttons are too many or too small for one
  // (the upgrade room's cards) keeps its digits to the first few.
  int digitButtons = 9;
  // Digit badges beside the buttons (off where the digits do other work).
  bool badges = true;
  // When set, the arrows, Tab and Return act only while this object is
  // shown: on a level's HUD they walk and jump (a pad's A is Return) until
  // the game-over panel comes up.
  Ref<GameObject> navigateOnlyWhile;
  // Buttons in rows of this many (0: one column): left and right step by one,
  // up and down by a row. A wide button may stand in several places of a row.
  int columns = 0;
  // Whether a button takes the focus as soon as one is shown. Off where
  // Return means something else until a button is chosen (the level map
  // opens its chosen level).
  bool focusOnShow = true;
  // While one of these has the focus the keys type into it: the digits are
  // not the buttons' (the arrows and Return still are).
  std::vector<Ref<TextField>> fields;
  // The button the focus lands on first, when it is shown (else the first).
  Ref<Button> preferred;
  // Dark enough that the cream and gold labels keep their contrast on it.
  Color focusColor{0.58f, 0.27f, 0.03f, 0.97f};
  int focus = -1;
  // The notice overlay's own keys; every other screen's keys wait while a
  // notice covers it.
  bool aboveNotices = false;

  void Update() override;
  void OnDisable() override;
  // Nothing lit (another part of the screen took the keys).
  void ClearFocus() {
    Highlight(-1);
    focus = -1;
  }
  // Lights this button (when it is one of the list and usable), as if the
  // keys had walked there: a screen that comes back puts the focus where
  // the player left it.
  void FocusOn(const Button* b);
  // A shown, pressable button at that place of the list, or null.
  Button* Usable(int index) const;
  // The digit badge beside a button, once made (null before the first frame).
  GameObject* BadgeOf(const Button& b) const;

 private:
  void MoveFocus(int step);
  void Highlight(int index);
  void FocusOnShow();
  void FollowPointer();
  void UpdateBadges();
  bool Handle(KeyCode k, bool navigate);
  bool Typing() const;
  Ref<Image> lit_;
  Color litColor_;
  Vector2 lastPointer_{-1, -1};
  std::vector<Ref<GameObject>> badges_;  // one per entry of `buttons`
  std::vector<Ref<Text>> badgeTexts_;
};

}  // namespace bh::content
