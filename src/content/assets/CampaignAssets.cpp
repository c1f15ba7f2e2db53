/*
 * Builds the campaign's art in memory: box-built characters with previews and separate body parts,
 * the level map and its icons, star strips, story illustrations and a padlock. Make runs the
 * builders in dependency order: a character's box list feeds its mesh, its preview and then its
 * split parts, and the map spots are set before the map is painted from them. The flat pictures go
 * through Canvas2D, which blends shapes in call order, so later shapes cover earlier ones. The
 * randomness comes from fixed hashes and seeds, so the layouts repeat from run to run. Campaign
 * builds the set on its first call and then hands out that same one.
 */
#include "content/assets/CampaignAssets.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace bh::content {

namespace {

// ---- small raster helpers ------------------------------------------------------

struct Canvas2D {
  // Row 0 is the bottom of the picture, so larger y is higher up; every drawing routine here
  // relies on that.
  std::shared_ptr<Texture> tex;
  Canvas2D(const std::string& name, int w, int h, Color32 fill = {0, 0, 0, 0}) {
    tex = std::make_shared<Texture>();
    tex->name = name;
    tex->width = w;
    tex->height = h;
    tex->nearestFilter = false;
    tex->pixels.assign(size_t(w) * h, fill);
  }
  // Pixels outside the canvas are dropped, which lets callers draw shapes that hang over an edge
  // without clipping them first.
  void Put(int x, int y, Color32 c) {
    if (x < 0 || y < 0 || x >= tex->width || y >= tex->height) return;
    Color32& d = tex->pixels[size_t(y) * tex->width + x];
    // Plain "over" blending so shapes can overlap with soft edges.
    float a = c.a / 255.0f;
    d.r = uint8_t(c.r * a + d.r * (1 - a));
    d.g = uint8_t(c.g * a + d.g * (1 - a));
    d.b = uint8_t(c.b * a + d.b * (1 - a));
    // Coverage adds up: alpha 128 over alpha 128 gives 128 + 128 * 0.498, stored as 191. An opaque
    // colour replaces the pixel entirely.
    d.a = uint8_t(std::min(255.0f, c.a + d.a * (1 - a)));
  }
  // The upper bounds are exclusive, so x1 - x0 is the width and rectangles sharing an edge do not
  // overlap. If x1 <= x0 or y1 <= y0, nothing is drawn.
  void FillRect(int x0, int y0, int x1, int y1, Color32 c) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) Put(x, y, c);
  }
  void FillCircle(float cx, float cy, float r, Color32 c) {
    for (int y = int(cy - r) - 1; y <= int(cy + r) + 1; ++y)
      for (int x = int(cx - r) - 1; x <= int(cx + r) + 1; ++x) {
        // Distance is measured from the pixel's centre, hence the half pixel.
        float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
        // The rim fades over one pixel: with r = 10 a pixel at distance 9.5 is fully covered, one
        // at 10 half covered and one at 10.5 not at all.
        float cover = std::clamp(r - d + 0.5f, 0.0f, 1.0f);
        if (cover > 0) Put(x, y, {c.r, c.g, c.b, uint8_t(c.a * cover)});
      }
  }
  // The sprite shares the canvas's texture instead of copying it, so call this once painting is
  // finished. ppu sets how large the picture is: 96 pixels at 40 per unit make 2.4 units.
  std::shared_ptr<Sprite> ToSprite(float ppu) const {
    auto s = std::make_shared<Sprite>();
    s->name = tex->name;
    s->texture = tex;
    s->pixelsPerUnit = ppu;
    return s;
  }
};

