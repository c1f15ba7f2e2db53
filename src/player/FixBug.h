// On the inventory panel: hiding or removing the panel, by whatever means,
// hands control back to the player.
#pragma once

#include "platform/engine/Engine.h"

namespace bh {

class FixBug : public Behaviour {
 public:
  const char* KindName() const override { return "FixBug"; }
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void EnablePlayer();
};

}  // namespace bh
