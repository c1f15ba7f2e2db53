#include "world/Chunk.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/physics/Physics.h"
#include "world/BlockKinds.h"
#include "world/World.h"

namespace bh {

namespace {

constexpr float kTile = blocks::kTileSize;
const Vector3 kUp(0.0f, 1.0f, 0.0f);

// Rounds instead of truncating, so a position held as 15.9999 gives block 16 where a cast would
// give 15.
Vector3Int RoundVec(Vector3 v) { return {Mathf::RoundToInt(v.x), Mathf::RoundToInt(v.y), Mathf::RoundToInt(v.z)}; }

}  // namespace

Vector3Int Chunk::Base() const { return RoundVec(transform().position()); }

// Without a current world the chunk stays uninitialized, and Regenerate then returns at once.
void Chunk::Start() {
  world = World::currentWorld;
  if (!world) return;
  size = world->chunkSize;
  // The map needs its full size before CopyBlocks, which writes through a raw pointer.
  map.assign(size_t(size) * size * size, 0);
  CopyBlocks();
  // Set before the call below, because Regenerate does nothing while this is false.
  initialized = true;
  Regenerate();
}

// Reads the chunk's position again, so base_ and the map agree on where the chunk stands. The
// other methods turn local cells into world cells through base_.
void Chunk::CopyBlocks() {
  base_ = Base();
  const World& w = *world;
  const BlockArray& blocks = w.world;
  for (int x = 0; x < size; ++x) {
    for (int y = 0; y < size; ++y) {
      uint8_t* dst = map.data() + (size_t(x) * size + y) * size;
      const int wx = base_.x + x, wy = base_.y + y, wz = base_.z;
      // A z row lies contiguously in both arrays, so it can be copied whole when both of its ends
      // are in the array and the row is inside the world's extents. A row that crosses an edge
      // goes cell by cell through GetBlock, which decides what the outside holds.
      if (blocks.Contains(wx, wy, wz) && blocks.Contains(wx, wy, wz + size - 1) && wx < w.worldBlockWidth() &&
          wy < w.worldBlockHeight() && wz + size <= w.worldBlockWidth()) {
        std::memcpy(dst, blocks.data() + blocks.Index(wx, wy, wz), size_t(size));
      } else {
        for (int z = 0; z < size; ++z) dst[z] = w.GetBlock(wx, wy, wz + z);
      }
    }
  }
}

// Tests for see-through, not just air: plants count, and leaves do in the modes where they show
// what is behind them. Local coordinates outside the chunk are looked up in the world, so -1 or
// size reaches the neighbouring chunk's cells.
bool Chunk::IsAirBlock(int x, int y, int z) const {
  const World* w = world.get();
  if (!w) return true;
  uint8_t id;
  if (x >= 0 && y >= 0 && z >= 0 && x < size && y < size && z < size && !map.empty())
    id = MapAt(x, y, z);
  else
    id = w->GetBlock(base_.x + x, base_.y + y, base_.z + z);
  return blocks::IsSeeThrough(id, w->gMode);
}

// True when at least one of the six neighbours is see-through; a buried cell can't be touched and
// needs no box. The cell's own block is not looked at, so UpdateCollisions checks for a cube
// first.
bool Chunk::BlockRequiresCollider(int x, int y, int z) const {
  if (x < 0 || y < 0 || z < 0 || x >= size || y >= size || z >= size) return false;
  return IsAirBlock(x, y + 1, z) || IsAirBlock(x, y - 1, z) || IsAirBlock(x + 1, y, z) || IsAirBlock(x - 1, y, z) ||
         IsAirBlock(x, y, z + 1) || IsAirBlock(x, y, z - 1);
}

void Chunk::Regenerate() {
  // The world places chunks 16 cells apart and the builder's row masks are 16
  // cells wide; a chunk of any other edge would read past its copy.
  if (!initialized || !world || size != 16) return;
  // Mesh builds count as world time in the per-frame tally.
  const auto started = std::chrono::steady_clock::now();
  CopyBlocks();
  // Each build hands out new mesh objects (whoever kept the previous ones
  // keeps what they saw); the previous meshes' buffers come back as the
  // lists of the next build once nobody else holds them.
  std::shared_ptr<Mesh> previous = std::move(mesh), previousColl = std::move(coll_mesh);
  // The lists are not cleared here: the builder sizes them to this build and
  // overwrites every element, so only growth costs a fill.
  NewMeshes();
  BuildFaces();
  CloseMeshTarget();
  Reclaim(previous, previousColl);
  world->worldCodeSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}

void Chunk::NewMeshes() {
  mesh = std::make_shared<Mesh>();
  mesh->name = "Chunk";
  coll_mesh = std::make_shared<Mesh>();
  coll_mesh->name = "Chunk collision";
  if (auto* filter = gameObject().GetComponent<MeshFilter>()) filter->mesh = mesh;
}

// Starts a mesh built by hand: call this, then DrawBlock or DrawFace, which append to the lists,
// then CloseMeshTarget. The lists are cleared because Reclaim may have left an earlier build's
// elements in them.
void Chunk::CreateMeshTarget() {
  NewMeshes();
  verts.clear();
  colors.clear();
  tris.clear();
  uv.clear();
  coll_verts.clear();
  coll_tris.clear();
  fastBuilt_ = false;
}

// Needs the meshes from NewMeshes and lists that are complete, since the swap leaves the lists
// with whatever the meshes held.
void Chunk::CloseMeshTarget() {
  // The lists are handed over by swapping, never copied.
  mesh->vertices.swap(verts);
  mesh->triangles.swap(tris);
  mesh->uv.swap(uv);
  mesh->colors.swap(colors);
  coll_mesh->vertices.swap(coll_verts);
  coll_mesh->triangles.swap(coll_tris);
  auto* collider = gameObject().GetComponent<MeshCollider>();
  // Only BuildFaces fills the normals, bounds and cell masks, so this flag picks between handing
  // those over and deriving them from the triangles. Both branches finish the collision mesh
  // before the collider receives it.
  if (fastBuilt_) {
    // Every face is axis-aligned or one of the plants' diagonals, so the
    // builder wrote the normals and bounds that recomputing would give.
    coll_mesh->normals.swap(collNormals_);
    coll_mesh->bounds = collBounds_;
    mesh->normals.swap(normals_);
    mesh->bounds = bounds_;
    coll_mesh->MarkChanged();
    mesh->MarkChanged();
    if (collider) collider->SetMeshCells(coll_mesh, cellMin_, cellDims_, cellFaces_, solidCells_);
  } else {
    coll_mesh->RecalculateBounds();
    coll_mesh->RecalculateNormals();
    coll_mesh->MarkChanged();
    mesh->RecalculateBounds();
    mesh->RecalculateNormals();
    mesh->MarkChanged();
    if (collider) collider->SetMesh(coll_mesh);
  }
  // Cleared so that a later build through DrawFace is not paired with normals left from this one.
  fastBuilt_ = false;
}

void Chunk::Reclaim(std::shared_ptr<Mesh>& previous, std::shared_ptr<Mesh>& previousColl) {
  // A count of one means the caller's pointer is the last owner. Swapping buffers out of a mesh
  // somebody else still holds would change it under them.
  if (previous && previous.use_count() == 1) {
    verts.swap(previous->vertices);
    tris.swap(previous->triangles);
    uv.swap(previous->uv);
    colors.swap(previous->colors);
    normals_.swap(previous->normals);
  }
  if (previousColl && previousColl.use_count() == 1) {
    coll_verts.swap(previousColl->vertices);
    coll_tris.swap(previousColl->triangles);
    collNormals_.swap(previousColl->normals);
  }
  previous.reset();
  previousColl.reset();
}

namespace {

// One cube face or plant quad as the builder writes it: corner offsets from
// the cell (x, y, z), which corner takes u + s and v + s, the atlas face, and
// the box its corners span (for the bounds).
struct FaceShape {
  int8_t corner[4][3];
  uint8_t uHigh[4], vHigh[4];
  uint8_t tile;  // 0 top, 1 side, 2 bottom
  int8_t lo[3], hi[3];
};

// In drawing order: bottom, top, left, right, back, front, then the plant's
// four quads (its own column's pair, then the +x neighbour's pair).
constexpr FaceShape kShapes[10] = {
    {{{1, 0, 0}, {0, 0, 0}, {1, 0, -1}, {0, 0, -1}}, {0, 1, 0, 1}, {1, 1, 0, 0}, 2, {0, 0, -1}, {1, 0, 0}},
    {{{0, 1, 0}, {1, 1, 0}, {0, 1, -1}, {1, 1, -1}}, {0, 1, 0, 1}, {1, 1, 0, 0}, 0, {0, 1, -1}, {1, 1, 0}},
    {{{0, 0, 0}, {0, 1, 0}, {0, 0, -1}, {0, 1, -1}}, {0, 0, 1, 1}, {0, 1, 0, 1}, 1, {0, 0, -1}, {0, 1, 0}},
    {{{1, 1, 0}, {1, 0, 0}, {1, 1, -1}, {1, 0, -1}}, {1, 1, 0, 0}, {1, 0, 1, 0}, 1, {1, 0, -1}, {1, 1, 0}},
    {{{1, 0, -1}, {0, 0, -1}, {1, 1, -1}, {0, 1, -1}}, {1, 0, 1, 0}, {0, 0, 1, 1}, 1, {0, 0, -1}, {1, 1, -1}},
    {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {1, 0, 1, 0}, {0, 0, 1, 1}, 1, {0, 0, 0}, {1, 1, 0}},
    {{{0, 0, 0}, {0, 1, 0}, {1, 0, -1}, {1, 1, -1}}, {0, 0, 1, 1}, {0, 1, 0, 1}, 1, {0, 0, -1}, {1, 1, 0}},
    {{{0, 0, 0}, {1, 0, -1}, {0, 1, 0}, {1, 1, -1}}, {1, 0, 1, 0}, {0, 0, 1, 1}, 1, {0, 0, -1}, {1, 1, 0}},
    {{{1, 0, 0}, {1, 1, 0}, {0, 0, -1}, {0, 1, -1}}, {0, 0, 1, 1}, {0, 1, 0, 1}, 1, {0, 0, -1}, {1, 1, 0}},
    {{{1, 0, 0}, {0, 0, -1}, {1, 1, 0}, {0, 1, -1}}, {1, 0, 1, 0}, {0, 0, 1, 1}, 1, {0, 0, -1}, {1, 1, 0}},
};
// Collider face bits of the cube faces (bit 2*axis for +axis, 2*axis+1 for -axis).
constexpr uint8_t kColliderBit[6] = {8, 4, 2, 1, 32, 16};

// Every face kind's constant parts as the lists store them, so that a face
// is a few 16-byte adds and copies: the four corners' offsets and normals as
// x, y, z runs of 12 floats, and each id's texture coordinates per kind as 8.
struct alignas(16) FaceTables {
  float corner[10][12];
  float normal[10][12];
  float uv[256][10][8];
  FaceTables() {
    for (int k = 0; k < 10; ++k) {
      // The very sums the mesh's own normal pass makes for a quad: corner 0
      // takes the first triangle, corner 3 the second, corners 1 and 2 both.
      Vector3 c[4];
      for (int i = 0; i < 4; ++i)
        c[i] = Vector3(kShapes[k].corner[i][0], kShapes[k].corner[i][1], kShapes[k].corner[i][2]);
      const Vector3 first = Vector3::Cross(c[1] - c[0], c[2] - c[0]);
      const Vector3 second = Vector3::Cross(c[2] - c[3], c[1] - c[3]);
      Vector3 sum[4] = {};
      sum[0] += first, sum[1] += first, sum[2] += first;
      sum[3] += second, sum[2] += second, sum[1] += second;
      for (int i = 0; i < 4; ++i) {
        const Vector3 n = sum[i].normalized();
        const float nc[3] = {n.x, n.y, n.z};
        for (int a = 0; a < 3; ++a) {
          corner[k][3 * i + a] = float(kShapes[k].corner[i][a]);
          normal[k][3 * i + a] = nc[a];
        }
      }
    }
    for (int id = 0; id < 256; ++id) {
      // u, u + s, v, v + s of the id's top, side and bottom tiles.
      float u[3][2], v[3][2];
      for (int f = 0; f < 3; ++f) {
        const Vector2 o = blocks::TileUV(uint8_t(id), f == 0   ? blocks::Face::Top
                                                      : f == 1 ? blocks::Face::Side
                                                               : blocks::Face::Bottom);
        u[f][0] = o.x, u[f][1] = o.x + kTile, v[f][0] = o.y, v[f][1] = o.y + kTile;
      }
      for (int k = 0; k < 10; ++k) {
        const FaceShape& f = kShapes[k];
        for (int i = 0; i < 4; ++i) {
          uv[id][k][2 * i] = u[f.tile][f.uHigh[i]];
          uv[id][k][2 * i + 1] = v[f.tile][f.vHigh[i]];
        }
      }
    }
  }
};

// The cell whose cover darkens each cube face (none for the bottom): offsets
// in x, world y and z. The bottom's y offset puts the row outside any array.
constexpr int kShadeDx[6] = {0, 0, -1, 1, 0, 0};
constexpr int kShadeDy[6] = {INT32_MIN / 2, 1, 0, 0, 0, 0};
constexpr int kShadeDz[6] = {0, 0, 0, 0, -1, 1};

// The collider's face mask of a cell from its six face bits.
struct ColliderMasks {
  uint8_t v[64];
  constexpr ColliderMasks() : v() {
    for (int m = 0; m < 64; ++m)
      for (int k = 0; k < 6; ++k)
        if (m >> k & 1) v[m] = uint8_t(v[m] | kColliderBit[k]);
  }
};
constexpr ColliderMasks kColliderMasks;

// Row tests over 16 cells at once: bit z of each result stands for cell z.
struct RowBits {
  uint32_t nonAir, plant, see;
};

// Reads exactly 16 ids, with no alignment needed. The two branches must give the same bits, and
// both must agree with the block table on which ids are air, plants and leaves.
inline RowBits TestRow(const uint8_t* ids, bool leavesSeeThrough) {
  RowBits r{};
#if defined(__SSE2__)
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ids));
  const __m128i air = _mm_cmpeq_epi8(v, _mm_setzero_si128());
  // SSE2 has no unsigned "greater or equal" for bytes, so the test is max(v, 29) == v. Id 35 stays
  // 35 and matches; id 28 becomes 29 and does not.
  const __m128i plant = _mm_cmpeq_epi8(_mm_max_epu8(v, _mm_set1_epi8(char(blocks::kFirstPlant))), v);
  __m128i see = _mm_or_si128(air, plant);
  if (leavesSeeThrough) see = _mm_or_si128(see, _mm_cmpeq_epi8(v, _mm_set1_epi8(char(blocks::kLeaves))));
  // The inversion also sets the bits above the 16 cells, and the mask removes them.
  r.nonAir = uint32_t(~_mm_movemask_epi8(air)) & 0xFFFFu;
  r.plant = uint32_t(_mm_movemask_epi8(plant));
  r.see = uint32_t(_mm_movemask_epi8(see));
#else
  for (int z = 0; z < 16; ++z) {
    const uint8_t id = ids[z];
    r.nonAir |= uint32_t(id != 0) << z;
    r.plant |= uint32_t(id >= blocks::kFirstPlant) << z;
    r.see |= uint32_t(id == 0 || id >= blocks::kFirstPlant || (leavesSeeThrough && id == blocks::kLeaves)) << z;
  }
#endif
  return r;
}

