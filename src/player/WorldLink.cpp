/*
 * Installs five callbacks in world.links through which the world reads and sets the hotbar and the
 * menu options, and enables the player's motor. The world-bound hooks capture a plain pointer, so
 * they must not be called once that world is gone.
 */
#include "player/WorldLink.h"

#include "player/PauseMenu.h"
#include "player/PlayerController.h"
#include "player/PlayerIO.h"
#include "world/World.h"

namespace bh {

namespace {

PlayerIO* HotbarOf(World& w) { return w.player ? w.player->GetComponent<PlayerIO>() : nullptr; }

}  // namespace

void LinkWorldToPlayer(World& world) {
  World* w = &world;
  world.links.readHotbar = [w](std::vector<uint8_t>& blocks, int32_t& slot) {
    PlayerIO* io = HotbarOf(*w);
    // False tells the caller that blocks and slot were left untouched.
    if (!io) return false;
    blocks = io->hotbarBlocks;
    slot = io->currentSlot;
    return true;
  };
  world.links.writeHotbar = [w](const std::vector<uint8_t>& blocks, int32_t slot) {
    if (PlayerIO* io = HotbarOf(*w)) {
      io->hotbarBlocks = blocks;
      io->currentSlot = slot;
    }
  };
  world.links.readOptions = [](bool& music, bool& invertMouse) {
    // The menu is found through its static reference, so these two hooks capture nothing.
    if (!PauseMenu::pauseMenu) return false;
    music = PauseMenu::pauseMenu->music;
    invertMouse = PauseMenu::pauseMenu->invertMouse;
    return true;
  };
  world.links.writeOptions = [](bool music, bool invertMouse) {
    if (!PauseMenu::pauseMenu) return;
    PauseMenu::pauseMenu->music = music;
    PauseMenu::pauseMenu->invertMouse = invertMouse;
  };
  world.links.playerLanded = [w] {
    if (!w->player) return;
    if (auto* motor = w->player->GetComponent<PlayerController>()) motor->SetEnabled(true);
  };
}

}  // namespace bh
