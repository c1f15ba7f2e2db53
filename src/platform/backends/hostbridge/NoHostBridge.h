// The desktop default: there is no host application, so nothing is reached.
#pragma once

#include "platform/services/HostBridge.h"

namespace bh {

class NoHostBridge : public HostBridge {
 public:
  const char* BackendName() const override { return "none"; }
  std::shared_ptr<HostClass> FindHostClass() override { return nullptr; }
};

}  // namespace bh
