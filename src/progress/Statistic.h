// Makes sure every campaign key exists: when its object is created it writes
// the start default of each absent key and asks the store to save.
#pragma once

#include "platform/engine/Behaviour.h"

namespace bh {

class Statistic : public Behaviour {
 public:
  const char* KindName() const override { return "Statistic"; }
  void Awake() override;
};

}  // namespace bh