Color32 To32(Color c) {
  // Clamping comes first because a float outside the range of uint8_t must not be converted;
  // adding 0.5 rounds to the nearest step, so 0.5 becomes 128.
  auto b = [](float v) { return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  return {b(c.r), b(c.g), b(c.b), b(c.a)};
}

// Leaves alpha alone and does not clamp; To32 cuts off whatever ends up above 1.
Color Shade(Color c, float f) { return {c.r * f, c.g * f, c.b * f, c.a}; }

// Converts hue, saturation and value to RGB, with the hue as a fraction of the colour wheel. Hue 0
// at s = 0.65, v = 0.85 gives the red (0.85, 0.2975, 0.2975).
Color Hue(float h, float s, float v) {
  // Wraps the hue into one turn, so callers may add an offset freely: 1.25 is treated as 0.25,
  // which falls in sector 1.
  h = h - std::floor(h);
  float i = std::floor(h * 6), f = h * 6 - i;
  float p = v * (1 - s), q = v * (1 - f * s), t = v * (1 - (1 - f) * s);
  switch (int(i) % 6) {
    case 0:
      return {v, t, p};
    case 1:
      return {q, v, p};
    case 2:
      return {p, v, t};
    case 3:
      return {p, q, v};
    case 4:
      return {t, p, v};
    default:
      return {v, p, q};
  }
}

// Point inside a five-pointed star of outer radius r, pointing up.
bool InStar(float x, float y, float r) {
  // The outline has ten corners 36 degrees apart, starting straight up and alternating between the
  // tips at r and the notches at 0.42 r.
  float vx[10], vy[10];
  for (int i = 0; i < 10; ++i) {
    float ang = 3.14159265f / 2 + i * 3.14159265f / 5;
    float rad = i % 2 == 0 ? r : r * 0.42f;
    vx[i] = std::cos(ang) * rad;
    vy[i] = std::sin(ang) * rad;
  }
  bool inside = false;
  for (int i = 0, j = 9; i < 10; j = i++) {
    // Even-odd test: each edge crossed by a ray going right from the point flips the result. The
    // first condition passes only if the edge's ends lie on different sides of y, so the division
    // never sees a zero height.
    if ((vy[i] > y) != (vy[j] > y) && x < (vx[j] - vx[i]) * (y - vy[i]) / (vy[j] - vy[i]) + vx[i]) inside = !inside;
  }
  return inside;
}

// 3 x 5 digits for the level numbers on the map icons.
const std::array<const char*, 10> kDigits = {"111101101101111", "010110010010111", "111001111100111", "111001111001111",
                                             "101101111001001", "111100111001111", "111100111101111", "111001001001001",
                                             "111101111101111", "111101111001111"};

// Draws a digit 3 cells wide and 5 high with its lower left corner at (x0, y0). The digit must not
// be negative, since the remainder would then index outside the table.
void DrawDigit(Canvas2D& c, int digit, int x0, int y0, int cell, Color32 col) {
  const char* bits = kDigits[size_t(digit % 10)];
  for (int row = 0; row < 5; ++row)
    for (int colI = 0; colI < 3; ++colI)
      if (bits[row * 3 + colI] == '1')
        c.FillRect(x0 + colI * cell, y0 + (4 - row) * cell, x0 + (colI + 1) * cell, y0 + (5 - row) * cell, col);
}

// ---- characters ------------------------------------------------------------------

const char* const kNames[CampaignAssets::kCharacterCount] = {
    "Rook",    "Pip",   "Bramble", "Cinder", "Dusk", "Ember", "Fable", "Gale", "Hollis", "Ivo",   "Juniper",
    "Kestrel", "Lumen", "Moss",    "Nettle", "Onyx", "Pike",  "Quill", "Rune", "Sable",  "Thorn", "Vesper"};

// The order of the boxes is a contract with SplitParts: legs, body, arms, head, then eyes and
// headgear, with the backpack last. Insert new boxes only after the head, or the wrong boxes
// become limbs and joints.
std::vector<ModelBox> CharacterBoxes(int k) {
  // Every character differs in its shirt colour (its own hue) and in at
  // least one of build, head, trousers and headgear.
  const Color skins[] = {{0.96f, 0.80f, 0.65f}, {0.80f, 0.60f, 0.44f}, {0.55f, 0.38f, 0.26f}, {0.36f, 0.25f, 0.18f}};
  const Color trousers[] = {{0.20f, 0.24f, 0.40f},
                            {0.30f, 0.22f, 0.15f},
                            {0.15f, 0.15f, 0.15f},
                            {0.35f, 0.38f, 0.30f},
                            {0.45f, 0.42f, 0.38f}};
  // The count must be converted to float, or the integer division would give every character hue
  // 0.
  Color shirt = Hue(k / float(CampaignAssets::kCharacterCount), 0.65f, 0.85f);
  Color skin = skins[k % 4];
  Color legs = trousers[(k / 2) % 5];
  // The traits use different divisors of k so that they do not change in step. For k = 5:
  // shoulders 0.75, head 0.50, legs 0.78, a bare head and a backpack, since (5 / 4) % 2 is 1.
  float width = 0.55f + 0.1f * float(k % 3);        // shoulders
  float head = 0.42f + 0.08f * float((k / 3) % 2);  // head cube
  float legLen = 0.7f + 0.08f * float((k / 5) % 3);
  float bodyLen = 0.62f;
  std::vector<ModelBox> b;
  // The feet stand at y = -1, and y then climbs to the base of each next part. For k = 0 it goes
  // from -1 to -0.3 at the hips and 0.32 at the neck, and the head ends at 0.74.
  float y = -1.0f;
  // Each leg spans 0.04 to 0.46 of the width from the middle, leaving a slit between the legs and
  // staying within the body's sides.
  float legW = width * 0.42f;
  b.push_back({{-width * 0.25f, y + legLen / 2, 0}, {legW, legLen, 0.3f}, legs});
  b.push_back({{width * 0.25f, y + legLen / 2, 0}, {legW, legLen, 0.3f}, legs});
  y += legLen;
  b.push_back({{0, y + bodyLen / 2, 0}, {width, bodyLen, 0.34f}, shirt});
  // The arm's top meets the body's top, because 0.55 + 0.45 of the body length is 1, so the
  // shoulder joint sits at neck height. Its inner side stays 0.005 off the body, so the two faces
  // do not coincide.
  b.push_back({{-(width / 2 + 0.09f), y + bodyLen * 0.55f, 0}, {0.17f, bodyLen * 0.9f, 0.2f}, Shade(shirt, 0.8f)});
  b.push_back({{width / 2 + 0.09f, y + bodyLen * 0.55f, 0}, {0.17f, bodyLen * 0.9f, 0.2f}, Shade(shirt, 0.8f)});
  y += bodyLen;
  b.push_back({{0, y + head / 2, 0}, {head, head, head}, skin});
  // Eyes on the front (the model faces -z).
  b.push_back({{-head * 0.2f, y + head * 0.6f, -head / 2 - 0.01f}, {0.07f, 0.07f, 0.02f}, {0.08f, 0.08f, 0.1f}});
  b.push_back({{head * 0.2f, y + head * 0.6f, -head / 2 - 0.01f}, {0.07f, 0.07f, 0.02f}, {0.08f, 0.08f, 0.1f}});
  float top = y + head;
  // Half a turn from the shirt's hue, so the hat contrasts with it; Hue wraps sums above 1.
  Color hat = Hue(k / float(CampaignAssets::kCharacterCount) + 0.5f, 0.55f, 0.55f);
  switch (k % 5) {
    case 0:
      break;  // bare head
    case 1:   // cap with a brim
      b.push_back({{0, top + 0.06f, 0}, {head * 1.05f, 0.12f, head * 1.05f}, hat});
      b.push_back({{0, top + 0.02f, -head * 0.6f}, {head * 0.9f, 0.04f, head * 0.4f}, hat});
      break;
    case 2:  // tall hat
      b.push_back({{0, top + 0.02f, 0}, {head * 1.3f, 0.04f, head * 1.3f}, hat});
      b.push_back({{0, top + 0.2f, 0}, {head * 0.8f, 0.36f, head * 0.8f}, hat});
      break;
    case 3:  // horns
      b.push_back({{-head * 0.38f, top + 0.1f, 0}, {0.08f, 0.2f, 0.08f}, {0.9f, 0.88f, 0.8f}});
      b.push_back({{head * 0.38f, top + 0.1f, 0}, {0.08f, 0.2f, 0.08f}, {0.9f, 0.88f, 0.8f}});
      break;
    default:  // helmet with a crest
      b.push_back({{0, top - head * 0.15f, 0}, {head * 1.1f, head * 0.45f, head * 1.1f}, {0.62f, 0.64f, 0.68f}});
      b.push_back({{0, top + 0.12f, 0}, {0.06f, 0.16f, head * 0.9f}, hat});
      break;
  }
  // A backpack on every other character.
  if ((k / 4) % 2 == 1)
    b.push_back(
        {{0, -1.0f + legLen + bodyLen * 0.55f, 0.25f}, {width * 0.7f, bodyLen * 0.7f, 0.16f}, Shade(legs, 1.3f)});
  return b;
}

// Joins all boxes into one mesh by scaling and moving a copy of the unit cube for each. Colours
// are stored per vertex with the face shading already multiplied in.
std::shared_ptr<Mesh> BoxesMesh(const std::string& name, const std::vector<ModelBox>& boxes) {
  Mesh unit;
  BuildPrimitive(unit, PrimitiveShape::Cube);
  auto mesh = std::make_shared<Mesh>();
  mesh->name = name;
  for (const ModelBox& box : boxes) {
    // Taken before this box's vertices are added: the cube's triangle indices start at 0 and must
    // be shifted past the earlier boxes.
    int base = int(mesh->vertices.size());
    for (size_t i = 0; i < unit.vertices.size(); ++i) {
      Vector3 v = unit.vertices[i];
      mesh->vertices.push_back(
          {box.center.x + v.x * box.size.x, box.center.y + v.y * box.size.y, box.center.z + v.z * box.size.z});
      // Faces lit from above read better without a light: tops brighter.
      Vector3 n = i < unit.normals.size() ? unit.normals[i] : Vector3{0, 1, 0};
      // Tops get 1.0, bottoms 0.55, the x sides 0.8 and front and back 0.9. The cube's normals can
      // be used unchanged because boxes are only scaled along the axes.
      float f = n.y > 0.5f ? 1.0f : (n.y < -0.5f ? 0.55f : (std::fabs(n.x) > 0.5f ? 0.8f : 0.9f));
      mesh->colors.push_back(Shade(box.color, f));
      if (i < unit.uv.size()) mesh->uv.push_back(unit.uv[i]);
      mesh->normals.push_back(n);
    }
    for (int t : unit.triangles) mesh->triangles.push_back(base + t);
  }
  // Texture coordinates are kept only if every vertex has one; a partly filled list would not line
  // up with the vertices.
  if (mesh->uv.size() != mesh->vertices.size()) mesh->uv.clear();
  mesh->RecalculateBounds();
  mesh->MarkChanged();
  return mesh;
}

std::shared_ptr<Sprite> Preview(const std::string& name, const std::vector<ModelBox>& boxes) {
  // Front view: model x in [-0.8, 0.8], y in [-1.05, 1.15]; far boxes first.
  const int w = 96, h = 132;
  Canvas2D c(name, w, h, {40, 44, 58, 255});
  std::vector<const ModelBox*> order;
  for (auto& b : boxes) order.push_back(&b);
  // Sorts by the front side of each box, largest z first, since the model faces -z. The eyes stick
  // out in front of the head and so are painted after it. Ties keep the order of the box list.
  std::stable_sort(order.begin(), order.end(), [](const ModelBox* a, const ModelBox* b) {
    return a->center.z - a->size.z / 2 > b->center.z - b->size.z / 2;
  });
  // Both axes come to 60 pixels per unit (96 / 1.6 and 132 / 2.2), so the figure is not stretched.
  // Change the canvas size and these ranges together.
  auto px = [&](float x) { return int((x + 0.8f) / 1.6f * w); };
  auto py = [&](float y) { return int((y + 1.05f) / 2.2f * h); };
  for (const ModelBox* b : order) {
    int x0 = px(b->center.x - b->size.x / 2), x1 = px(b->center.x + b->size.x / 2);
    int y0 = py(b->center.y - b->size.y / 2), y1 = py(b->center.y + b->size.y / 2);
    // Thin boxes still get at least one pixel each way.
    x1 = std::max(x1, x0 + 1);
    y1 = std::max(y1, y0 + 1);
    // The darker rectangle remains as a one-pixel outline around the lighter one drawn inside it.
    // For a one-pixel box the inner rectangle is empty.
    c.FillRect(x0, y0, x1, y1, To32(Shade(b->color, 0.7f)));
    c.FillRect(x0 + 1, y0 + 1, std::max(x0 + 1, x1 - 1), std::max(y0 + 1, y1 - 1), To32(Shade(b->color, 0.9f)));
  }
  return c.ToSprite(100.0f);
}

// ---- the level map -------------------------------------------------------------

float ValueNoise(int x, int y) {
  // Unsigned arithmetic makes the overflow well defined. Neighbouring inputs give unrelated values
  // from 0 to 1, both included; nothing is interpolated, so callers get patches by dividing their
  // coordinates.
  uint32_t n = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u;
  n = (n ^ (n >> 13)) * 1274126177u;
  return float((n ^ (n >> 16)) & 0xffff) / 65535.0f;
}

std::shared_ptr<Sprite> MapPicture(const std::vector<Vector2>& spots) {
  const float ppu = CampaignAssets::kMapPixelsPerUnit;
  const int w = int(40 * ppu), h = int(10 * ppu);
  Canvas2D c("LevelMap", w, h, {86, 150, 72, 255});
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Mixes patches of 6 pixels with finer ones of 2; the brightness factor then runs from 0.88
      // to 1.06.
      float n = ValueNoise(x / 6, y / 6) * 0.6f + ValueNoise(x / 2, y / 2) * 0.4f;
      float f = 0.88f + 0.18f * n;
      c.tex->pixels[size_t(y) * w + x] = To32(Color{0.34f * f, 0.58f * f, 0.28f * f});
    }
  // Map positions are in units from the centre, 20 to each side and 5 up and down, so (-15, -1.5)
  // lands at (5 * ppu, 3.5 * ppu).
  auto toPx = [&](Vector2 p) { return Vector2{(p.x + 20.0f) * ppu, (p.y + 5.0f) * ppu}; };
  // A river down the middle of the map, crossed by the path.
  for (int y = 0; y < h; ++y) {
    // The centre line sways 18 pixels to either side and repeats about every 126 rows.
    float cx = w * 0.55f + std::sin(y * 0.05f) * 18.0f;
    for (int x = int(cx - 14); x <= int(cx + 14); ++x) c.Put(x, y, {60, 120, 200, 255});
  }
  // The path from level to level, sand on a darker rim.
  for (size_t i = 0; i + 1 < spots.size(); ++i) {
    Vector2 a = toPx(spots[i]), b = toPx(spots[i + 1]);
    // The whole rim of a stretch is laid before its sand; in a single loop each new rim disc would
    // cover the sand just painted.
    for (int s = 0; s <= 200; ++s) {
      float t = s / 200.0f;
      float x = a.x + (b.x - a.x) * t, y = a.y + (b.y - a.y) * t + std::sin(t * 3.14159f) * 12.0f;
      c.FillCircle(x, y, 9.0f, {120, 95, 60, 255});
    }
    for (int s = 0; s <= 200; ++s) {
      float t = s / 200.0f;
      // Must stay the same curve as in the rim loop, or the sand slips off its 3-pixel border. The
      // sine bulge is zero at both ends, so the path still meets the spots.
      float x = a.x + (b.x - a.x) * t, y = a.y + (b.y - a.y) * t + std::sin(t * 3.14159f) * 12.0f;
      c.FillCircle(x, y, 6.0f, {222, 196, 140, 255});
    }
  }
  // Trees scattered away from the path.
  for (int i = 0; i < 90; ++i) {
    // The second argument only selects a separate hash sequence for x and for y, so the trees
    // stand in the same places on every run.
    float x = ValueNoise(i, 7) * w, y = ValueNoise(i, 13) * h;
    bool nearPath = false;
    // Distance is taken to the level spots, in pixels. A rejected tree is not placed elsewhere, so
    // fewer than 90 may appear.
    for (auto& s : spots) nearPath = nearPath || std::hypot(toPx(s).x - x, toPx(s).y - y) < 40.0f;
    if (nearPath) continue;
    // Shadow to the lower right, then the crown, then a highlight to the upper left; the order
    // gives the tree its depth.
    c.FillCircle(x + 2, y - 2, 11.0f, {30, 60, 30, 140});
    c.FillCircle(x, y, 10.0f, {38, 98, 44, 255});
    c.FillCircle(x - 3, y + 3, 5.0f, {70, 140, 70, 255});
  }
  return c.ToSprite(ppu);
}

