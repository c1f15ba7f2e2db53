// What walking feels like: the view bobs with the stride (the setting
// video.viewBobbing, on by default), and footsteps sound from the block
// underfoot, quietly, one per stride, so they come faster at a run. Both are
// paced by the distance the player covers on the ground, not by time.
#pragma once

#include <string>

#include "platform/engine/Components.h"
#include "platform/engine/Engine.h"

namespace bh {

class PlayerIO;

class ViewBob : public Behaviour {
 public:
  const char* KindName() const override { return "ViewBob"; }
  Ref<Transform> cam;
  Ref<PlayerIO> io;           // its block sound stems name the footstep clips
  float strideLength = 1.7f;  // blocks walked per footstep
  float bobHeight = 0.06f;
  float bobSide = 0.035f;
  float footstepVolume = 0.1f;  // the dig and place sounds play at 0.2

  void Start() override;
  void LateUpdate() override;

  int steps() const { return steps_; }
  const std::string& lastStepClip() const { return lastClip_; }

 private:
  Vector3 applied_;  // the offset last added to the camera
  Vector3 lastPos_;
  bool started_ = false;
  float stride_ = 0.0f;  // 0 .. 1 through the current stride
  float amount_ = 0.0f;  // how much of the bob shows, easing in and out
  int steps_ = 0;
  std::string lastClip_;
};

}  // namespace bh
