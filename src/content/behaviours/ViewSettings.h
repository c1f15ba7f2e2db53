// Keeps the sandbox view as the player set it: the camera's field of view,
// whether the frame-rate read-out shows, and the render distance (the
// world's streaming distance, with the camera's far plane behind it),
// followed from the settings at once (the options screen changes them
// while the world runs). At its default the render distance leaves the
// scene's own view distance.
#pragma once

#include "platform/engine/Components.h"
#include "platform/engine/Engine.h"

namespace bh {
class World;
}

namespace bh::content {

class ViewSettings : public Behaviour {
 public:
  const char* KindName() const override { return "ViewSettings"; }
  Ref<Camera> camera;
  Ref<Text> fpsText;
  Ref<World> world;

  void Start() override;
  void LateUpdate() override { Apply(); }

  // The streaming distance for a render distance setting of `chunks`: the
  // scene's own at the setting's default, else the setting within 4 .. 16.
  static float ViewDistanceFor(double chunks, float sceneDistance);

 private:
  void Apply();
  float sceneDistance_ = 6.0f;
  float sceneFar_ = 400.0f;
  bool started_ = false;
};

}  // namespace bh::content
