// The chunk mesher as it was first written: one face at a time through the
// world's own block queries, the normals and bounds worked out afterwards by
// the mesh. It is slow and obviously right, so the fast mesher is compared
// with it byte for byte (tests) and timed against it (benchmarks).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Math.h"
#include "platform/engine/Components.h"
#include "world/Chunk.h"
#include "world/World.h"

namespace bh::reference {

// Turns the blocks of one chunk into two meshes, one to draw and one to collide with. Build walks
// the cells and hands each non-air block to DrawBlock, which picks the faces from neighbour
// lookups; EmitFace then appends each quad to the shared vectors, and Build copies those into the
// result. The order of cells and faces fixes the order of the buffers, so changing a loop or a
// call order changes the output even where the shape stays the same. The vectors are not cleared,
// so one mesher serves one Build.
struct ChunkMeshes {
  Mesh render, collision;
};

// Keeps references to the world and the chunk, so both must outlive it. Block queries add base,
// the world position of local cell (0, 0, 0), while vertices stay in local coordinates.
class ReferenceMesher {
 public:
  ReferenceMesher(const World& world, const Chunk& colours, Vector3Int base) : w_(world), c_(colours), base_(base) {}

  ChunkMeshes Build() {
    ChunkMeshes out;
    const int size = w_.chunkSize;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x)
        for (int z = 0; z < size; ++z) {
          const uint8_t id = w_.GetBlock(base_.x + x, base_.y + y, base_.z + z);
          if (id != 0) DrawBlock(out, x, y, z, id);
        }
    out.render.vertices = verts_;
    out.render.triangles = tris_;
    out.render.uv = uv_;
    out.render.colors = colors_;
    out.collision.vertices = collVerts_;
    out.collision.triangles = collTris_;
    // Bounds and normals are derived from the geometry, so these calls must follow the copies
    // above.
    out.collision.RecalculateBounds();
    out.collision.RecalculateNormals();
    out.render.RecalculateBounds();
    out.render.RecalculateNormals();
    return out;
  }

 private:
  enum class FaceKind { Top, Bottom, Left, Right, Front, Back, PlantUp, PlantDiagonal };

  static Vector3Int RoundVec(Vector3 v) {
    return {Mathf::RoundToInt(v.x), Mathf::RoundToInt(v.y), Mathf::RoundToInt(v.z)};
  }

  // Tells whether the cell next to a face leaves it visible. Coordinates may be -1 or chunkSize,
  // as the lookup goes to the world, so faces at the chunk's edge depend on blocks beyond it. Id
  // 14 hides its neighbours only in Fast mode; in other modes two touching blocks of id 14 both
  // draw the face between them.
  bool IsAirBlock(int x, int y, int z) const {
    const uint8_t id = w_.GetBlock(base_.x + x, base_.y + y, base_.z + z);
    if (id == 0 || id >= 29) return true;
    return id == 14 && w_.gMode != GraphicsMode::Fast;
  }

  // The low corner of each face's tile in texture coordinates. A tile is 0.125 wide, so eight fit
  // across: id 2 has its top in the third column (u = 0.25) and its side in the second (0.125).
  struct Tiles {
    Vector2 top, side, bottom;
  };
  // The tile table as it stood beside the first mesher.
  static Tiles TilesOf(uint8_t id) {
    auto same = [](float u, float v) { return Tiles{{u, v}, {u, v}, {u, v}}; };
    switch (id) {
      case 1:
        return same(0.0f, 0.875f);
      case 2:
        return {{0.25f, 0.875f}, {0.125f, 0.875f}, {0.0f, 0.875f}};
      case 3:
        return same(0.375f, 0.875f);
      case 4:
        return same(0.5f, 0.875f);
      case 5:
        return same(0.625f, 0.875f);
      case 6:
        return same(0.75f, 0.875f);
      case 7:
        return same(0.875f, 0.875f);
      case 8:
        return same(0.0f, 0.75f);
      case 9:
        return same(0.125f, 0.75f);
      case 10:
        return same(0.25f, 0.75f);
      case 11:
        return same(0.375f, 0.75f);
      case 12:
        return same(0.5f, 0.75f);
      case 13:
        return {{0.625f, 0.75f}, {0.75f, 0.75f}, {0.625f, 0.75f}};
      case 14:
        return same(0.875f, 0.75f);
      case 15:
        return same(0.0f, 0.625f);
      case 16:
        return same(0.125f, 0.625f);
      case 17:
        return same(0.25f, 0.625f);
      case 18:
        return same(0.375f, 0.625f);
      case 19:
        return same(0.5f, 0.625f);
      case 20:
        return same(0.625f, 0.625f);
      case 21:
        return {{0.0f, 0.625f}, {0.75f, 0.625f}, {0.0f, 0.625f}};
      case 22:
        return same(0.875f, 0.625f);
      case 23:
        return same(0.0f, 0.5f);
      case 24:
        return same(0.125f, 0.5f);
      case 25:
        return same(0.25f, 0.5f);
      case 26:
        return same(0.375f, 0.5f);
      case 27:
        return {{0.5f, 0.5f}, {0.625f, 0.5f}, {0.5f, 0.5f}};
      case 28:
        return same(0.875f, 0.5f);
      case 29:
        return same(0.0f, 0.375f);
      case 30:
        return same(0.125f, 0.375f);
      case 31:
        return same(0.25f, 0.375f);
      case 32:
        return same(0.375f, 0.375f);
      case 33:
        return same(0.5f, 0.375f);
      case 34:
        return same(0.625f, 0.375f);
      case 35:
        return same(0.875f, 0.375f);
      // Ids with no case of their own, 0 and 36 upwards, share the tile of id 1.
      default:
        return same(0.0f, 0.875f);
    }
  }

