// The camera effects, the sky and soft shadows, seen in real frames drawn
// through the GL renderer on small fixed scenes.
#include <gtest/gtest.h>

#include <cmath>

#include "gl/GlTestContext.h"
#include "gl/PixelProbe.h"
#include "platform/backends/gl/GlRenderer.h"

namespace bh {
namespace {

// Weighs the stored bytes as they are, with no conversion to linear light: white gives 1, pure red
// 0.299. The thresholds in the tests below are on this scale.
float Lum(const Color32& c) { return (0.299f * c.r + 0.587f * c.g + 0.114f * c.b) / 255.0f; }

// A scene with one camera at the origin looking along +z, three camera effects that start switched
// off, and one light. A test adds boxes, draws a reference frame, switches something on, draws
// again and compares the same screen rects in both frames. The raw pointers refer to objects the
// engine owns, so they last only as long as those objects do.
class PostEffectsTest : public test::GlFrameTest {
 protected:
  void SetUp() override {
    GlFrameTest::SetUp();
    // A skip or a fatal failure in the base SetUp returns from that function alone, and the
    // renderer may then be null. The test bodies need no such check, because gtest does not run
    // them after a skipped or fatally failed SetUp.
    if (NotReady()) return;
    // The settings are shared by the whole process. The base SetUp has just reset them, so this
    // change must come after it, and the base TearDown undoes it.
    GetRenderSettings().sunDisc = false;  // tests that want the sun turn it on
    camObj = &engine.CreateObject("cam");
    cam = &camObj->AddComponent<Camera>();
    // Black where nothing is drawn: the stripe, sun disc and fade tests count on uncovered pixels
    // having no brightness.
    cam->backgroundColor = Color::black();
    cam->farClipPlane = 200;
    for (const char* name : {"bloom", "motionBlur", "ambientOcclusion"}) {
      auto& e = camObj->AddComponent<CameraEffect>();
      e.effectName = name;
      e.enabled = false;
    }
    sunObj = &engine.CreateObject("Sun");
    sun = &sunObj->AddComponent<Light>();
  }

  CameraEffect& Effect(const char* name) {
    for (CameraEffect* e : camObj->GetComponents<CameraEffect>())
      if (e->effectName == name) return *e;
    // An unknown name ends the test with an exception instead of handing back some other effect.
    throw std::runtime_error(name);
  }
  // Switches on the named effect and switches off the others. Null switches them all off; the test
  // of name comes first so that a null pointer is not compared with a string.
  void Only(const char* name) {
    for (CameraEffect* e : camObj->GetComponents<CameraEffect>()) e->enabled = name && e->effectName == name;
  }
  // Steps the engine before drawing, so changes made by the test are in the picture. The frame is
  // kept in pixels for Px and also returned as a copy, which stays valid for comparison after
  // later frames. It sets w and h too, so rects built from them need a frame drawn first.
  std::vector<Color32> Frame(float dt = 1.0f / 60.0f) {
    engine.Step(dt);
    renderer->Render(engine);
    return pixels = renderer->ReadPixels(w, h);
  }
  // A box from mn to mx with a material of its own.
  GameObject& Box(Vector3 mn, Vector3 mx, Color color, MaterialKind kind = MaterialKind::Opaque) {
    GameObject& o = engine.CreateObject("box");
    // The cube is scaled about its middle: corners (-3, -1, -3) and (3, 0, 3) give position (0,
    // -0.5, 0) and scale (6, 1, 6). mx must be the larger corner on each axis.
    o.transform().localPosition = (mn + mx) * 0.5f;
    o.transform().localScale = mx - mn;
    BuildPrimitive(*o.AddComponent<MeshFilter>().mesh, PrimitiveShape::Cube);
    auto& r = o.AddComponent<MeshRenderer>();
    // A material for each box, so that changing one box's colour or kind leaves the others alone.
    r.material = std::make_shared<Material>();
    r.material->color = color;
    r.material->kind = kind;
    r.material->receivesShadows = true;
    return o;
  }
  // Row 0 is the bottom of the picture, as in the screen coordinates, so y = h - 1 is the top row.
  // There is no bounds check: callers clamp or pick points known to be on screen.
  const Color32& Px(int x, int y) const { return pixels[size_t(y * w + x)]; }
  // Mean brightness of a rect.
  float Mean(const std::vector<Color32>& px, Rect r) const {
    // The rect's edges are cut to whole pixels and it must lie inside the frame. The sum is a
    // double so that many small terms do not lose precision; a rect holding no pixel gives 0.
    double s = 0;
    int n = 0;
    for (int y = int(r.y); y < int(r.y + r.height); ++y)
      for (int x = int(r.x); x < int(r.x + r.width); ++x, ++n) s += Lum(px[size_t(y * w + x)]);
    return n ? float(s / n) : 0.0f;
  }
  // The brightest minus the darkest pixel, so one stray pixel is enough to raise it, where a mean
  // would hide it. The rect must hold at least one pixel: an empty one gives -2e9, which is below
  // every upper bound.
  float Spread(const std::vector<Color32>& px, Rect r) const {
    float lo = 1e9f, hi = -1e9f;
    for (int y = int(r.y); y < int(r.y + r.height); ++y)
      for (int x = int(r.x); x < int(r.x + r.width); ++x) {
        float l = Lum(px[size_t(y * w + x)]);
        lo = std::min(lo, l), hi = std::max(hi, l);
      }
    return hi - lo;
  }
  // Gives pixels in x and y, and a z that is positive in front of the camera. The x and y can
  // index a frame because SetUp made the engine's screen the size of the window's drawable.
  Vector3 Screen(Vector3 p) const { return cam->WorldToScreenPoint(p); }

