// How far the sky's light reaches into the world: per column, the lowest
// cell with nothing solid above it, and the same for the columns around it,
// which the shaders read to darken caves and the ground under overhangs
// (SkyLightMap). Leaves and plants let the light through: a forest floor
// stays day-lit, a cave does not.
#pragma once

#include "platform/engine/Components.h"
#include "world/BlockArray.h"

namespace bh {

// Whether a block stops the sky's light: the cubes but leaves.
bool BlocksSkyLight(uint8_t id);

// The lowest cell of column (x, z) open to the sky (0 for an empty column).
int SkyOpenFrom(const BlockArray& blocks, int x, int z);

// Fills `map` for the whole array and bumps its version.
void BuildSkyLightMap(const BlockArray& blocks, SkyLightMap& map);

// The share of the sky's light at a world point, 0 to 1, read exactly as the
// world's shader reads the map: from the four columns around the point,
// softened over half a cell where each ring opens. Outside the map: 1.
float SkyShareAt(const SkyLightMap& map, Vector3 p);

// What the carried lantern gives at a distance, 0 to 1, on a face turned
// towards it (the shader's light from the lantern before its colour).
float LanternReach(float distance, float range);

}  // namespace bh
