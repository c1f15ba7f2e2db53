#include "player/HeldBlock.h"

#include <cmath>

#include "player/PlayerIO.h"
#include "world/BlockKinds.h"
#include "world/World.h"

namespace bh {

namespace {

// One quad: corners a (bottom left), b (bottom right), c (top right), d (top
// left) seen from the front, with the tile whose lower left is o.
void Quad(Mesh& m, Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector2 o, float shade) {
  const int base = int(m.vertices.size());
  const float s = blocks::kTileSize;
  m.vertices.insert(m.vertices.end(), {a, b, c, d});
  m.uv.insert(m.uv.end(), {{o.x, o.y}, {o.x + s, o.y}, {o.x + s, o.y + s}, {o.x, o.y + s}});
  const Color col{shade, shade, shade, 1};
  m.colors.insert(m.colors.end(), {col, col, col, col});
  // Clockwise seen from the front, both ways round for the plant's quads.
  m.triangles.insert(m.triangles.end(), {base, base + 3, base + 2, base, base + 2, base + 1});
}

}  // namespace

void HeldBlock::BuildBlockMesh(Mesh& m, uint8_t id) {
  m.Clear();
  const float h = 0.5f;
  if (blocks::IsCube(id)) {
    const Vector2 top = blocks::TileUV(id, blocks::Face::Top);
    const Vector2 side = blocks::TileUV(id, blocks::Face::Side);
    const Vector2 bottom = blocks::TileUV(id, blocks::Face::Bottom);
    // Front (-z), back (+z), left (-x), right (+x), top and bottom.
    Quad(m, {-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h}, side, 0.8f);
    Quad(m, {h, -h, h}, {-h, -h, h}, {-h, h, h}, {h, h, h}, side, 0.8f);
    Quad(m, {-h, -h, h}, {-h, -h, -h}, {-h, h, -h}, {-h, h, h}, side, 0.7f);
    Quad(m, {h, -h, -h}, {h, -h, h}, {h, h, h}, {h, h, -h}, side, 0.9f);
    Quad(m, {-h, h, -h}, {h, h, -h}, {h, h, h}, {-h, h, h}, top, 1.0f);
    Quad(m, {-h, -h, h}, {h, -h, h}, {h, -h, -h}, {-h, -h, -h}, bottom, 0.55f);
  } else if (blocks::IsPlant(id)) {
    const Vector2 tile = blocks::TileUV(id, blocks::Face::Side);
    for (int flip = 0; flip < 2; ++flip) {
      const float k = flip ? -1.0f : 1.0f;
      Quad(m, {-h, -h, -h * k}, {h, -h, h * k}, {h, h, h * k}, {-h, h, -h * k}, tile, 1.0f);
      Quad(m, {h, -h, h * k}, {-h, -h, -h * k}, {-h, h, -h * k}, {h, h, h * k}, tile, 1.0f);
    }
  }
  m.RecalculateNormals();
  m.RecalculateBounds();
  m.MarkChanged();
}

void HeldBlock::Update() {
  PlayerIO* p = io.get();
  MeshRenderer* r = renderer.get();
  if (!p || !r) return;
  int id = 0;
  if (!p->hotbarBlocks.empty()) {
    const int slot = std::clamp(p->currentSlot, 0, int(p->hotbarBlocks.size()) - 1);
    id = p->hotbarBlocks[size_t(slot)];
  }
  if (id != shown_) {
    if (MeshFilter* f = filter.get()) BuildBlockMesh(*f->mesh, uint8_t(id));
    shown_ = id;
  }
  r->enabled = id != 0;
  // The chunks' material of the mode in play: the atlas and its cut-outs.
  if (World* w = World::currentWorld.get())
    if (auto mat = w->ChunkMaterial()) r->material = mat;

  if (swing_ < 1.0f) swing_ = std::min(1.0f, swing_ + Time::deltaTime() / std::max(0.01f, swingSeconds));
  // Down and in toward the centre, then back, in one smooth arc.
  const float arc = std::sin(swing_ * Mathf::PI);
  Transform& t = transform();
  t.localPosition = restPosition + Vector3{-0.12f * arc, -0.1f * arc, 0.08f * arc};
  t.SetLocalEulerAngles(restEuler + Vector3{40.0f * arc, 10.0f * arc, 0.0f});
}

}  // namespace bh
