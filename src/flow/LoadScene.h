// Opens the scene named in tscene three seconds after its screen appears.
#pragma once

#include "flow/LoadingSequence.h"

namespace bh {

class LoadScene : public LoadingSequence {
 public:
  const char* KindName() const override { return "LoadScene"; }
  std::string tscene;

 protected:
  bool Triggered() const override { return true; }
  std::optional<std::string> Target() const override { return tscene; }
};

}  // namespace bh
