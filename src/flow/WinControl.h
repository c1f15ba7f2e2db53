// The win screen's button: moves the campaign on one level, up to the last.
#pragma once

#include "platform/engine/Engine.h"

namespace bh {

class WinControl : public Behaviour {
 public:
  const char* KindName() const override { return "WinControl"; }
  static constexpr int kLastLevel = 4;
  int levelx = 0;

  void Tolevelselect();
};

}  // namespace bh