// The locked icon ignores the number, so one picture serves all levels. An unlocked number must
// not be negative, because a minus sign has no entry in the digit table.
std::shared_ptr<Sprite> LevelIcon(int number, bool locked) {
  const int s = 96;
  Canvas2D c(locked ? "LevelLocked" : "LevelUnlocked" + std::to_string(number), s, s);
  c.FillCircle(s / 2.0f + 2, s / 2.0f - 3, 44, {0, 0, 0, 90});
  c.FillCircle(s / 2.0f, s / 2.0f, 44, locked ? Color32{90, 90, 96, 255} : Color32{250, 205, 70, 255});
  c.FillCircle(s / 2.0f, s / 2.0f, 36, locked ? Color32{130, 130, 138, 255} : Color32{230, 120, 40, 255});
  if (locked) {
    // A padlock: shackle ring, then the body.
    c.FillCircle(48, 56, 15, {60, 60, 66, 255});
    // The shackle's hole is painted in the colour of the locked disc, so the two must change
    // together. The body then covers the lower part of the ring.
    c.FillCircle(48, 56, 9, {130, 130, 138, 255});
    c.FillRect(30, 26, 66, 54, {60, 60, 66, 255});
    c.FillRect(45, 34, 51, 46, {130, 130, 138, 255});
  } else {
    int cell = 8;
    std::string digits = std::to_string(number);
    // Digits are 3 cells wide with one cell between them. For 12 the total is 2 * 24 + 8 = 56, so
    // the first digit starts at x = 20 and the second at 52.
    int total = int(digits.size()) * (3 * cell) + (int(digits.size()) - 1) * cell;
    int x = (s - total) / 2;
    for (char d : digits) {
      DrawDigit(c, d - '0', x, (s - 5 * cell) / 2, cell, {255, 250, 235, 255});
      x += 4 * cell;
    }
  }
  return c.ToSprite(40.0f);
}

