// Keeps the sandbox view as the player set it: the camera's field of view and
// whether the frame-rate read-out shows, followed from the settings at once
// (the options screen changes them while the world runs).
#pragma once

#include "platform/engine/Components.h"
#include "platform/engine/Engine.h"

namespace bh::content {

class ViewSettings : public Behaviour {
 public:
  const char* KindName() const override { return "ViewSettings"; }
  Ref<Camera> camera;
  Ref<Text> fpsText;

  void Start() override { Apply(); }
  void LateUpdate() override { Apply(); }

 private:
  void Apply();
};

}  // namespace bh::content