inline uint32_t SeeBit(uint8_t id, bool leavesSeeThrough) {
  return id == 0 || id >= blocks::kFirstPlant || (leavesSeeThrough && id == blocks::kLeaves);
}

// The build targets every x86-64, where __builtin_popcount is a library call.
inline int PopCount(uint32_t v) {
  v = v - ((v >> 1) & 0x55555555u);
  v = (v & 0x33333333u) + ((v >> 2) & 0x33333333u);
  return int((((v + (v >> 4)) & 0x0F0F0F0Fu) * 0x01010101u) >> 24);
}
inline int LowestBit(uint32_t v) { return __builtin_ctz(v); }

}  // namespace

void Chunk::BuildFaces() {
  static const FaceTables kFaces;
  const World& w = *world;
  const BlockArray& blocks = w.world;
  const bool leavesSeeThrough = blocks::IsSeeThrough(blocks::kLeaves, w.gMode);
  const int wb = w.worldBlockWidth(), hb = w.worldBlockHeight();
  const Vector3Int b = base_;

  // See-through bits of the padded neighbourhood: see[x + 1][y + 1] bit z + 1
  // for cell (x, y, z), z from -1 to 16 (the rows of the four corner columns
  // are never read).
  uint32_t see[18][18];
  for (int lx = -1; lx <= 16; ++lx)
    for (int ly = -1; ly <= 16; ++ly) {
      const bool outX = lx < 0 || lx > 15, outY = ly < 0 || ly > 15;
      if (outX && outY) continue;
      const int wx = b.x + lx, wy = b.y + ly, wz = b.z - 1;
      uint32_t m = 0;
      if (wx >= 0 && wy >= 0 && wz >= 0 && wx < wb && wy < hb && wz + 18 <= wb && blocks.Contains(wx, wy, wz) &&
          blocks.Contains(wx, wy, wz + 17)) {
        const uint8_t* row = blocks.data() + blocks.Index(wx, wy, wz);
        m = (TestRow(row + 1, leavesSeeThrough).see << 1) | SeeBit(row[0], leavesSeeThrough) |
            (SeeBit(row[17], leavesSeeThrough) << 17);
      } else {
        for (int k = 0; k < 18; ++k) m |= SeeBit(w.GetBlock(wx, wy, wz + k), leavesSeeThrough) << k;
      }
      see[lx + 1][ly + 1] = m;
    }

  // Shade: the column tops around the chunk; a cell is shaded when it lies in
  // the array and its column holds a block higher up.
  int tops[18][18];
  const int dimY = blocks.dimY();
  for (int lx = -1; lx <= 16; ++lx)
    for (int lz = -1; lz <= 16; ++lz) {
      const int wx = b.x + lx, wz = b.z + lz;
      tops[lx + 1][lz + 1] =
          (wx >= 0 && wz >= 0 && wx < blocks.dimX() && wz < blocks.dimZ()) ? blocks.ColumnTop(wx, wz) : INT32_MIN;
    }
  auto shaded = [&](int lx, int wy, int lz) { return unsigned(wy) < unsigned(dimY) && tops[lx + 1][lz + 1] > wy; };

  // First pass: which faces each row draws, and how many of everything.
  struct Row {
    uint16_t faces[6];
    uint16_t plant, any;
  };
  Row rows[16][16];  // [y][x]
  size_t cubeFaces = 0, plants = 0;
  Vector3Int lo{16, 16, 16}, hi{-1, -1, -1};
  // Per face kind (6: the plants' quads), which x, y and z hold one: the
  // meshes' bounds come from these boxes rather than from every corner.
  uint32_t kindX[7] = {}, kindY[7] = {}, kindZ[7] = {};
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      Row& r = rows[y][x];
      const RowBits t = TestRow(map.data() + (size_t(x) * 16 + size_t(y)) * 16, leavesSeeThrough);
      const uint32_t cube = t.nonAir & ~t.plant;
      const uint32_t self = see[x + 1][y + 1];
      r.faces[0] = uint16_t(cube & (see[x + 1][y] >> 1));
      r.faces[1] = uint16_t(cube & (see[x + 1][y + 2] >> 1));
      r.faces[2] = uint16_t(cube & (see[x][y + 1] >> 1));
      r.faces[3] = uint16_t(cube & (see[x + 2][y + 1] >> 1));
      r.faces[4] = uint16_t(cube & self);
      r.faces[5] = uint16_t(cube & (self >> 2));
      r.plant = uint16_t(t.plant);
      uint32_t any = 0;
      for (int f = 0; f < 7; ++f) {
        const uint32_t m = f < 6 ? r.faces[f] : r.plant;
        const uint32_t has = m != 0;
        kindX[f] |= has << x, kindY[f] |= has << y, kindZ[f] |= m;
        if (f < 6) any |= m;
      }
      // Sixteen bits a mask: two masks to a count.
      cubeFaces += size_t(PopCount(uint32_t(r.faces[0]) | uint32_t(r.faces[1]) << 16) +
                          PopCount(uint32_t(r.faces[2]) | uint32_t(r.faces[3]) << 16) +
                          PopCount(uint32_t(r.faces[4]) | uint32_t(r.faces[5]) << 16));
      plants += size_t(PopCount(t.plant));
      if (any) {
        lo = {std::min(lo.x, x), std::min(lo.y, y), std::min(lo.z, LowestBit(any))};
        hi = {std::max(hi.x, x), std::max(hi.y, y), std::max(hi.z, 31 - __builtin_clz(any))};
      }
      r.any = uint16_t(any | t.plant);
    }

  // The collider's cells: the box of the cells that have a face, one mask each.
  solidCells_ = 0;
  if (hi.x >= 0) {
    cellMin_ = {lo.x, lo.y, lo.z - 1};
    cellDims_ = {hi.x - lo.x + 1, hi.y - lo.y + 1, hi.z - lo.z + 1};
    cellFaces_.assign(size_t(cellDims_.x) * size_t(cellDims_.y) * size_t(cellDims_.z), 0);
  } else {
    cellMin_ = {};
    cellDims_ = {};
    cellFaces_.clear();
  }

  const size_t renderFaces = cubeFaces + 4 * plants;
  // Growing only writes the new tail; the rest is overwritten below.
  verts.resize(renderFaces * 4);
  uv.resize(renderFaces * 4);
  colors.resize(renderFaces * 4);
  normals_.resize(renderFaces * 4);
  tris.resize(renderFaces * 6);
  coll_verts.resize(cubeFaces * 4);
  collNormals_.resize(cubeFaces * 4);
  coll_tris.resize(cubeFaces * 6);

  // By face kind, lit and shaded.
  Color colour[7][2];
  const Color faceColour[7] = {downFaceColor, upFaceColor,    leftFaceColor, rightFaceColor,
                               backFaceColor, frontFaceColor, upFaceColor};
  for (int k = 0; k < 7; ++k) {
    Color& lit = colour[k][0];
    Color& dark = colour[k][1];
    lit = faceColour[k];
    lit.a = 1.0f;
    dark = faceColour[k];
    dark.r -= shadeColor.r;
    dark.g -= shadeColor.g;
    dark.b -= shadeColor.b;
    dark.a = 1.0f;
  }

  // Each face goes straight from registers into the lists, the collision
  // copy too: a vertex built whole and copied, or read back from where it was
  // just stored, would stall on the store.
