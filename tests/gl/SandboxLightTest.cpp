// The sandbox's light and its pictures, drawn for real: the sky light map
// and the lantern in the world's shader, the held block drawn over the
// world, and the screenshot key's PNG.
#include <gtest/gtest.h>

#include <filesystem>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include "gl/GlTestContext.h"
#include "gl/PixelProbe.h"
#include "gl/SmallSandbox.h"
#include "platform/services/SettingsService.h"
#include "player/PlayerController.h"
#include "support/TestSupport.h"
#include "world/Chunk.h"
#include "world/World.h"

namespace bh {
namespace {

class SkyLightFrameTest : public test::GlFrameTest {
 protected:
  void SetUp() override {
    test::GlFrameTest::SetUp();
    if (NotReady()) return;
    GameObject& cam = engine.CreateObject("Camera");
    cam.tag = "MainCamera";
    cam.transform().SetPosition({5.5f, 5.5f, 2.0f});  // looking along +z at the quad
    camera = &cam.AddComponent<Camera>();
    camera->backgroundColor = {0, 0, 0, 1};
    GameObject& sun = engine.CreateObject("Sun");
    sun.AddComponent<Light>();  // from behind the camera: straight onto the quad
    GameObject& wall = engine.CreateObject("Wall");
    wall.transform().SetPosition({5.5f, 5.5f, 5.0f});
    wall.transform().localScale = {2, 2, 1};
    BuildPrimitive(*wall.AddComponent<MeshFilter>().mesh, PrimitiveShape::Quad);
    auto& r = wall.AddComponent<MeshRenderer>();
    r.material = std::make_shared<Material>();
    r.material->skyLit = true;
    r.castShadows = false;
  }
  // The red of the wall's middle, 0 .. 255.
  int WallRed() {
    engine.Step(1.0f / 60.0f);
    renderer->Render(engine);
    int w = 0, h = 0;
    std::vector<Color32> px = renderer->ReadPixels(w, h);
    return px[size_t(h / 2) * size_t(w) + size_t(w / 2)].r;
  }
  static std::shared_ptr<SkyLightMap> Map(uint16_t openFrom) {
    auto m = std::make_shared<SkyLightMap>();
    m->width = m->depth = 16;
    m->open.assign(16 * 16 * 4, openFrom);
    m->version = 1;
    return m;
  }
  Camera* camera = nullptr;
};

TEST_F(SkyLightFrameTest, UnderARoofIsDarkAndTheLanternLightsAWallAtTwoCellsNotAtTwenty) {
  if (NotReady()) return;
  RenderSettings& rs = GetRenderSettings();
  const int plain = WallRed();
  rs.skyLight = Map(0);  // open sky everywhere
  EXPECT_EQ(WallRed(), plain) << "under the open sky the light is what it was";
  rs.skyLight = Map(100);  // solid up to y = 99 over every column
  const int roofed = WallRed();
  EXPECT_LT(roofed, plain / 5) << "under a roof the sun and the sky's light are gone";
  rs.lantern = true;
  rs.lanternPosition = {5.5f, 5.5f, 3.0f};  // two cells in front of the wall
  const int lantern = WallRed();
  EXPECT_GT(lantern, roofed + 80) << "the lantern lights a wall two cells away";
  rs.lanternPosition = {5.5f, 5.5f, -15.0f};  // twenty cells away
  EXPECT_EQ(WallRed(), roofed);
  // A map sent once is sent again when it changes.
  auto map = Map(100);
  rs.skyLight = map;
  rs.lantern = false;
  EXPECT_EQ(WallRed(), roofed);
  std::fill(map->open.begin(), map->open.end(), uint16_t(0));
  ++map->version;
  EXPECT_EQ(WallRed(), plain);
}

class SandboxPictureTest : public test::GlFrameTest {
 protected:
  void SetUp() override {
    test::GlFrameTest::SetUp();
    if (NotReady()) return;
    world = test::StartSmallSandbox(engine, data.path());
    ASSERT_TRUE(world);
  }
  void TearDown() override { test::GlFrameTest::TearDown(); }
  std::vector<Color32> Frame() {
    engine.Step(1.0f / 60.0f);
    renderer->Render(engine);
    return renderer->ReadPixels(w, h);
  }
  test::TempDir data;
  World* world = nullptr;
  int w = 0, h = 0;
};

// Up in the air, looking along +x from the middle of a cell, a block placed
// in the very next cell stands half a block from the eye: nearer than the
// block in the hand, which still shows whole and unchanged.
TEST_F(SandboxPictureTest, TheHeldBlockIsNotCutByABlockRightInFrontOfTheCamera) {
  if (NotReady()) return;
  GameObject* player = world->player.get();
  auto* motor = player->GetComponent<PlayerController>();
  motor->SetEnabled(false);
  Camera* cam = Camera::main();
  ASSERT_TRUE(cam);
  const int x = 30, y = world->worldBlockHeight() - 4, z = 30;
  const Vector3 eye{float(x) + 0.5f, float(y) + 0.5f, float(z) - 0.5f};
  player->transform().SetPosition(eye - cam->transform().localPosition);
  player->transform().SetEulerAngles({0, 90, 0});
  cam->transform().SetLocalEulerAngles({0, 0, 0});
  GameObject* held = nullptr;
  for (Transform* t : cam->transform().children())
    if (t->gameObject().name == "HeldBlock") held = &t->gameObject();
  ASSERT_TRUE(held);
  auto* heldRenderer = held->GetComponent<MeshRenderer>();
  Frame();
  const std::vector<Color32> with = Frame();
  heldRenderer->fade = 0.0f;  // (the held block turns itself back on each frame)
  const std::vector<Color32> without = Frame();
  heldRenderer->fade = 1.0f;
  // The held block's own pixels: where the frames with and without it differ.
  std::vector<size_t> mine;
  for (size_t i = 0; i < with.size(); ++i)
    if (std::abs(with[i].r - without[i].r) + std::abs(with[i].g - without[i].g) + std::abs(with[i].b - without[i].b) >
        24)
      mine.push_back(i);
  ASSERT_GT(mine.size(), size_t(w * h / 100)) << "the held block shows";

  world->PlaceBlock(x + 1, y, z, 3);
  world->ForceLoadChunkAt((x + 1) / 16, y / 16, z / 16);
  if (world->ChunkExistsAt((x + 1) / 16, y / 16, z / 16)) world->chunks((x + 1) / 16, y / 16, z / 16)->Regenerate();
  Frame();
  const std::vector<Color32> after = Frame();
  EXPECT_GT(test::DifferingPixels(with, after, w, {0, 0, float(w), float(h)}), w * h / 4) << "the stone fills the view";
  int changed = 0;
  for (size_t i : mine)
    changed +=
        std::abs(with[i].r - after[i].r) + std::abs(with[i].g - after[i].g) + std::abs(with[i].b - after[i].b) > 6;
  EXPECT_EQ(changed, 0) << "of " << mine.size() << " pixels of the held block";
}

TEST_F(SandboxPictureTest, TheScreenshotKeyWritesThePictureWithAndWithoutTheInterface) {
  if (NotReady()) return;
  const std::filesystem::path folder = data.path() / "screenshots";
  auto pngs = [&] {
    std::vector<std::filesystem::path> found;
    std::error_code ec;
    for (auto& e : std::filesystem::directory_iterator(folder, ec))
      if (e.path().extension() == ".png") found.push_back(e.path());
    std::sort(found.begin(), found.end());
    return found;
  };
  auto press = [&](bool shift) {
    if (shift) engine.input.SetKey(KeyCode::LeftShift, true);
    engine.input.SetKey(KeyCode::F2, true);
    std::vector<Color32> drawn = Frame();
    engine.input.SetKey(KeyCode::F2, false);
    engine.input.SetKey(KeyCode::LeftShift, false);
    Frame();
    return drawn;
  };
  auto load = [&](const std::filesystem::path& p, int& pw, int& ph) {
    int n = 0;
    unsigned char* rgba = stbi_load(p.string().c_str(), &pw, &ph, &n, 4);
    std::vector<Color32> out;
    if (!rgba) return out;
    // The file's rows run top down; the frame's bottom up.
    out.resize(size_t(pw) * size_t(ph));
    for (int yy = 0; yy < ph; ++yy)
      for (int xx = 0; xx < pw; ++xx) {
        const unsigned char* p = rgba + (size_t(ph - 1 - yy) * size_t(pw) + size_t(xx)) * 4;
        out[size_t(yy) * size_t(pw) + size_t(xx)] = {p[0], p[1], p[2], 255};
      }
    stbi_image_free(rgba);
    return out;
  };
  const std::vector<Color32> drawn = press(false);
  ASSERT_EQ(pngs().size(), 1u);
  int pw = 0, ph = 0;
  std::vector<Color32> shot = load(pngs()[0], pw, ph);
  EXPECT_EQ(pw, engine.screen.width);
  EXPECT_EQ(ph, engine.screen.height);
  ASSERT_EQ(shot.size(), drawn.size());
  EXPECT_EQ(test::DifferingPixels(shot, drawn, w, {0, 0, float(w), float(h)}), 0) << "the frame as drawn";

  const std::filesystem::path first = pngs()[0];
  press(true);
  const auto both = pngs();
  ASSERT_EQ(both.size(), 2u) << "a second picture in the same second gets a name of its own";
  std::vector<Color32> bare = load(both[0] == first ? both[1] : both[0], pw, ph);
  ASSERT_EQ(bare.size(), drawn.size());
  // The hotbar along the bottom is gone from the picture taken with Shift.
  const Rect hotbar{float(w) * 0.4f, 0, float(w) * 0.2f, float(h) * 0.08f};
  EXPECT_GT(test::DifferingPixels(bare, drawn, w, hotbar), int(hotbar.width * hotbar.height / 3));
}

}  // namespace
}  // namespace bh
