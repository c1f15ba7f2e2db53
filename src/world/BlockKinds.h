// What every block id is, in one table (BlockKinds.cpp): its shape (air,
// cube or crossed-quad plant), when it lets faces behind it show, its atlas
// tile for each face and how that tile is painted, the stem of its dig and
// place clips, what play may do with it, and its name for the interface. The
// mesher, the world, block interaction, the atlas, the icons and the sound
// bank all read this table; nothing restates it.
#pragma once

#include <cstdint>

#include "platform/core/Math.h"
#include "world/GraphicsMode.h"

namespace bh::blocks {

enum class Shape : uint8_t { Air, Cube, Plant };

// When a cell lets the faces of its neighbours show.
enum class SeeThrough : uint8_t {
  Never,
  Always,
  // Leaves: see-through in Fancy and Insane only; opaque in Fast, where
  // hiding the faces behind them saves the most.
  ExceptFast,
};

// A colour of the table's paints (the atlas turns it into pixels).
struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  constexpr bool operator==(const Rgb&) const = default;
};

// How the atlas paints a tile. Every pattern is a fixed recipe of hashed
// noise over the paint's colours (a, b, c, d, as the pattern uses them), its
// seed and its spread (how far the grain strays from the colour). None: the
// tile is another row's, painted there.
enum class Pattern : uint8_t {
  None,
  Grain,        // a with speckle
  Stone,        // a in blotches and grain
  Chips,        // a, light chips of b (bedrock)
  Gravel,       // pebbles of a and b
  Ore,          // the stone tile's grey with clusters of a
  GrassFringe,  // soil (b) under an uneven fringe of grass (a)
  Planks,       // boards of a with darker seams
  Rings,        // a log's end: rings of b on a, rim c
  Bark,         // a in vertical streaks
  Leaves,       // a with nearly clear holes of b
  Bricks,       // bricks of a in mortar b
  Cloth,        // a woven
  Shelves,      // shelves of a holding spines of b, c and d
  Lid,          // b inside a rim of a
  Bands,        // bands of a and b
  Blades,       // blades of a on a clear tile
  Flower,       // a stem of a with a bloom of b around a heart of c, on a clear tile
};

struct Paint {
  Pattern pattern = Pattern::None;
  Rgb a, b, c, d;
  uint32_t seed = 0;
  float spread = 0.0f;
  constexpr bool operator==(const Paint&) const = default;
};

// An atlas tile by column and row (row 0 at the bottom, v counted upward),
// with the paint it gets; a tile shared by several faces or rows is painted
// by one of them and named bare by the others.
struct Tile {
  uint8_t col = 0, row = 7;
  Paint paint;
};

// Which face of a block a tile is for; plants show their side tile on both quads.
enum class Face : uint8_t { Top, Side, Bottom };

struct BlockKind {
  const char* name = "";  // for the interface
  Shape shape = Shape::Air;
  SeeThrough seeThrough = SeeThrough::Always;
  Tile top, side, bottom;
  const char* soundStem = "";  // clips are soundStem + "1".."4"; empty for air
  bool breakBurst = false;     // removing it shows a particle burst
  bool unbreakable = false;    // play can neither remove nor overwrite it
  bool pickable = false;       // the pick button may put it into the hotbar
};

// Every id has an entry: ids past the last row draw like plants with the
// soil tile, as the mesher has always drawn them.
const BlockKind& Kind(uint8_t id);

constexpr uint8_t kAir = 0;
constexpr uint8_t kSoil = 1;
constexpr uint8_t kGrass = 2;
constexpr uint8_t kStone = 3;
constexpr uint8_t kBedrock = 4;
constexpr uint8_t kPlanks = 5;
constexpr uint8_t kFlatSurface = 6;
constexpr uint8_t kPocketFill = 7;
constexpr uint8_t kCoalOre = 8;      // any depth
constexpr uint8_t kIronOre = 9;      // up to y 63
constexpr uint8_t kGoldOre = 10;     // up to y 31
constexpr uint8_t kDiamondOre = 11;  // up to y 51
constexpr uint8_t kRubyOre = 12;     // up to y 44
constexpr uint8_t kLog = 13;
constexpr uint8_t kLeaves = 14;
constexpr uint8_t kTallGrass = 29;
constexpr uint8_t kRedFlower = 30;
constexpr uint8_t kYellowFlower = 31;
// The first id drawn as a plant; every id from here up is one.
constexpr uint8_t kFirstPlant = 29;
constexpr uint8_t kLastCube = 28;
// The last row of the table: ids 1 to here have particle textures and icons.
constexpr int kLastTiled = 35;
// Side of a tile in texture coordinates (the atlas is 8 x 8 tiles).
constexpr float kTileSize = 0.125f;

inline bool IsPlant(uint8_t id) { return Kind(id).shape == Shape::Plant; }
inline bool IsCube(uint8_t id) { return Kind(id).shape == Shape::Cube; }
bool IsSeeThrough(uint8_t id, GraphicsMode mode);

// The tile an id shows on a face, and its lower-left corner (u, v).
const Tile& TileOf(uint8_t id, Face face);
Vector2 TileUV(uint8_t id, Face face);

// 256 flags, one per id: lets a mesher test a whole row of cells by table.
struct SeeThroughTable {
  bool flag[256];
};
const SeeThroughTable& SeeThroughIn(GraphicsMode mode);

}  // namespace bh::blocks