 public:
  static Vector2 Tile(uint8_t id, int face) {
    Tiles t = TilesOf(id);
    return face == 0 ? t.top : (face == 2 ? t.bottom : t.side);
  }

 private:
  // A block fills x to x + 1 and y to y + 1 but z - 1 to z, which is why Front lies at p.z and
  // Back at p.z - 1. The edges of each cube face are ordered so that edge1 x edge2 points out of
  // the block; swapping them would flip the winding.
  void DrawBlock(ChunkMeshes&, int x, int y, int z, uint8_t id) {
    const Vector3 up(0.0f, 1.0f, 0.0f);
    const Vector3 p{float(x), float(y), float(z)};
    if (id >= 29) {
      // Two upright planes cross on the cell's diagonals. Each is emitted twice with its edges
      // swapped, giving one quad for either side, and no neighbour is checked.
      const Vector3 d1(1.0f, 0.0f, -1.0f), d2(-1.0f, 0.0f, -1.0f), px(1.0f, 0.0f, 0.0f);
      EmitFace(p, up, d1, id, FaceKind::PlantUp);
      EmitFace(p, d1, up, id, FaceKind::PlantDiagonal);
      EmitFace(p + px, up, d2, id, FaceKind::PlantUp);
      EmitFace(p + px, d2, up, id, FaceKind::PlantDiagonal);
      return;
    }
    const Vector3 ex(1.0f, 0.0f, 0.0f), nex(-1.0f, 0.0f, 0.0f), nez(0.0f, 0.0f, -1.0f), ney(0.0f, -1.0f, 0.0f);
    if (IsAirBlock(x, y - 1, z)) EmitFace({p.x + 1, p.y, p.z}, nex, nez, id, FaceKind::Bottom);
    if (IsAirBlock(x, y + 1, z)) EmitFace({p.x, p.y + 1, p.z}, ex, nez, id, FaceKind::Top);
    if (IsAirBlock(x - 1, y, z)) EmitFace(p, up, nez, id, FaceKind::Left);
    if (IsAirBlock(x + 1, y, z)) EmitFace({p.x + 1, p.y + 1, p.z}, ney, nez, id, FaceKind::Right);
    if (IsAirBlock(x, y, z - 1)) EmitFace({p.x + 1, p.y, p.z - 1}, nex, up, id, FaceKind::Back);
    if (IsAirBlock(x, y, z + 1)) EmitFace(p, ex, up, id, FaceKind::Front);
  }

