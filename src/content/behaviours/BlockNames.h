// Names the block the player is choosing: over the hotbar for a moment after
// the selected slot changes, or while the pointer rests on a slot; in the
// inventory, the block under the pointer (else the selected one).
#pragma once

#include <vector>

#include "platform/engine/Components.h"
#include "platform/engine/Engine.h"
#include "player/PlayerIO.h"

namespace bh::content {

class BlockNames : public Behaviour {
 public:
  const char* KindName() const override { return "BlockNames"; }
  struct Cell {
    Ref<RectTransform> rect;
    int block = 0;
  };
  Ref<PlayerIO> io;
  Ref<Text> hotbarLabel;
  Ref<Text> inventoryLabel;
  std::vector<Ref<RectTransform>> hotbarSlots;
  std::vector<Cell> inventoryCells;
  float showSeconds = 2.0f;

  void LateUpdate() override;

 private:
  int shownSlot_ = -1;
  uint8_t shownBlock_ = 0;
  double shownUntil_ = -1;
};

// The block's name for people ("" for air).
std::string BlockName(int id);

}  // namespace bh::content
