// The level map's loading label: shows once the map has started a level's
// load; the map's own load opens the level.
#pragma once

#include "campaign/LevelSelectionLogic.h"
#include "flow/LoadingSequence.h"

namespace bh {

class LoadingText : public LoadingSequence {
 public:
  const char* KindName() const override { return "LoadingText"; }
  Ref<LevelSelectionLogic> Level;

 protected:
  bool Triggered() const override { return Level && Level->text; }
  std::optional<std::string> Target() const override { return std::nullopt; }
};

}  // namespace bh
