/*
 * Places copies of effect templates at this object's position and rotation; an unset template is
 * skipped.
 */
#include "level/EffectPlay.h"

namespace bh {

namespace {
void CopyHere(const Template& t, Transform& at) {
  if (!t) return;
  Engine::Current().Instantiate(t, at.position(), at.rotation());
}
}  // namespace

void EffectPlay::Spawn() { CopyHere(spawn, transform()); }
void EffectPlay::Explode() { CopyHere(explode, transform()); }

}  // namespace bh
