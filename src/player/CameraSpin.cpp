#include "player/CameraSpin.h"

namespace bh {

void CameraSpin::Update() {
  // Scaled by frame time so the turn is the same at any frame rate.
  Vector3 e = transform().localEulerAngles();
  transform().SetLocalEulerAngles({e.x, e.y + spinSpeed * Time::deltaTime(), e.z});
}

}  // namespace bh
