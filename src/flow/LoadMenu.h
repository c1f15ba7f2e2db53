// Opens the hub three seconds after its screen appears.
#pragma once

#include "flow/LoadingSequence.h"

namespace bh {

class LoadMenu : public LoadingSequence {
 public:
  const char* KindName() const override { return "LoadMenu"; }

 protected:
  bool Triggered() const override { return true; }
  std::optional<std::string> Target() const override { return std::string("MyHome"); }
};

}  // namespace bh
