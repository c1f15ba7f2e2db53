// A loose block that physics moves; once it rests on something it writes its
// id into the cell it occupies, every frame while it rests.
#pragma once

#include <cstdint>

#include "platform/engine/Engine.h"

namespace bh {

class World;

class PhysicsBlock : public Behaviour {
 public:
  const char* KindName() const override { return "PhysicsBlock"; }
  uint8_t blockID = 0;  // scene
  Ref<World> world;

  void Awake() override;
  void Update() override;
};

}  // namespace bh
