/*
 * Casts a ray 0.51 units straight down on each update and, on a hit, places blockID in the cell
 * its floored position names.
 */
#include "world/PhysicsBlock.h"

#include <cmath>

#include "platform/physics/Physics.h"
#include "world/World.h"

namespace bh {

void PhysicsBlock::Awake() { world = World::currentWorld; }

void PhysicsBlock::Update() {
  if (!world) return;
  const Vector3 p = transform().position();
  RaycastHit hit;
  if (!Physics::Raycast(p, Vector3::down(), hit, 0.51f)) return;
  world->PlaceBlock(Mathf::FloorToInt(p.x), Mathf::FloorToInt(p.y), Mathf::FloorToInt(p.z), blockID);
}

}  // namespace bh
