/*
 * Polls the particle system found at start; without one, the object stays.
 */
#include "level/ParticleAutoDestroy.h"

#include "platform/engine/Engine.h"

namespace bh {

void ParticleAutoDestroy::Update() {
  if (ps && !ps->IsAlive()) Engine::Current().Destroy(gameObject());
}

}  // namespace bh
