// The sandbox's sky, its light and its far fog. The sky is a gradient from
// the horizon (the fog colour) to a deeper blue overhead; clouds drift in
// Fancy and Insane, while Fast keeps the plain gradient. The fog's density
// is set so that a tenth of what stands a chunk beyond the streaming
// distance still shows, which hides the edge of the loaded world and keeps
// the near ground clear; fog is Insane's, and every mode's when the player
// turns on distance fog.
//
// With the day cycle on (world.dayCycle) the world's time of day moves on
// while the game runs (not while paused), one day in world.dayLength
// minutes, and the sun (by night the moon), the light's colour and
// strength, the sky, the ambient light, the clouds and the stars follow it
// (DaySky). Off, the sun and the colours stay the scene's. The render
// settings are scene-wide, so they go back to what they were when the
// sandbox ends.
#pragma once

#include "content/behaviours/DaySky.h"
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
  Ref<Light> sun;      // turned and tinted by the day cycle
  Color zenith{0.23f, 0.43f, 0.80f, 1.0f};

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  // Exponential-squared fog that lets through `left` of a surface at `distance`.
  static float FogDensityFor(float distance, float left = 0.03f);

  // The scene's own look, taken when the sky wakes.
  const DayLook& dayLook() const { return day_; }

 private:
  void Apply();
  void ApplyDay(bool cycle);
  RenderSettings before_;
  DayLook day_;
  bool dayShown_ = false;  // the cycle changed the sun and the colours
};

}  // namespace bh::content