  GameObject* camObj = nullptr;
  Camera* cam = nullptr;
  GameObject* sunObj = nullptr;
  Light* sun = nullptr;
  std::vector<Color32> pixels;
  int w = 0, h = 0;
};

TEST_F(PostEffectsTest, EffectsOffLeaveTheFrameAsWithoutTheChainAndRunNothing) {
  camObj->transform().localPosition = {0, 1, -6};
  Box({-3, -1, -3}, {3, 0, 3}, {0.4f, 0.8f, 0.3f, 1});
  Box({-0.5f, 0, -0.5f}, {0.5f, 2, 0.5f}, {0.8f, 0.7f, 0.5f, 1});
  // Fog and soft shadows are on so that the comparison covers more than plain boxes.
  GetRenderSettings().fog = true;
  sun->shadows = LightShadows::Soft;
  std::vector<Color32> withSwitchesOff = Frame();
  EXPECT_FALSE(renderer->postChain().ran().scene);
  // First the effects exist but are disabled, now they are gone altogether: the two pictures must
  // be the same.
  for (CameraEffect* e : camObj->GetComponents<CameraEffect>()) engine.Destroy(*e);
  std::vector<Color32> withoutSwitches = Frame();
  EXPECT_EQ(test::DifferingPixels(withSwitchesOff, withoutSwitches, w, {0, 0, float(w), float(h)}), 0);
  // Stricter than the count above, which lets a pixel's channels differ by up to 30 in total: here
  // red, green and blue must match exactly.
  for (size_t i = 0; i < pixels.size(); ++i)
    ASSERT_TRUE(withSwitchesOff[i].r == withoutSwitches[i].r && withSwitchesOff[i].g == withoutSwitches[i].g &&
                withSwitchesOff[i].b == withoutSwitches[i].b)
        << "pixel " << i;
}

TEST_F(PostEffectsTest, EachSwitchRunsItsOwnPassOnly) {
  camObj->transform().localPosition = {0, 1, -6};
  Box({-3, -1, -3}, {3, 0, 3}, {0.4f, 0.8f, 0.3f, 1});
  struct Case {
    const char* effect;
    // The passes expected to run for that effect. The scene flag is expected in all three cases,
    // since any one effect needs the scene drawn to a target first.
    bool occlusion, bloom, motionBlur;
  } cases[] = {
      {"bloom", false, true, false}, {"motionBlur", false, false, true}, {"ambientOcclusion", true, false, false}};
  for (const Case& c : cases) {
    Only(c.effect);
    Frame();
    const gl::PostRan& ran = renderer->postChain().ran();
    EXPECT_TRUE(ran.scene) << c.effect;
    EXPECT_EQ(ran.occlusion, c.occlusion) << c.effect;
    EXPECT_EQ(ran.bloom, c.bloom) << c.effect;
    EXPECT_EQ(ran.motionBlur, c.motionBlur) << c.effect;
  }
}

TEST_F(PostEffectsTest, BloomBrightensPixelsNextToABrightObjectAndNotFarFromIt) {
  camObj->transform().localPosition = {0, 0, -10};
  Box({-3, -3, 2}, {3, 3, 2.5f}, {0.3f, 0.3f, 0.35f, 1}, MaterialKind::Unlit);  // a dim wall behind
  // Colour values above 1 make this box brighter than white, which is what the glow is drawn from.
  // Unlit keeps the light out of the result.
  Box({-0.3f, -0.3f, 0}, {0.3f, 0.3f, 0.6f}, {6, 5, 4, 1}, MaterialKind::Unlit);
  Effect("bloom").bloom.flareIntensity = 0;  // the glow alone
  std::vector<Color32> off = Frame();
  Only("bloom");
  std::vector<Color32> on = Frame();
  // The middle of the box's front face, which lies at z 0. The two rects are placed from it in
  // pixels, so they depend on the size of the test window.
  Vector3 c = Screen({0, 0, 0});
  Rect besideIt{c.x + 14, c.y - 3, 6, 6};  // a few pixels right of the box's edge
  Rect farAway{c.x + 70, c.y - 3, 6, 6};   // still on the wall
  EXPECT_GT(Mean(on, besideIt), Mean(off, besideIt) + 0.08f);
  EXPECT_NEAR(Mean(on, farAway), Mean(off, farAway), 0.02f);
  // The bright box itself stays white, not a clipped colour patch.
  EXPECT_GT(Lum(on[size_t(int(c.y) * w + int(c.x))]), 0.95f);
}

TEST_F(PostEffectsTest, AFlareCrossesTheCentreFromABrightSourceOnScreenAndNoneWithout) {
  camObj->transform().localPosition = {0, 0, -10};
  Box({-8, -8, 4}, {8, 8, 4.5f}, {0.1f, 0.1f, 0.12f, 1}, MaterialKind::Unlit);
  GameObject& source = Box({2.2f, 1.4f, 0}, {2.8f, 2.0f, 0.6f}, {12, 12, 12, 1}, MaterialKind::Unlit);
  // The first ghost mirrors the source through the centre of the screen.
  std::vector<Color32> off = Frame();
  // The middle of the source box, halfway between its corners on each axis.
  Vector3 s = Screen({2.5f, 1.7f, 0.3f});
  // A point mirrored through the centre of a w x h frame is (w - x, h - y). In a 320 x 240 frame a
  // source at (220, 160) lands at (100, 80), and the 16 x 16 rect around it starts at (92, 72).
  Rect mirrored{float(w) - s.x - 8, float(h) - s.y - 8, 16, 16};
  Only("bloom");
  std::vector<Color32> on = Frame();
  EXPECT_TRUE(renderer->postChain().ran().flare);
  EXPECT_GT(Mean(on, mirrored), Mean(off, mirrored) + 0.03f) << "a ghost on the far side of the centre";

  // Bloom stays on, so the ghost can vanish only because its source left the screen.
  source.transform().localPosition = {40, 0, 0};  // well off the screen
  std::vector<Color32> gone = Frame();
  EXPECT_NEAR(Mean(gone, mirrored), Mean(off, mirrored), 0.01f);
}

TEST_F(PostEffectsTest, OcclusionDarkensTheInnerCornerAndLeavesAnOpenFaceAlone) {
  // Sun from below: the floor and wall see the ambient light only, which is
  // what occlusion takes from.
  sunObj->transform().SetLocalEulerAngles({-90, 0, 0});
  GetRenderSettings().ambientLight = {0.8f, 0.8f, 0.8f, 1};
  camObj->transform().localPosition = {0, 3, -6};
  camObj->transform().SetLocalEulerAngles({25, 0, 0});
  Box({-6, -1, -8}, {6, 0, 6}, {1, 1, 1, 1});  // floor, top at y 0
  Box({-6, 0, 2}, {6, 4, 3}, {1, 1, 1, 1});    // wall, front face at z 2
  std::vector<Color32> off = Frame();
  Only("ambientOcclusion");
  std::vector<Color32> on = Frame();
  // Three places under the same ambient light: just above the floor and 0.1 in front of the wall,
  // on the floor 4.5 away from the wall, and 3 up the wall, which is 4 high.
  Vector3 corner = Screen({0, 0.05f, 1.9f}), open = Screen({0, 0, -2.5f}), wallHigh = Screen({0, 3.0f, 2});
  // The corner rect starts at the corner's own row and takes three rows upwards; the other two are
  // centred on their points.
  Rect cr{corner.x - 4, corner.y, 8, 3}, op{open.x - 4, open.y - 2, 8, 4}, wh{wallHigh.x - 4, wallHigh.y - 2, 8, 4};
  // The corner must lose at least 15% of its brightness, while the open places may shift by 0.03
  // at most. Both halves matter: a pass that dimmed the whole picture would meet the first alone.
  EXPECT_LT(Mean(on, cr), 0.85f * Mean(off, cr)) << "the corner where floor meets wall";
  EXPECT_NEAR(Mean(on, op), Mean(off, op), 0.03f) << "open floor";
  EXPECT_NEAR(Mean(on, wh), Mean(off, wh), 0.03f) << "open wall, high above the floor";
}

TEST_F(PostEffectsTest, BrightLightAndTheAmbientShareShareTheSceneTargetWithAllEffectsOn) {
  // The occlusion scene, with a glowing box in front of the wall: the scene
  // target carries both the box's brightness and the floor's ambient share.
  sunObj->transform().SetLocalEulerAngles({-90, 0, 0});
  GetRenderSettings().ambientLight = {0.8f, 0.8f, 0.8f, 1};
  camObj->transform().localPosition = {0, 3, -6};
  camObj->transform().SetLocalEulerAngles({25, 0, 0});
  Box({-6, -1, -8}, {6, 0, 6}, {1, 1, 1, 1});
  // Darker than the white wall of the corner test, which leaves room below full white for the glow
  // to show.
  Box({-6, 0, 2}, {6, 4, 3}, {0.4f, 0.4f, 0.4f, 1});
  Box({2.2f, 1.5f, 1.6f}, {2.8f, 2.1f, 1.9f}, {6, 5, 4, 1}, MaterialKind::Unlit);
  Effect("bloom").bloom.flareIntensity = 0;
  std::vector<Color32> off = Frame();
  // The corner is sampled at x -2, well to the side of the glowing box at x 2.5, so that the glow
  // does not make up for the darkening being measured.
  Vector3 corner = Screen({-2, 0.05f, 1.9f}), box = Screen({2.5f, 1.8f, 1.6f});
  Rect cr{corner.x - 4, corner.y, 8, 3}, beside{box.x - 24, box.y - 3, 6, 6};
  // At a quarter of the size, as on wide screens, the glow pass smooths the
  // occlusion too; at half, a pass of its own does. A quarter of this small
  // frame leaves the corner about one occlusion texel, so it darkens less.
  struct Case {
    int divisor;
    // The share of the reference brightness the corner must stay under. With a reference of 0.8
    // the limit is 0.68 at half size and 0.744 at a quarter.
    float darker;
  } cases[] = {{2, 0.85f}, {4, 0.93f}};
  for (const Case& c : cases) {
    const int divisor = c.divisor;
    // A new renderer for each size, so no targets or earlier camera pose carry over from the other
    // case. The divisor is set before its first frame.
    auto fresh = std::make_unique<gl::GlRenderer>(engine.log);
    fresh->postChain().occlusionDivisor = divisor;
    for (CameraEffect* e : camObj->GetComponents<CameraEffect>()) e->enabled = true;
    for (int i = 0; i < 2; ++i) {  // the second frame has a still camera to compare with: no smear
      engine.Step(1.0f / 60.0f);
      fresh->Render(engine);
    }
    // Read from the new renderer, so the fixture's pixels still hold the earlier frame; the checks
    // below use this copy.
    std::vector<Color32> on = fresh->ReadPixels(w, h);
    EXPECT_LT(Mean(on, cr), c.darker * Mean(off, cr)) << "the corner is still darkened, size 1/" << divisor;
    EXPECT_GT(Mean(on, beside), Mean(off, beside) + 0.08f) << "the box still glows, size 1/" << divisor;
    EXPECT_GT(Lum(on[size_t(int(box.y) * w + int(box.x))]), 0.95f) << divisor;
    for (CameraEffect* e : camObj->GetComponents<CameraEffect>()) e->enabled = false;
  }
}

TEST_F(PostEffectsTest, OcclusionTakesNothingFromSunlight) {
  sunObj->transform().SetLocalEulerAngles({90, 0, 0});  // straight down: the floor in full sun
  // With no ambient light, anything the pass darkened would have to come out of direct light, so
  // the two frames must agree.
  GetRenderSettings().ambientLight = {0.0f, 0.0f, 0.0f, 1};
  camObj->transform().localPosition = {0, 3, -6};
  camObj->transform().SetLocalEulerAngles({25, 0, 0});
  Box({-6, -1, -8}, {6, 0, 6}, {1, 1, 1, 1});
  Box({-6, 0, 2}, {6, 4, 3}, {1, 1, 1, 1});
  std::vector<Color32> off = Frame();
  Only("ambientOcclusion");
  std::vector<Color32> on = Frame();
  Vector3 corner = Screen({0, 0.05f, 1.9f});
  Rect cr{corner.x - 4, corner.y, 8, 3};
  EXPECT_NEAR(Mean(on, cr), Mean(off, cr), 0.02f);
}

TEST_F(PostEffectsTest, MotionBlurSmearsATurningCameraAndLeavesAStillOneAndTheInterfaceSharp) {
  camObj->transform().localPosition = {0, 0, -8};
  // Seven white bars, each 1 wide with a gap of 1, from x -6 to x 7. Against the black background,
  // a sharp picture has grey pixels only at the bar edges.
  for (int i = -6; i <= 6; i += 2) Box({float(i), -3, 0}, {float(i) + 1, 3, 1}, {1, 1, 1, 1}, MaterialKind::Unlit);
  GameObject& canvas = engine.CreateObject("Canvas");
  canvas.AddComponent<Canvas>();
  GameObject& badge = engine.CreateObject("Badge");
  badge.transform().SetParent(&canvas.transform(), false);
  auto& rt = badge.AddComponent<RectTransform>();
  // Anchored to the bottom left corner: 30 x 30 at (10, 10), far below the middle row where the
  // stripes are measured.
  rt.anchorMin = rt.anchorMax = rt.pivot = {0, 0};
  rt.SetAnchoredPosition({10, 10});
  rt.sizeDelta = {30, 30};
  badge.AddComponent<Image>().color = {1, 0, 0, 1};
  // How sharp the stripes are: pixels that are neither black nor white.
  auto blurred = [&](const std::vector<Color32>& px) {
    // Counts along the middle row only. The bars are vertical and the camera turns sideways, so
    // one row shows the whole smear.
    int n = 0;
    for (int x = 0; x < w; ++x) {
      float l = Lum(px[size_t((h / 2) * w + x)]);
      n += l > 0.1f && l < 0.9f ? 1 : 0;
    }
    return n;
  };
  std::vector<Color32> sharp = Frame();
  Only("motionBlur");
  // This frame is not measured. It gives the next one an earlier frame from the same effect and
  // the same pose to compare with.
  Frame();
  std::vector<Color32> still = Frame();
  EXPECT_LE(blurred(still), blurred(sharp) + 2) << "a still camera gives a sharp picture";
  // The pass counts as run even when the camera is still; the smeared flag tells whether it did
  // the costly part.
  EXPECT_TRUE(renderer->postChain().ran().motionBlur);
  EXPECT_FALSE(renderer->postChain().ran().smeared) << "and costs no reprojection";

  // Three degrees within one frame, so the camera's previous pose differs from the present one.
  camObj->transform().SetLocalEulerAngles({0, 3, 0});
  std::vector<Color32> turning = Frame();
  EXPECT_TRUE(renderer->postChain().ran().smeared);
  // Now the sharp counterpart: with the effects off the camera turns on to 6 degrees and comes
  // back to 3. The view is the same as in the smeared frame, so the extra grey pixels come from
  // the blur and not from the new angle.
  Only(nullptr);
  camObj->transform().SetLocalEulerAngles({0, 6, 0});
  Frame();
  camObj->transform().SetLocalEulerAngles({0, 3, 0});
  std::vector<Color32> turnedSharp = Frame();
  EXPECT_GT(blurred(turning), blurred(turnedSharp) + 40) << "turning smears the stripes";
  // The badge covers 10 to 40 on both axes; checking 12 to 37 keeps clear of its edges.
  for (int y = 12; y < 38; ++y)
    for (int x = 12; x < 38; ++x) {
      const Color32& c = turning[size_t(y * w + x)];
      ASSERT_TRUE(c.r > 240 && c.g < 10 && c.b < 10) << "the interface is drawn after the blur";
    }
}

TEST_F(PostEffectsTest, NoColourTargetAtAllDropsTheEffectsWithOneLineNotThePicture) {
  camObj->transform().localPosition = {0, 1, -6};
  Box({-3, -1, -3}, {3, 0, 3}, {0.4f, 0.8f, 0.3f, 1});
  std::vector<Color32> plain = Frame();
  // Both colour formats are refused, so there is no second choice left for the scene's target.
  renderer->postChain().refuseFormats = {GL_RGBA16F, GL_RGBA8};
  for (CameraEffect* e : camObj->GetComponents<CameraEffect>()) e->enabled = true;
  // Lines logged earlier are left out of the count by starting from here.
  size_t before = engine.log.lines().size();
  // Several frames, because a warning repeated with each frame would show up only after the first.
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_FALSE(renderer->postChain().ran().scene);
  EXPECT_EQ(test::DifferingPixels(plain, pixels, w, {0, 0, float(w), float(h)}), 0);
  int warnings = 0;
  for (size_t i = before; i < engine.log.lines().size(); ++i)
    warnings += engine.log.lines()[i].text.find("renderer:") != std::string::npos ? 1 : 0;
  EXPECT_EQ(warnings, 1);
}

TEST_F(PostEffectsTest, AMissingTargetFormatCostsOnlyTheEffectsThatNeedIt) {
  camObj->transform().localPosition = {0, 1, -6};
  Box({-3, -1, -3}, {3, 0, 3}, {0.4f, 0.8f, 0.3f, 1});
  struct Case {
    GLenum refused;
    // What still runs without that format: lacking GL_R8 loses the occlusion alone, lacking
    // GL_RGBA16F the bloom alone.
    bool occlusion, bloom, motionBlur;
  } cases[] = {{GL_R8, false, true, true}, {GL_RGBA16F, true, false, true}};
  for (const Case& c : cases) {
    auto fresh = std::make_unique<gl::GlRenderer>(engine.log);
    // Refused on a new renderer before its first frame, so no target made earlier can stand in for
    // the missing one.
    fresh->postChain().refuseFormats = {c.refused};
    for (CameraEffect* e : camObj->GetComponents<CameraEffect>()) e->enabled = true;
    engine.Step(1.0f / 60.0f);
    fresh->Render(engine);
    pixels = fresh->ReadPixels(w, h);
    const gl::PostRan& ran = fresh->postChain().ran();
    EXPECT_EQ(ran.occlusion, c.occlusion) << c.refused;
    EXPECT_EQ(ran.bloom, c.bloom) << c.refused;
    EXPECT_EQ(ran.motionBlur, c.motionBlur) << c.refused;
    // The bottom third of the picture, as rows count from the bottom: rows 0 to 79 of 240. A black
    // frame would fail here even with the right flags.
    EXPECT_GT(Mean(pixels, {0, 0, float(w), float(h / 3)}), 0.1f) << "the floor still shows";
  }
}

// ---- the sky ---------------------------------------------------------------------

TEST_F(PostEffectsTest, SkyGradientRunsFromTheFogColourAtTheHorizonToTheZenith) {
  camObj->transform().SetLocalEulerAngles({-30, 0, 0});  // looking up a little
  RenderSettings& rs = GetRenderSettings();
  rs.skyGradient = true;
  rs.fog = true;
  rs.fogColor = {0.9f, 0.7f, 0.5f, 1};
  rs.skyZenith = {0.1f, 0.2f, 0.9f, 1};
  Frame();
  // A point 100 ahead and 0.1 up, which is almost level with the camera and so lies on the
  // horizon.
  Vector3 horizon = Screen(camObj->transform().position() + Vector3{0, 0.001f, 1} * 100.0f);
  // The camera looks up, so the horizon can fall at or below the bottom edge; the clamp keeps the
  // row inside the frame.
  const Color32 low = Px(w / 2, std::clamp(int(horizon.y) + 1, 0, h - 1)), high = Px(w / 2, h - 1);
  EXPECT_NEAR(low.r / 255.0f, 0.9f, 0.05f);
  EXPECT_NEAR(low.b / 255.0f, 0.5f, 0.06f);
  // The top row is not the zenith itself, so the checks ask only for a clear move towards it: from
  // the fog's blue of about 127 towards 230, and from its red of about 230 down towards 26.
  EXPECT_GT(high.b, low.b + 40);
  EXPECT_LT(high.r, low.r - 60);

  rs.skyGradient = false;
  Frame();
  EXPECT_EQ(Px(w / 2, h - 1).r, 0) << "without the gradient, the camera's plain colour";
  EXPECT_EQ(Px(w / 2, h - 1).b, 0);
}

TEST_F(PostEffectsTest, CloudsShowOnlyWhenOnAndDrift) {
  camObj->transform().SetLocalEulerAngles({-60, 0, 0});
  RenderSettings& rs = GetRenderSettings();
  rs.skyGradient = true;
  std::vector<Color32> clear = Frame();
  Rect sky{0, 0, float(w), float(h)};
  rs.clouds = true;
  std::vector<Color32> first = Frame();
  // At 320 x 240 the frame has 76800 pixels: at least 3840 must change when the clouds appear, and
  // over 1536 when they have drifted.
  EXPECT_GT(test::DifferingPixels(clear, first, w, sky), w * h / 20) << "clouds cover part of the sky";
  EXPECT_GT(Spread(first, sky), Spread(clear, sky) + 0.2f) << "white against blue";
  engine.RunFor(30.0);
  std::vector<Color32> later = Frame();
  EXPECT_GT(test::DifferingPixels(first, later, w, sky), w * h / 50) << "and move with time";
}

TEST_F(PostEffectsTest, TheSunDiscShowsInTheLightsDirectionWhenOn) {
  sunObj->transform().SetLocalEulerAngles({10, 180, 0});  // low, straight ahead: toLight is +z, up a little
  camObj->transform().SetLocalEulerAngles({-10, 0, 0});
  GetRenderSettings().sunDisc = true;
  Frame();
  // The light shines along its forward axis, so the disc is found the opposite way. The camera is
  // tilted up by the same 10 degrees as the sun stands high, which puts the disc at about the
  // middle of the screen.
  Vector3 s = Screen(camObj->transform().position() - sunObj->transform().forward() * 100.0f);
  // A point behind the camera also projects to some x and y, so its depth is checked before the
  // pixel is read.
  ASSERT_GT(s.z, 0);
  const Color32 centre = Px(int(s.x), int(s.y));
  EXPECT_GT(Lum(centre), 0.95f);
  EXPECT_LT(Lum(Px(std::clamp(int(s.x) + 60, 0, w - 1), int(s.y))), 0.2f);
  GetRenderSettings().sunDisc = false;
  Frame();
  EXPECT_LT(Lum(Px(int(s.x), int(s.y))), 0.05f);
}

// ---- fading in -------------------------------------------------------------------

TEST_F(PostEffectsTest, FadeDrawsThatShareOfAnObject) {
  camObj->transform().localPosition = {0, 0, -5};
  GameObject& box = Box({-1, -1, 0}, {1, 1, 2}, {1, 1, 1, 1}, MaterialKind::Unlit);
  auto* r = box.GetComponent<MeshRenderer>();
  Frame();
  Rect area = test::ProjectBox({-0.9f, -0.9f, 0}, {0.9f, 0.9f, 0}, w, h);
  // Compares the frame with an all black one, so it counts the pixels where the white box was
  // drawn, as a share of the rect's area. That area is not a whole number of pixels, so a full box
  // can come out slightly off 1; hence the bounds 0.98 and 1.02.
  auto drawn = [&] {
    return float(test::DifferingPixels(std::vector<Color32>(pixels.size(), Color32{0, 0, 0, 255}), pixels, w, area)) /
           (area.width * area.height);
  };
  struct Case {
    // The fade and the range its drawn share must fall in. A fade of 0 must leave no pixel at all,
    // and 1.5 must look the same as 1.
    float fade, lo, hi;
  } cases[] = {
      {0.0f, 0.0f, 0.0f}, {0.25f, 0.2f, 0.3f}, {0.5f, 0.45f, 0.55f}, {1.0f, 0.98f, 1.02f}, {1.5f, 0.98f, 1.02f}};
  for (const Case& c : cases) {
    r->fade = c.fade;
    Frame();
    EXPECT_GE(drawn(), c.lo) << c.fade;
    EXPECT_LE(drawn(), c.hi) << c.fade;
  }
}

// ---- soft sun shadows ------------------------------------------------------------

class ShadowTest : public PostEffectsTest {
 protected:
  // At yaw 210 the light travels towards -x and -z, along about (-0.5, -0.87) on the ground. A
  // box's face towards the camera is therefore turned from the sun, and the floor on its +x side
  // stays lit. Each call adds another floor, so a test that calls this again must first remove the
  // old one.
  void Scene(float sunElevation) {
    // The sun behind and to the left of the camera's view, shadows falling towards it.
    sunObj->transform().SetLocalEulerAngles({sunElevation, 210, 0});
    sun->shadows = LightShadows::Soft;
    GetRenderSettings().ambientLight = {0.4f, 0.4f, 0.4f, 1};
    camObj->transform().localPosition = {0, 6, -12};
    camObj->transform().SetLocalEulerAngles({25, 0, 0});
    Box({-20, -1, -20}, {20, 0, 20}, {0.9f, 0.9f, 0.9f, 1});
  }
};

TEST_F(ShadowTest, LitFacesAtALowSunShowNoAcneAndFacesTurnedAwayAreUniform) {
  for (float elevation : {8.0f, 20.0f, 45.0f}) {
    Scene(elevation);
    // A block standing on the floor, its face turned from the sun towards the camera.
    GameObject& block = Box({-1, 0, 0}, {1, 2, 2}, {0.9f, 0.9f, 0.9f, 1});
    // The same scene without shadows shows how bright the open floor should be.
    sun->shadows = LightShadows::None;
    std::vector<Color32> unshadowed = Frame();
    sun->shadows = LightShadows::Soft;
    std::vector<Color32> shadowed = Frame();
    ASSERT_TRUE(renderer->stats().shadowPass);
    Rect floor = test::ProjectBox({3, 0, -8}, {7, 0, -4}, w, h);  // beside the block's shadow
    EXPECT_LT(Spread(shadowed, floor), 0.02f) << "open floor at " << elevation << " degrees";
    // An even spread is not enough: a floor wrongly in shadow all over would be even too, but
    // darker than the unshadowed frame.
    EXPECT_NEAR(Mean(shadowed, floor), Mean(unshadowed, floor), 0.02f) << elevation;
    Rect face = test::ProjectBox({-0.8f, 0.2f, 0}, {0.8f, 1.8f, 0}, w, h);
    EXPECT_LT(Spread(shadowed, face), 0.02f) << "face turned away at " << elevation;
    (void)block;
    // Removes the floor as well as the block, since Box gives both this name; the next round
    // builds them again under another sun. The frame after it lets the removal take effect.
    for (GameObject* o : engine.AllActiveObjects())
      if (o->name == "box") engine.Destroy(*o);
    Frame();
  }
}

TEST_F(ShadowTest, AShadowStartsAtTheFootOfWhatCastsIt) {
  Scene(35);
  Box({-0.5f, 0, -0.5f}, {0.5f, 3, 0.5f}, {0.9f, 0.9f, 0.9f, 1});
  Frame();
  // Just beside the pillar's foot, on the side away from the sun.
  Vector3 away = -sunObj->transform().forward() * -1.0f;
  // The two minus signs above cancel, so away is the direction the light travels. The foot comes
  // out at about (-0.31, 0, -0.54), only 0.04 outside the pillar's face at z -0.5, so a shadow
  // that starts detached from the pillar leaves this spot lit.
  Vector3 foot = Vector3{0, 0, 0} + Vector3{away.x, 0, away.z}.normalized() * 0.62f;
  // On the sunward side, 2.5 from the pillar's middle, where its shadow cannot fall.
  Vector3 lit = Vector3{0, 0, 0} - Vector3{away.x, 0, away.z}.normalized() * 2.5f;
  Vector3 sf = Screen(foot), sl = Screen(lit);
  Rect atFoot{sf.x - 1, sf.y - 1, 3, 3}, open{sl.x - 1, sl.y - 1, 3, 3};
  EXPECT_LT(Mean(pixels, atFoot), 0.75f * Mean(pixels, open));
}

TEST_F(ShadowTest, TheShadowMapIsDrawnAgainOnlyWhenSomethingMoves) {
  Scene(40);
  GameObject& block = Box({-1, 0, 0}, {1, 2, 2}, {0.9f, 0.9f, 0.9f, 1});
  // From here each change is made after a frame in which nothing else changed, so a redraw can be
  // put down to that change alone.
  Frame();
  EXPECT_TRUE(renderer->stats().shadowMapRendered);
  Frame();
  EXPECT_FALSE(renderer->stats().shadowMapRendered) << "nothing moved";
  // Small steps draw it only as they cross a texel (snapping), not each frame.
  int redrawn = 0;
  // Six steps of 0.002 make 0.012 in all, so the view may cross into a new texel once at most.
  for (int i = 0; i < 6; ++i) {
    camObj->transform().localPosition += Vector3{0.002f, 0, 0};
    Frame();
    redrawn += renderer->stats().shadowMapRendered ? 1 : 0;
  }
  EXPECT_LE(redrawn, 1) << "steps smaller than a texel";
  camObj->transform().localPosition += Vector3{2, 0, 0};
  Frame();
  EXPECT_TRUE(renderer->stats().shadowMapRendered) << "the view moved";
  Frame();
  block.transform().localPosition += Vector3{0, 0, 1};
  Frame();
  EXPECT_TRUE(renderer->stats().shadowMapRendered) << "a caster moved";
  Frame();
  // The pose stays as it was and only the mesh is marked, so comparing transforms would not be
  // enough to notice it.
  block.GetComponent<MeshFilter>()->mesh->MarkChanged();
  Frame();
  EXPECT_TRUE(renderer->stats().shadowMapRendered) << "a caster was rebuilt";
  Frame();
  // Half a degree from the 40 set at the start, with the casters and the camera left where they
  // are.
  sunObj->transform().SetLocalEulerAngles({40.5f, 210, 0});
  Frame();
  EXPECT_TRUE(renderer->stats().shadowMapRendered) << "the sun moved";
}

}  // namespace
}  // namespace bh
