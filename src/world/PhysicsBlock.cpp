#include "world/PhysicsBlock.h"

namespace bh {
void PhysicsBlock::Awake() {}
void PhysicsBlock::Update() {}
}  // namespace bh