#if defined(__SSE2__)
  // Written only through the vector stores, which may alias anything.
  float* pv = reinterpret_cast<float*>(verts.data());
  float* pu = reinterpret_cast<float*>(uv.data());
  float* pc = reinterpret_cast<float*>(colors.data());
  float* pn = reinterpret_cast<float*>(normals_.data());
  float* cv = reinterpret_cast<float*>(coll_verts.data());
  float* cn = reinterpret_cast<float*>(collNormals_.data());
#else
  Vector3* pv = verts.data();
  Vector2* pu = uv.data();
  Color* pc = colors.data();
  Vector3* pn = normals_.data();
  Vector3* cv = coll_verts.data();
  Vector3* cn = collNormals_.data();
#endif
  int* pt = tris.data();
  int* ct = coll_tris.data();
  int nv = 0, ncv = 0;

#if defined(__SSE2__)
  // The cell's x, y, z repeated to line up with a face's three runs of four.
  __m128 c0 = _mm_setzero_ps(), c1 = c0, c2 = c0;
  auto at = [&](float fx, float fy, float fz) {
    c0 = _mm_setr_ps(fx, fy, fz, fx);
    c1 = _mm_setr_ps(fy, fz, fx, fy);
    c2 = _mm_setr_ps(fz, fx, fy, fz);
  };
  const __m128i quadOrder = _mm_setr_epi32(0, 1, 2, 3);
  auto emit = [&](int k, const float* tileUv, const Color& shade, bool collide) {
    const float* corner = kFaces.corner[k];
    const float* normal = kFaces.normal[k];
    const __m128 p0 = _mm_add_ps(c0, _mm_load_ps(corner));
    const __m128 p1 = _mm_add_ps(c1, _mm_load_ps(corner + 4));
    const __m128 p2 = _mm_add_ps(c2, _mm_load_ps(corner + 8));
    const __m128 n0 = _mm_load_ps(normal), n1 = _mm_load_ps(normal + 4), n2 = _mm_load_ps(normal + 8);
    _mm_storeu_ps(pv, p0), _mm_storeu_ps(pv + 4, p1), _mm_storeu_ps(pv + 8, p2);
    _mm_storeu_ps(pn, n0), _mm_storeu_ps(pn + 4, n1), _mm_storeu_ps(pn + 8, n2);
    _mm_storeu_ps(pu, _mm_load_ps(tileUv)), _mm_storeu_ps(pu + 4, _mm_load_ps(tileUv + 4));
    const __m128 c = _mm_loadu_ps(&shade.r);
    _mm_storeu_ps(pc, c), _mm_storeu_ps(pc + 4, c), _mm_storeu_ps(pc + 8, c), _mm_storeu_ps(pc + 12, c);
    // Indices n, n + 1, n + 2, n + 3, then n + 2, n + 1.
    const __m128i q = _mm_add_epi32(_mm_set1_epi32(nv), quadOrder);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pt), q);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(pt + 4), _mm_shuffle_epi32(q, _MM_SHUFFLE(3, 3, 1, 2)));
    pv += 12, pn += 12, pu += 8, pc += 16, pt += 6, nv += 4;
    if (collide) {
      _mm_storeu_ps(cv, p0), _mm_storeu_ps(cv + 4, p1), _mm_storeu_ps(cv + 8, p2);
      _mm_storeu_ps(cn, n0), _mm_storeu_ps(cn + 4, n1), _mm_storeu_ps(cn + 8, n2);
      const __m128i cq = _mm_add_epi32(_mm_set1_epi32(ncv), quadOrder);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(ct), cq);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(ct + 4), _mm_shuffle_epi32(cq, _MM_SHUFFLE(3, 3, 1, 2)));
      cv += 12, cn += 12, ct += 6, ncv += 4;
    }
  };
