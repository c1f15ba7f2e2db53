// Keyboard and pad for the level map: the digit keys 1 to 9 open the level
// of that map entry when it is unlocked, as a tap on its icon does. Left and
// right (the d-pad) choose among the open levels, tinting the chosen icon,
// and Return (the pad's A) opens it. The newest open level is chosen as the
// map opens, and the mouse chooses the open level under it.
#pragma once

#include "campaign/LevelSelectionLogic.h"
#include "content/behaviours/MenuKeys.h"
#include "platform/engine/Engine.h"

namespace bh::content {

class MapKeys : public Behaviour {
 public:
  const char* KindName() const override { return "MapKeys"; }
  Ref<LevelSelectionLogic> map;
  // The screen's buttons: while one of them has the focus, Return is theirs.
  Ref<MenuKeys> menu;
  Color chosenColor{1, 0.8f, 0.35f, 1};
  int chosen = -1;  // map entry, or -1
  void Update() override;
  // What a tap on the entry does: load its level, raise the map's loading
  // flag and remember where the camera stood. False for a locked entry.
  bool Open(size_t entry);

 private:
  void Choose(int step);
  void ChooseEntry(int at);
  void FollowPointer();
  Color chosenWas_ = Color::white();
  Vector2 lastPointer_{-1, -1};
};

}  // namespace bh::content
