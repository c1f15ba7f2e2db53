// One drop rule of an ItemDropX: what to drop and how likely.
#pragma once

#include "platform/engine/Engine.h"

namespace bh {

struct ItemDrop {
  Template itemPrefab;
  // Compared with a draw of 0..99: drops when the draw is at most this.
  int dropChance = 20;
};

}  // namespace bh
