// Block interaction of the sandbox player: targeting from the screen centre,
// dig, place and pick, the mesh refresh after a change, the nine-slot hotbar
// and the inventory panel.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Components.h"
#include "platform/engine/Engine.h"
#include "platform/physics/Physics.h"

namespace bh {

class World;

class PlayerIO : public Behaviour {
 public:
  const char* KindName() const override { return "PlayerIO"; }
  static constexpr int kHotbarSlots = 9;

  float maxReachDist = 5.0f;
  Ref<GameObject> retDel;
  Ref<GameObject> retAdd;
  Ref<World> world;
  std::vector<std::string> blockSounds;
  std::vector<uint8_t> hotbarBlocks = std::vector<uint8_t>(kHotbarSlots, 0);
  std::vector<float> indicatorXPositions = std::vector<float>(kHotbarSlots, 0.0f);
  Ref<Transform> indicator;
  int currentSlot = 0;
  std::vector<std::shared_ptr<Sprite>> spritesByBlockID;
  std::vector<Ref<Image>> hotbarBlockSprites = std::vector<Ref<Image>>(kHotbarSlots);
  Ref<GameObject> inventory;
  // Told of every dig and place the player makes (the block the cell held or
  // now holds), after the world has it: the held block swings, a place puffs.
  std::function<void(bool placed, Vector3Int cell, int block)> onBlockAction;

  void Start() override;
  void Update() override;

  void SetHotbarBlock(int block);
  void CloseInventory();
  bool HotbarContainsBlock(uint8_t b) const;
  int GetHotbarSlotWith(int b) const;
  void RelockCursor();

  // The one way a slot gets selected (wheel, number keys): wraps both ways.
  void SelectHotbarSlot(int slot);
  bool InventoryShown() const { return inventory && inventory->activeSelf(); }

  // Cell geometry: block (x, y, z) fills (x, y, z - 1)..(x + 1, y + 1, z).
  static Vector3Int CellOf(Vector3 p);
  static Vector3 CellCentre(Vector3Int c);

 private:
  void PlayBlockSound(int stemIndex);
  void RefreshAround(Vector3Int c, GameObject& hitObject);
  void VisitChunk(Vector3Int q);
  void RebuildOrLoad(Vector3Int q);
  void SetControlsEnabled();
};

}  // namespace bh
