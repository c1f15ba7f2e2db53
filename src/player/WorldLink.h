// Wires a world to the player and the pause menu of its scene: the hotbar
// moves between the save record and the player's block interaction, the
// menu's music and look options likewise, and the motor starts once the
// world has put the player on the ground.
#pragma once

namespace bh {

class World;

// Fills in world.links. The hooks look the player (world.player) and the
// pause menu up each time, so either may come and go with the scene.
void LinkWorldToPlayer(World& world);

}  // namespace bh
