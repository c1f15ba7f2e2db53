// Holds an enemy template object and where it would appear; the level
// scenes place enemies themselves, so nothing runs here.
#pragma once

#include "platform/engine/Engine.h"

namespace bh {

class SpawnEnemy : public Behaviour {
 public:
  const char* KindName() const override { return "SpawnEnemy"; }
  Ref<GameObject> gameobject;
  Ref<GameObject> spawnpoint;
};

}  // namespace bh
