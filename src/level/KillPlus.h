// Counts the level's remaining kills down in the store.
#pragma once

#include "platform/engine/Engine.h"

namespace bh {

class KillPlus : public Behaviour {
 public:
  const char* KindName() const override { return "KillPlus"; }
  int kill = 0;
  int kill1 = 0, kill2 = 0, kill3 = 0, kill4 = 0, kill5 = 0, kill6 = 0, kill7 = 0, kill8 = 0, kill9 = 0;

  void Kill1();
  void Kill2() { ++kill2; }
  void Kill3() { ++kill3; }
  void Kill4() { ++kill4; }
  void Kill5() { ++kill5; }
  void Kill6() { ++kill6; }
  void Kill7() { ++kill7; }
  void Kill8() { ++kill8; }
  void Kill9() { ++kill9; }
};

}  // namespace bh
