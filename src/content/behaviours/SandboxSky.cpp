#include "content/behaviours/SandboxSky.h"

#include <cmath>

#include "world/World.h"

namespace bh::content {

float SandboxSky::FogDensityFor(float distance, float left) {
  if (distance <= 0.0f) return 0.0f;
  return std::sqrt(-std::log(left)) / distance;
}

void SandboxSky::Awake() {
  before_ = GetRenderSettings();
  Apply();
}

void SandboxSky::Update() { Apply(); }

void SandboxSky::Apply() {
  RenderSettings& rs = GetRenderSettings();
  rs.skyGradient = true;
  rs.skyZenith = zenith;
  rs.sunDisc = true;
  if (camera) rs.fogColor = camera->backgroundColor;
  World* w = world.get();
  rs.clouds = w && w->gMode != GraphicsMode::Fast;
  // Streaming makes chunks out to the view distance, in chunks of 16 blocks.
  if (w) rs.fogDensity = FogDensityFor((w->viewDistance + 1.0f) * float(w->chunkSize), 0.1f);
}

void SandboxSky::OnDestroy() {
  // Fog on or off belongs to the graphics mode; everything else is ours.
  RenderSettings& rs = GetRenderSettings();
  const bool fog = rs.fog;
  rs = before_;
  rs.fog = fog;
}

}  // namespace bh::content
