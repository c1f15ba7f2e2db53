// The sandbox drawn through the GL renderer: the world's own chunk meshes and
// its own mode switch, read back as pixels.
#include <gtest/gtest.h>

#include "content/scenes/SandboxScene.h"
#include "gl/GlTestContext.h"
#include "gl/PixelProbe.h"
#include "gl/SmallSandbox.h"
#include "platform/backends/gl/GlRenderer.h"
#include "player/PauseMenu.h"
#include "support/TestSupport.h"
#include "world/Chunk.h"
#include "world/World.h"

namespace bh {
namespace {

class SandboxRenderTest : public test::GlFrameTest {
 protected:
  void SetUp() override {
    GlFrameTest::SetUp();
    if (NotReady()) return;
    world = test::StartSmallSandbox(engine, dir.path());
    ASSERT_NE(world, nullptr) << "the sandbox never started";
    engine.RunFor(0.5);
  }
  void TearDown() override { GlFrameTest::TearDown(); }
  void Frame() {
    engine.Step(1.0f / 60.0f);
    renderer->Render(engine);
    pixels = renderer->ReadPixels(w, h);
  }
  // Builds blocks where the camera looks, then rebuilds every chunk.
  void Place(Vector3Int at, uint8_t id) { world->PlaceBlock(at.x, at.y, at.z, id); }
  void Rebuild() {
    for (int x = 0; x < world->worldWidth; ++x)
      for (int y = 0; y < world->worldHeight; ++y)
        for (int z = 0; z < world->worldWidth; ++z)
          if (Chunk* c = world->chunks(x, y, z).get()) c->Regenerate();
  }
  Vector3Int CellAhead(float distance, float up) const {
    Transform& eye = Camera::main()->transform();
    Vector3 p = eye.position() + eye.forward() * distance + Vector3(0, up, 0);
    return {int(std::floor(p.x)), int(std::floor(p.y)), int(std::floor(p.z))};
  }
  // Air along the sight line from the eye to `to`, so the terrain of
  // whatever seed was drawn cannot stand in front of the blocks under test.
  void ClearSight(Vector3 to) {
    Vector3 from = Camera::main()->transform().position();
    for (int i = 0; i <= 64; ++i) {
      Vector3 p = from + (to - from) * (float(i) / 64.0f);
      Place({int(std::floor(p.x)), int(std::floor(p.y)), int(std::floor(p.z)) + 1}, 0);
    }
  }
  Rect Project(Vector3 mn, Vector3 mx) const { return test::ProjectBox(mn, mx, w, h); }

  test::TempDir dir;
  World* world = nullptr;
  std::vector<Color32> pixels;
  int w = 0, h = 0;
};

TEST_F(SandboxRenderTest, GrassTopsAreGreenAndLeavesAreCutOutOnlyOutsideFast) {
  ASSERT_EQ(world->gMode, GraphicsMode::Fancy);
  // A grass block below eye height, and a 3 x 3 wall of leaves further on,
  // with nothing of the generated terrain in front of either.
  Vector3Int grass = CellAhead(2.5f, -1.2f);
  Vector3Int wall = CellAhead(6.0f, 0.0f);
  ClearSight(Vector3(float(grass.x) + 0.5f, float(grass.y) + 0.5f, float(grass.z) - 0.5f));
  ClearSight(Vector3(float(wall.x) + 0.5f, float(wall.y) + 0.5f, float(wall.z) - 0.5f));
  for (int dy = 0; dy < 3; ++dy) Place({grass.x, grass.y - 1 - dy, grass.z}, 0);  // its top stays in view
  Place(grass, 2);
  for (int a = -1; a <= 1; ++a)
    for (int b = -1; b <= 1; ++b) Place({wall.x + a, wall.y + b, wall.z}, 14);
  Rebuild();
  Frame();
  Vector3 top =
      Camera::main()->WorldToScreenPoint(Vector3(float(grass.x) + 0.5f, float(grass.y) + 1.0f, float(grass.z) - 0.5f));
  ASSERT_GT(top.z, 0);
  Color32 g = pixels[size_t(int(top.y) * w + int(top.x))];
  EXPECT_GT(g.g, g.r * 1.2f) << "grass top " << int(g.r) << "," << int(g.g) << "," << int(g.b);
  EXPECT_GT(g.g, g.b * 1.5f);

  std::vector<Color32> fancy = pixels;
  Rect leaves = Project(Vector3(float(wall.x - 1), float(wall.y - 1), float(wall.z - 1)),
                        Vector3(float(wall.x + 2), float(wall.y + 2), float(wall.z)));
  ASSERT_GT(leaves.width * leaves.height, 100);
  PauseMenu::pauseMenu->ChangeGraphicsMode();  // Fancy -> Insane
  engine.RunFor(0.5);
  ASSERT_EQ(world->gMode, GraphicsMode::Insane);
  Frame();
  EXPECT_TRUE(renderer->stats().shadowPass) << "Insane draws the sun's shadow map";
  PauseMenu::pauseMenu->ChangeGraphicsMode();  // Insane -> Fast
  engine.RunFor(0.5);
  ASSERT_EQ(world->gMode, GraphicsMode::Fast);
  Frame();
  EXPECT_FALSE(renderer->stats().shadowPass);
  EXPECT_GT(test::DifferingPixels(fancy, pixels, w, leaves), int(0.15f * leaves.width * leaves.height))
      << "Fast draws the leaves opaque";
}

}  // namespace
}  // namespace bh
