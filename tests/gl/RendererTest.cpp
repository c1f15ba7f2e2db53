// Real frames drawn through the GL renderer and read back.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "content/assets/GameAssets.h"
#include "content/behaviours/SandboxSky.h"
#include "content/scenes/SandboxScene.h"
#include "gl/GlTestContext.h"
#include "gl/PixelProbe.h"
#include "gl/SmallSandbox.h"
#include "platform/backends/gl/GlFont.h"
#include "platform/backends/gl/GlRenderer.h"
#include "player/PauseMenu.h"
#include "player/PlayerController.h"
#include "support/TestSupport.h"
#include "world/Chunk.h"
#include "world/World.h"

namespace bh {
namespace {

// Draws small scenes through the GL renderer, reads the finished frame back and judges it by
// sampled colours and pixel counts. A test places objects in the engine and calls Frame, which
// replaces the pixel array and its size; the probes then read that array, so they describe the
// latest frame and not later changes to the scene. Row zero is the bottom of the image. The chunk
// tests add a sandbox world on top of the same fixture, while the window and font tests need only
// a GL context. Sampled colours are floats from 0 to 1, raw pixels are bytes.
struct Rgb {
  float r, g, b;
  float lum() const { return 0.299f * r + 0.587f * g + 0.114f * b; }
};

class RenderTest : public test::GlFrameTest {
 protected:
  // Advances the engine by a sixtieth of a second, draws, then reads back, in that order, so a
  // change made since the last call shows in the new pixels. ReadPixels also fills w and h, which
  // are 0 until the first call; the probes need them set.
  void Frame() {
    engine.Step(1.0f / 60.0f);
    renderer->Render(engine);
    pixels = renderer->ReadPixels(w, h);
  }
  // Averages the 3 x 3 block around the point, which evens out single-pixel noise. Coordinates are
  // clamped to the frame, so border pixels weigh more: at (0, 0) the corner pixel is counted four
  // times, and n is still 9.
  Rgb At(int x, int y) const {
    Rgb s{0, 0, 0};
    int n = 0;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        int xx = std::clamp(x + dx, 0, w - 1), yy = std::clamp(y + dy, 0, h - 1);
        const Color32& c = pixels[size_t(yy * w + xx)];
        s.r += c.r / 255.0f;
        s.g += c.g / 255.0f;
        s.b += c.b / 255.0f;
        ++n;
      }
    return {s.r / n, s.g / n, s.b / n};
  }
  // Uses the main camera as it stands now, so it must not have moved since the last Frame. The
  // depth check does not stop the test, and a point off the screen reads the nearest edge pixels
  // because At clamps.
  Rgb AtWorld(Vector3 p) const {
    Vector3 s = Camera::main()->WorldToScreenPoint(p);
    EXPECT_GT(s.z, 0) << "point behind the camera";
    return At(int(s.x), int(s.y));
  }
  Rect Project(Vector3 mn, Vector3 mx) const { return test::ProjectBox(mn, mx, w, h); }
  // Counts over a half-open range with bounds cut to whole pixels: {10, 10, 30, 40} covers x 10 to
  // 39 and y 10 to 49, 1200 pixels. Unlike At it does not clamp, so the rect must lie inside the
  // frame.
  int CountIn(Rect r, const std::function<bool(const Color32&)>& pred) const {
    int n = 0;
    for (int y = int(r.y); y < int(r.y + r.height); ++y)
      for (int x = int(r.x); x < int(r.x + r.width); ++x) n += pred(pixels[size_t(y * w + x)]) ? 1 : 0;
    return n;
  }
  // The black background lets the tests treat a bright pixel as something drawn. The object is
  // returned, not the camera, so callers fetch the component when they need its size.
  GameObject& Cam(Vector3 pos, bool ortho = false) {
    GameObject& c = engine.CreateObject("cam");
    c.transform().localPosition = pos;
    auto& cam = c.AddComponent<Camera>();
    cam.backgroundColor = Color::black();
    cam.orthographic = ortho;
    return c;
  }

