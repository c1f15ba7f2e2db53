#include "content/assets/BlockAtlas.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

namespace bh::assets {

namespace {

// Integer hash noise in [0, 1): identical everywhere, no library generator.
float Hash(int x, int y, uint32_t seed) {
  uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return float(h & 0xffffff) / float(0x1000000);
}

Color32 Rgb(int r, int g, int b, int a = 255) {
  auto c = [](int v) { return uint8_t(std::clamp(v, 0, 255)); };
  return {c(r), c(g), c(b), c(a)};
}

// Scales a base colour by 1 + amount, for speckle and grain.
Color32 Vary(Color32 base, float amount) {
  float k = 1.0f + amount;
  return Rgb(int(base.r * k), int(base.g * k), int(base.b * k), base.a);
}

// Paints one tile; the painter gets tile pixel coordinates with y counted up.
class TilePainter {
 public:
  TilePainter(Texture& tex, float u, float v)
      : tex_(tex),
        x0_(int(std::lround(u * kAtlasTiles)) * kTilePixels),
        y0_(int(std::lround(v * kAtlasTiles)) * kTilePixels) {}
  void Fill(const std::function<Color32(int, int)>& f) {
    for (int y = 0; y < kTilePixels; ++y)
      for (int x = 0; x < kTilePixels; ++x) Set(x, y, f(x, y));
  }
  void Set(int x, int y, Color32 c) { tex_.pixels[size_t((y0_ + y) * tex_.width + x0_ + x)] = c; }

 private:
  Texture& tex_;
  int x0_, y0_;
};

const Color32 kSoil = Rgb(134, 96, 67);
const Color32 kGrass = Rgb(96, 160, 64);
const Color32 kStone = Rgb(128, 128, 128);

Color32 Speckled(Color32 base, int x, int y, uint32_t seed, float spread) {
  return Vary(base, (Hash(x, y, seed) - 0.5f) * spread);
}

void PaintSoil(TilePainter& t, uint32_t seed) {
  t.Fill([&](int x, int y) { return Speckled(kSoil, x, y, seed, 0.35f); });
}

void PaintStoneLike(TilePainter& t, Color32 base, uint32_t seed, float spread) {
  t.Fill([&](int x, int y) {
    // Two octaves: blotches and grain, so stone does not look like sand.
    float blotch = Hash(x / 4, y / 4, seed + 7) - 0.5f;
    return Vary(base, blotch * spread * 0.6f + (Hash(x, y, seed) - 0.5f) * spread * 0.5f);
  });
}

void PaintOre(TilePainter& t, Color32 fleck, uint32_t seed) {
  PaintStoneLike(t, kStone, 11, 0.35f);
  // Flecks on a coarse grid so each ore reads as clusters, positions by seed.
  for (int cy = 0; cy < 4; ++cy)
    for (int cx = 0; cx < 4; ++cx) {
      if (Hash(cx, cy, seed) < 0.45f) continue;
      int px = cx * 4 + int(Hash(cx, cy, seed + 1) * 2), py = cy * 4 + int(Hash(cx, cy, seed + 2) * 2);
      t.Set(px, py, fleck);
      t.Set(px + 1, py, Vary(fleck, -0.15f));
      t.Set(px, py + 1, Vary(fleck, 0.1f));
      t.Set(px + 1, py + 1, Vary(fleck, -0.3f));
    }
}

void PaintPlanks(TilePainter& t, Color32 base, uint32_t seed) {
  t.Fill([&](int x, int y) {
    int board = y / 4;
    bool seam = y % 4 == 0 || (x == (board * 5 + 3) % 16);
    Color32 c = Vary(base, (Hash(x / 3, y, seed + board) - 0.5f) * 0.2f);
    return seam ? Vary(base, -0.35f) : c;
  });
}

void PaintBricks(TilePainter& t, Color32 base, Color32 mortar, uint32_t seed) {
  t.Fill([&](int x, int y) {
    int row = y / 4;
    int shift = (row % 2) * 4;
    bool joint = y % 4 == 0 || (x + shift) % 8 == 0;
    return joint ? mortar : Speckled(base, x, y, seed, 0.2f);
  });
}

void PaintCloth(TilePainter& t, Color32 base, uint32_t seed) {
  t.Fill([&](int x, int y) { return Vary(base, ((x + y) % 2 ? 0.04f : -0.04f) + (Hash(x, y, seed) - 0.5f) * 0.1f); });
}

// Plants are drawn on a see-through tile so cut-out materials show the sky
// between the blades.
void PaintPlant(TilePainter& t, Color32 stem, Color32 bloom, uint32_t seed, bool flower) {
  t.Fill([](int, int) { return Rgb(0, 0, 0, 0); });
  for (int blade = 0; blade < (flower ? 1 : 5); ++blade) {
    int bx = flower ? 7 : 2 + blade * 3 + int(Hash(blade, 0, seed) * 2);
    int height = flower ? 10 : 6 + int(Hash(blade, 1, seed) * 8);
    for (int y = 0; y < height; ++y) {
      int x = bx + (y > height / 2 ? int(Hash(blade, 2, seed) * 3) - 1 : 0);
      t.Set(std::clamp(x, 0, 15), y, Vary(stem, (Hash(x, y, seed) - 0.5f) * 0.3f));
    }
  }
  if (flower) {
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx)
        if (std::abs(dx) + std::abs(dy) <= 2) t.Set(7 + dx, 11 + dy, dx == 0 && dy == 0 ? Rgb(250, 220, 60) : bloom);
  }
}

}  // namespace