#else
  float cx = 0, cy = 0, cz = 0;
  auto at = [&](float fx, float fy, float fz) { cx = fx, cy = fy, cz = fz; };
  auto emit = [&](int k, const float* tileUv, const Color& shade, bool collide) {
    const float* corner = kFaces.corner[k];
    const float* normal = kFaces.normal[k];
    for (int i = 0; i < 4; ++i) {
      pv[i].x = cx + corner[3 * i], pv[i].y = cy + corner[3 * i + 1], pv[i].z = cz + corner[3 * i + 2];
      pn[i].x = normal[3 * i], pn[i].y = normal[3 * i + 1], pn[i].z = normal[3 * i + 2];
      pu[i].x = tileUv[2 * i], pu[i].y = tileUv[2 * i + 1];
      pc[i] = shade;
    }
    const int q[6] = {nv, nv + 1, nv + 2, nv + 3, nv + 2, nv + 1};
    for (int i = 0; i < 6; ++i) pt[i] = q[i];
    pv += 4, pn += 4, pu += 4, pc += 4, pt += 6, nv += 4;
    if (collide) {
      for (int i = 0; i < 4; ++i) {
        cv[i].x = cx + corner[3 * i], cv[i].y = cy + corner[3 * i + 1], cv[i].z = cz + corner[3 * i + 2];
        cn[i].x = normal[3 * i], cn[i].y = normal[3 * i + 1], cn[i].z = normal[3 * i + 2];
      }
      const int cq[6] = {ncv, ncv + 1, ncv + 2, ncv + 3, ncv + 2, ncv + 1};
      for (int i = 0; i < 6; ++i) ct[i] = cq[i];
      cv += 4, cn += 4, ct += 6, ncv += 4;
    }
  };
