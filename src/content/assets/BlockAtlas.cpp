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

Color32 FromTable(blocks::Rgb c, int a = 255) { return Rgb(c.r, c.g, c.b, a); }

Color32 Speckled(Color32 base, int x, int y, uint32_t seed, float spread) {
  return Vary(base, (Hash(x, y, seed) - 0.5f) * spread);
}

void PaintStoneLike(TilePainter& t, Color32 base, uint32_t seed, float spread) {
  t.Fill([&](int x, int y) {
    // Two octaves: blotches and grain, so stone does not look like sand.
    float blotch = Hash(x / 4, y / 4, seed + 7) - 0.5f;
    return Vary(base, blotch * spread * 0.6f + (Hash(x, y, seed) - 0.5f) * spread * 0.5f);
  });
}

// Plants are drawn on a see-through tile so cut-out materials show the sky
// between the blades.
void PaintPlant(TilePainter& t, Color32 stem, Color32 bloom, Color32 heart, uint32_t seed, float spread, bool flower) {
  t.Fill([](int, int) { return Rgb(0, 0, 0, 0); });
  for (int blade = 0; blade < (flower ? 1 : 5); ++blade) {
    int bx = flower ? 7 : 2 + blade * 3 + int(Hash(blade, 0, seed) * 2);
    int height = flower ? 10 : 6 + int(Hash(blade, 1, seed) * 8);
    for (int y = 0; y < height; ++y) {
      int x = bx + (y > height / 2 ? int(Hash(blade, 2, seed) * 3) - 1 : 0);
      t.Set(std::clamp(x, 0, 15), y, Vary(stem, (Hash(x, y, seed) - 0.5f) * spread));
    }
  }
  if (flower) {
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx)
        if (std::abs(dx) + std::abs(dy) <= 2) t.Set(7 + dx, 11 + dy, dx == 0 && dy == 0 ? heart : bloom);
  }
}

