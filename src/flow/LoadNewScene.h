// The hub's buttons: shop, story or level map, or any named scene.
#pragma once

#include <string>

#include "platform/engine/Engine.h"

namespace bh {

class LoadNewScene : public Behaviour {
 public:
  const char* KindName() const override { return "LoadNewScene"; }
  // Taken once: a story step counted later in the same scene is not seen.
  int story = 0;

  void Awake() override { story = Prefs().GetInt("Story", 0); }
  void UpgradeRoom();
  void Tolevelselect();
  void LoadAnyScene(const std::string& scene);
};

}  // namespace bh