  // Row by row from the bottom, indexed y * w + x. Overwritten by the next Frame, so a test that
  // compares two frames must keep a copy.
  std::vector<Color32> pixels;
  int w = 0, h = 0;
};

TEST_F(RenderTest, InterfaceDrawsImagesAndTextInTheirRectsAndHidesHiddenPanels) {
  Cam({0, 0, -10});
  auto rect = [&](GameObject& o, Vector2 anchor, Vector2 pos, Vector2 size) {
    auto& rt = o.AddComponent<RectTransform>();
    // With both anchors and the pivot at the same spot, the position is the offset of that corner
    // or centre from the same spot of the parent, and sizeDelta is the full size.
    rt.anchorMin = rt.anchorMax = rt.pivot = anchor;
    rt.SetAnchoredPosition(pos);
    rt.sizeDelta = size;
  };
  GameObject& canvas = engine.CreateObject("Canvas");
  canvas.AddComponent<Canvas>();
  auto& scaler = canvas.AddComponent<CanvasScaler>();
  scaler.scaleFactor = 2.0f;
  GameObject& red = engine.CreateObject("Red");
  red.transform().SetParent(&canvas.transform(), false);
  rect(red, {0, 0}, {5, 5}, {30, 20});  // 10..70 x 10..50 after scaling
  red.AddComponent<Image>().color = {1, 0, 0, 1};
  GameObject& label = engine.CreateObject("Label");
  label.transform().SetParent(&canvas.transform(), false);
  // Scaled by 2, the top edge lies 10 pixels below the top of the frame and the bottom edge 50
  // below it, which gives the h - 50 in textRect.
  rect(label, {0, 1}, {5, -5}, {100, 20});  // top left, 200 x 40 pixels
  auto& text = label.AddComponent<Text>();
  text.text = "HELLO";
  text.fontSize = 12;
  text.alignment = TextAnchor::UpperLeft;
  GameObject& panel = engine.CreateObject("Panel");
  panel.transform().SetParent(&canvas.transform(), false);
  rect(panel, {0.5f, 0.5f}, {0, 0}, {1000, 1000});
  GameObject& green = engine.CreateObject("Green");
  green.transform().SetParent(&panel.transform(), false);
  rect(green, {0.5f, 0.5f}, {0, 0}, {1000, 1000});
  green.AddComponent<Image>().color = {0, 1, 0, 1};
  panel.SetActive(false);
  GameObject& top = engine.CreateObject("Top");
  auto& topCanvas = top.AddComponent<Canvas>();
  topCanvas.sortingOrder = 5;
  // This canvas has no scaler, so the numbers are pixels: x 40 to 80, y 10 to 50. Of the red
  // image's 10 to 70 that leaves x 10 to 40 in view, the 30 * 40 checked below.
  rect(top, {0, 0}, {40, 10}, {40, 40});  // overlaps the red image's right half
  top.AddComponent<Image>().color = {0, 0, 1, 1};
  Frame();

  auto isRed = [](const Color32& c) { return c.r > 200 && c.g < 50 && c.b < 50; };
  auto isBlue = [](const Color32& c) { return c.b > 200 && c.r < 50; };
  auto isGreen = [](const Color32& c) { return c.g > 200 && c.r < 50 && c.b < 50; };
  auto isWhite = [](const Color32& c) { return c.r > 120 && c.g > 120 && c.b > 120; };
  EXPECT_EQ(CountIn({10, 10, 30, 40}, isRed), 30 * 40);
  EXPECT_EQ(CountIn({40, 10, 40, 40}, isBlue), 40 * 40);
  // The same count over the whole frame as in the rect means that no red pixel lies outside it.
  // The white check further down works the same way for the text.
  EXPECT_EQ(CountIn({0, 0, float(w), float(h)}, isRed), 30 * 40);
  EXPECT_EQ(CountIn({0, 0, float(w), float(h)}, isGreen), 0);
  Rect textRect{10, float(h - 50), 200, 40};
  int inText = CountIn(textRect, isWhite);
  EXPECT_GT(inText, 40);
  EXPECT_EQ(CountIn({0, 0, float(w), float(h)}, isWhite), inText);

  // The green image itself was never switched off, only its parent, so this one call must bring it
  // back.
  panel.SetActive(true);
  Frame();
  EXPECT_GT(CountIn({0, 0, float(w), float(h)}, isGreen), w * h / 2);
}

TEST_F(RenderTest, TextWrapsInsideItsRectAndDrawsChineseWhereAFontHasIt) {
  Cam({0, 0, -10});
  GameObject& canvas = engine.CreateObject("Canvas");
  canvas.AddComponent<Canvas>();
  auto label = [&](const std::string& s, Vector2 pos) -> Text& {
    GameObject& o = engine.CreateObject("Label");
    o.transform().SetParent(&canvas.transform(), false);
    auto& rt = o.AddComponent<RectTransform>();
    rt.anchorMin = rt.anchorMax = rt.pivot = {0, 0};
    rt.SetAnchoredPosition(pos);
    rt.sizeDelta = {120, 100};
    auto& t = o.AddComponent<Text>();
    t.text = s;
    t.fontSize = 16;
    t.alignment = TextAnchor::UpperLeft;
    return t;
  };
  label("the quick brown fox jumps over the lazy dog", {10, 10});
  Text& chinese = label("显示插屏", {160, 10});
  // Over black this blends to about 127 red and green with no blue, which is why the checks below
  // look for red above 30 with blue under 20, and for nothing above 140.
  chinese.color = {1, 1, 0, 0.5f};  // half transparent yellow
  Frame();
  auto lit = [](const Color32& c) { return c.r > 60; };
  Rect box{10, 10, 120, 100};
  int inside = CountIn(box, lit);
  EXPECT_GT(inside, 100);
  // The strip stops at x 150, short of the second label at 160, which is lit in red too and would
  // spoil the count.
  EXPECT_EQ(CountIn({0, 0, 150, float(h)}, lit), inside);  // nothing spills to the right
  int rowsLit = 0;
  // Tests the box's 100 rows one at a time, so rows between lines of text do not count. A single
  // line at size 16 could not light more than 36 of them.
  for (int y = 10; y < 110; ++y) rowsLit += CountIn({10, float(y), 120, 1}, lit) > 0 ? 1 : 0;
  EXPECT_GT(rowsLit, 3 * 12);  // several lines, not one
  bool haveCjk = std::ifstream("/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf").good() ||
                 std::ifstream("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc").good();
  // Skips only here, so the wrapping checks above still run on a machine without such a font.
  if (!haveCjk) GTEST_SKIP() << "no font with Chinese glyphs installed (fonts-droid-fallback)";
  int cjk = CountIn({160, 10, 120, 100}, [](const Color32& c) { return c.r > 30 && c.b < 20; });
  EXPECT_GT(cjk, 60);
  // Alpha 0.5 over black: at most half brightness.
  EXPECT_EQ(CountIn({160, 10, 120, 100}, [](const Color32& c) { return c.r > 140; }), 0);
}

// The fallback font is megabytes: read when a glyph the main font lacks is
// first asked for, not for a screen of Latin text.
// The start hands memory back to the heap there, for the context to use.
TEST(GlWindowTest, TheHookBeforeTheContextRunsOnceWithNoContextYet) {
  if (!test::TestGlWindow()) GTEST_SKIP() << "no OpenGL context on this machine";
  // The count belongs to the shared test window, so it must stay 1 however many tests have used
  // that window before this one.
  EXPECT_EQ(test::TestBeforeContext().calls, 1);
  EXPECT_FALSE(test::TestBeforeContext().contextCurrent);
  EXPECT_NE(SDL_GL_GetCurrentContext(), nullptr);
}

TEST(GlFontTest, TheFallbackFontIsReadForTheFirstGlyphOnlyItHas) {
  BH_REQUIRE_GL(window);
  Log log;
  // A font object of its own, so the count of fonts read starts fresh and does not depend on what
  // the renderer has drawn. The order below matters: Latin text first, then the glyphs that need
  // the second file, then a repeat that must not read it again.
  gl::GlFont font(log);
  ASSERT_TRUE(font.ok());
  EXPECT_GT(font.Measure("Blockhaven: 1-4, Tab and Return", 22), 100.0f);
  EXPECT_EQ(font.fontsRead(), 1u);
  if (!std::ifstream("/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf").good())
    GTEST_SKIP() << "no fallback font installed (fonts-droid-fallback)";
  EXPECT_GT(font.Measure("显示插屏", 20), 40.0f);
  EXPECT_EQ(font.fontsRead(), 2u);
  font.Measure("显示 again", 20);
  EXPECT_EQ(font.fontsRead(), 2u);
}

TEST_F(RenderTest, MeshesUploadOnceAndAgainOnlyWhenRebuilt) {
  Cam({0, 0, -5});
  GameObject& box = engine.CreateObject("box");
  auto& mf = box.AddComponent<MeshFilter>();
  BuildPrimitive(*mf.mesh, PrimitiveShape::Cube);
  box.AddComponent<MeshRenderer>();
  Frame();
  // The upload counter runs on from frame to frame, so the later checks are relative to this first
  // value.
  long after1 = renderer->meshCache().uploads;
  EXPECT_EQ(after1, 1);
  Frame();
  Frame();
  EXPECT_EQ(renderer->meshCache().uploads, after1);
  // The vertices stay the same; marking the mesh as changed is enough to have it sent again.
  mf.mesh->MarkChanged();
  Frame();
  EXPECT_EQ(renderer->meshCache().uploads, after1 + 1);
  // A replaced mesh (as a rebuilt chunk gets) is a new upload.
  mf.mesh = std::make_shared<Mesh>();
  BuildPrimitive(*mf.mesh, PrimitiveShape::Cube);
  Frame();
  EXPECT_EQ(renderer->meshCache().uploads, after1 + 2);
}

TEST_F(RenderTest, CulledMeshesAreNotDrawnAndFrontFacesFaceTheCamera) {
  GameObject& cam = Cam({0, 0, -10}, true);
  // This is half the view height: 10 units in all, so a quad scaled to 2 should cover a fifth of
  // the rows.
  cam.GetComponent<Camera>()->orthographicSize = 5;
  auto quad = [&](Vector3 at, Vector3 euler) {
    GameObject& q = engine.CreateObject("quad");
    q.transform().localPosition = at;
    q.transform().localScale = {2, 2, 2};
    q.transform().SetLocalEulerAngles(euler);
    BuildPrimitive(*q.AddComponent<MeshFilter>().mesh, PrimitiveShape::Quad);
    q.AddComponent<MeshRenderer>().material->kind = MaterialKind::Unlit;
    return &q;
  };
  quad({0, 0, 0}, {0, 0, 0});
  GameObject* behind = quad({0, 0, -20}, {0, 0, 0});  // behind the camera
  GameObject* away = quad({3, 0, 0}, {0, 180, 0});    // shows its back: culled by winding
  Frame();
  // Only the quad behind the camera counts here. The turned one is inside the view, so it is not
  // culled as a mesh; its faces are dropped by their winding, which the dark pixel at its centre
  // shows.
  EXPECT_EQ(renderer->stats().meshesCulled, 1);
  (void)behind;
  // The front quad spans 2 of the 10 units of view height.
  int white = 0;
  for (int y = 0; y < h; ++y) white += pixels[size_t(y * w + w / 2)].r > 200 ? 1 : 0;
  EXPECT_NEAR(white, h / 5, 2);
  Vector3 s = engine.FindObjectOfType<Camera>()->WorldToScreenPoint(away->transform().position());
  EXPECT_LT(At(int(s.x), int(s.y)).r, 0.05f);
}

TEST_F(RenderTest, TransparentMaterialsBlendAndFogFadesFarObjects) {
  Cam({0, 0, -10}, true).GetComponent<Camera>()->orthographicSize = 5;
  auto quad = [&](Vector3 at, Color color, MaterialKind kind) -> Material& {
    GameObject& q = engine.CreateObject("quad");
    q.transform().localPosition = at;
    q.transform().localScale = {4, 4, 1};
    BuildPrimitive(*q.AddComponent<MeshFilter>().mesh, PrimitiveShape::Quad);
    auto& m = *q.AddComponent<MeshRenderer>().material;
    m.kind = kind;
    m.color = color;
    return m;
  };
  quad({-2.5f, 0, 5}, {0, 0, 1, 1}, MaterialKind::Unlit);           // blue behind
  quad({-2.5f, 0, 0}, {1, 0, 0, 0.5f}, MaterialKind::Transparent);  // half red in front
  // The samples at a quarter and three quarters of the width fall at 2.5 times the aspect ratio
  // left and right of the centre. Quads spanning 0.5 to 4.5 units there are hit as long as the
  // aspect ratio is at most 1.8.
  Material& far = quad({2.5f, 0, 150}, {1, 1, 1, 1}, MaterialKind::Unlit);
  far.fog = true;
  // The far quad is 160 units from the camera at z -10, so the clip plane has to lie beyond that
  // or there would be nothing to fog.
  engine.FindObjectOfType<Camera>()->farClipPlane = 500;
  GetRenderSettings().fog = true;
  GetRenderSettings().fogColor = {0, 1, 0, 1};
  GetRenderSettings().fogDensity = 0.02f;
  Frame();
  Rgb mixed = At(w / 4, h / 2);
  EXPECT_NEAR(mixed.r, 0.5f, 0.03f);
  EXPECT_NEAR(mixed.b, 0.5f, 0.03f);
  Rgb fogged = At(3 * w / 4, h / 2);
  EXPECT_GT(fogged.g, 0.9f);
  EXPECT_LT(fogged.r, 0.1f);  // white at 160 units is all fog at this density
  // Only the global switch changes; the material keeps its own fog flag, and the quad must still
  // come back white.
  GetRenderSettings().fog = false;
  Frame();
  EXPECT_GT(At(3 * w / 4, h / 2).r, 0.95f);
}

TEST_F(RenderTest, WireframeReticleDrawsOnlyTheCubeOutline) {
  Cam({0, 0, -4});
  GameObject& ret = engine.CreateObject("retDel");
  BuildPrimitive(*ret.AddComponent<MeshFilter>().mesh, PrimitiveShape::Cube);
  // A copy, so that turning it white does not recolour the shared reticle material.
  auto mat = std::make_shared<Material>(*assets::Assets().reticleMat);
  mat->color = Color::white();
  ret.AddComponent<MeshRenderer>().material = mat;
  Frame();
  Rect r = Project({-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f});
  int lit = CountIn(r, [](const Color32& c) { return c.r > 128; });
  EXPECT_GT(lit, int(r.width));                    // at least the edges
  EXPECT_LT(lit, int(r.width * r.height * 0.2f));  // but not the faces
  // The camera looks straight at the middle of the front face. A filled face would light this
  // point, and so would the diagonal between a face's two triangles.
  EXPECT_LT(At(w / 2, h / 2).r, 0.05f);
}

TEST_F(RenderTest, ParticleBurstFliesFallsAndEnds) {
  Cam({0, 0, -4});
  engine.BeginConstruction();
  GameObject& b = engine.CreateObject("particles");
  auto& ps = b.AddComponent<ParticleSystem>();
  ps.burstCount = 30;
  ps.startLifetime = 0.5f;
  ps.duration = 0.05f;
  ps.startSize = 0.15f;
  auto& r = b.AddComponent<Renderer>();
  r.material = std::make_shared<Material>(*assets::Assets().particleMat);
  r.material->mainTexture = assets::Assets().particleTextures[1];
  engine.EndConstruction();
  // Where the lit pixels are: their mean height and how far they spread.
  struct Spot {
    float meanY = 0, spread = 0;
  };
  // Goes over the frame twice: first for the centre of the lit pixels, then for their root mean
  // square distance from it. With nothing lit it returns zeros instead of dividing by zero.
  auto lit = [&] {
    double sy = 0, sx = 0, n = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (const Color32& c = pixels[size_t(y * w + x)]; c.r + c.g + c.b > 60) sx += x, sy += y, ++n;
    Spot s;
    if (n == 0) return s;
    s.meanY = float(sy / n);
    double var = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (const Color32& c = pixels[size_t(y * w + x)]; c.r + c.g + c.b > 60)
          var += (x - sx / n) * (x - sx / n) + (y - sy / n) * (y - sy / n);
    s.spread = float(std::sqrt(var / n));
    return s;
  };
  Frame();
  EXPECT_EQ(renderer->stats().particlesDrawn, 30);
  EXPECT_GT(CountIn({0, 0, float(w), float(h)}, [](const Color32& c) { return c.r + c.g + c.b > 60; }), 50);
  Spot start = lit();
  for (int i = 0; i < 15; ++i) Frame();
  // Must stop the test: with no particles left the mean height would be 0, and the check for
  // falling would pass without anything having fallen.
  ASSERT_GT(renderer->stats().particlesDrawn, 0);
  Spot later = lit();
  EXPECT_GT(later.spread, start.spread * 1.5f) << "the burst flies apart";
  EXPECT_LT(later.meanY, start.meanY - 2.0f) << "and falls (rows count upwards)";
  // With the 16 frames before, this makes 41, about 0.68 seconds, past the 0.05 of emission plus
  // the 0.5 of lifetime.
  for (int i = 0; i < 25; ++i) Frame();
  EXPECT_FALSE(ps.IsAlive());
  EXPECT_EQ(renderer->stats().particlesDrawn, 0);
  EXPECT_EQ(CountIn({0, 0, float(w), float(h)}, [](const Color32& c) { return c.r + c.g + c.b > 60; }), 0);
}

TEST_F(RenderTest, SpritesDrawInTheWorldAtTheirSize) {
  Cam({0, 0, -10}, true).GetComponent<Camera>()->orthographicSize = 5;
  GameObject& s = engine.CreateObject("sign");
  auto& sr = s.AddComponent<SpriteRenderer>();
  sr.sprite = assets::Assets().whiteSprite;  // 4 x 4 pixels
  // Copied before the size is changed, since the asset's sprite is shared. At 2 pixels per unit
  // its 4 pixels make 2 units, a fifth of the 10 units in view.
  sr.sprite = std::make_shared<Sprite>(*sr.sprite);
  sr.sprite->pixelsPerUnit = 2;  // 2 x 2 units
  sr.color = {0, 1, 0, 1};
  Frame();
  int green = 0;
  for (int y = 0; y < h; ++y) green += pixels[size_t(y * w + w / 2)].g > 200 ? 1 : 0;
  EXPECT_NEAR(green, h / 5, 2);
}

// The world's own chunk meshes, on a patch laid out in a small sandbox: a
// platform of stone, soil and grass (its front face at z 19, its top at
// y 43), a stone roof over part of it, a cube of leaves and a stone pillar,
// seen from a still camera above and in front.
class ChunkRenderTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    // The world pointer is still null in this case, so nothing below may run.
    if (NotReady()) return;
    world = test::StartSmallSandbox(engine, dir.path());
    ASSERT_NE(world, nullptr) << "the sandbox never started";
    GameObject* player = engine.FindWithTag("Player");
    // With the controller off, the position and angles set here hold still, so world points
    // project to the same pixels from frame to frame.
    player->GetComponent<PlayerController>()->SetEnabled(false);
    player->transform().SetPosition({28, 48.9f, 8});
    player->transform().SetLocalEulerAngles({0, 0, 0});
    Camera::main()->transform().SetLocalEulerAngles({34, 0, 0});
    for (int x = 0; x < 64; ++x)
      for (int z = 0; z < 64; ++z)
        for (int y = 38; y < 64; ++y) world->TrySetBlock(x, y, z, 0);
    // Both corners are included. A block at (x, y, z) fills x to x + 1, y to y + 1 and z - 1 to z:
    // the leaves from (22, 44, 29) to (26, 47, 33) take up the box from (22, 44, 28) to (27, 48,
    // 33), which the leaves test projects.
    auto fill = [&](Vector3Int mn, Vector3Int mx, uint8_t id) {
      for (int x = mn.x; x <= mx.x; ++x)
        for (int y = mn.y; y <= mx.y; ++y)
          for (int z = mn.z; z <= mx.z; ++z) world->TrySetBlock(x, y, z, id);
    };
    fill({20, 38, 20}, {36, 40, 36}, 3);   // stone
    fill({20, 41, 20}, {36, 41, 36}, 1);   // soil
    fill({20, 42, 20}, {36, 42, 36}, 2);   // grass
    fill({30, 47, 26}, {33, 47, 29}, 3);   // roof
    fill({22, 44, 29}, {26, 47, 33}, 14);  // leaves
    fill({34, 43, 30}, {34, 49, 30}, 3);   // pillar
    // Load the chunks around the patch before Rebuild, which passes over grid entries that hold no
    // chunk.
    for (int cx = 0; cx < 4; ++cx)
      for (int cy = 2; cy < 4; ++cy)
        for (int cz = 0; cz < 4; ++cz) world->ForceLoadChunkAt(cx, cy, cz);
    Rebuild();
    // Past the quarter second in which the chunks just made fade in.
    engine.RunFor(0.4);
  }
  void TearDown() override { RenderTest::TearDown(); }
  // Runs after all the block edits, so that the meshes are made from the finished layout. The grid
  // is square in plan, so worldWidth bounds z as well as x.
  void Rebuild() {
    for (int x = 0; x < world->worldWidth; ++x)
      for (int y = 0; y < world->worldHeight; ++y)
        for (int z = 0; z < world->worldWidth; ++z)
          if (Chunk* c = world->chunks(x, y, z).get()) c->Regenerate();
  }
  // Moves one step on, from Fancy to Insane and from there to Fast. The half second outlasts the
  // fade-in of remade chunks. It draws nothing, so pixels keeps the old mode's image until the
  // next Frame.
  void NextMode() {
    PauseMenu::pauseMenu->ChangeGraphicsMode();
    engine.RunFor(0.5);
  }

  // A member, so the directory handed to the sandbox outlives TearDown.
  test::TempDir dir;
  World* world = nullptr;
};