// The first lit stars from the left are gold and the rest grey, so 0 gives an all-grey strip.
std::shared_ptr<Sprite> StarStrip(int lit) {
  const int w = 144, h = 48;
  Canvas2D c("Stars" + std::to_string(lit), w, h);
  for (int i = 0; i < 3; ++i) {
    float cx = 24 + i * 48.0f, cy = 24;
    Color32 col = i < lit ? Color32{255, 215, 40, 255} : Color32{70, 70, 80, 200};
    for (int y = 0; y < h; ++y)
      for (int x = int(cx) - 24; x < int(cx) + 24; ++x) {
        // The larger dark star goes first and shows as an outline around the smaller coloured one.
        if (InStar(x + 0.5f - cx, y + 0.5f - cy, 22.0f)) c.Put(x, y, {40, 30, 10, 255});
        if (InStar(x + 0.5f - cx, y + 0.5f - cy, 18.0f)) c.Put(x, y, col);
      }
  }
  return c.ToSprite(60.0f);
}

// Boxes 0 and 1 are the legs, 2 the body, 3 and 4 the arms, then the head
// with its eyes and headgear; a backpack (the last box, behind the body)
// goes with the body.
void SplitParts(CharacterModel& m) {
  const std::vector<ModelBox>& b = m.boxes;
  auto top = [](const ModelBox& x) { return x.center + Vector3{0, x.size.y / 2, 0}; };
  auto bottom = [](const ModelBox& x) { return x.center - Vector3{0, x.size.y / 2, 0}; };
  // Listed in the order of the BodyPart values, since a part's number indexes this list below: the
  // body turns at its base, the head at the neck, legs at the hips and arms at the shoulders. The
  // model needs at least six boxes.
  m.joints = {bottom(b[2]), bottom(b[5]), top(b[0]), top(b[1]), top(b[3]), top(b[4])};
  std::vector<std::vector<ModelBox>> groups(kBodyParts);
  for (size_t i = 0; i < b.size(); ++i) {
    // Beyond the arms, the position decides. The backpack sits at z = 0.25 below the neck and
    // passes both tests; headgear is centred at z = 0 or further forward and goes with the head.
    int part;
    if (i == 0 || i == 1) {
      part = int(BodyPart::LeftLeg) + int(i);
    } else if (i == 2) {
      part = int(BodyPart::Body);
    } else if (i == 3 || i == 4) {
      part = int(BodyPart::LeftArm) + int(i - 3);
    } else {
      // Behind the body and below the head: the backpack.
      part = b[i].center.z > 0.2f && b[i].center.y < m.joints[1].y ? int(BodyPart::Body) : int(BodyPart::Head);
    }
    ModelBox moved = b[i];
    // Makes the joint the origin of the part, so turning the part swings it about that joint. A
    // leg centred at y = -0.65 with its hip at -0.3 ends up at -0.35.
    moved.center = moved.center - m.joints[size_t(part)];
    groups[size_t(part)].push_back(moved);
  }
  for (int p = 0; p < kBodyParts; ++p)
    m.parts.push_back(BoxesMesh(m.name + "Part" + std::to_string(p), groups[size_t(p)]));
}

