// Rolls every drop rule once when its object starts (an enemy's remains).
#pragma once

#include <vector>

#include "level/ItemDrop.h"

namespace bh {

class ItemDropX : public Behaviour {
 public:
  const char* KindName() const override { return "ItemDropX"; }
  std::vector<ItemDrop> itemDropSetting = std::vector<ItemDrop>(1);
  float randomPosition = 1.0f;
  float dropUpward = 0.0f;

  void Start() override;
};

}  // namespace bh
