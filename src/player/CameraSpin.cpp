#include "player/CameraSpin.h"

#include <cmath>

namespace bh {

void CameraSpin::Update() {
  // Someone else turned the camera (or this is the first frame): start
  // from where it points now.
  if (!angles_ || !(transform().localRotation == lastSet_)) {
    angles_ = transform().localEulerAngles();
    yaw_ = angles_->y;
  }
  // Scaled by frame time so the turn is the same at any frame rate.
  yaw_ = std::fmod(yaw_ + double(spinSpeed) * double(Time::deltaTime()), 360.0);
  transform().SetLocalEulerAngles({angles_->x, float(yaw_), angles_->z});
  lastSet_ = transform().localRotation;
}

}  // namespace bh