std::shared_ptr<Texture> MakeBlockAtlas() {
  auto tex = std::make_shared<Texture>();
  tex->name = "BlockAtlas";
  tex->width = tex->height = kAtlasPixels;
  tex->nearestFilter = true;
  // Unused tiles stay fully transparent.
  tex->pixels.assign(size_t(kAtlasPixels * kAtlasPixels), Rgb(0, 0, 0, 0));
  auto paint = [&](int col, int row) { return TilePainter(*tex, col * kTileSize, row * kTileSize); };

  {  // 1 soil
    auto t = paint(0, 7);
    PaintSoil(t, 1);
  }
  {  // 2 grass side: soil under a green fringe of uneven depth
    auto t = paint(1, 7);
    t.Fill([&](int x, int y) {
      int fringe = 3 + int(Hash(x, 0, 21) * 3);
      return y >= kTilePixels - fringe ? Speckled(kGrass, x, y, 22, 0.3f) : Speckled(kSoil, x, y, 1, 0.35f);
    });
  }
  {  // 2 grass top
    auto t = paint(2, 7);
    t.Fill([&](int x, int y) { return Speckled(kGrass, x, y, 23, 0.35f); });
  }
  {  // 3 stone
    auto t = paint(3, 7);
    PaintStoneLike(t, kStone, 3, 0.4f);
  }
  {  // 4 bedrock: dark with light chips
    auto t = paint(4, 7);
    t.Fill([&](int x, int y) {
      float h = Hash(x, y, 4);
      return h > 0.8f ? Rgb(150, 150, 150) : Vary(Rgb(52, 52, 56), (h - 0.5f) * 0.6f);
    });
  }
  {  // 5 planks
    auto t = paint(5, 7);
    PaintPlanks(t, Rgb(176, 138, 84), 5);
  }
  {  // 6 flat-region surface: sand
    auto t = paint(6, 7);
    t.Fill([&](int x, int y) { return Speckled(Rgb(219, 207, 158), x, y, 6, 0.15f); });
  }
  {  // 7 pocket fill: gravel
    auto t = paint(7, 7);
    t.Fill([&](int x, int y) {
      float h = Hash(x / 2, y / 2, 7);
      return Vary(h > 0.5f ? Rgb(140, 130, 125) : Rgb(105, 98, 96), (Hash(x, y, 70) - 0.5f) * 0.3f);
    });
  }
  // 8..12 ores: five fleck colours that are easy to tell apart.
  const Color32 flecks[5] = {Rgb(30, 30, 30), Rgb(216, 175, 147), Rgb(250, 216, 60), Rgb(92, 219, 213),
                             Rgb(200, 20, 20)};
  for (int i = 0; i < 5; ++i) {
    auto t = paint(i, 6);
    PaintOre(t, flecks[i], 80 + uint32_t(i));
  }
  {  // 13 log top: rings
    auto t = paint(5, 6);
    t.Fill([&](int x, int y) {
      float d = std::sqrt(float((x - 7.5f) * (x - 7.5f) + (y - 7.5f) * (y - 7.5f)));
      if (d > 7.0f) return Rgb(102, 81, 50);
      return int(d) % 3 == 0 ? Rgb(150, 118, 70) : Rgb(186, 150, 95);
    });
  }
  {  // 13 log side: bark in vertical streaks
    auto t = paint(6, 6);
    t.Fill([&](int x, int y) { return Vary(Rgb(102, 81, 50), (Hash(x, y / 3, 13) - 0.5f) * 0.5f); });
  }
  {  // 14 leaves: holes are nearly transparent, so cut-out materials see
     // through them while the opaque material of the fast mode (which skips
     // only texels with no coverage at all) shows a solid, darker canopy.
    auto t = paint(7, 6);
    t.Fill([&](int x, int y) {
      float h = Hash(x, y, 14);
      if (h < 0.3f) return Rgb(24, 60, 18, 40);
      return Vary(Rgb(58, 140, 40), (h - 0.65f) * 0.6f);
    });
  }
  // 15..20, 22, 23..26, 28: building blocks.
  {
    auto t = paint(0, 5);
    PaintStoneLike(t, Rgb(110, 110, 110), 15, 0.6f);  // 15 cobblestone
  }
  {
    auto t = paint(1, 5);
    PaintPlanks(t, Rgb(120, 85, 50), 16);  // 16 dark planks
  }
  {
    auto t = paint(2, 5);
    PaintBricks(t, Rgb(150, 70, 55), Rgb(190, 180, 170), 17);  // 17 bricks
  }
  {
    auto t = paint(3, 5);
    PaintBricks(t, Rgb(125, 125, 125), Rgb(90, 90, 90), 18);  // 18 stone bricks
  }
  {
    auto t = paint(4, 5);
    PaintCloth(t, Rgb(230, 230, 230), 19);  // 19 white cloth
  }
  {
    auto t = paint(5, 5);
    PaintCloth(t, Rgb(200, 50, 50), 20);  // 20 red cloth
  }
  {
    auto t = paint(6, 5);  // 21 side: shelves of coloured spines over cobble ends
    t.Fill([&](int x, int y) {
      if (y % 8 == 0 || y % 8 == 7) return Rgb(150, 115, 70);
      float h = Hash(x / 2, y / 8, 21);
      return h < 0.33f ? Rgb(150, 40, 40) : h < 0.66f ? Rgb(40, 70, 150) : Rgb(60, 130, 60);
    });
  }
  {
    auto t = paint(7, 5);
    PaintCloth(t, Rgb(50, 80, 200), 22);  // 22 blue cloth
  }
  const Color32 stones[4] = {Rgb(220, 215, 200), Rgb(80, 60, 90), Rgb(190, 120, 70), Rgb(70, 110, 70)};
  for (int i = 0; i < 4; ++i) {
    auto t = paint(i, 4);
    PaintStoneLike(t, stones[i], 23 + uint32_t(i), 0.3f);  // 23..26
  }
  {
    auto t = paint(4, 4);  // 27 top: a lid
    t.Fill([&](int x, int y) {
      bool rim = x == 0 || y == 0 || x == 15 || y == 15;
      return rim ? Rgb(90, 60, 30) : Speckled(Rgb(200, 150, 60), x, y, 27, 0.15f);
    });
  }
  {
    auto t = paint(5, 4);  // 27 side: banded
    t.Fill([&](int x, int y) {
      return Vary((y / 4) % 2 ? Rgb(200, 150, 60) : Rgb(170, 120, 40), (Hash(x, y, 270) - 0.5f) * 0.15f);
    });
  }
  {
    auto t = paint(7, 4);  // 28 glowing block
    t.Fill([&](int x, int y) { return Speckled(Rgb(250, 230, 140), x, y, 28, 0.25f); });
  }
  // 29..34 and 35: plants.
  {
    auto t = paint(0, 3);
    PaintPlant(t, Rgb(80, 150, 50), Rgb(0, 0, 0), 29, false);  // 29 tall grass
  }
  {
    auto t = paint(1, 3);
    PaintPlant(t, Rgb(60, 130, 40), Rgb(220, 40, 40), 30, true);  // 30 red flower
  }
  {
    auto t = paint(2, 3);
    PaintPlant(t, Rgb(60, 130, 40), Rgb(250, 230, 60), 31, true);  // 31 yellow flower
  }
  {
    auto t = paint(3, 3);
    PaintPlant(t, Rgb(110, 90, 50), Rgb(0, 0, 0), 32, false);  // 32 dead bush
  }
  {
    auto t = paint(4, 3);
    PaintPlant(t, Rgb(60, 130, 40), Rgb(160, 80, 220), 33, true);  // 33 purple flower
  }
  {
    auto t = paint(5, 3);
    PaintPlant(t, Rgb(60, 130, 40), Rgb(240, 240, 240), 34, true);  // 34 white flower
  }
  {
    auto t = paint(7, 3);
    PaintPlant(t, Rgb(40, 110, 60), Rgb(0, 0, 0), 35, false);  // 35 fern
  }
  tex->version = 1;
  return tex;
}

