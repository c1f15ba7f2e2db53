// The sandbox's sky and far fog. The sky is a gradient from the horizon (the
// fog colour) to a deeper blue overhead; clouds drift in Fancy and Insane,
// while Fast keeps the plain gradient. The fog's density is set so that a
// tenth of what stands a chunk beyond the streaming distance still shows,
// which hides the edge of the loaded world and keeps the near ground clear. The render settings are scene-wide, so they
// go back to what they were when the sandbox ends.
#pragma once

#include "platform/engine/Components.h"
#include "platform/engine/Engine.h"

namespace bh {
class World;
}

namespace bh::content {

class SandboxSky : public Behaviour {
 public:
  const char* KindName() const override { return "SandboxSky"; }
  Ref<World> world;
  Ref<Camera> camera;  // its background is the horizon colour
  Color zenith{0.23f, 0.43f, 0.80f, 1.0f};

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  // Exponential-squared fog that lets through `left` of a surface at `distance`.
  static float FogDensityFor(float distance, float left = 0.03f);

 private:
  void Apply();
  RenderSettings before_;
};

}  // namespace bh::content
