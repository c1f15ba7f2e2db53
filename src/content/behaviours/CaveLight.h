// Darkness underground and the lantern in the player's hand. The sky's
// light reaches a cell only where nothing solid stands above it, spread a
// few cells sideways (SkyLight, SkyLightMap), and the shaders of the
// world's blocks fade the sun and the ambient light away where it does not
// reach; the player carries a soft warm light that shows the way in a cave.
// Nothing of the chunks' meshes changes. With video.caveDarkness off the
// world is lit as if all of it stood under the open sky.
#pragma once

#include <memory>

#include "platform/engine/Components.h"
#include "platform/engine/Engine.h"

namespace bh {
class World;
}

namespace bh::content {

class CaveLight : public Behaviour {
 public:
  const char* KindName() const override { return "CaveLight"; }
  Ref<World> world;
  Ref<Camera> camera;  // the lantern goes where the eye goes
  float caveLight = 0.07f;
  float lanternRange = 11.0f;

  void LateUpdate() override;
  void OnDestroy() override;

  const SkyLightMap* map() const { return map_.get(); }

 private:
  std::shared_ptr<SkyLightMap> map_;
  uint64_t seenEdits_ = ~uint64_t(0);
};

}  // namespace bh::content