namespace {
Color32 AtlasAt(const Texture& atlas, Vector2 tile, int x, int y) {
  int ax = int(std::lround(tile.x * kAtlasPixels)) + x, ay = int(std::lround(tile.y * kAtlasPixels)) + y;
  return atlas.pixels[size_t(ay * atlas.width + ax)];
}
}  // namespace

std::vector<std::shared_ptr<Texture>> MakeParticleTextures(const Texture& atlas) {
  std::vector<std::shared_ptr<Texture>> out;
  for (int id = 1; id <= blocks::kLastTiled; ++id) {
    auto tex = std::make_shared<Texture>();
    tex->name = "particle" + std::to_string(id);
    tex->width = tex->height = 8;
    Vector2 tile = blocks::TileUV(uint8_t(id), blocks::Face::Side);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) tex->pixels.push_back(AtlasAt(atlas, tile, x + 4, y + 4));
    tex->version = 1;
    out.push_back(std::move(tex));
  }
  return out;
}

std::vector<std::shared_ptr<Sprite>> MakeBlockIcons(const Texture& atlas) {
  std::vector<std::shared_ptr<Sprite>> out;
  constexpr int kIcon = 32;
  for (int id = 1; id <= blocks::kLastTiled; ++id) {
    auto tex = std::make_shared<Texture>();
    tex->name = "icon" + std::to_string(id);
    tex->width = tex->height = kIcon;
    tex->pixels.assign(size_t(kIcon * kIcon), Rgb(0, 0, 0, 0));
    if (id >= 29) {
      // Plants: the tile scaled up twice.
      Vector2 tile = blocks::TileUV(uint8_t(id), blocks::Face::Side);
      for (int y = 0; y < kIcon; ++y)
        for (int x = 0; x < kIcon; ++x) tex->pixels[size_t(y * kIcon + x)] = AtlasAt(atlas, tile, x / 2, y / 2);
    } else {
      // Cubes: the top tile in the upper part, the side tile below it,
      // darkened, so the icon reads as a block seen from slightly above.
      Vector2 top = blocks::TileUV(uint8_t(id), blocks::Face::Top),
              side = blocks::TileUV(uint8_t(id), blocks::Face::Side);
      for (int y = 2; y < 30; ++y)
        for (int x = 2; x < 30; ++x) {
          int tx = (x - 2) * kTilePixels / 28;
          Color32 c;
          if (y >= 20) {
            c = AtlasAt(atlas, top, tx, (y - 20) * kTilePixels / 10);
          } else {
            c = Vary(AtlasAt(atlas, side, tx, (y - 2) * kTilePixels / 18), -0.25f);
          }
          c.a = 255;
          tex->pixels[size_t(y * kIcon + x)] = c;
        }
    }
    tex->version = 1;
    auto sprite = std::make_shared<Sprite>();
    sprite->name = tex->name;
    sprite->texture = std::move(tex);
    sprite->pixelsPerUnit = float(kIcon);
    out.push_back(std::move(sprite));
  }
  return out;
}

