// A campaign level drawn through the GL renderer: its floors carry the
// generated atlas, and the sun casts the character's shadow on them.
#include <gtest/gtest.h>

#include <cmath>

#include "content/BuildList.h"
#include "gl/GlTestContext.h"
#include "platform/backends/gl/GlRenderer.h"

namespace bh {
namespace {

float Lum(const Color32& c) { return (0.299f * c.r + 0.587f * c.g + 0.114f * c.b) / 255.0f; }

// The render switches belong to the process; a level sets its sky and fog
// in them, so the next test gets them back as they were.
struct RenderSettingsReset {
  ~RenderSettingsReset() { GetRenderSettings() = RenderSettings{}; }
};

TEST(LevelFrame, ALevelIsDrawnWithItsTexturesAndTheSunsShadows) {
  BH_REQUIRE_GL(window);
  RenderSettingsReset reset;
  Engine engine;
  window->DrawableSize(engine.screen.width, engine.screen.height);
  engine.SetBuildList(content::GameBuildList());
  gl::GlRenderer renderer(engine.log);
  ASSERT_TRUE(renderer.ok());
  engine.LoadSceneNow("LV1");
  engine.RunFor(1.0);  // the camera settles behind the character
  renderer.Render(engine);
  EXPECT_TRUE(renderer.stats().shadowPass);
  int w = 0, h = 0;
  std::vector<Color32> px = renderer.ReadPixels(w, h);
  ASSERT_GT(w, 0);
  const Camera* cam = Camera::main();
  ASSERT_NE(cam, nullptr);
  auto at = [&](Vector3 world) {
    Vector3 s = cam->WorldToScreenPoint(world);
    int x = std::clamp(int(s.x), 0, w - 1), y = std::clamp(int(s.y), 0, h - 1);
    return px[size_t(y * w + x)];
  };

  // Textured: a patch of the start pad's top is not one flat colour, and
  // it is green (grass), not the boxes' old plain colours.
  float lo = 1, hi = 0, green = 0;
  int n = 0;
  for (float x = 1.0f; x <= 2.5f; x += 0.1f)
    for (float z = -2.5f; z <= -1.0f; z += 0.1f) {
      Color32 c = at({x, 0, z});
      lo = std::min(lo, Lum(c));
      hi = std::max(hi, Lum(c));
      green += float(c.g) - 0.5f * float(c.r + c.b);
      ++n;
    }
  EXPECT_GT(hi - lo, 0.08f) << "the grass shows no texture";
  EXPECT_GT(green / float(n), 20.0f) << "the start pad is not grass";

  // Shadowed: where the sun's ray through the character's middle meets the
  // floor is darker than open floor beside it.
  const Light* sun = engine.FindObjectOfType<Light>();
  ASSERT_NE(sun, nullptr);
  ASSERT_NE(sun->shadows, LightShadows::None);
  const Vector3 toward = sun->transform().forward();
  ASSERT_LT(toward.y, 0);
  const Vector3 body = engine.FindWithTag("Player")->transform().position();
  const Vector3 shade = body + toward * (-body.y / toward.y);
  const Vector3 open = shade + Vector3{-2.0f, 0, 0};
  EXPECT_LT(Lum(at(shade)), 0.8f * Lum(at(open))) << "no shadow under the sun";
}

}  // namespace
}  // namespace bh
