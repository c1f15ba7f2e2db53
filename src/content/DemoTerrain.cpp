/*
 * Stores block ids in a fixed cube and turns them into one mesh. BuildMesh visits each filled
 * cell, asks SeeThrough which neighbours leave a face visible and Shaded whether to darken it, and
 * appends a quad through Face. Cells outside the cube read as empty, so the patch is closed at its
 * sides and top, while its underside is left open.
 */
#include "content/DemoTerrain.h"

#include "content/assets/BlockAtlas.h"

namespace bh::content {

namespace {
const Color kUp{1, 1, 1}, kDown{0.5f, 0.5f, 0.5f}, kSideX{0.8f, 0.8f, 0.8f}, kSideZ{0.7f, 0.7f, 0.7f};
const Color kShade{0.3f, 0.3f, 0.3f};
enum class Kind { Top, Bottom, Left, Right, FrontBack, PlantUp, PlantDiagonal };

// Adds four corners in the order start, +e1, +e2, both, and two triangles that share the middle
// edge. The order of e1 and e2 sets the winding, so swapping them turns the quad to face the other
// way.
void Face(Mesh& m, Vector3 start, Vector3 e1, Vector3 e2, Kind kind, Vector2 tile, Color color) {
  int n = int(m.vertices.size());
  m.vertices.insert(m.vertices.end(), {start, start + e1, start + e2, start + e1 + e2});
  const float s = assets::kTileSize, u = tile.x, v = tile.y;
  // The corner order differs by face, so each kind lists its texture corners to match; a wrong
  // kind would turn or mirror the tile.
  switch (kind) {
    case Kind::Top:
    case Kind::Bottom:
      m.uv.insert(m.uv.end(), {{u, v + s}, {u + s, v + s}, {u, v}, {u + s, v}});
      break;
    case Kind::Left:
    case Kind::PlantUp:
      m.uv.insert(m.uv.end(), {{u, v}, {u, v + s}, {u + s, v}, {u + s, v + s}});
      break;
    case Kind::Right:
      m.uv.insert(m.uv.end(), {{u + s, v + s}, {u + s, v}, {u, v + s}, {u, v}});
      break;
    case Kind::FrontBack:
    case Kind::PlantDiagonal:
      m.uv.insert(m.uv.end(), {{u + s, v}, {u, v}, {u + s, v + s}, {u, v + s}});
      break;
  }
  color.a = 1;
  m.colors.insert(m.colors.end(), {color, color, color, color});
  m.triangles.insert(m.triangles.end(), {n, n + 1, n + 2, n + 3, n + 2, n + 1});
}

Color Minus(Color c, Color d) { return {c.r - d.r, c.g - d.g, c.b - d.b, 1}; }
}  // namespace

DemoTerrain::DemoTerrain(bool demoLayout) {
  if (!demoLayout) return;
  for (int x = 0; x < kSize; ++x)
    for (int z = 0; z < kSize; ++z) {
      Set(x, 0, z, 3);
      Set(x, 1, z, 1);
      Set(x, 2, z, 2);
    }
  // A tree: trunk and a canopy of leaves.
  for (int y = 3; y <= 6; ++y) Set(4, y, 9, 13);
  // Only empty cells are filled, which keeps the trunk's top block at y = 6. The highest layer
  // drops its four corners, leaving 21 leaves of 25.
  for (int y = 6; y <= 8; ++y)
    for (int x = 2; x <= 6; ++x)
      for (int z = 7; z <= 11; ++z)
        if (Get(x, y, z) == 0 && !(y == 8 && (x == 2 || x == 6) && (z == 7 || z == 11))) Set(x, y, z, 14);
  // A stone pillar whose shadow falls on open grass, and a roof on two posts
  // over a few cells.
  for (int y = 3; y <= 9; ++y) Set(11, y, 12, 3);
  for (int y = 3; y <= 5; ++y) {
    Set(10, y, 3, 17);
    Set(13, y, 3, 17);
  }
  for (int x = 10; x <= 13; ++x)
    for (int z = 2; z <= 4; ++z) Set(x, 6, z, 5);
  Set(7, 3, 4, 29);
  Set(8, 3, 6, 30);
  Set(2, 3, 3, 31);
  Set(14, 3, 9, 29);
}

uint8_t DemoTerrain::Get(int x, int y, int z) const {
  if (x < 0 || y < 0 || z < 0 || x >= kSize || y >= kSize || z >= kSize) return 0;
  // x varies slowest and z fastest: (4, 3, 9) is (4 * 16 + 3) * 16 + 9 = 1081. Set must use the
  // same formula.
  return blocks_[size_t((x * kSize + y) * kSize + z)];
}

void DemoTerrain::Set(int x, int y, int z, uint8_t id) {
  if (x < 0 || y < 0 || z < 0 || x >= kSize || y >= kSize || z >= kSize) return;
  blocks_[size_t((x * kSize + y) * kSize + z)] = id;
}

bool DemoTerrain::SeeThrough(int x, int y, int z, int graphicsMode) const {
  if (y < 0) return false;  // nothing is drawn toward the underside of the world
  uint8_t id = Get(x, y, z);
  // Ids from 29 up are plants, which do not fill their cell. Leaves count as see-through outside
  // mode 0, so the faces between neighbouring leaves are drawn as well.
  return id == 0 || id >= 29 || (graphicsMode != 0 && id == 14);
}

// Looks straight up from the cell above; any block darkens what is below, plants and leaves
// included.
bool DemoTerrain::Shaded(int x, int y, int z) const {
  for (int yy = y + 1; yy < kSize; ++yy)
    if (Get(x, yy, z) != 0) return true;
  return false;
}

void DemoTerrain::BuildMesh(Mesh& m, int graphicsMode) const {
  // Face appends, so without this a reused mesh would keep its old quads.
  m.Clear();
  using BlockFace = blocks::Face;
  auto BlockTileUV = [](int id, BlockFace f) { return blocks::TileUV(uint8_t(id), f); };
  const Vector3 up{0, 1, 0};
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x)
      for (int z = 0; z < kSize; ++z) {
        int id = Get(x, y, z);
        if (id == 0) continue;
        Vector3 p{float(x), float(y), float(z)};
        if (id >= 29) {
          Vector2 t = BlockTileUV(id, BlockFace::Side);
          Color c = Shaded(x, y, z) ? Minus(kUp, kShade) : kUp;
          // Two upright quads cross along the cell's diagonals. Each is added twice with its edges
          // swapped, so the plant shows from both sides.
          Face(m, p, up, {1, 0, -1}, Kind::PlantUp, t, c);
          Face(m, p, {1, 0, -1}, up, Kind::PlantDiagonal, t, c);
          Face(m, p + Vector3{1, 0, 0}, up, {-1, 0, -1}, Kind::PlantUp, t, c);
          Face(m, p + Vector3{1, 0, 0}, {-1, 0, -1}, up, Kind::PlantDiagonal, t, c);
          continue;
        }
        Vector2 top = BlockTileUV(id, BlockFace::Top), side = BlockTileUV(id, BlockFace::Side),
                bottom = BlockTileUV(id, BlockFace::Bottom);
        // Light comes from the cell a face looks into, not from the block itself. The top of grass
        // block (11, 2, 3) tests (11, 3, 3), finds the roof at y = 6 and drops from 1 to 0.7.
        auto lit = [&](Color c, int nx, int ny, int nz) { return Shaded(nx, ny, nz) ? Minus(c, kShade) : c; };
        if (SeeThrough(x, y - 1, z, graphicsMode))
          Face(m, {p.x + 1, p.y, p.z}, {-1, 0, 0}, {0, 0, -1}, Kind::Bottom, bottom, kDown);
        if (SeeThrough(x, y + 1, z, graphicsMode))
          Face(m, {p.x, p.y + 1, p.z}, {1, 0, 0}, {0, 0, -1}, Kind::Top, top, lit(kUp, x, y + 1, z));
        if (SeeThrough(x - 1, y, z, graphicsMode))
          Face(m, p, up, {0, 0, -1}, Kind::Left, side, lit(kSideX, x - 1, y, z));
        if (SeeThrough(x + 1, y, z, graphicsMode))
          Face(m, {p.x + 1, p.y + 1, p.z}, {0, -1, 0}, {0, 0, -1}, Kind::Right, side, lit(kSideX, x + 1, y, z));
        if (SeeThrough(x, y, z - 1, graphicsMode))
          Face(m, {p.x + 1, p.y, p.z - 1}, {-1, 0, 0}, up, Kind::FrontBack, side, lit(kSideZ, x, y, z - 1));
        if (SeeThrough(x, y, z + 1, graphicsMode))
          Face(m, p, {1, 0, 0}, up, Kind::FrontBack, side, lit(kSideZ, x, y, z + 1));
      }
  // Both depend on the finished vertices and triangles, so they come after the loop.
  m.RecalculateNormals();
  m.RecalculateBounds();
}

}  // namespace bh::content
