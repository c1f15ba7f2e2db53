// "Press anywhere": the first press loads the campaign's current level.
#pragma once

#include "flow/LoadingSequence.h"

namespace bh {

class SceneLoader : public LoadingSequence {
 public:
  const char* KindName() const override { return "SceneLoader"; }

 protected:
  bool Triggered() const override;
  std::optional<std::string> Target() const override;
};

}  // namespace bh
