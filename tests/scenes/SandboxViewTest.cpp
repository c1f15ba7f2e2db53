// What the sandbox's view settings do to the world: the render distance
// streams chunks out to its radius, the sky follows the time of day, and
// the cave light leaves every chunk mesh as it was.
#include <gtest/gtest.h>

#include <cmath>

#include "content/behaviours/CaveLight.h"
#include "content/behaviours/DaySky.h"
#include "content/behaviours/ViewSettings.h"
#include "content/scenes/SandboxScene.h"
#include "platform/services/SettingsService.h"
#include "support/SandboxRig.h"
#include "support/TestSupport.h"
#include "world/Chunk.h"
#include "world/TimeOfDay.h"
#include "world/World.h"

namespace bh {
namespace {

// A flat world 34 chunks across and two high: stone up to y = 15, grass at
// 16. Only the upper layer of chunks can show a face, so the chunks a pass
// makes are the upper-layer positions within its radius.
struct FlatWorld : test::SandboxRig {
  explicit FlatWorld(const std::string& renderDistance)
      : SandboxRig(test::PlayerAt({17 * 16 + 0.5f, 20.0f, 17 * 16 + 0.5f}, 34, 2)) {
    // Only the scene's view settings read it, each frame.
    SettingsService::Writable(engine).Change(setting::kRenderDistance, renderDistance);
    world->CancelInvoke();  // no generation: the blocks are ours
    const int w = world->worldBlockWidth();
    for (int x = 0; x < w; ++x)
      for (int z = 0; z < w; ++z) {
        for (int y = 0; y < 16; ++y) world->TrySetBlock(x, y, z, 3);
        world->TrySetBlock(x, 16, z, 2);
      }
  }
  int Chunks() const {
    int n = 0;
    for (int cx = 0; cx < world->worldWidth; ++cx)
      for (int cy = 0; cy < world->worldHeight; ++cy)
        for (int cz = 0; cz < world->worldWidth; ++cz) n += world->ChunkExistsAt(cx, cy, cz) ? 1 : 0;
    return n;
  }
};

TEST(SandboxView, RenderDistanceStreamsChunksOutToItsRadius) {
  for (int r : {4, 16}) {
    FlatWorld f(std::to_string(r));
    ASSERT_TRUE(test::RunUntil(
        f.engine, [&] { return f.world->finishedGeneratingChunks; }, 120.0, 0.05f))
        << "render distance " << r;
    EXPECT_FLOAT_EQ(f.world->viewDistance, float(r));
    const Vector3Int pc = f.world->playerChunkPos;
    int expected = 0;
    for (int cx = 0; cx < 34; ++cx)
      for (int cz = 0; cz < 34; ++cz) {
        const float dx = float(cx - pc.x), dy = float(1 - pc.y), dz = float(cz - pc.z);
        expected += std::sqrt(dx * dx + dy * dy + dz * dz) <= float(r) ? 1 : 0;
      }
    EXPECT_EQ(f.Chunks(), expected) << "render distance " << r;
    EXPECT_GE(f.camera->farClipPlane, (float(r) + 1.0f) * 16.0f * 1.42f) << "the far chunks are not clipped";
  }
  EXPECT_FLOAT_EQ(content::ViewSettings::ViewDistanceFor(6, 3.0f), 3.0f) << "the default keeps the scene's distance";
  EXPECT_FLOAT_EQ(content::ViewSettings::ViewDistanceFor(40, 6.0f), 16.0f);
}

TEST(SandboxView, ARenderDistanceChangedInPlayStreamsTheNewRingAtOnce) {
  FlatWorld f("4");
  ASSERT_TRUE(test::RunUntil(
      f.engine, [&] { return f.world->finishedGeneratingChunks; }, 60.0, 0.05f));
  const int near = f.Chunks();
  SettingsService::Writable(f.engine).Change(setting::kRenderDistance, "8");
  f.engine.Step(0.05f);
  f.engine.Step(0.05f);
  ASSERT_TRUE(test::RunUntil(
      f.engine, [&] { return f.world->finishedGeneratingChunks; }, 60.0, 0.05f));
  EXPECT_GT(f.Chunks(), near * 3) << "standing still, the wider ring still came";
  SettingsService::Writable(f.engine).Change(setting::kRenderDistance, "4");
  f.engine.RunFor(2.0, 0.05f);
  EXPECT_GT(f.Chunks(), near * 3) << "chunks once made stay";
}

// The same generated world with the cave light on and off: every chunk's
// meshes byte for byte the same.
TEST(SandboxView, ChunkMeshesAreTheSameWithTheCaveLightOn) {
  auto build = [](bool dark, std::vector<std::vector<uint8_t>>& meshes) {
    test::TempDir dir;
    Engine engine;
    engine.SetDataPath(dir.path());
    SettingsService::Writable(engine).Change(setting::kCaveDarkness, dark ? "on" : "off");
    engine.SetBuildList({{"Title", [](Engine&) {}}, {"World", content::SandboxSceneOfSize({4, 4, 3.0f})}});
    SharedRandom().InitState(7);
    engine.LoadSceneNow("World");
    World* world = World::currentWorld.get();
    ASSERT_TRUE(world);
    ASSERT_TRUE(test::RunUntil(
        engine, [&] { return world->worldInitialized; }, 20.0));
    engine.RunFor(1.0);
    const content::CaveLight* light = nullptr;
    for (content::CaveLight* c : engine.ObjectsOfType<content::CaveLight>()) light = c;
    ASSERT_TRUE(light);
    EXPECT_EQ(light->map() != nullptr, dark) << "the light map is made only with the cave light on";
    for (int cx = 0; cx < world->worldWidth; ++cx)
      for (int cy = 0; cy < world->worldHeight; ++cy)
        for (int cz = 0; cz < world->worldWidth; ++cz) {
          if (!world->ChunkExistsAt(cx, cy, cz)) continue;
          const Chunk& c = *world->chunks(cx, cy, cz);
          std::vector<uint8_t> bytes;
          auto put = [&](const void* p, size_t n) {
            const uint8_t* b = static_cast<const uint8_t*>(p);
            bytes.insert(bytes.end(), b, b + n);
          };
          for (const Mesh* m : {c.mesh.get(), c.coll_mesh.get()}) {
            put(m->vertices.data(), m->vertices.size() * sizeof(Vector3));
            put(m->triangles.data(), m->triangles.size() * sizeof(int));
            put(m->uv.data(), m->uv.size() * sizeof(Vector2));
            put(m->colors.data(), m->colors.size() * sizeof(Color));
            put(m->normals.data(), m->normals.size() * sizeof(Vector3));
          }
          meshes.push_back(std::move(bytes));
        }
  };
  std::vector<std::vector<uint8_t>> on, off;
  build(true, on);
  build(false, off);
  ASSERT_GT(on.size(), 10u);
  ASSERT_EQ(on.size(), off.size());
  for (size_t i = 0; i < on.size(); ++i) EXPECT_EQ(on[i], off[i]) << "chunk " << i;
}

// The sun's way over a day and the sky's colours on it.
TEST(DaySky, SunAndSkyAtATableOfTimes) {
  const content::DayLook day;
  struct Case {
    double t;
    float sunHeight;  // sine of the sun's elevation
    bool moon;
    float zenithBlue;  // the sky overhead
  } cases[] = {
      {TimeOfDay::kSceneSun, 0.766f, false, 0.80f},  // the scene's own sun and colours
      {0.5, 1.0f, false, 0.80f},                     // noon: overhead, the day's blue
      {0.75, 0.0f, false, 0.56f},                    // sunset: on the horizon
      {0.0, -1.0f, true, 0.06f},                     // midnight: the moon, a dark sky
      {0.25, 0.0f, false, 0.56f},                    // sunrise
  };
  for (const Case& c : cases) {
    const content::SkyMoment m = content::SkyAt(c.t, day);
    EXPECT_NEAR(m.sunHeight, c.sunHeight, 2e-3f) << c.t;
    EXPECT_EQ(m.moonlight, c.moon) << c.t;
    EXPECT_NEAR(m.zenith.b, c.zenithBlue, 1e-3f) << c.t;
    // The light comes from above the horizon: the sun by day, the moon by night.
    Quaternion q = Quaternion::Euler(m.lightEuler.x, m.lightEuler.y, m.lightEuler.z);
    const Vector3 toLight = -(q * Vector3::forward());
    if (c.sunHeight > 0.1f || c.moon) {
      EXPECT_GT(toLight.y, 0.1f) << c.t;
    }
  }
  // The scene's hour is exactly the scene's look.
  const content::SkyMoment scene = content::SkyAt(TimeOfDay::kSceneSun, day);
  EXPECT_EQ(scene.lightEuler, day.sunEuler);
  EXPECT_EQ(scene.horizon, day.horizon);
  EXPECT_EQ(scene.zenith, day.zenith);
  EXPECT_EQ(scene.ambient, day.ambient);
  EXPECT_EQ(scene.stars, 0.0f);
  // Night is darker than dusk, dusk darker than day; stars only at night.
  auto lum = [](Color c) { return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b; };
  const content::SkyMoment dusk = content::SkyAt(0.76, day), night = content::SkyAt(0.95, day);
  EXPECT_GT(lum(scene.lightColor), lum(dusk.lightColor));
  EXPECT_GT(lum(dusk.horizon), lum(night.horizon));
  EXPECT_GT(night.stars, 0.9f);
  // The light never goes out as the moon takes over from the sun.
  float dimmest = 10.0f;
  for (double t = 0.70; t < 0.82; t += 0.0005) dimmest = std::min(dimmest, lum(content::SkyAt(t, day).lightColor));
  EXPECT_GT(dimmest, 0.2f);
  // The sun moves in whole fifths of a degree (a still shadow map between).
  EXPECT_EQ(content::SkyAt(0.5, day).lightEuler, content::SkyAt(0.5 + 0.05 / 360.0, day).lightEuler);
  EXPECT_NE(content::SkyAt(0.5, day).lightEuler, content::SkyAt(0.5 + 0.3 / 360.0, day).lightEuler);
}

}  // namespace
}  // namespace bh
