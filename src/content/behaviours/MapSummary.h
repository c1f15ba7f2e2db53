// Writes one log line with what the level map shows once it has drawn its
// entries: a record for players' reports and for the scripted runs.
#pragma once

#include "campaign/LevelSelectionLogic.h"
#include "platform/engine/Engine.h"

namespace bh::content {

class MapSummary : public Behaviour {
 public:
  const char* KindName() const override { return "MapSummary"; }
  Ref<LevelSelectionLogic> map;
  void Start() override;
};

}  // namespace bh::content