#endif

  for (int y = 0; y < 16; ++y) {
    const int wy = b.y + y;
    for (int x = 0; x < 16; ++x) {
      const Row& r = rows[y][x];
      uint32_t cells = r.any;
      const uint8_t* ids = map.data() + (size_t(x) * 16 + size_t(y)) * 16;
      while (cells) {
        const int z = LowestBit(cells);
        cells &= cells - 1;
        const float* tileUv = kFaces.uv[ids[z]][0];
        at(float(x), float(y), float(z));
        if (r.plant >> z & 1) {
          const Color& a = colour[6][shaded(x, wy, z)];
          const Color& c = colour[6][shaded(x + 1, wy, z)];
          emit(6, tileUv + 48, a, false);
          emit(7, tileUv + 56, a, false);
          emit(8, tileUv + 64, c, false);
          emit(9, tileUv + 72, c, false);
          continue;
        }
        // The cell's faces in drawing order, one bit each: a loop over the
        // set bits branches once a face rather than once a kind.
        uint32_t kinds = 0;
        for (int k = 0; k < 6; ++k) kinds |= (uint32_t(r.faces[k]) >> z & 1u) << k;
        const uint8_t mask = kColliderMasks.v[kinds];
        while (kinds) {
          const int k = LowestBit(kinds);
          kinds &= kinds - 1;
          emit(k, tileUv + 8 * k, colour[k][shaded(x + kShadeDx[k], wy + kShadeDy[k], z + kShadeDz[k])], true);
        }
        cellFaces_[(size_t(z - lo.z) * size_t(cellDims_.y) + size_t(y - lo.y)) * size_t(cellDims_.x) +
                   size_t(x - lo.x)] = mask;
        ++solidCells_;
      }
    }
  }

  // A face of kind k in cell c spans c + its shape's lo to c + its hi.
  auto grow = [](int k, uint32_t xs, uint32_t ys, uint32_t zs, int* mn, int* mx) {
    const FaceShape& f = kShapes[k];
    const int low[3] = {LowestBit(xs), LowestBit(ys), LowestBit(zs)};
    const int high[3] = {31 - __builtin_clz(xs), 31 - __builtin_clz(ys), 31 - __builtin_clz(zs)};
    for (int a = 0; a < 3; ++a) {
      mn[a] = std::min(mn[a], low[a] + f.lo[a]);
      mx[a] = std::max(mx[a], high[a] + f.hi[a]);
    }
  };
  int mn[3] = {INT32_MAX, INT32_MAX, INT32_MAX}, mx[3] = {INT32_MIN, INT32_MIN, INT32_MIN};
  for (int k = 0; k < 6; ++k)
    if (kindZ[k]) grow(k, kindX[k], kindY[k], kindZ[k], mn, mx);
  auto toBounds = [](const int* a, const int* c) {
    return Bounds::FromMinMax(Vector3(float(a[0]), float(a[1]), float(a[2])),
                              Vector3(float(c[0]), float(c[1]), float(c[2])));
  };
  collBounds_ = cubeFaces ? toBounds(mn, mx) : Bounds();
  // The plants' four quads all span the same box.
  if (kindZ[6]) grow(6, kindX[6], kindY[6], kindZ[6], mn, mx);
  bounds_ = renderFaces ? toBounds(mn, mx) : Bounds();
  fastBuilt_ = true;
}

