// Block interaction and hotbar of the sandbox player.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/components.h"
#include "platform/engine.h"

namespace bh {

class World;

class PlayerIO : public Behaviour {
 public:
  const char* KindName() const override { return "PlayerIO"; }
  float maxReachDist = 5.0f;
  Ref<GameObject> retDel;
  Ref<GameObject> retAdd;
  Ref<World> world;
  std::vector<std::string> blockSounds;
  std::vector<uint8_t> hotbarBlocks = std::vector<uint8_t>(9, 0);
  std::vector<float> indicatorXPositions = std::vector<float>(9, 0.0f);
  Ref<Transform> indicator;
  int currentSlot = 0;
  std::vector<std::shared_ptr<Sprite>> spritesByBlockID;
  std::vector<Ref<Image>> hotbarBlockSprites = std::vector<Ref<Image>>(9);
  Ref<GameObject> inventory;
};

}  // namespace bh
