/*
 * Publishes the sky-light map and the lantern to the shared RenderSettings each LateUpdate, or
 * clears them without a world or with the setting off. OnDestroy clears them too, since the
 * settings outlive the component.
 */
#include "content/behaviours/CaveLight.h"

#include "platform/services/SettingsService.h"
#include "world/SkyLight.h"
#include "world/World.h"

namespace bh::content {

void CaveLight::LateUpdate() {
  RenderSettings& rs = GetRenderSettings();
  World* w = world.get();
  if (!w || !SettingsService::Of(gameObject().engine()).GetSwitch(setting::kCaveDarkness)) {
    rs.skyLight.reset();
    rs.lantern = false;
    return;
  }
  if (!map_) map_ = std::make_shared<SkyLightMap>();
  // seenEdits_ starts at the largest 64-bit value, so the first pass builds the map rather than
  // publishing an empty one.
  const BlockArray& blocks = w->world;
  // Every write through the world counts; a new array (a load) has new sizes.
  if (w->blockEdits != seenEdits_ || map_->width != blocks.dimX() || map_->depth != blocks.dimZ()) {
    BuildSkyLightMap(blocks, *map_);
    seenEdits_ = w->blockEdits;
  }
  rs.skyLight = map_;
  rs.caveLight = caveLight;
  rs.lanternRange = lanternRange;
  rs.lantern = camera != nullptr;
  if (camera) rs.lanternPosition = camera->transform().position();
}

void CaveLight::OnDestroy() {
  RenderSettings& rs = GetRenderSettings();
  rs.skyLight.reset();
  rs.lantern = false;
}

}  // namespace bh::content