TEST_F(ChunkRenderTest, GrassChunkShowsItsTilesAndFaceShading) {
  Frame();
  // World points are projected in the engine's screen size but looked up in the frame read back,
  // so the two must agree.
  ASSERT_EQ(w, engine.screen.width);
  Rgb top = AtWorld({28.5f, 43.0f, 23.5f});        // grass top of a front cell
  Rgb fringe = AtWorld({28.5f, 42.92f, 19.0f});    // top of the grass side tile
  Rgb grassSide = AtWorld({28.5f, 42.3f, 19.0f});  // soil part of the grass side tile
  Rgb soil = AtWorld({28.5f, 41.5f, 19.0f});
  Rgb stone = AtWorld({28.5f, 40.5f, 19.0f});
  EXPECT_GT(top.g, top.r * 1.2f);
  EXPECT_GT(top.g, top.b * 1.5f);
  EXPECT_GT(fringe.g, fringe.r);
  for (Rgb brown : {grassSide, soil}) {
    EXPECT_GT(brown.r, brown.g);
    EXPECT_GT(brown.g, brown.b);
  }
  EXPECT_NEAR(stone.r, stone.g, 0.08f);
  EXPECT_NEAR(stone.g, stone.b, 0.08f);
  // Side faces carry a darker face colour than tops; a cell under the roof is
  // darkened by the shade colour.
  EXPECT_LT(fringe.lum(), top.lum());
  // Both points are on grass tops at the same x. The roof spans z 25 to 29, so z 27.5 is under it
  // and z 23.5 is open; the same tile in both leaves the shade as the difference.
  EXPECT_LT(AtWorld({31.5f, 43.0f, 27.5f}).lum(), 0.85f * AtWorld({31.5f, 43.0f, 23.5f}).lum());
}

