#include "world/Chunk.h"

#include <chrono>
#include <cstring>

#include "platform/Physics.h"
#include "world/World.h"

namespace bh {

namespace {

constexpr float kTile = 0.125f;
const Vector3 kUp(0.0f, 1.0f, 0.0f);

struct Tiles {
  Vector2 top, side, bottom;
};

Tiles TilesOf(uint8_t id) {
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
    default:
      return same(0.0f, 0.875f);
  }
}

Vector3Int RoundVec(Vector3 v) { return {Mathf::RoundToInt(v.x), Mathf::RoundToInt(v.y), Mathf::RoundToInt(v.z)}; }

}  // namespace

Vector2 Chunk::Tile(uint8_t id, int face) {
  Tiles t = TilesOf(id);
  return face == 0 ? t.top : (face == 2 ? t.bottom : t.side);
}

Vector3Int Chunk::Base() const { return RoundVec(transform().position()); }

void Chunk::Start() {
  world = World::currentWorld;
  if (!world) return;
  size = world->chunkSize;
  map.assign(size_t(size) * size * size, 0);
  CopyBlocks();
  initialized = true;
  Regenerate();
}

void Chunk::CopyBlocks() {
  base_ = Base();
  const World& w = *world;
  const BlockArray& blocks = w.world;
  for (int x = 0; x < size; ++x) {
    for (int y = 0; y < size; ++y) {
      uint8_t* dst = map.data() + (size_t(x) * size + y) * size;
      const int wx = base_.x + x, wy = base_.y + y, wz = base_.z;
      if (blocks.Contains(wx, wy, wz) && blocks.Contains(wx, wy, wz + size - 1) && wx < w.worldBlockWidth() &&
          wy < w.worldBlockHeight() && wz + size <= w.worldBlockWidth()) {
        std::memcpy(dst, blocks.data() + blocks.Index(wx, wy, wz), size_t(size));
      } else {
        for (int z = 0; z < size; ++z) dst[z] = w.GetBlock(wx, wy, wz + z);
      }
    }
  }
}

bool Chunk::IsAirBlock(int x, int y, int z) const {
  const World* w = world.get();
  if (!w) return true;
  uint8_t id;
  if (x >= 0 && y >= 0 && z >= 0 && x < size && y < size && z < size && !map.empty())
    id = MapAt(x, y, z);
  else
    id = w->GetBlock(base_.x + x, base_.y + y, base_.z + z);
  if (id == 0 || id >= 29) return true;
  return id == 14 && w->gMode != GraphicsMode::Fast;
}

bool Chunk::BlockRequiresCollider(int x, int y, int z) const {
  if (x < 0 || y < 0 || z < 0 || x >= size || y >= size || z >= size) return false;
  return IsAirBlock(x, y + 1, z) || IsAirBlock(x, y - 1, z) || IsAirBlock(x + 1, y, z) || IsAirBlock(x - 1, y, z) ||
         IsAirBlock(x, y, z + 1) || IsAirBlock(x, y, z - 1);
}

void Chunk::Regenerate() {
  if (!initialized || !world) return;
  // Mesh builds count as world time in the per-frame tally.
  const auto started = std::chrono::steady_clock::now();
  CopyBlocks();
  CreateMeshTarget();
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      for (int z = 0; z < size; ++z) {
        const uint8_t id = MapAt(x, y, z);
        if (id != 0) DrawBlock(x, y, z, id);
      }
  CloseMeshTarget();
  world->worldCodeSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}

void Chunk::CreateMeshTarget() {
  mesh = std::make_shared<Mesh>();
  mesh->name = "Chunk";
  coll_mesh = std::make_shared<Mesh>();
  coll_mesh->name = "Chunk collision";
  if (auto* filter = gameObject().GetComponent<MeshFilter>()) filter->mesh = mesh;
  verts.clear();
  colors.clear();
  tris.clear();
  uv.clear();
  coll_verts.clear();
  coll_tris.clear();
}

