/*
 * Remembers, from trigger events, whether a collider tagged Player is still inside the marker.
 */
#include "player/AddReticule.h"

namespace bh {

void AddReticule::OnTriggerStay(Collider& other) {
  if (other.gameObject().CompareTag("Player")) touchingPlayer = true;
}

void AddReticule::OnTriggerExit(Collider& other) {
  if (other.gameObject().CompareTag("Player")) touchingPlayer = false;
}

}  // namespace bh
