// The block atlas: one 128 x 128 texture of 8 x 8 tiles, 16 pixels each,
// painted by code so a fresh checkout has every texture the world needs.
// Also the per-block particle textures and hotbar icons cut from it.
#pragma once

#include <memory>
#include <vector>

#include "platform/engine/Components.h"
#include "world/BlockKinds.h"

namespace bh::assets {

constexpr int kAtlasTiles = 8;
constexpr int kTilePixels = 16;
constexpr int kAtlasPixels = kAtlasTiles * kTilePixels;
constexpr float kTileSize = 1.0f / kAtlasTiles;
// Which tile each block shows is the block table's (world/BlockKinds.h): the
// atlas paints exactly the tiles the mesher reads from it.
static_assert(kTileSize == blocks::kTileSize);

// Deterministic: two calls give identical pixels.
std::shared_ptr<Texture> MakeBlockAtlas();

// Paints one tile of an atlas-sized texture as the table's paint says
// (nothing for a tile named bare).
void PaintTile(Texture& atlas, const blocks::Tile& tile);

// A particle texture per block id 1..blocks::kLastTiled (entry id - 1): the
// centre 8 x 8 of the block's side tile, nearest filtered.
std::vector<std::shared_ptr<Texture>> MakeParticleTextures(const Texture& atlas);

// A hotbar icon per block id 1..blocks::kLastTiled (entry id - 1): a 32 x 32
// picture of the block (top and side tiles for cubes, the plant tile for plants).
std::vector<std::shared_ptr<Sprite>> MakeBlockIcons(const Texture& atlas);

// The game's icon, size x size (bottom row first): a grass block seen from
// above a corner, on a rounded dark square. The web app's icons and the
// desktop entry's are this picture.
std::vector<Color32> MakeAppIcon(const Texture& atlas, int size);

}  // namespace bh::assets
