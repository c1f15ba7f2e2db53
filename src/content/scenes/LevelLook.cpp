/*
 * Computes the look of boxes in code: a hash drives noise, the noise drives one painter per tile,
 * and the painters fill a single shared 4 by 4 atlas texture. Box meshes are then cut into cells
 * whose uvs each point at one atlas tile, and are hung on the child of a box that carries its
 * renderer. Lava moves because its tile is repainted in that same atlas, so whatever shows the
 * tile changes together. The last part sets fog, sky and lights per level and scatters scenery
 * around the course; it works on cameras and lights that already exist, so they must be made
 * first.
 */
#include "content/scenes/LevelLook.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

#include "content/scenes/SceneCommon.h"

namespace bh::content {

namespace {

constexpr int kTilePx = 32;
constexpr int kTiles = 4;  // a row

// The unsigned arithmetic wraps, which is well defined, so negative x or y is fine too. The low 24
// bits divided by 2^24 give a value from 0 up to but not including 1, and a float holds it
// exactly. Equal arguments give equal results, so tiles and scenery come out the same on each run.
float Hash(int x, int y, uint32_t seed) {
  uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return float(h & 0xffffff) / float(0x1000000);
}

// Smooth value noise that wraps every `period` pixels, so tiles repeat seamlessly.
float Smooth(float x, float y, int period, uint32_t seed) {
  // The period counts in the units of x and y as passed in, after the caller's scaling: x / 4 with
  // period 8 repeats after 32 pixels, one tile.
  int x0 = int(std::floor(x)), y0 = int(std::floor(y));
  float fx = x - float(x0), fy = y - float(y0);
  auto at = [&](int xi, int yi) {
    // The remainder is taken twice because % keeps the sign in C++: -1 with period 8 gives -1,
    // then 7. Lava drifts its sample point below zero, so this case does occur.
    return Hash(((xi % period) + period) % period, ((yi % period) + period) % period, seed);
  };
  // This curve is flat at 0 and 1, so the slope does not jump where two lattice cells meet and no
  // grid shows in the noise.
  auto s = [](float t) { return t * t * (3 - 2 * t); };
  float a = at(x0, y0), b = at(x0 + 1, y0), c = at(x0, y0 + 1), d = at(x0 + 1, y0 + 1);
  return (a + (b - a) * s(fx)) + ((c + (d - c) * s(fx)) - (a + (b - a) * s(fx))) * s(fy);
}

// The clamp must come before the cast, as converting a float outside 0 to 255 to uint8_t is
// undefined. Painters may therefore overshoot when they brighten.
Color32 Rgb(float r, float g, float b, float a = 255) {
  auto c = [](float v) { return uint8_t(std::clamp(v, 0.0f, 255.0f)); };
  return {c(r), c(g), c(b), c(a)};
}

// Only the colour is scaled; alpha passes through, so the gate's 200 between its bars stays 200.
Color32 Scale(Color32 c, float k) { return Rgb(c.r * k, c.g * k, c.b * k, c.a); }

// The tile's enum value is its place in the atlas: value 5 is column 1, row 1, starting at pixel
// (32, 32). The painter gets coordinates local to the tile, 0 to 31. The version is left to the
// caller.
void Paint(Texture& tex, Tile tile, const std::function<Color32(int, int)>& f) {
  const int i = int(tile);
  const int x0 = (i % kTiles) * kTilePx, y0 = (i / kTiles) * kTilePx;
  for (int y = 0; y < kTilePx; ++y)
    for (int x = 0; x < kTilePx; ++x) tex.pixels[size_t((y0 + y) * tex.width + x0 + x)] = f(x, y);
}

Color32 EarthAt(int x, int y) {
  float n = Smooth(x / 4.0f, y / 4.0f, 8, 11) * 0.6f + Hash(x, y, 12) * 0.4f;
  Color32 c = Rgb(128, 90, 60);
  // The integer division gives a whole 3 by 3 block the same hash, so pebbles are blocks, about 7
  // in 100 of them.
  if (Hash(x / 3, y / 3, 13) > 0.93f) c = Rgb(150, 140, 130);  // pebbles
  return Scale(c, 0.75f + 0.45f * n);
}

Color32 GrassAt(int x, int y) {
  float n = Smooth(x / 4.0f, y / 4.0f, 8, 21) * 0.5f + Hash(x, y, 22) * 0.5f;
  Color32 c = Rgb(92, 158, 62);
  if (Hash(x, y, 23) > 0.94f) c = Rgb(230, 220, 90);  // small flowers
  return Scale(c, 0.78f + 0.4f * n);
}

Color32 StoneAt(int x, int y, bool top) {
  // Blocks of masonry: rows of 8 pixels, joints offset every other row.
  int row = y / 8, off = (row % 2) * 6;
  // On even rows the upright joints fall at x = 0 and 16, on odd rows at 10 and 26, which gives
  // the brick bond. The top replaces this with plain 16 pixel slabs.
  bool joint = y % 8 == 0 || (x + off) % 16 == 0;
  if (top) joint = x % 16 == 0 || y % 16 == 0;
  float n = Smooth(x / 3.0f, y / 3.0f, 32 / 3 + 1, 31) * 0.5f + Hash(x, y, 32) * 0.5f;
  Color32 c = Rgb(140, 140, 146);
  if (joint) c = Rgb(88, 88, 96);
  return Scale(c, 0.8f + 0.35f * n);
}

Color32 MetalAt(int x, int y, bool side) {
  bool rivet = (x % 16 == 3 || x % 16 == 12) && (y % 16 == 3 || y % 16 == 12);
  bool seam = x % 16 == 0 || y % 16 == 0;
  // The first hash leaves out x, so a whole pixel row shares it and reads as a brushed streak; the
  // second adds grain to single pixels.
  float brushed = Hash(0, y, 41) * 0.15f + Hash(x, y, 42) * 0.1f;
  Color32 c = Rgb(120, 128, 140);
  if (side && (y + x) % 12 < 2 && y < 6) c = Rgb(220, 180, 40);  // hazard stripes along the top
  // Later tests overwrite earlier ones: a seam cuts through the stripes, and a rivet lies over
  // both.
  if (seam) c = Rgb(78, 82, 92);
  if (rivet) c = Rgb(190, 196, 205);
  return Scale(c, 0.85f + brushed);
}

Color32 CrateAt(int x, int y) {
  bool frame = x < 3 || x > 28 || y < 3 || y > 28;
  // Both diagonals are 3 pixels thick. The nails at 4 and 27 sit on them, just inside the 3 pixel
  // frame, and are painted last so that the brace does not cover them.
  bool brace = std::abs(x - y) < 2 || std::abs(x + y - 31) < 2;
  float grain = Smooth(x / 8.0f, y * 1.0f, 4, 51) * 0.3f + Hash(x, y, 52) * 0.15f;
  Color32 c = Rgb(176, 122, 62);
  if (y % 8 == 0 && !frame) c = Rgb(120, 80, 40);  // planks
  if (frame || brace) c = Rgb(130, 86, 40);
  if ((x == 4 || x == 27) && (y == 4 || y == 27)) c = Rgb(60, 60, 60);  // nails
  return Scale(c, 0.8f + grain);
}

Color32 GateAt(int x, int y) {
  bool bar = x % 8 < 3 || y < 3 || y > 28 || std::abs(y - 16) < 2;
  float n = Hash(x, y, 61) * 0.2f;
  Color32 c = bar ? Rgb(70, 72, 82) : Rgb(30, 20, 25, 200);
  if (bar && x % 8 == 1) c = Rgb(130, 132, 145);
  return Scale(c, 0.9f + n);
}

Color32 WoodAt(int x, int y) {
  // Dividing only y by 8 stretches the noise along y, which makes grain that runs the length of
  // the planks.
  float grain = Smooth(x * 1.0f, y / 8.0f, 32, 71) * 0.25f + Hash(x, y, 72) * 0.1f;
  Color32 c = Rgb(150, 104, 64);
  if (x % 8 == 0) c = Rgb(100, 66, 38);
  return Scale(c, 0.8f + grain);
}

Color32 PlasterAt(int x, int y) {
  float n = Smooth(x / 5.0f, y / 5.0f, 6, 81) * 0.08f + Hash(x, y, 82) * 0.06f;
  return Scale(Rgb(226, 214, 190), 0.9f + n);
}

Color32 LavaAt(int x, int y, float t) {
  // The two layers slide in opposite directions along x, so the pattern churns instead of moving
  // as one sheet.
  float flow = Smooth(x / 6.0f + t * 0.4f, y / 6.0f + t * 0.25f, 32 / 6 + 1, 91);
  float crust = Smooth(x / 3.0f - t * 0.2f, y / 3.0f, 32 / 3 + 1, 92);
  float heat = std::clamp(flow * 1.2f - crust * 0.5f + 0.2f, 0.0f, 1.0f);
  // Green rises with the square of heat and blue with the cube, so lava goes from dark red through
  // orange to yellow. Heat 0 gives 120, 30, 10; heat 0.5 gives 187, 72, 17; heat 1 gives 255, 200,
  // 70.
  return Rgb(120 + 135 * heat, 30 + 170 * heat * heat, 10 + 60 * heat * heat * heat);
}

std::shared_ptr<Texture> MakeAtlas() {
  auto tex = std::make_shared<Texture>();
  tex->name = "LevelAtlas";
  tex->width = tex->height = kTilePx * kTiles;
  tex->pixels.assign(size_t(tex->width) * tex->height, Color32{255, 255, 255, 255});
  tex->nearestFilter = true;
  Paint(*tex, Tile::GrassTop, GrassAt);
  Paint(*tex, Tile::GrassSide, [](int x, int y) {
    // Earth below a fringe of grass that hangs down unevenly (y counts up).
    int fringe = 5 + int(Hash(x, 0, 24) * 4);
    // The fringe is 5 to 8 pixels deep and depends on x alone, so each column has one clean edge.
    // With a depth of 5, rows 27 to 31 are grass.
    return y >= kTilePx - fringe ? GrassAt(x, y) : EarthAt(x, y);
  });
  Paint(*tex, Tile::Earth, EarthAt);
  Paint(*tex, Tile::StoneTop, [](int x, int y) { return StoneAt(x, y, true); });
  Paint(*tex, Tile::StoneSide, [](int x, int y) { return StoneAt(x, y, false); });
  Paint(*tex, Tile::Metal, [](int x, int y) { return MetalAt(x, y, false); });
  // MetalAt draws its stripes at low y, while y counts up in the atlas, so y is flipped here to
  // bring them to the top edge.
  Paint(*tex, Tile::MetalSide, [](int x, int y) { return MetalAt(x, kTilePx - 1 - y, true); });
  Paint(*tex, Tile::Crate, CrateAt);
  Paint(*tex, Tile::Gate, GateAt);
  Paint(*tex, Tile::Wood, WoodAt);
  Paint(*tex, Tile::Plaster, PlasterAt);
  Paint(*tex, Tile::Lava, [](int x, int y) { return LavaAt(x, y, 0); });
  tex->version = 1;
  return tex;
}

// uv of a tile's corner, inset half a texel so neighbours never bleed in.
Vector2 TileUv(Tile t, float u, float v) {
  // In column 1, u runs from about 0.2539 to 0.4961 instead of 0.25 to 0.5: half of one of the 128
  // texels is held back at each end.
  const float inset = 0.5f / float(kTilePx * kTiles);
  const int i = int(t);
  const float span = 1.0f / kTiles;
  return {float(i % kTiles) * span + inset + u * (span - 2 * inset),
          float(i / kTiles) * span + inset + v * (span - 2 * inset)};
}

// One face: origin corner, two edge vectors (u along a, v along b), cut into
// cells; on the sides (b pointing up) the top row shows `tile` and the rows
// below show `below`, so a grass fringe sits only at the top of the box.
void Face(Mesh& m, Vector3 origin, Vector3 a, Vector3 b, Vector3 normal, Tile tile, Tile below, float cell) {
  const float la = a.magnitude(), lb = b.magnitude();
  // The 0.01 absorbs rounding, so a length of 5.000001 with cell 1 still gives 5 cells and not 6.
  // A length of 2.5 gives 3 cells, each showing a whole tile slightly squeezed. A very thin face
  // still gets one.
  const int na = std::max(1, int(std::ceil(la / cell - 0.01f))), nb = std::max(1, int(std::ceil(lb / cell - 0.01f)));
  const Vector3 da = a / float(na), db = b / float(nb);
  const Vector3 n = Vector3::Cross(da, db);
  for (int j = 0; j < nb; ++j)
    for (int i = 0; i < na; ++i) {
      // Each cell has four vertices of its own. A tile inside an atlas cannot repeat by running
      // uvs past its edge, so neighbouring cells need different uvs at the same corner.
      const int base = int(m.vertices.size());
      const Vector3 p = origin + da * float(i) + db * float(j);
      const Vector3 corners[4] = {p, p + da, p + da + db, p + db};
      // With a single row the top row is the only one, so a box one cell high never shows `below`.
      const Tile t = j == nb - 1 ? tile : below;
      const Vector2 uvs[4] = {TileUv(t, 0, 0), TileUv(t, 1, 0), TileUv(t, 1, 1), TileUv(t, 0, 1)};
      for (int k = 0; k < 4; ++k) {
        m.vertices.push_back(corners[k]);
        m.uv.push_back(uvs[k]);
        m.normals.push_back(normal);
        m.colors.push_back(Color::white());
      }
      // Wound the way the primitives are, so the face shows on the normal's side.
      if (Vector3::Dot(n, normal) > 0) {
        for (int k : {0, 1, 2, 0, 2, 3}) m.triangles.push_back(base + k);
      } else {
        for (int k : {0, 2, 1, 0, 3, 2}) m.triangles.push_back(base + k);
      }
    }
}

}  // namespace

// Painted on the first call and kept for the rest of the run. Materials hold this same texture, so
// a repaint reaches them without being told.
const std::shared_ptr<Texture>& LevelAtlas() {
  static const std::shared_ptr<Texture> atlas = MakeAtlas();
  return atlas;
}

void PaintLava(float t) {
  // Only the 32 by 32 lava pixels change. The version goes up after the pixels are written, so a
  // new number stands for a finished picture.
  Texture& tex = *LevelAtlas();
  Paint(tex, Tile::Lava, [t](int x, int y) { return LavaAt(x, y, t); });
  ++tex.version;
}

void BuildTiledBox(Mesh& m, Vector3 size, Tile top, Tile side, Tile bottom, float cell, Tile below) {
  m.Clear();
  const Vector3 h = size * 0.5f;
  const float x = size.x, y = size.y, z = size.z;
  // Top and bottom pass one tile twice, as rows have no up or down there. The four sides all run
  // their second edge upwards, which Face needs to put `side` on the top row.
  Face(m, {-h.x, h.y, -h.z}, {x, 0, 0}, {0, 0, z}, {0, 1, 0}, top, top, cell);
  Face(m, {-h.x, -h.y, -h.z}, {x, 0, 0}, {0, 0, z}, {0, -1, 0}, bottom, bottom, cell);
  Face(m, {-h.x, -h.y, -h.z}, {x, 0, 0}, {0, y, 0}, {0, 0, -1}, side, below, cell);
  Face(m, {h.x, -h.y, h.z}, {-x, 0, 0}, {0, y, 0}, {0, 0, 1}, side, below, cell);
  Face(m, {-h.x, -h.y, h.z}, {0, 0, -z}, {0, y, 0}, {-1, 0, 0}, side, below, cell);
  Face(m, {h.x, -h.y, -h.z}, {0, 0, z}, {0, y, 0}, {1, 0, 0}, side, below, cell);
  m.RecalculateBounds();
  m.MarkChanged();
}

// One material for all plain tiled boxes. Changing it changes them all, so a box that needs other
// settings must take a copy, as GateLook does.
std::shared_ptr<Material> AtlasMaterial() {
  static const std::shared_ptr<Material> mat = [] {
    auto m = std::make_shared<Material>();
    m->name = "LevelAtlas";
    m->mainTexture = LevelAtlas();
    m->receivesShadows = true;
    m->fog = true;
    return m;
  }();
  return mat;
}

// Looks at direct children only and returns the first with a renderer, or null if there is none. A
// renderer on the box itself does not count.
GameObject* LookOf(GameObject& box) {
  for (int i = 0; i < box.transform().childCount(); ++i) {
    GameObject& c = box.transform().GetChild(i)->gameObject();
    if (c.GetComponent<MeshRenderer>()) return &c;
  }
  return nullptr;
}

void TiledLook(GameObject& box, Vector3 size, Tile top, Tile side, Tile bottom, float cell, Tile below) {
  GameObject* look = LookOf(box);
  if (!look) return;
  // The new mesh is built at full size, so a scale left on the child would apply on top of it: a
  // box 3 wide with scale 3 would show 9 wide.
  look->transform().localScale = {1, 1, 1};
  auto mesh = std::make_shared<Mesh>();
  mesh->name = box.name;
  BuildTiledBox(*mesh, size, top, side, bottom, cell, below);
  look->GetComponent<MeshFilter>()->mesh = mesh;
  look->GetComponent<MeshRenderer>()->material = AtlasMaterial();
}

void SurfaceLook(GameObject& box, Surface s, Vector3 size) {
  switch (s) {
    case Surface::Grass:
      // The course's floors are 1 high and show only the fringed side tile; taller scenery shows
      // plain earth below its top metre.
      TiledLook(box, size, Tile::GrassTop, Tile::GrassSide, Tile::Earth, 1.0f, Tile::Earth);
      break;
    case Surface::Stone:
      TiledLook(box, size, Tile::StoneTop, Tile::StoneSide, Tile::StoneSide, 1.0f, Tile::StoneSide);
      break;
    case Surface::Metal:
      TiledLook(box, size, Tile::Metal, Tile::MetalSide, Tile::Metal, 1.0f, Tile::Metal);
      break;
  }
}

void CrateLook(GameObject& crate) {
  TiledLook(crate, {1, 1, 1}, Tile::Crate, Tile::Crate, Tile::Crate, 1.0f, Tile::Crate);
}

void GateLook(GameObject& gate) {
  // The cell is as wide as the gate, so each face is one cell and the bars are drawn once across
  // the front.
  TiledLook(gate, {3.2f, 3, 0.3f}, Tile::Metal, Tile::Gate, Tile::Metal, 3.2f, Tile::Gate);
  if (GameObject* look = LookOf(gate)) {
    auto m = std::make_shared<Material>(*AtlasMaterial());
    m->name = "Gate";
    m->kind = MaterialKind::Cutout;
    look->GetComponent<MeshRenderer>()->material = m;
  }
}

void LavaLook(GameObject& lava) {
  GameObject* look = LookOf(lava);
  if (!look) return;
  look->transform().localScale = {1, 1, 1};
  auto mesh = std::make_shared<Mesh>();
  mesh->name = "Lava";
  // Top and bottom are 80 by 80 cells each, 6400 quads apiece. Halving the cell size would make
  // four times as many.
  BuildTiledBox(*mesh, {400, 1, 400}, Tile::Lava, Tile::Lava, Tile::Lava, 5.0f, Tile::Lava);
  look->GetComponent<MeshFilter>()->mesh = mesh;
  auto m = std::make_shared<Material>();
  m->name = "Lava";
  m->mainTexture = LevelAtlas();
  m->kind = MaterialKind::Unlit;  // it glows
  m->fog = true;
  auto* r = look->GetComponent<MeshRenderer>();
  r->material = m;
  r->castShadows = false;
  // The component repaints the shared tile, so one is enough for all lava on screen.
  lava.AddComponent<LavaFlow>();
}

// Takes the rendered child itself, as LookOf returns it, not the box. Each call makes its own
// material, so one colour does not spread to other glowing things.
void GlowLook(GameObject& look, Color color) {
  auto* r = look.GetComponent<MeshRenderer>();
  if (!r) return;
  auto m = std::make_shared<Material>();
  m->name = "Glow";
  m->color = color;
  m->kind = color.a < 1 ? MaterialKind::Transparent : MaterialKind::Unlit;
  r->material = m;
  r->castShadows = false;
}

void LavaFlow::Update() {
  clock_ += Time::deltaTime();
  if (clock_ < next_) return;
  // Counted from now and not from the last due time, so a long frame leads to one repaint and no
  // burst to catch up.
  next_ = clock_ + frameSeconds;
  PaintLava(clock_);
}

void OutdoorLight(Engine& e, Color horizon, Color zenith, float fogDensity, Color ambient) {
  RenderSettings& rs = GetRenderSettings();
  rs.fog = true;
  rs.fogColor = horizon;
  rs.fogDensity = fogDensity;
  rs.ambientLight = ambient;
  rs.skyGradient = true;
  rs.skyZenith = zenith;
  rs.clouds = true;
  rs.sunDisc = true;
  // The background takes the fog's colour, so distant things fade into what lies behind them
  // without an outline.
  for (Camera* c : e.FindObjectsOfType<Camera>(true)) c->backgroundColor = horizon;
  for (Light* l : e.FindObjectsOfType<Light>(true)) {
    l->shadows = LightShadows::Soft;
    l->color = {1.0f, 0.96f, 0.88f, 1};
    l->intensity = 1.0f;
  }
}

void PlainLight() {
  RenderSettings& rs = GetRenderSettings();
  // Resets every render setting, fog and sky included, but leaves the Light and Camera objects as
  // they are.
  rs = RenderSettings{};
}

void LightLevel(Engine& e, const Course& plan) {
  // Four places: the lava fields at midday, a night course under the moon,
  // a ruined fort in grey weather, a sky course above a haze at dusk.
  struct Sky {
    Color horizon, zenith, ambient;
    float fog;
    Color sun;
    float sunIntensity;
    bool clouds, sunDisc;
  };
  const Sky skies[4] = {{{0.98f, 0.78f, 0.55f, 1},
                         {0.32f, 0.5f, 0.85f, 1},
                         {0.55f, 0.5f, 0.48f, 1},
                         0.010f,
                         {1, 0.93f, 0.8f, 1},
                         1.0f,
                         true,
                         true},
                        {{0.1f, 0.12f, 0.24f, 1},
                         {0.02f, 0.03f, 0.1f, 1},
                         {0.2f, 0.22f, 0.34f, 1},
                         0.016f,
                         {0.6f, 0.7f, 1, 1},
                         0.55f,
                         false,
                         true},
                        {{0.62f, 0.64f, 0.66f, 1},
                         {0.4f, 0.43f, 0.5f, 1},
                         {0.5f, 0.5f, 0.52f, 1},
                         0.022f,
                         {0.9f, 0.9f, 0.92f, 1},
                         0.7f,
                         true,
                         false},
                        {{0.95f, 0.72f, 0.78f, 1},
                         {0.35f, 0.45f, 0.85f, 1},
                         {0.58f, 0.55f, 0.65f, 1},
                         0.008f,
                         {1, 0.85f, 0.75f, 1},
                         1.0f,
                         true,
                         true}};
  // Level 1 takes row 0. Numbers outside 1 to 4 take the nearest row, so 0 gives the first and 9
  // the last.
  const Sky& s = skies[std::clamp(plan.number - 1, 0, 3)];
  OutdoorLight(e, s.horizon, s.zenith, s.fog, s.ambient);
  RenderSettings& rs = GetRenderSettings();
  // These must follow OutdoorLight, which turns clouds and sun on and gives the lights its own
  // colour and strength. Its soft shadows are kept.
  rs.clouds = s.clouds;
  rs.sunDisc = s.sunDisc;
  for (Light* l : e.FindObjectsOfType<Light>(true)) {
    l->color = s.sun;
    l->intensity = s.sunIntensity;
  }
}

void Scenery(Engine& e, const Course& plan) {
  // Around the course, so the eye meets something on every side before the
  // fog takes over: rock pillars in the lava fields, dark crags at night,
  // broken fort walls and towers, and pale floating islands in the sky.
  const int n = plan.number;
  const Surface rock = n == 1 || n == 4 ? Surface::Grass : Surface::Stone;
  int made = 0;
  // Spots too near the course are dropped, so 80 tries may leave fewer than 24 pieces. The hashes
  // use the try's number, while names count the pieces made.
  for (int i = 0; i < 80 && made < 24; ++i) {
    float x = plan.min.x - 30 + Hash(i, n, 101) * (plan.max.x - plan.min.x + 60);
    float z = plan.min.z - 20 + Hash(i, n, 102) * (plan.max.z - plan.min.z + 70);
    // Keep clear of the course and its towers.
    if (x > plan.min.x - 12 && x < plan.max.x + 12 && z > plan.min.z - 6 && z < plan.max.z + 6) continue;
    // The test above sees only the centre, so its margins must cover half a piece. The widest
    // island is under 12.6 across, so its edge stays over 5.7 from the course, past the 5 at which
    // tower muzzles stand. Raising these sizes means raising the margins.
    float w = 3 + Hash(i, 0, 103) * 6, h = 4 + Hash(i, 0, 104) * 10;
    Vector3 size{w, h, w * (0.7f + 0.6f * Hash(i, 1, 105))};
    // The foot lands at -6.5 for any height: h = 4 reaches up to -2.5, h = 14 up to 7.5.
    float y = -5.0f + h / 2 - 1.5f;
    if (n == 3 && i % 2 == 0) size = {1.5f + w, 3 + h * 0.6f, 1.2f};  // a stretch of wall
    if (n == 4) {
      // Islands hang in the air, flat and wide.
      size = {w * 1.4f, 1.5f + h * 0.15f, w * 1.2f};
      y = -2 + Hash(i, 2, 106) * 10;
    }
    GameObject& pillar =
        MakeBox(e, "Pillar" + std::to_string(made), {x, y, z}, size, Color::white(), {.collider = false});
    SurfaceLook(pillar, rock, size);
    ++made;
  }
  if (n == 2) {
    // Lanterns along the way, the night course's only warm light.
    for (size_t i = 0; i < plan.floor.size(); i += 2) {
      const CourseBox& b = plan.floor[i];
      // Course boxes are 1 thick, so 0.5 reaches the floor's top and 0.9 is the height above it.
      // The post then ends at 0.9 and the lantern spans 0.85 to 1.15, leaving no gap.
      const Vector3 at = b.center + Vector3{b.size.x / 2 - 0.2f, 0.5f + 0.9f, 0};
      MakeBox(e, "LanternPost" + std::to_string(i), at - Vector3{0, 0.5f, 0}, {0.12f, 1.0f, 0.12f},
              {0.2f, 0.18f, 0.16f, 1}, {.collider = false});
      GameObject& lamp = MakeBox(e, "Lantern" + std::to_string(i), at + Vector3{0, 0.1f, 0}, {0.3f, 0.3f, 0.3f}, {},
                                 {.collider = false});
      if (GameObject* look = LookOf(lamp)) GlowLook(*look, {1, 0.8f, 0.4f, 1});
    }
  }
}

}  // namespace bh::content