// The plain way to draw one cell, appending to the lists. Each start corner is chosen together
// with its edges: the edges fix the winding, and EmitFace works out the shade cell from the start.
void Chunk::DrawBlock(int x, int y, int z, uint8_t id) {
  const Vector3 p{float(x), float(y), float(z)};
  if (blocks::IsPlant(id)) {
    const Vector3 d1(1.0f, 0.0f, -1.0f), d2(-1.0f, 0.0f, -1.0f), px(1.0f, 0.0f, 0.0f);
    EmitFace(p, kUp, d1, id, FaceKind::PlantUp, base_);
    EmitFace(p, d1, kUp, id, FaceKind::PlantDiagonal, base_);
    EmitFace(p + px, kUp, d2, id, FaceKind::PlantUp, base_);
    EmitFace(p + px, d2, kUp, id, FaceKind::PlantDiagonal, base_);
    return;
  }
  const Vector3 ex(1.0f, 0.0f, 0.0f), nex(-1.0f, 0.0f, 0.0f), nez(0.0f, 0.0f, -1.0f), ney(0.0f, -1.0f, 0.0f);
  if (IsAirBlock(x, y - 1, z)) EmitFace({p.x + 1, p.y, p.z}, nex, nez, id, FaceKind::Bottom, base_);
  if (IsAirBlock(x, y + 1, z)) EmitFace({p.x, p.y + 1, p.z}, ex, nez, id, FaceKind::Top, base_);
  if (IsAirBlock(x - 1, y, z)) EmitFace(p, kUp, nez, id, FaceKind::Left, base_);
  if (IsAirBlock(x + 1, y, z)) EmitFace({p.x + 1, p.y + 1, p.z}, ney, nez, id, FaceKind::Right, base_);
  if (IsAirBlock(x, y, z - 1)) EmitFace({p.x + 1, p.y, p.z - 1}, nex, kUp, id, FaceKind::Back, base_);
  if (IsAirBlock(x, y, z + 1)) EmitFace(p, ex, kUp, id, FaceKind::Front, base_);
}

