// A slow turntable for title and menu cameras.
#pragma once

#include <optional>

#include "platform/engine/Engine.h"

namespace bh {

class CameraSpin : public Behaviour {
 public:
  const char* KindName() const override { return "CameraSpin"; }
  float spinSpeed = 0.1f;  // degrees per second about the vertical axis

  void Update() override;

 private:
  // The angles are kept here, not read back from the rotation each frame:
  // going through the quaternion loses a little of every small step. The
  // yaw is a double: at 60 frames a second a float near 300 degrees rounds
  // each 0.002-degree step by a visible fraction.
  std::optional<Vector3> angles_;
  double yaw_ = 0;
  Quaternion lastSet_;
};

}  // namespace bh