std::vector<Color32> MakeAppIcon(const Texture& atlas, int size) {
  std::vector<Color32> out(size_t(size) * size_t(size), Rgb(0, 0, 0, 0));
  if (size <= 0) return out;
  const float s = float(size), a = 0.40f * s, radius = 0.18f * s;
  // The block's axes on the picture (y up): x to the lower right, z to the
  // lower left, y up; its top back corner sits above the centre so the
  // outline is centred.
  const Vector2 ex{a, -a * 0.5f}, ez{-a, -a * 0.5f}, ey{0, a * 1.1f};
  const Vector2 origin{s * 0.5f, s * 0.5f - 0.05f * a};
  const Vector2 top = blocks::TileUV(blocks::kGrass, blocks::Face::Top),
                side = blocks::TileUV(blocks::kGrass, blocks::Face::Side);
  const Color32 back = Rgb(0x24, 0x34, 0x4c);
  // Solves p = u * e1 + v * e2 for (u, v).
  auto solve = [](Vector2 p, Vector2 e1, Vector2 e2, float& u, float& v) {
    const float det = e1.x * e2.y - e1.y * e2.x;
    u = (p.x * e2.y - p.y * e2.x) / det;
    v = (e1.x * p.y - e1.y * p.x) / det;
  };
  auto inside = [](float u, float v) { return u >= 0 && u < 1 && v >= 0 && v < 1; };
  auto texel = [&](Vector2 tile, float u, float v, float shade) {
    const int tx = std::min(int(u * kTilePixels), kTilePixels - 1),
              ty = std::min(int(v * kTilePixels), kTilePixels - 1);
    Color32 c = AtlasAt(atlas, tile, tx, ty);
    return shade != 0 ? Vary(c, shade) : c;
  };
  // What one point of the picture shows, with its coverage (0 outside the rounded square).
  auto sample = [&](float x, float y, Color32& c) {
    const float qx = std::max(std::max(radius - x, x - (s - radius)), 0.0f),
                qy = std::max(std::max(radius - y, y - (s - radius)), 0.0f);
    if (qx * qx + qy * qy > radius * radius) return false;
    const Vector2 p{x - origin.x, y - origin.y};
    float u = 0, v = 0;
    solve({p.x - ey.x, p.y - ey.y}, ex, ez, u, v);
    if (inside(u, v)) {
      c = texel(top, u, v, 0.0f);
      return true;
    }
    solve({p.x - ex.x, p.y - ex.y}, ez, ey, u, v);  // the face at x = 1: across is z, up is y
    if (inside(u, v)) {
      c = texel(side, 1.0f - u, v, -0.32f);
      return true;
    }
    solve({p.x - ez.x, p.y - ez.y}, ex, ey, u, v);  // the face at z = 1
    if (inside(u, v)) {
      c = texel(side, u, v, -0.14f);
      return true;
    }
    c = back;
    return true;
  };
  // Four by four samples a pixel, so the edges are smooth at any size.
  constexpr int kSub = 4;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float r = 0, g = 0, b = 0, cover = 0;
      for (int j = 0; j < kSub; ++j)
        for (int i = 0; i < kSub; ++i) {
          Color32 c;
          if (!sample(float(x) + (float(i) + 0.5f) / kSub, float(y) + (float(j) + 0.5f) / kSub, c)) continue;
          r += c.r;
          g += c.g;
          b += c.b;
          cover += 1;
        }
      if (cover == 0) continue;
      out[size_t(y) * size_t(size) + size_t(x)] = {uint8_t(std::lround(r / cover)), uint8_t(std::lround(g / cover)),
                                                   uint8_t(std::lround(b / cover)),
                                                   uint8_t(std::lround(255.0f * cover / (kSub * kSub)))};
    }
  return out;
}

}  // namespace bh::assets
