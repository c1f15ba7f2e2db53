#include "world/BlockKinds.h"

#include <array>

namespace bh::blocks {

namespace {

constexpr TileRef T(int col, int row) { return TileRef{uint8_t(col), uint8_t(row)}; }

constexpr BlockKind Cube(const char* name, TileRef all, const char* stem, bool pickable = true) {
  return {name, Shape::Cube, SeeThrough::Never, all, all, all, stem, true, false, pickable};
}
constexpr BlockKind Cube3(const char* name, TileRef top, TileRef side, TileRef bottom, const char* stem) {
  return {name, Shape::Cube, SeeThrough::Never, top, side, bottom, stem, true, false, true};
}
constexpr BlockKind Plant(const char* name, TileRef tile, bool breakBurst) {
  return {name, Shape::Plant, SeeThrough::Always, tile, tile, tile, "grass", breakBurst, false, true};
}

constexpr std::array<BlockKind, 256> MakeTable() {
  std::array<BlockKind, 256> t{};
  t[0] = {"Air", Shape::Air, SeeThrough::Always, T(0, 7), T(0, 7), T(0, 7), "", false, false, false};
  t[1] = Cube("Soil", T(0, 7), "soil");
  t[2] = Cube3("Grass", T(2, 7), T(1, 7), T(0, 7), "grass");
  t[3] = Cube("Stone", T(3, 7), "stone");
  t[4] = {"Bedrock", Shape::Cube, SeeThrough::Never, T(4, 7), T(4, 7), T(4, 7), "stone", false, true, false};
  t[5] = Cube("Planks", T(5, 7), "wood");
  t[6] = Cube("Sand", T(6, 7), "sand");
  t[7] = Cube("Gravel", T(7, 7), "soil");
  t[8] = Cube("Coal Ore", T(0, 6), "stone", false);
  t[9] = Cube("Iron Ore", T(1, 6), "stone", false);
  t[10] = Cube("Gold Ore", T(2, 6), "stone", false);
  t[11] = Cube("Diamond Ore", T(3, 6), "stone", false);
  t[12] = Cube("Ruby Ore", T(4, 6), "stone", false);
  t[13] = Cube3("Log", T(5, 6), T(6, 6), T(5, 6), "wood");
  t[14] = {"Leaves", Shape::Cube, SeeThrough::ExceptFast, T(7, 6), T(7, 6), T(7, 6), "leaves", true, false, true};
  t[15] = Cube("Cobblestone", T(0, 5), "stone");
  t[16] = Cube("Dark Planks", T(1, 5), "wood");
  t[17] = Cube("Bricks", T(2, 5), "stone");
  t[18] = Cube("Stone Bricks", T(3, 5), "stone");
  t[19] = Cube("White Cloth", T(4, 5), "cloth");
  t[20] = Cube("Red Cloth", T(5, 5), "cloth");
  t[21] = Cube3("Bookshelf", T(0, 5), T(6, 5), T(0, 5), "wood");
  t[22] = Cube("Blue Cloth", T(7, 5), "cloth");
  t[23] = Cube("Chalk", T(0, 4), "stone");
  t[24] = Cube("Slate", T(1, 4), "stone");
  t[25] = Cube("Sandstone", T(2, 4), "stone");
  t[26] = Cube("Mossy Stone", T(3, 4), "stone");
  t[27] = Cube3("Barrel", T(4, 4), T(5, 4), T(4, 4), "wood");
  t[28] = Cube("Glowstone", T(7, 4), "stone");
  t[29] = Plant("Tall Grass", T(0, 3), true);
  t[30] = Plant("Red Flower", T(1, 3), false);
  t[31] = Plant("Yellow Flower", T(2, 3), false);
  t[32] = Plant("Dead Bush", T(3, 3), false);
  t[33] = Plant("Purple Flower", T(4, 3), false);
  t[34] = Plant("White Flower", T(5, 3), false);
  t[35] = Plant("Fern", T(7, 3), false);
  for (int id = kLastTiled + 1; id < 256; ++id) t[size_t(id)] = Plant("Unknown", T(0, 7), false);
  return t;
}

constexpr std::array<BlockKind, 256> kTable = MakeTable();

// The mesher tests whole rows of cells with a few vector compares instead of a
// lookup per cell; these are the facts it relies on.
constexpr bool RowTestsHold() {
  for (int id = 0; id < 256; ++id) {
    const BlockKind& k = kTable[size_t(id)];
    const Shape shape = id == 0 ? Shape::Air : (id < kFirstPlant ? Shape::Cube : Shape::Plant);
    const SeeThrough see = id == 0 || id >= kFirstPlant ? SeeThrough::Always
                                                        : (id == kLeaves ? SeeThrough::ExceptFast : SeeThrough::Never);
    if (k.shape != shape || k.seeThrough != see) return false;
  }
  return kLastCube + 1 == kFirstPlant;
}
static_assert(RowTestsHold(), "the chunk mesher's row tests no longer match the block table");

SeeThroughTable MakeSeeThrough(GraphicsMode mode) {
  SeeThroughTable t{};
  for (int id = 0; id < 256; ++id) {
    const SeeThrough s = kTable[size_t(id)].seeThrough;
    t.flag[id] = s == SeeThrough::Always || (s == SeeThrough::ExceptFast && mode != GraphicsMode::Fast);
  }
  return t;
}

}  // namespace

const BlockKind& Kind(uint8_t id) { return kTable[id]; }

bool IsSeeThrough(uint8_t id, GraphicsMode mode) { return SeeThroughIn(mode).flag[id]; }

const SeeThroughTable& SeeThroughIn(GraphicsMode mode) {
  static const SeeThroughTable fast = MakeSeeThrough(GraphicsMode::Fast);
  static const SeeThroughTable fancy = MakeSeeThrough(GraphicsMode::Fancy);
  // Leaves let the eye through only in the two modes that say so; a mode
  // from a save outside the three culls as Fast does.
  return mode == GraphicsMode::Fancy || mode == GraphicsMode::Insane ? fancy : fast;
}

Vector2 TileUV(uint8_t id, Face face) {
  const BlockKind& k = kTable[id];
  const TileRef t = face == Face::Top ? k.top : (face == Face::Bottom ? k.bottom : k.side);
  return {float(t.col) * kTileSize, float(t.row) * kTileSize};
}

}  // namespace bh::blocks
