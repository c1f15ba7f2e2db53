// The level map: locked and unlocked icons with their stars, and a short tap
// on an unlocked icon loading that level.
#pragma once

#include <vector>

#include "campaign/CameraControls.h"
#include "campaign/LevelList.h"

namespace bh {

class LevelSelectionLogic : public Behaviour {
 public:
  const char* KindName() const override { return "LevelSelectionLogic"; }
  std::vector<LevelList> levelList;
  Vector2 touchPos;
  Ref<CameraControls> cam;
  float touchTime = 0.0f;
  float reactTime = 0.25f;
  bool text = false;

  void Awake() override;
  void Update() override;

 private:
  void ReadStoredResults();
  void DrawEntries();
};

}  // namespace bh
