// One level on the map: its icon, its stars and its progress.
#pragma once

#include "campaign/LevelSettings.h"
#include "platform/engine/Object.h"

namespace bh {

struct LevelList {
  Ref<SpriteRenderer> LevelObject;
  Ref<SpriteRenderer> Stats;
  int LevelIndex = 0;
  bool unlocked = false;
  bool isFinished = false;
  int starsCount = 0;
  LevelSettings levelSettings;
  bool expandLevelList = true;
  bool expandLevelSettings = true;
};

}  // namespace bh
