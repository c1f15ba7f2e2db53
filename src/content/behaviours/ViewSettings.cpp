#include "content/behaviours/ViewSettings.h"

#include <algorithm>
#include <cmath>

#include "platform/services/SettingsService.h"
#include "world/World.h"

namespace bh::content {

namespace {
constexpr double kDefaultRenderDistance = 6.0;
}

float ViewSettings::ViewDistanceFor(double chunks, float sceneDistance) {
  if (!std::isfinite(chunks) || chunks == kDefaultRenderDistance) return sceneDistance;
  return float(std::clamp(std::round(chunks), 4.0, 16.0));
}

void ViewSettings::Start() {
  if (World* w = world.get()) sceneDistance_ = w->viewDistance;
  if (camera) sceneFar_ = camera->farClipPlane;
  started_ = true;
  Apply();
}

void ViewSettings::Apply() {
  const SettingsService& s = SettingsService::Of(gameObject().engine());
  if (camera)
    camera->fieldOfView = static_cast<float>(std::clamp(s.GetNumber(setting::kFieldOfView, 70.0), 50.0, 110.0));
  // The read-out writes its text on its own; hiding the widget is enough.
  if (fpsText) {
    fpsText->enabled = s.GetSwitch(setting::kShowFps);
    // Its plate (the label's parent) goes with it.
    if (Transform* plate = fpsText->transform().parent())
      if (Image* back = plate->gameObject().GetComponent<Image>()) back->enabled = fpsText->enabled;
  }
  World* w = world.get();
  if (!w || !started_) return;
  const float distance = ViewDistanceFor(s.GetNumber(setting::kRenderDistance, kDefaultRenderDistance), sceneDistance_);
  if (distance != w->viewDistance) {
    w->viewDistance = distance;
    // The next frame streams as if the player had just stepped into a new
    // chunk: farther chunks come, and nothing made goes (chunks stay).
    w->lastPlayerChunkPos = {0, 1000, 0};
  }
  // Far enough to see the farthest chunk streamed, corner to corner.
  if (camera) camera->farClipPlane = std::max(sceneFar_, (distance + 1.5f) * float(w->chunkSize) * 1.6f);
}

}  // namespace bh::content
