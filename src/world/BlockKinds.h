// What every block id is, in one table: its shape (air, cube or crossed-quad
// plant), when it lets faces behind it show, its atlas tiles, the stem of its
// dig and place clips, whether play may pick or break it, and its name for
// the interface. The mesher, the world, block interaction, the atlas and the
// sound bank all read this table, so a new block is one line here.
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
  // Leaves: opaque in the fast mode, where hiding the faces behind them saves
  // the most.
  ExceptFast,
};

// An atlas tile by column and row (row 0 at the bottom, v counted upward).
struct TileRef {
  uint8_t col = 0, row = 7;
};

// Which face of a block a tile is for; plants show their side tile on both quads.
enum class Face : uint8_t { Top, Side, Bottom };

struct BlockKind {
  const char* name;       // for the interface
  Shape shape;            //
  SeeThrough seeThrough;  //
  TileRef top, side, bottom;
  const char* soundStem;  // clips are soundStem + "1".."4"; empty for air
  bool breakBurst;        // removing it shows a particle burst
  bool unbreakable;       // play can neither remove nor overwrite it
  bool pickable;          // the pick button may put it into the hotbar
};

// Every id has an entry: ids past the last named one draw like plants with the
// soil tile, as the mesher has always drawn them.
const BlockKind& Kind(uint8_t id);

constexpr uint8_t kAir = 0;
constexpr uint8_t kSoil = 1;
constexpr uint8_t kGrass = 2;
constexpr uint8_t kStone = 3;
constexpr uint8_t kBedrock = 4;
constexpr uint8_t kFlatSurface = 6;
constexpr uint8_t kPocketFill = 7;
constexpr uint8_t kLog = 13;
constexpr uint8_t kLeaves = 14;
// The first id drawn as a plant; every id from here up is one.
constexpr uint8_t kFirstPlant = 29;
constexpr uint8_t kLastCube = 28;
// The highest id with tiles of its own.
constexpr int kLastTiled = 35;
// Side of a tile in texture coordinates (the atlas is 8 x 8 tiles).
constexpr float kTileSize = 0.125f;

inline bool IsPlant(uint8_t id) { return Kind(id).shape == Shape::Plant; }
inline bool IsCube(uint8_t id) { return Kind(id).shape == Shape::Cube; }
bool IsSeeThrough(uint8_t id, GraphicsMode mode);

// Lower-left corner (u, v) of the tile an id shows on a face.
Vector2 TileUV(uint8_t id, Face face);

// 256 flags, one per id: lets a mesher test a whole row of cells by table.
struct SeeThroughTable {
  bool flag[256];
};
const SeeThroughTable& SeeThroughIn(GraphicsMode mode);

}  // namespace bh::blocks