TEST_F(ChunkRenderTest, LeavesAreOpaqueInFastAndCutOutInFancy) {
  ASSERT_EQ(world->gMode, GraphicsMode::Fancy);
  Frame();
  // Copied because the Frame in Fast mode below overwrites pixels.
  std::vector<Color32> fancy = pixels;
  NextMode();  // Insane
  NextMode();  // Fast
  ASSERT_EQ(world->gMode, GraphicsMode::Fast);
  Frame();
  Rect canopy = Project({22, 44, 28}, {27, 48, 33});
  ASSERT_GT(canopy.width * canopy.height, 100);
  auto differs = [&](Rect r) { return test::DifferingPixels(fancy, pixels, w, r); };
  EXPECT_GT(differs(canopy), int(0.15f * canopy.width * canopy.height));
  // The ground in front of the tree is the same in both modes.
  Rect front = Project({26, 43, 20}, {27, 43, 21});
  // An empty rect would have no differing pixels either, so its size is checked before the zero
  // below can mean anything.
  ASSERT_GT(front.width * front.height, 4);
  EXPECT_EQ(differs(front), 0);
}

TEST_F(ChunkRenderTest, InsaneModeShadowsACellInTheSunShadow) {
  // The sandbox's far fog would wash out the shadow this test looks for; a
  // light fog keeps what is measured the shadow itself.
  World::currentWorld->gameObject().GetComponent<content::SandboxSky>()->SetEnabled(false);
  GetRenderSettings().fogDensity = RenderSettings{}.fogDensity;
  Frame();
  EXPECT_FALSE(renderer->stats().shadowPass);
  Vector3 sunForward = engine.Find("Sun")->transform().forward();
  Vector3 pillarTop{34.5f, 50.0f, 29.5f}, base{34.5f, 43.0f, 29.5f};
  // Follows the sunlight from the pillar's top down to the ground at y 43. The drop is 7, so with
  // a sunForward.y of -0.5 the factor is -7 / -0.5 = 14. The sun must point downwards for this to
  // land ahead of the light.
  Vector3 tip = pillarTop + sunForward * ((43.0f - pillarTop.y) / sunForward.y);
  // Halfway between the pillar's foot and the shadow's tip, well away from both ends.
  Vector3 inShadow = (base + tip) * 0.5f;
  Vector3 open{26.5f, 43.0f, 22.5f};
  // Sampled now, before the mode changes, because AtWorld reads whatever frame came last. The
  // later checks compare the same two points, so differences in the ground's own colour cancel
  // out.
  Rgb fancyShadow = AtWorld(inShadow), fancyOpen = AtWorld(open);
  NextMode();
  ASSERT_EQ(world->gMode, GraphicsMode::Insane);
  Frame();
  EXPECT_TRUE(renderer->stats().shadowPass);
  EXPECT_LT(AtWorld(inShadow).lum(), 0.75f * fancyShadow.lum());
  EXPECT_GT(AtWorld(open).lum(), 0.85f * fancyOpen.lum());
}

}  // namespace
}  // namespace bh
