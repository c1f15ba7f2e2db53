// Keyboard for the level map: the digit keys 1 to 9 open the level of that
// map entry when it is unlocked, as a tap on its icon does.
#pragma once

#include "campaign/LevelSelectionLogic.h"
#include "platform/Engine.h"

namespace bh::content {

class MapKeys : public Behaviour {
 public:
  const char* KindName() const override { return "MapKeys"; }
  Ref<LevelSelectionLogic> map;
  void Update() override;
  // What a tap on the entry does: load its level, raise the map's loading
  // flag and remember where the camera stood. False for a locked entry.
  bool Open(size_t entry);
};

}  // namespace bh::content