// ---- story pictures ------------------------------------------------------------

// The story's illustrations, painted like a picture book: a sky, the island
// of Haven, and what the page tells (the cores, the storm, the house, the
// doors and towers, the rewards).
enum class Motif { Cores, Storm, House, Doors, Rewards };

// cy is the line where earth meets grass; the grass is 8 pixels thick, so things standing on the
// island start at cy + 8, such as the house walls at 108 for cy = 100.
void Island(Canvas2D& c, float cx, float cy, float w, Color32 grass, Color32 earth) {
  // A flat top with an earth wedge that narrows downwards.
  for (int y = int(cy - w * 0.5f); y < int(cy); ++y) {
    float k = (cy - float(y)) / (w * 0.5f);
    // The half width shrinks from w / 2 at the top to 15 percent of that at the lowest point.
    float half = w * 0.5f * (1 - k * 0.85f);
    c.FillRect(int(cx - half), y, int(cx + half), y + 1, earth);
  }
  c.FillRect(int(cx - w * 0.5f), int(cy), int(cx + w * 0.5f), int(cy + 8), grass);
}

// Paints from back to front: sky, clouds, island, motif and frame. The seed moves only the clouds
// and must not be negative, or the remainders could place them off the picture.
std::shared_ptr<Sprite> StoryPicture(Motif m, int seed) {
  const int w = 480, h = 240;
  Canvas2D c("Story" + std::to_string(int(m)), w, h);
  const bool dark = m == Motif::Storm;
  for (int y = 0; y < h; ++y) {
    float k = float(y) / h;
    Color top = dark ? Color{0.12f, 0.12f, 0.22f} : Color{0.28f, 0.5f, 0.9f};
    Color low =
        dark ? Color{0.35f, 0.33f, 0.45f} : (m == Motif::Doors ? Color{0.98f, 0.72f, 0.5f} : Color{0.78f, 0.88f, 1.0f});
    // k is 0 on the bottom row, so the horizon colour lies below and the sky colour above.
    Color col{low.r + (top.r - low.r) * k, low.g + (top.g - low.g) * k, low.b + (top.b - low.b) * k, 1};
    c.FillRect(0, y, w, y + 1, To32(col));
  }
  // Clouds.
  for (int i = 0; i < 6; ++i) {
    float x = float((seed * 97 + i * 83) % w), y = 150.0f + float((i * 37 + seed * 11) % 70);
    Color32 cloud = dark ? Color32{70, 70, 90, 220} : Color32{255, 255, 255, 200};
    for (int j = 0; j < 4; ++j) c.FillCircle(x + j * 16.0f, y + (j % 2) * 6.0f, 14.0f - j, cloud);
  }
  const Color32 grass{90, 160, 70, 255}, earth{120, 84, 56, 255};
  switch (m) {
    case Motif::Cores:
      Island(c, 240, 110, 300, grass, earth);
      for (int i = 0; i < 4; ++i) {
        float x = 150 + i * 60.0f;
        c.FillCircle(x, 135, 16, {255, 240, 140, 90});
        c.FillRect(int(x) - 8, 119, int(x) + 8, 135, {120, 230, 255, 255});
        c.FillRect(int(x) - 5, 122, int(x) + 5, 132, {220, 250, 255, 255});
      }
      break;
    case Motif::Storm:
      Island(c, 240, 70, 300, {70, 110, 60, 255}, {90, 64, 44, 255});
      // Lightning and rain.
      for (int i = 0; i < 18; ++i) {
        // The bolt zigzags wider as it falls: the offset is 0 for the first two pieces and 16
        // pixels to either side for the last two.
        int x = 250 + (i % 2 ? 4 : -4) * (i / 2) / 2;
        c.FillRect(x, 230 - i * 5, x + 3, 235 - i * 5, {255, 250, 200, 255});
      }
      for (int i = 0; i < 120; ++i) {
        // Steps of 53 and 29, wrapped at the picture's size, scatter the drops without a random
        // generator.
        int x = (i * 53) % w, y = (i * 29) % h;
        c.FillRect(x, y, x + 1, y + 6, {160, 170, 220, 120});
      }
      // Uses the same four x positions as the cores picture, now with dark blocks.
      for (int i = 0; i < 4; ++i) c.FillRect(150 + i * 60 - 6, 80, 150 + i * 60 + 6, 92, {40, 40, 50, 255});
      break;
    case Motif::House:
      Island(c, 200, 100, 340, grass, earth);
      c.FillRect(90, 108, 170, 160, {200, 170, 120, 255});                                             // walls
      for (int y = 0; y < 36; ++y) c.FillRect(80 + y, 160 + y, 180 - y, 161 + y, {170, 60, 50, 255});  // roof
      c.FillRect(120, 108, 140, 140, {110, 70, 40, 255});                                              // door
      c.FillRect(148, 130, 164, 146, {150, 210, 255, 255});                                            // window
      c.FillCircle(400, 150, 22, {255, 240, 140, 80});  // a core shining far away
      c.FillCircle(400, 150, 9, {150, 235, 255, 255});
      break;
    case Motif::Doors:
      Island(c, 240, 80, 420, grass, earth);
      for (int i = 0; i < 2; ++i) {
        int x = i == 0 ? 70 : 380;
        c.FillRect(x, 88, x + 24, 180, {110, 116, 130, 255});  // tower
        c.FillRect(x - 4, 180, x + 28, 192, {60, 62, 70, 255});
        // The offsets differ because x is the tower's left edge: both bullets end up 36 pixels
        // from the tower's inner side.
        c.FillCircle(float(x + (i == 0 ? 60 : -36)), 170, 5, {255, 90, 30, 255});  // a bullet
      }
      c.FillRect(205, 88, 275, 188, {110, 74, 44, 255});  // door frame
      c.FillRect(213, 88, 267, 178, {80, 230, 140, 255});
      for (int i = 0; i < 3; ++i) c.FillRect(140 + i * 90, 88, 162 + i * 90, 110, {176, 122, 62, 255});  // crates
      break;
    case Motif::Rewards:
      Island(c, 240, 80, 360, grass, earth);
      for (int i = 0; i < 9; ++i)
        c.FillCircle(120.0f + (i % 5) * 22, 100.0f + (i / 5) * 14 + (i % 2) * 5, 10, {255, 205, 50, 255});
      for (int i = 0; i < 5; ++i) c.FillCircle(320.0f + i * 20, 105.0f + (i % 2) * 8, 8, {150, 170, 255, 255});
      break;
  }
  // A frame.
  c.FillRect(0, 0, w, 4, {40, 30, 20, 255});
  c.FillRect(0, h - 4, w, h, {40, 30, 20, 255});
  c.FillRect(0, 0, 4, h, {40, 30, 20, 255});
  c.FillRect(w - 4, 0, w, h, {40, 30, 20, 255});
  return c.ToSprite(100.0f);
}