  void EmitFace(Vector3 start, Vector3 edge1, Vector3 edge2, uint8_t id, FaceKind kind) {
    // Both counts are the index of the quad's first vertex, so they are read before the corners go
    // in. They drift apart because plants add no collision: after a single plant n is 16 and c is
    // 0.
    const int n = static_cast<int>(verts_.size());
    const int c = static_cast<int>(collVerts_.size());
    const Vector3 corners[4] = {start, start + edge1, start + edge2, start + edge1 + edge2};
    verts_.insert(verts_.end(), corners, corners + 4);
    if (id <= 28) collVerts_.insert(collVerts_.end(), corners, corners + 4);
    const Vector3Int w = base_ + RoundVec(start);
    const Tiles t = TilesOf(id);
    const float s = 0.125f;
    Color color;
    // For cube faces this becomes the cell the face looks into, worked back from the start corner.
    // With base at zero, the Right face of cell (2, 5, 3) starts at (3, 6, 3), and taking 1 from y
    // gives its neighbour (3, 5, 3). A Top face already starts in the cell above.
    Vector3Int shadeCell = w;
    bool shadeTest = true;
    auto pushUv = [&](Vector2 a, Vector2 b, Vector2 cc, Vector2 d) {
      uv_.push_back(a);
      uv_.push_back(b);
      uv_.push_back(cc);
      uv_.push_back(d);
    };
    switch (kind) {
      case FaceKind::Top: {
        const Vector2 o = t.top;
        pushUv({o.x, o.y + s}, {o.x + s, o.y + s}, {o.x, o.y}, {o.x + s, o.y});
        color = c_.upFaceColor;
        break;
      }
      case FaceKind::Bottom: {
        const Vector2 o = t.bottom;
        pushUv({o.x, o.y + s}, {o.x + s, o.y + s}, {o.x, o.y}, {o.x + s, o.y});
        color = c_.downFaceColor;
        shadeTest = false;
        break;
      }
      case FaceKind::Left: {
        const Vector2 o = t.side;
        pushUv({o.x, o.y}, {o.x, o.y + s}, {o.x + s, o.y}, {o.x + s, o.y + s});
        color = c_.leftFaceColor;
        shadeCell = {w.x - 1, w.y, w.z};
        break;
      }
      case FaceKind::Right: {
        const Vector2 o = t.side;
        // This quad starts at its upper edge and runs down, so v starts at the tile's top too,
        // which keeps the picture upright.
        pushUv({o.x + s, o.y + s}, {o.x + s, o.y}, {o.x, o.y + s}, {o.x, o.y});
        color = c_.rightFaceColor;
        shadeCell = {w.x, w.y - 1, w.z};
        break;
      }
      case FaceKind::Front:
      case FaceKind::Back: {
        const Vector2 o = t.side;
        pushUv({o.x + s, o.y}, {o.x, o.y}, {o.x + s, o.y + s}, {o.x, o.y + s});
        if (kind == FaceKind::Front) {
          color = c_.frontFaceColor;
          shadeCell = {w.x, w.y, w.z + 1};
        } else {
          color = c_.backFaceColor;
          shadeCell = {w.x - 1, w.y, w.z};
        }
        break;
      }
      case FaceKind::PlantUp: {
        const Vector2 o = t.side;
        pushUv({o.x, o.y}, {o.x, o.y + s}, {o.x + s, o.y}, {o.x + s, o.y + s});
        color = c_.upFaceColor;
        break;
      }
      case FaceKind::PlantDiagonal: {
        const Vector2 o = t.side;
        pushUv({o.x + s, o.y}, {o.x, o.y}, {o.x + s, o.y + s}, {o.x, o.y + s});
        color = c_.upFaceColor;
        break;
      }
    }
    // Shade is subtracted channel by channel with no lower limit here; alpha is then set to 1
    // whether shaded or not.
    if (shadeTest && w_.BlockIsShadedAt(shadeCell.x, shadeCell.y, shadeCell.z)) {
      color.r -= c_.shadeColor.r;
      color.g -= c_.shadeColor.g;
      color.b -= c_.shadeColor.b;
    }
    color.a = 1.0f;
    colors_.insert(colors_.end(), 4, color);
    const int quad[6] = {n, n + 1, n + 2, n + 3, n + 2, n + 1};
    tris_.insert(tris_.end(), quad, quad + 6);
    // Must be the same id test as for the collision corners above, or these indices would point at
    // vertices that were never added.
    if (id <= 28) {
      const int cq[6] = {c, c + 1, c + 2, c + 3, c + 2, c + 1};
      collTris_.insert(collTris_.end(), cq, cq + 6);
    }
  }

  const World& w_;
  const Chunk& c_;
  Vector3Int base_;
  std::vector<Vector3> verts_, collVerts_;
  std::vector<Color> colors_;
  std::vector<int> tris_, collTris_;
  std::vector<Vector2> uv_;
};

inline ChunkMeshes BuildReferenceMeshes(const World& world, const Chunk& colours, Vector3Int base) {
  return ReferenceMesher(world, colours, base).Build();
}

}  // namespace bh::reference