void Paint(TilePainter& t, const blocks::Paint& p) {
  using blocks::Pattern;
  const Color32 a = FromTable(p.a), b = FromTable(p.b), c = FromTable(p.c), d = FromTable(p.d);
  const uint32_t seed = p.seed;
  const float spread = p.spread;
  switch (p.pattern) {
    case Pattern::None:
      return;
    case Pattern::Grain:
      t.Fill([&](int x, int y) { return Speckled(a, x, y, seed, spread); });
      return;
    case Pattern::Stone:
      PaintStoneLike(t, a, seed, spread);
      return;
    case Pattern::Chips:
      t.Fill([&](int x, int y) {
        float h = Hash(x, y, seed);
        return h > 0.8f ? b : Vary(a, (h - 0.5f) * spread);
      });
      return;
    case Pattern::Gravel:
      t.Fill([&](int x, int y) {
        float h = Hash(x / 2, y / 2, seed);
        return Vary(h > 0.5f ? a : b, (Hash(x, y, seed * 10) - 0.5f) * spread);
      });
      return;
    case Pattern::Ore:
      // The stone's own grey and grain under the flecks.
      PaintStoneLike(t, Rgb(128, 128, 128), 11, 0.35f);
      // Flecks on a coarse grid so each ore reads as clusters, positions by seed.
      for (int cy = 0; cy < 4; ++cy)
        for (int cx = 0; cx < 4; ++cx) {
          if (Hash(cx, cy, seed) < 0.45f) continue;
          int px = cx * 4 + int(Hash(cx, cy, seed + 1) * 2), py = cy * 4 + int(Hash(cx, cy, seed + 2) * 2);
          t.Set(px, py, a);
          t.Set(px + 1, py, Vary(a, -0.15f));
          t.Set(px, py + 1, Vary(a, 0.1f));
          t.Set(px + 1, py + 1, Vary(a, -0.3f));
        }
      return;
    case Pattern::GrassFringe:
      // The soil below the fringe is the soil tile's own grain.
      t.Fill([&](int x, int y) {
        int fringe = 3 + int(Hash(x, 0, seed) * 3);
        return y >= kTilePixels - fringe ? Speckled(a, x, y, seed + 1, spread) : Speckled(b, x, y, 1, 0.35f);
      });
      return;
    case Pattern::Planks:
      t.Fill([&](int x, int y) {
        int board = y / 4;
        bool seam = y % 4 == 0 || (x == (board * 5 + 3) % 16);
        Color32 v = Vary(a, (Hash(x / 3, y, seed + uint32_t(board)) - 0.5f) * spread);
        return seam ? Vary(a, -0.35f) : v;
      });
      return;
    case Pattern::Rings:
      t.Fill([&](int x, int y) {
        float r = std::sqrt(float((x - 7.5f) * (x - 7.5f) + (y - 7.5f) * (y - 7.5f)));
        if (r > 7.0f) return c;
        return int(r) % 3 == 0 ? b : a;
      });
      return;
    case Pattern::Bark:
      t.Fill([&](int x, int y) { return Vary(a, (Hash(x, y / 3, seed) - 0.5f) * spread); });
      return;
    case Pattern::Leaves:
      // Holes are nearly transparent, so cut-out materials see through them
      // while the opaque material of the fast mode (which skips only texels
      // with no coverage at all) shows a solid, darker canopy.
      t.Fill([&](int x, int y) {
        float h = Hash(x, y, seed);
        if (h < 0.3f) return FromTable(p.b, 40);
        return Vary(a, (h - 0.65f) * spread);
      });
      return;
    case Pattern::Bricks:
      t.Fill([&](int x, int y) {
        int row = y / 4;
        int shift = (row % 2) * 4;
        bool joint = y % 4 == 0 || (x + shift) % 8 == 0;
        return joint ? b : Speckled(a, x, y, seed, spread);
      });
      return;
    case Pattern::Cloth:
      t.Fill(
          [&](int x, int y) { return Vary(a, ((x + y) % 2 ? 0.04f : -0.04f) + (Hash(x, y, seed) - 0.5f) * spread); });
      return;
    case Pattern::Shelves:
      t.Fill([&](int x, int y) {
        if (y % 8 == 0 || y % 8 == 7) return a;
        float h = Hash(x / 2, y / 8, seed);
        return h < 0.33f ? b : h < 0.66f ? c : d;
      });
      return;
    case Pattern::Lid:
      t.Fill([&](int x, int y) {
        bool rim = x == 0 || y == 0 || x == 15 || y == 15;
        return rim ? a : Speckled(b, x, y, seed, spread);
      });
      return;
    case Pattern::Bands:
      t.Fill([&](int x, int y) { return Vary((y / 4) % 2 ? a : b, (Hash(x, y, seed * 10) - 0.5f) * spread); });
      return;
    case Pattern::Blades:
      PaintPlant(t, a, b, c, seed, spread, false);
      return;
    case Pattern::Flower:
      PaintPlant(t, a, b, c, seed, spread, true);
      return;
  }
}

}  // namespace

void PaintTile(Texture& atlas, const blocks::Tile& tile) {
  TilePainter t(atlas, tile.col * kTileSize, tile.row * kTileSize);
  Paint(t, tile.paint);
}

std::shared_ptr<Texture> MakeBlockAtlas() {
  auto tex = std::make_shared<Texture>();
  tex->name = "BlockAtlas";
  tex->width = tex->height = kAtlasPixels;
  tex->nearestFilter = true;
  // Unused tiles stay fully transparent.
  tex->pixels.assign(size_t(kAtlasPixels * kAtlasPixels), Rgb(0, 0, 0, 0));
  // Each tile as its row in the block table paints it; the table makes sure
  // no tile is painted two ways.
  for (int id = 0; id <= blocks::kLastTiled; ++id)
    for (blocks::Face f : {blocks::Face::Top, blocks::Face::Side, blocks::Face::Bottom})
      PaintTile(*tex, blocks::TileOf(uint8_t(id), f));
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
