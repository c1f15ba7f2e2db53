#include "content/behaviours/SandboxSky.h"

#include <cmath>

#include "platform/services/SettingsService.h"
#include "player/PauseMenu.h"
#include "world/World.h"

namespace bh::content {

float SandboxSky::FogDensityFor(float distance, float left) {
  if (distance <= 0.0f) return 0.0f;
  return std::sqrt(-std::log(left)) / distance;
}

void SandboxSky::Awake() {
  before_ = GetRenderSettings();
  day_.zenith = zenith;
  day_.ambient = before_.ambientLight;
  if (camera) day_.horizon = camera->backgroundColor;
  if (sun) {
    day_.sunEuler = sun->transform().localEulerAngles();
    day_.lightColor = sun->color;
    day_.intensity = sun->intensity;
  }
  Apply();
}

void SandboxSky::Update() { Apply(); }

void SandboxSky::ApplyDay(bool cycle) {
  World* w = world.get();
  RenderSettings& rs = GetRenderSettings();
  if (!cycle || !w) {
    if (!dayShown_) return;
    // Back to the scene's fixed sun and colours.
    dayShown_ = false;
    if (sun) {
      sun->transform().SetLocalEulerAngles(day_.sunEuler);
      sun->color = day_.lightColor;
      sun->intensity = day_.intensity;
    }
    if (camera) camera->backgroundColor = day_.horizon;
    zenith = day_.zenith;
    rs.ambientLight = day_.ambient;
    rs.stars = 0.0f;
    rs.cloudLight = Color::white();
    return;
  }
  const SettingsService& settings = SettingsService::Of(gameObject().engine());
  PauseMenu* menu = PauseMenu::pauseMenu.get();
  if (w->worldInitialized && !(menu && menu->paused)) {
    const double minutes = settings.GetNumber(setting::kDayLength, 20.0);
    w->timeOfDay.Advance(Time::deltaTime(), std::max(minutes, 1.0) * 60.0);
  }
  const SkyMoment m = SkyAt(w->timeOfDay.dayFraction, day_);
  dayShown_ = true;
  if (sun) {
    sun->transform().SetLocalEulerAngles(m.lightEuler);
    sun->color = m.lightColor;
    sun->intensity = 1.0f;
    if (m.lightColor.r == day_.lightColor.r * day_.intensity && m.lightColor.g == day_.lightColor.g * day_.intensity &&
        m.lightColor.b == day_.lightColor.b * day_.intensity) {
      // In full day, the scene's own colour and strength as they stood.
      sun->color = day_.lightColor;
      sun->intensity = day_.intensity;
    }
  }
  if (camera) camera->backgroundColor = m.horizon;
  zenith = m.zenith;
  rs.ambientLight = m.ambient;
  rs.stars = m.stars;
  rs.cloudLight = m.cloudLight;
}

void SandboxSky::Apply() {
  const SettingsService& settings = SettingsService::Of(gameObject().engine());
  ApplyDay(settings.GetSwitch(setting::kDayCycle));
  RenderSettings& rs = GetRenderSettings();
  rs.skyGradient = true;
  rs.skyZenith = zenith;
  rs.sunDisc = true;
  if (camera) rs.fogColor = camera->backgroundColor;
  World* w = world.get();
  rs.clouds = w && (w->gMode == GraphicsMode::Fancy || w->gMode == GraphicsMode::Insane);
  // Streaming makes chunks out to the view distance, in chunks of 16 blocks.
  if (w) rs.fogDensity = FogDensityFor((w->viewDistance + 1.0f) * float(w->chunkSize), 0.1f);
  // Fog is Insane's (the mode switch sets it); distance fog puts it over
  // every mode's chunks, and taking it away leaves the mode's own rule.
  const bool distanceFog = settings.GetSwitch(setting::kDistanceFog);
  if (w && (distanceFog || rs.fogEveryMaterial)) rs.fog = distanceFog || w->gMode == GraphicsMode::Insane;
  rs.fogEveryMaterial = distanceFog;
}

void SandboxSky::OnDestroy() {
  // Fog on or off belongs to the graphics mode; everything else is ours.
  RenderSettings& rs = GetRenderSettings();
  const bool fog = rs.fog;
  rs = before_;
  rs.fog = fog;
}

}  // namespace bh::content