// Works out the face from its edges by exact comparison, so they must be the same unit vectors
// DrawBlock uses. Any other pair on a cube is treated as a top face. The start must also be
// DrawBlock's corner for that face, or the shade is read from the wrong cell.
void Chunk::DrawFace(Vector3 start, Vector3 edge1, Vector3 edge2, uint8_t id) {
  const Vector3 diagA(1.0f, 0.0f, -1.0f), diagB(-1.0f, 0.0f, -1.0f);
  const Vector3 ex(1.0f, 0.0f, 0.0f), nex(-1.0f, 0.0f, 0.0f), ney(0.0f, -1.0f, 0.0f), nez(0.0f, 0.0f, -1.0f);
  FaceKind kind;
  if (blocks::IsPlant(id)) {
    if (edge1 == kUp)
      kind = FaceKind::PlantUp;
    else if (edge1 == diagA || edge1 == diagB)
      kind = FaceKind::PlantDiagonal;
    else
      kind = FaceKind::PlantUp;
  } else if (edge1 == ex && edge2 == kUp) {
    kind = FaceKind::Front;
  } else if (edge1 == nex && edge2 == kUp) {
    kind = FaceKind::Back;
  } else if (edge1 == ney && edge2 == nez) {
    kind = FaceKind::Right;
  } else if (edge1 == kUp && edge2 == nez) {
    kind = FaceKind::Left;
  } else if (edge1 == nex && edge2 == nez) {
    kind = FaceKind::Bottom;
  } else {
    kind = FaceKind::Top;
  }
  EmitFace(start, edge1, edge2, id, kind, base_);
}

