// The five pictures one level entry switches between.
#pragma once

#include <memory>

#include "platform/engine/Components.h"

namespace bh {

struct LevelSettings {
  std::shared_ptr<Sprite> LevelUnlocked;
  std::shared_ptr<Sprite> LevelLocked;
  std::shared_ptr<Sprite> OneStar;
  std::shared_ptr<Sprite> TwoStars;
  std::shared_ptr<Sprite> ThreeStars;
};

}  // namespace bh