void Chunk::CloseMeshTarget() {
  mesh->vertices = verts;
  mesh->triangles = tris;
  mesh->uv = uv;
  mesh->colors = colors;
  coll_mesh->vertices = coll_verts;
  coll_mesh->triangles = coll_tris;
  coll_mesh->RecalculateBounds();
  coll_mesh->RecalculateNormals();
  coll_mesh->MarkChanged();
  mesh->RecalculateBounds();
  mesh->RecalculateNormals();
  mesh->MarkChanged();
  if (auto* collider = gameObject().GetComponent<MeshCollider>()) collider->SetMesh(coll_mesh);
}

void Chunk::DrawBlock(int x, int y, int z, uint8_t id) {
  const Vector3 p{float(x), float(y), float(z)};
  if (id >= 29) {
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

void Chunk::DrawFace(Vector3 start, Vector3 edge1, Vector3 edge2, uint8_t id) {
  const Vector3 diagA(1.0f, 0.0f, -1.0f), diagB(-1.0f, 0.0f, -1.0f);
  const Vector3 ex(1.0f, 0.0f, 0.0f), nex(-1.0f, 0.0f, 0.0f), ney(0.0f, -1.0f, 0.0f), nez(0.0f, 0.0f, -1.0f);
  FaceKind kind;
  if (id >= 29) {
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
  if (id <= 28) coll_verts.insert(coll_verts.end(), corners, corners + 4);

  const Vector3Int w = baseCell + RoundVec(start);
  const Tiles t = TilesOf(id);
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
      const Vector2 o = t.top;
      pushUv({o.x, o.y + s}, {o.x + s, o.y + s}, {o.x, o.y}, {o.x + s, o.y});
      color = upFaceColor;
      break;
    }
    case FaceKind::Bottom: {
      const Vector2 o = t.bottom;
      pushUv({o.x, o.y + s}, {o.x + s, o.y + s}, {o.x, o.y}, {o.x + s, o.y});
      color = downFaceColor;
      shadeTest = false;
      break;
    }
    case FaceKind::Left: {
      const Vector2 o = t.side;
      pushUv({o.x, o.y}, {o.x, o.y + s}, {o.x + s, o.y}, {o.x + s, o.y + s});
      color = leftFaceColor;
      shadeCell = {w.x - 1, w.y, w.z};
      break;
    }
    case FaceKind::Right: {
      const Vector2 o = t.side;
      pushUv({o.x + s, o.y + s}, {o.x + s, o.y}, {o.x, o.y + s}, {o.x, o.y});
      color = rightFaceColor;
      shadeCell = {w.x, w.y - 1, w.z};
      break;
    }
    case FaceKind::Front:
    case FaceKind::Back: {
      const Vector2 o = t.side;
      pushUv({o.x + s, o.y}, {o.x, o.y}, {o.x + s, o.y + s}, {o.x, o.y + s});
      if (kind == FaceKind::Front) {
        color = frontFaceColor;
        shadeCell = {w.x, w.y, w.z + 1};
      } else {
        color = backFaceColor;
        shadeCell = {w.x - 1, w.y, w.z};
      }
      break;
    }
    case FaceKind::PlantUp: {
      const Vector2 o = t.side;
      pushUv({o.x, o.y}, {o.x, o.y + s}, {o.x + s, o.y}, {o.x + s, o.y + s});
      color = upFaceColor;
      break;
    }
    case FaceKind::PlantDiagonal: {
      const Vector2 o = t.side;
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
  color.a = 1.0f;
  colors.insert(colors.end(), 4, color);

  const int quad[6] = {n, n + 1, n + 2, n + 3, n + 2, n + 1};
  tris.insert(tris.end(), quad, quad + 6);
  if (id <= 28) {
    const int cq[6] = {c, c + 1, c + 2, c + 3, c + 2, c + 1};
    coll_tris.insert(coll_tris.end(), cq, cq + 6);
  }
}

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
        if (id < 1 || id > 28 || !BlockRequiresCollider(x, y, z)) continue;
        auto& box = holder.AddComponent<BoxCollider>();
        box.center = Vector3(float(x) + 0.5f, float(y) + 0.5f, float(z) - 0.5f);
        box.size = Vector3::one();
      }
}

}  // namespace bh
