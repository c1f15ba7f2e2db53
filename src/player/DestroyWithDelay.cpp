/*
 * Starts the countdown in Start, so a delay set before then counts.
 */
#include "player/DestroyWithDelay.h"

namespace bh {

void DestroyWithDelay::Start() { Invoke(&DestroyWithDelay::DestroySelf, delay, "DestroySelf"); }

void DestroyWithDelay::DestroySelf() { gameObject().engine().Destroy(gameObject()); }

}  // namespace bh