// A padlock for the shop's locked cards: a shackle over a gold body with a
// keyhole.
std::shared_ptr<Sprite> Padlock() {
  const int w = 48, h = 56;
  Canvas2D c("Padlock", w, h);
  const Color32 steel{190, 195, 205, 255}, body{235, 185, 50, 255}, dark{60, 40, 10, 255};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float d = std::hypot(x + 0.5f - 24.0f, y + 0.5f - 32.0f);
      // Only the upper half of the ring is kept; the body is painted later and hides its ends.
      if (y >= 32 && d >= 10 && d <= 16) c.Put(x, y, steel);
    }
  c.FillRect(14, 32, 18, 36, steel);
  c.FillRect(30, 32, 34, 36, steel);
  c.FillRect(6, 4, 42, 34, dark);
  c.FillRect(8, 6, 40, 32, body);
  c.FillCircle(24, 22, 4, dark);
  c.FillRect(22, 11, 26, 21, dark);
  return c.ToSprite(100.0f);
}

CampaignAssets Make() {
  CampaignAssets a;
  for (int k = 0; k < CampaignAssets::kCharacterCount; ++k) {
    CharacterModel m;
    // kNames needs an entry for each character: raising the count without adding names leaves null
    // pointers here.
    m.name = kNames[k];
    m.boxes = CharacterBoxes(k);
    m.mesh = BoxesMesh("Character" + std::to_string(k), m.boxes);
    m.material = std::make_shared<Material>();
    m.material->name = "Character";
    m.preview = Preview("CharacterPreview" + std::to_string(k), m.boxes);
    // Needs the boxes and the name, and appends to the parts, so it runs once per model and before
    // the move below.
    SplitParts(m);
    a.characters.push_back(std::move(m));
  }
  a.mapSpots = {{-15.0f, -1.5f}, {-5.0f, 2.0f}, {5.0f, -2.0f}, {15.0f, 1.5f}};
  a.map = MapPicture(a.mapSpots);
  // The locked icon and the star strips are painted once and shared by all levels; only the
  // numbered icon differs.
  auto locked = LevelIcon(0, true);
  auto one = StarStrip(1), two = StarStrip(2), three = StarStrip(3);
  for (int i = 1; i <= CampaignAssets::kMapLevels; ++i)
    a.levelPictures.push_back({LevelIcon(i, false), locked, one, two, three});
  a.noStars = StarStrip(0);
  a.padlock = Padlock();
  a.storyPictures = {{StoryPicture(Motif::Cores, 1), StoryPicture(Motif::Storm, 2), StoryPicture(Motif::House, 3)},
                     {StoryPicture(Motif::Doors, 4), StoryPicture(Motif::Rewards, 5)}};
  a.flatMaterial = std::make_shared<Material>();
  a.flatMaterial->name = "LevelBox";
  return a;
}

}  // namespace

const CampaignAssets& Campaign() {
  // A function-local static is initialised once, even with several threads calling. The first call
  // bears the whole cost of painting, so make it where a pause does not matter.
  static const CampaignAssets assets = Make();
  return assets;
}

}  // namespace bh::content
