#include "world/BlockKinds.h"

#include <array>
#include <cstddef>

namespace bh::blocks {

namespace {

// ---- what a row is made of --------------------------------------------------------

using enum Shape;
using enum SeeThrough;

// What play may do with a block.
enum Play : uint8_t {
  Nothing = 0,
  Burst = 1,  // removing it shows a particle burst
  Pick = 2,   // the pick button may put it into the hotbar
  Fixed = 4,  // play can neither remove nor overwrite it
};
constexpr Play operator|(Play a, Play b) { return Play(uint8_t(a) | uint8_t(b)); }

struct Tiles {
  Tile top, side, bottom;
};
// One tile on every face, or one each for top, sides and bottom.
constexpr Tiles All(Tile t) { return {t, t, t}; }
constexpr Tiles Faces(Tile top, Tile side, Tile bottom) { return {top, side, bottom}; }
// A tile at (col, row) painted as `paint`; without a paint, a tile that
// another face or row paints.
constexpr Tile At(int col, int row, Paint paint = {}) { return {uint8_t(col), uint8_t(row), paint}; }

constexpr Paint P(Pattern p, Rgb a, Rgb b, Rgb c, Rgb d, uint32_t seed, float spread) {
  return {p, a, b, c, d, seed, spread};
}
constexpr Paint Grain(Rgb a, uint32_t seed, float spread) { return P(Pattern::Grain, a, {}, {}, {}, seed, spread); }
constexpr Paint Stone(Rgb a, uint32_t seed, float spread) { return P(Pattern::Stone, a, {}, {}, {}, seed, spread); }
constexpr Paint Chips(Rgb a, Rgb chip, uint32_t seed) { return P(Pattern::Chips, a, chip, {}, {}, seed, 0.6f); }
constexpr Paint Gravel(Rgb a, Rgb b, uint32_t seed) { return P(Pattern::Gravel, a, b, {}, {}, seed, 0.3f); }
constexpr Paint Ore(Rgb fleck, uint32_t seed) { return P(Pattern::Ore, fleck, {}, {}, {}, seed, 0.0f); }
constexpr Paint GrassFringe(Rgb grass, Rgb soil, uint32_t seed) {
  return P(Pattern::GrassFringe, grass, soil, {}, {}, seed, 0.3f);
}
constexpr Paint Planks(Rgb a, uint32_t seed) { return P(Pattern::Planks, a, {}, {}, {}, seed, 0.2f); }
constexpr Paint Rings(Rgb wood, Rgb ring, Rgb rim) { return P(Pattern::Rings, wood, ring, rim, {}, 0, 0.0f); }
constexpr Paint Bark(Rgb a, uint32_t seed) { return P(Pattern::Bark, a, {}, {}, {}, seed, 0.5f); }
constexpr Paint Leaves(Rgb leaf, Rgb hole, uint32_t seed) { return P(Pattern::Leaves, leaf, hole, {}, {}, seed, 0.6f); }
constexpr Paint Bricks(Rgb brick, Rgb mortar, uint32_t seed) {
  return P(Pattern::Bricks, brick, mortar, {}, {}, seed, 0.2f);
}
constexpr Paint Cloth(Rgb a, uint32_t seed) { return P(Pattern::Cloth, a, {}, {}, {}, seed, 0.1f); }
constexpr Paint Shelves(Rgb wood, Rgb b, Rgb c, Rgb d, uint32_t seed) {
  return P(Pattern::Shelves, wood, b, c, d, seed, 0.0f);
}
constexpr Paint Lid(Rgb rim, Rgb inside, uint32_t seed) { return P(Pattern::Lid, rim, inside, {}, {}, seed, 0.15f); }
constexpr Paint Bands(Rgb a, Rgb b, uint32_t seed) { return P(Pattern::Bands, a, b, {}, {}, seed, 0.15f); }
constexpr Paint Blades(Rgb stem, uint32_t seed) { return P(Pattern::Blades, stem, {}, {}, {}, seed, 0.3f); }
constexpr Paint Flower(Rgb stem, Rgb bloom, uint32_t seed) {
  return P(Pattern::Flower, stem, bloom, {250, 220, 60}, {}, seed, 0.3f);
}

struct Row {
  uint8_t id;
  const char* name;
  Shape shape;
  SeeThrough seeThrough;
  const char* sound;
  Play play;
  Tiles tiles;
};

constexpr Rgb kSoilBrown{134, 96, 67};
constexpr Rgb kGrassGreen{96, 160, 64};
constexpr Rgb kStoneGrey{128, 128, 128};
constexpr Rgb kBark{102, 81, 50};
constexpr Rgb kStem{60, 130, 40};

// ---- the table ---------------------------------------------------------------------
//
// One row per id. The ids, their shapes (1-28 cubes, 29 and up crossed-quad
// plants), the tiles of every id and what play may do follow the world's
// rules; the names, sounds and paints are the game's own.
//
// A new block is one row here. Cube ids (1-28) are all taken, so a new
// block is a plant at 36 or above: add its row, raise kLastTiled to its id
// (a check below insists), and give it a free tile (the checks refuse a
// tile painted two ways or a tile no row paints). A sound stem that is not
// yet in the sound bank (assets/SoundBank.cpp) needs a voice there too.
//
// clang-format off
constexpr Row kRows[] = {
// id             name             shape  see-through sound     play          tiles: top / side / bottom, each with the paint of its tile
  {kAir,          "Air",           Air,   Always,     "",       Nothing,      All(At(0, 7))},
  {kSoil,         "Soil",          Cube,  Never,      "soil",   Burst | Pick, All(At(0, 7, Grain(kSoilBrown, 1, 0.35f)))},
  {kGrass,        "Grass",         Cube,  Never,      "grass",  Burst | Pick, Faces(At(2, 7, Grain(kGrassGreen, 23, 0.35f)), At(1, 7, GrassFringe(kGrassGreen, kSoilBrown, 21)), At(0, 7))},
  {kStone,        "Stone",         Cube,  Never,      "stone",  Burst | Pick, All(At(3, 7, Stone(kStoneGrey, 3, 0.4f)))},
  {kBedrock,      "Bedrock",       Cube,  Never,      "stone",  Fixed,        All(At(4, 7, Chips({52, 52, 56}, {150, 150, 150}, 4)))},
  {kPlanks,       "Planks",        Cube,  Never,      "wood",   Burst | Pick, All(At(5, 7, Planks({176, 138, 84}, 5)))},
  {kFlatSurface,  "Sand",          Cube,  Never,      "sand",   Burst | Pick, All(At(6, 7, Grain({219, 207, 158}, 6, 0.15f)))},
  {kPocketFill,   "Gravel",        Cube,  Never,      "soil",   Burst | Pick, All(At(7, 7, Gravel({140, 130, 125}, {105, 98, 96}, 7)))},
  {kCoalOre,      "Coal Ore",      Cube,  Never,      "stone",  Burst,        All(At(0, 6, Ore({30, 30, 30}, 80)))},
  {kIronOre,      "Iron Ore",      Cube,  Never,      "stone",  Burst,        All(At(1, 6, Ore({216, 175, 147}, 81)))},
  {kGoldOre,      "Gold Ore",      Cube,  Never,      "stone",  Burst,        All(At(2, 6, Ore({250, 216, 60}, 82)))},
  {kDiamondOre,   "Diamond Ore",   Cube,  Never,      "stone",  Burst,        All(At(3, 6, Ore({92, 219, 213}, 83)))},
  {kRubyOre,      "Ruby Ore",      Cube,  Never,      "stone",  Burst,        All(At(4, 6, Ore({200, 20, 20}, 84)))},
  {kLog,          "Log",           Cube,  Never,      "wood",   Burst | Pick, Faces(At(5, 6, Rings({186, 150, 95}, {150, 118, 70}, kBark)), At(6, 6, Bark(kBark, 13)), At(5, 6))},
  {kLeaves,       "Leaves",        Cube,  ExceptFast, "leaves", Burst | Pick, All(At(7, 6, Leaves({58, 140, 40}, {24, 60, 18}, 14)))},
  {15,            "Cobblestone",   Cube,  Never,      "stone",  Burst | Pick, All(At(0, 5, Stone({110, 110, 110}, 15, 0.6f)))},
  {16,            "Dark Planks",   Cube,  Never,      "wood",   Burst | Pick, All(At(1, 5, Planks({120, 85, 50}, 16)))},
  {17,            "Bricks",        Cube,  Never,      "stone",  Burst | Pick, All(At(2, 5, Bricks({150, 70, 55}, {190, 180, 170}, 17)))},
  {18,            "Stone Bricks",  Cube,  Never,      "stone",  Burst | Pick, All(At(3, 5, Bricks({125, 125, 125}, {90, 90, 90}, 18)))},
  {19,            "White Cloth",   Cube,  Never,      "cloth",  Burst | Pick, All(At(4, 5, Cloth({230, 230, 230}, 19)))},
  {20,            "Red Cloth",     Cube,  Never,      "cloth",  Burst | Pick, All(At(5, 5, Cloth({200, 50, 50}, 20)))},
  {21,            "Bookshelf",     Cube,  Never,      "wood",   Burst | Pick, Faces(At(0, 5), At(6, 5, Shelves({150, 115, 70}, {150, 40, 40}, {40, 70, 150}, {60, 130, 60}, 21)), At(0, 5))},
  {22,            "Blue Cloth",    Cube,  Never,      "cloth",  Burst | Pick, All(At(7, 5, Cloth({50, 80, 200}, 22)))},
  {23,            "Chalk",         Cube,  Never,      "stone",  Burst | Pick, All(At(0, 4, Stone({220, 215, 200}, 23, 0.3f)))},
  {24,            "Slate",         Cube,  Never,      "stone",  Burst | Pick, All(At(1, 4, Stone({80, 60, 90}, 24, 0.3f)))},
  {25,            "Sandstone",     Cube,  Never,      "stone",  Burst | Pick, All(At(2, 4, Stone({190, 120, 70}, 25, 0.3f)))},
  {26,            "Mossy Stone",   Cube,  Never,      "stone",  Burst | Pick, All(At(3, 4, Stone({70, 110, 70}, 26, 0.3f)))},
  {27,            "Barrel",        Cube,  Never,      "wood",   Burst | Pick, Faces(At(4, 4, Lid({90, 60, 30}, {200, 150, 60}, 27)), At(5, 4, Bands({200, 150, 60}, {170, 120, 40}, 27)), At(4, 4))},
  {28,            "Glowstone",     Cube,  Never,      "stone",  Burst | Pick, All(At(7, 4, Grain({250, 230, 140}, 28, 0.25f)))},
  {kTallGrass,    "Tall Grass",    Plant, Always,     "grass",  Burst | Pick, All(At(0, 3, Blades({80, 150, 50}, 29)))},
  {kRedFlower,    "Red Flower",    Plant, Always,     "grass",  Pick,         All(At(1, 3, Flower(kStem, {220, 40, 40}, 30)))},
  {kYellowFlower, "Yellow Flower", Plant, Always,     "grass",  Pick,         All(At(2, 3, Flower(kStem, {250, 230, 60}, 31)))},
  {32,            "Dead Bush",     Plant, Always,     "grass",  Pick,         All(At(3, 3, Blades({110, 90, 50}, 32)))},
  {33,            "Purple Flower", Plant, Always,     "grass",  Pick,         All(At(4, 3, Flower(kStem, {160, 80, 220}, 33)))},
  {34,            "White Flower",  Plant, Always,     "grass",  Pick,         All(At(5, 3, Flower(kStem, {240, 240, 240}, 34)))},
  {35,            "Fern",          Plant, Always,     "grass",  Pick,         All(At(7, 3, Blades({40, 110, 60}, 35)))},
};
// Every id past the last row.
constexpr Row kUnknown =
  {0,             "Unknown",       Plant, Always,     "grass",  Pick,         All(At(0, 7))};
// clang-format on

constexpr BlockKind KindOf(const Row& r) {
  return {r.name,         r.shape, r.seeThrough,          r.tiles.top,           r.tiles.side,
          r.tiles.bottom, r.sound, (r.play & Burst) != 0, (r.play & Fixed) != 0, (r.play & Pick) != 0};
}

constexpr std::array<BlockKind, 256> MakeTable() {
  std::array<BlockKind, 256> t{};
  for (BlockKind& k : t) k = KindOf(kUnknown);
  for (const Row& r : kRows) t[r.id] = KindOf(r);
  return t;
}

constexpr std::array<BlockKind, 256> kTable = MakeTable();

// ---- what the table must hold ----------------------------------------------------

constexpr bool RowsInOrder() {
  for (size_t i = 0; i < std::size(kRows); ++i)
    if (kRows[i].id != i) return false;
  return int(std::size(kRows)) == kLastTiled + 1;
}
static_assert(RowsInOrder(), "one row per id, in order, and kLastTiled names the last row");

// The mesher tests whole rows of cells with a few vector compares instead of a
// lookup per cell; these are the facts it relies on.
constexpr bool RowTestsHold() {
  for (int id = 0; id < 256; ++id) {
    const BlockKind& k = kTable[size_t(id)];
    const Shape shape = id == 0 ? Air : (id < kFirstPlant ? Cube : Plant);
    const SeeThrough see = id == 0 || id >= kFirstPlant ? Always : (id == kLeaves ? ExceptFast : Never);
    if (k.shape != shape || k.seeThrough != see) return false;
  }
  return kLastCube + 1 == kFirstPlant;
}
static_assert(RowTestsHold(), "the chunk mesher's row tests no longer match the block table");

// Each atlas tile is painted one way, and every tile a row shows is painted.
constexpr bool TilesPaintedOnce() {
  std::array<const Paint*, 64> painted{};
  for (const BlockKind& k : kTable)
    for (const Tile* t : {&k.top, &k.side, &k.bottom}) {
      if (t->col > 7 || t->row > 7) return false;
      if (t->paint.pattern == Pattern::None) continue;
      const Paint*& p = painted[size_t(t->row * 8 + t->col)];
      if (p && !(*p == t->paint)) return false;
      p = &t->paint;
    }
  for (const BlockKind& k : kTable)
    for (const Tile* t : {&k.top, &k.side, &k.bottom})
      if (!painted[size_t(t->row * 8 + t->col)]) return false;
  return true;
}
static_assert(TilesPaintedOnce(), "a tile is painted two ways, or a tile a row shows is painted by none");

SeeThroughTable MakeSeeThrough(GraphicsMode mode) {
  SeeThroughTable t{};
  for (int id = 0; id < 256; ++id) {
    const SeeThrough s = kTable[size_t(id)].seeThrough;
    t.flag[id] = s == Always || (s == ExceptFast && mode != GraphicsMode::Fast);
  }
  return t;
}

}  // namespace

// A byte cannot exceed the 256 entries, so no range check is needed, and the reference stays valid
// for the whole run.
const BlockKind& Kind(uint8_t id) { return kTable[id]; }

bool IsSeeThrough(uint8_t id, GraphicsMode mode) { return SeeThroughIn(mode).flag[id]; }

const SeeThroughTable& SeeThroughIn(GraphicsMode mode) {
  static const SeeThroughTable fast = MakeSeeThrough(GraphicsMode::Fast);
  static const SeeThroughTable fancy = MakeSeeThrough(GraphicsMode::Fancy);
  // Leaves let the eye through only in the two modes that say so; a mode
  // from a save outside the three culls as Fast does.
  return mode == GraphicsMode::Fancy || mode == GraphicsMode::Insane ? fancy : fast;
}

const Tile& TileOf(uint8_t id, Face face) {
  const BlockKind& k = kTable[id];
  return face == Face::Top ? k.top : (face == Face::Bottom ? k.bottom : k.side);
}

Vector2 TileUV(uint8_t id, Face face) {
  const Tile& t = TileOf(id, face);
  return {float(t.col) * kTileSize, float(t.row) * kTileSize};
}

}  // namespace bh::blocks
