// Menu buttons that open the publisher's pages in the device's browser.
#pragma once

#include "platform/engine/Engine.h"

namespace bh {

class MoreGame : public Behaviour {
 public:
  const char* KindName() const override { return "MoreGame"; }
  // The publisher has not given these pages yet; each opens the empty address.
  void More();
  void Privacy();
  void Rate();
};

}  // namespace bh
