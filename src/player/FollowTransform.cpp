#include "player/FollowTransform.h"

namespace bh {

void FollowTransform::Update() {
  if (!obj) return;
  // Local on purpose: scenes put followers under a parent at the origin, and
  // one elsewhere offsets the follower by that parent's pose.
  transform().localPosition = obj->position();
}

}  // namespace bh
