// A money label that follows the stored value every frame.
#pragma once

#include "platform/engine/Components.h"
#include "platform/engine/Engine.h"

namespace bh {

class MoneyUpdate : public Behaviour {
 public:
  const char* KindName() const override { return "MoneyUpdate"; }
  Ref<Text> Money;
  int gold = 0;

  void Update() override;
};

}  // namespace bh