void Chunk::EmitFace(Vector3 start, Vector3 edge1, Vector3 edge2, uint8_t id, FaceKind kind, Vector3Int baseCell) {
  const int n = static_cast<int>(verts.size());
  const int c = static_cast<int>(coll_verts.size());
  const Vector3 corners[4] = {start, start + edge1, start + edge2, start + edge1 + edge2};
  verts.insert(verts.end(), corners, corners + 4);
  if (!blocks::IsPlant(id)) coll_verts.insert(coll_verts.end(), corners, corners + 4);

  // The start corner names a cell near the one the face looks into, and the cases below correct
  // it. For cell (2, 3, 4), the top starts at (2, 4, 4), already the cell above; the right face
  // starts at (3, 4, 4) and drops one in y to reach (3, 3, 4).
  const Vector3Int w = baseCell + RoundVec(start);
  const float s = kTile;
  Color color;
  Vector3Int shadeCell = w;
  bool shadeTest = true;
  auto pushUv = [&](Vector2 a, Vector2 b, Vector2 cc, Vector2 d) {
    uv.push_back(a);
    uv.push_back(b);
    uv.push_back(cc);
    uv.push_back(d);
  };
  switch (kind) {
    case FaceKind::Top: {
      const Vector2 o = blocks::TileUV(id, blocks::Face::Top);
      pushUv({o.x, o.y + s}, {o.x + s, o.y + s}, {o.x, o.y}, {o.x + s, o.y});
      color = upFaceColor;
      break;
    }
    case FaceKind::Bottom: {
      const Vector2 o = blocks::TileUV(id, blocks::Face::Bottom);
      pushUv({o.x, o.y + s}, {o.x + s, o.y + s}, {o.x, o.y}, {o.x + s, o.y});
      color = downFaceColor;
      shadeTest = false;
      break;
    }
    case FaceKind::Left: {
      const Vector2 o = blocks::TileUV(id, blocks::Face::Side);
      pushUv({o.x, o.y}, {o.x, o.y + s}, {o.x + s, o.y}, {o.x + s, o.y + s});
      color = leftFaceColor;
      shadeCell = {w.x - 1, w.y, w.z};
      break;
    }
    case FaceKind::Right: {
      const Vector2 o = blocks::TileUV(id, blocks::Face::Side);
      pushUv({o.x + s, o.y + s}, {o.x + s, o.y}, {o.x, o.y + s}, {o.x, o.y});
      color = rightFaceColor;
      shadeCell = {w.x, w.y - 1, w.z};
      break;
    }
    case FaceKind::Front:
    case FaceKind::Back: {
      const Vector2 o = blocks::TileUV(id, blocks::Face::Side);
      pushUv({o.x + s, o.y}, {o.x, o.y}, {o.x + s, o.y + s}, {o.x, o.y + s});
      if (kind == FaceKind::Front) {
        color = frontFaceColor;
        shadeCell = {w.x, w.y, w.z + 1};
      } else {
        color = backFaceColor;
        // The back face of (2, 3, 4) starts at (3, 3, 3), so one less in x gives the cell behind
        // it, (2, 3, 3).
        shadeCell = {w.x - 1, w.y, w.z};
      }
      break;
    }
    case FaceKind::PlantUp: {
      const Vector2 o = blocks::TileUV(id, blocks::Face::Side);
      pushUv({o.x, o.y}, {o.x, o.y + s}, {o.x + s, o.y}, {o.x + s, o.y + s});
      color = upFaceColor;
      break;
    }
    case FaceKind::PlantDiagonal: {
      const Vector2 o = blocks::TileUV(id, blocks::Face::Side);
      pushUv({o.x + s, o.y}, {o.x, o.y}, {o.x + s, o.y + s}, {o.x, o.y + s});
      color = upFaceColor;
      break;
    }
  }
  if (shadeTest && world->BlockIsShadedAt(shadeCell.x, shadeCell.y, shadeCell.z)) {
    color.r -= shadeColor.r;
    color.g -= shadeColor.g;
    color.b -= shadeColor.b;
  }
  // Set after the shading so that a shade colour with alpha can't make the face translucent.
  color.a = 1.0f;
  colors.insert(colors.end(), 4, color);

  const int quad[6] = {n, n + 1, n + 2, n + 3, n + 2, n + 1};
  tris.insert(tris.end(), quad, quad + 6);
  if (!blocks::IsPlant(id)) {
    const int cq[6] = {c, c + 1, c + 2, c + 3, c + 2, c + 1};
    coll_tris.insert(coll_tris.end(), cq, cq + 6);
  }
}

// Put the block into the world first: the rebuild copies the world over the map, so a change made
// only here would be lost. Layer 0 is left alone, cells of other chunks are ignored, and an
// unchanged cell costs no rebuild. Neighbouring chunks are not rebuilt from here.
void Chunk::SetBlock(int x, int y, int z, uint8_t block) {
  if (y == 0) return;
  const Vector3Int b = initialized ? base_ : Base();
  const int lx = x - b.x, ly = y - b.y, lz = z - b.z;
  if (lx < 0 || ly < 0 || lz < 0 || lx >= size || ly >= size || lz >= size) return;
  if (map.size() != size_t(size) * size * size) return;
  uint8_t& cell = map[(size_t(lx) * size + ly) * size + lz];
  if (cell == block) return;
  cell = block;
  Regenerate();
}

// Replaces the child object that holds the boxes, so repeated calls don't pile up colliders. The
// old holder goes first, while the name still finds that one and not its successor.
void Chunk::UpdateCollisions() {
  Engine& engine = gameObject().engine();
  if (Transform* old = transform().Find("collisions")) engine.DestroyImmediate(old->gameObject());
  GameObject& holder = engine.CreateObject("collisions");
  holder.tag = "Chunk";
  holder.transform().SetParent(&transform(), false);
  holder.transform().localPosition = Vector3::zero();
  if (map.size() != size_t(size) * size * size) return;
  for (int x = 0; x < size; ++x)
    for (int y = 0; y < size; ++y)
      for (int z = 0; z < size; ++z) {
        const uint8_t id = MapAt(x, y, z);
        if (!blocks::IsCube(id) || !BlockRequiresCollider(x, y, z)) continue;
        auto& box = holder.AddComponent<BoxCollider>();
        // Cell (2, 3, 4) gets its centre at (2.5, 3.5, 3.5), half a cell back in z, to match the
        // drawn cube.
        box.center = Vector3(float(x) + 0.5f, float(y) + 0.5f, float(z) - 0.5f);
        box.size = Vector3::one();
      }
}

}  // namespace bh
