#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/Components.h"
#include "platform/engine/Engine.h"

namespace bh {
namespace {

void ExpectNear(Vector3 a, Vector3 b, float tol = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

class ComponentsTest : public ::testing::Test {
 protected:
  ComponentsTest() {
    engine.screen.width = 800;
    engine.screen.height = 600;
  }
  Camera& MakeCamera(Vector3 pos, Vector3 euler) {
    GameObject& o = engine.CreateObject("Main Camera");
    o.transform().SetPosition(pos);
    o.transform().SetEulerAngles(euler);
    return o.AddComponent<Camera>();
  }
  Engine engine;
};

// ---- camera ------------------------------------------------------------------

TEST_F(ComponentsTest, PerspectiveCameraMapsScreenPointsToWorldAndBack) {
  // Turned to look along +x; 60 degrees of view height, aspect 4:3.
  Camera& cam = MakeCamera({1, 2, 3}, {0, 90, 0});
  EXPECT_FLOAT_EQ(cam.aspect(), 800.0f / 600.0f);
  ExpectNear(cam.ScreenToWorldPoint({400, 300, 10}), {11, 2, 3});
  // The top edge of the screen is half the view angle above the middle; the
  // right edge is the same slope times the aspect, toward the camera's right (-z).
  float t = std::tan(30.0f * Mathf::Deg2Rad);
  ExpectNear(cam.ScreenToWorldPoint({400, 600, 10}), {11, 2 + 10 * t, 3});
  ExpectNear(cam.ScreenToWorldPoint({800, 300, 10}), {11, 2, 3 - 10 * t * 4.0f / 3.0f});
  for (Vector3 world : {Vector3{6, 2, 3}, Vector3{20, -1, 5}, Vector3{4, 3.5f, 1}}) {
    Vector3 s = cam.WorldToScreenPoint(world);
    ExpectNear(cam.ScreenToWorldPoint(s), world);
  }
  EXPECT_NEAR(cam.WorldToScreenPoint({6, 2, 3}).z, 5.0f, 1e-4f);

  // Rays start on the near plane and go through the screen point.
  Ray mid = cam.ScreenPointToRay({400, 300, 0});
  ExpectNear(mid.origin, {1 + cam.nearClipPlane, 2, 3});
  ExpectNear(mid.direction, {1, 0, 0});
  Ray top = cam.ScreenPointToRay({400, 600, 0});
  EXPECT_NEAR(Vector3::Angle(top.direction, mid.direction), 30.0f, 1e-2f);
  EXPECT_GT(top.direction.y, 0);
  Ray corner = cam.ViewportPointToRay({1, 1, 0});
  float along = (10.0f - cam.nearClipPlane) / Vector3::Dot(corner.direction, {1, 0, 0});
  ExpectNear(corner.GetPoint(along), cam.ScreenToWorldPoint({800, 600, 10}), 2e-3f);
}

TEST_F(ComponentsTest, OrthographicCameraKeepsRaysParallel) {
  Camera& cam = MakeCamera({0, 10, 0}, {90, 0, 0});  // looking straight down
  cam.orthographic = true;
  cam.orthographicSize = 5;
  // Screen top is the camera's up, which looking down is +z.
  ExpectNear(cam.ScreenToWorldPoint({400, 600, 4}), {0, 6, 5});
  ExpectNear(cam.ScreenToWorldPoint({0, 300, 4}), {-5 * 4.0f / 3.0f, 6, 0});
  Ray a = cam.ScreenPointToRay({0, 0, 0});
  Ray b = cam.ViewportPointToRay({1, 1, 0});
  ExpectNear(a.direction, {0, -1, 0});
  ExpectNear(b.direction, {0, -1, 0});
  ExpectNear(a.origin, {-5 * 4.0f / 3.0f, 10 - cam.nearClipPlane, -5});
  ExpectNear(b.origin, {5 * 4.0f / 3.0f, 10 - cam.nearClipPlane, 5});
  Vector3 s = cam.WorldToScreenPoint({2, 0, -1});
  ExpectNear(s, {400 + 2 / (5 * 4.0f / 3.0f) * 400, 300 - 1 / 5.0f * 300, 10});
}

// ---- mesh ---------------------------------------------------------------------

TEST_F(ComponentsTest, MeshBoundsAndNormalsFollowTheVertices) {
  Mesh m;
  m.RecalculateBounds();
  EXPECT_EQ(m.bounds.size(), Vector3::zero());
  // Two triangles folded along the edge (0,0,0)-(1,0,0): one facing up, one
  // facing -z; the shared vertices get the average.
  m.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, -1}, {0, -1, 0}};
  m.triangles = {0, 1, 2, 0, 1, 3};
  uint64_t before = m.version;
  m.RecalculateNormals();
  m.RecalculateBounds();
  EXPECT_GT(m.version, before);
  ASSERT_EQ(m.normals.size(), 4u);
  ExpectNear(m.normals[2], {0, 1, 0});
  ExpectNear(m.normals[3], {0, 0, -1});
  ExpectNear(m.normals[0], Vector3{0, 1, -1}.normalized());
  ExpectNear(m.bounds.min(), {0, -1, -1});
  ExpectNear(m.bounds.max(), {1, 0, 0});
  // A broken index is skipped, not read.
  m.triangles = {0, 2, 9};
  m.RecalculateNormals();
  ASSERT_EQ(m.normals.size(), 4u);
  EXPECT_EQ(m.normals[0], Vector3::zero());

  BuildPrimitive(m, PrimitiveShape::Cube);
  EXPECT_EQ(m.vertices.size(), 24u);
  ExpectNear(m.bounds.size(), {1, 1, 1});
  for (size_t i = 0; i < m.vertices.size(); ++i)  // every normal points outward
    EXPECT_GT(Vector3::Dot(m.normals[i], m.vertices[i]), 0.0f);
}

// ---- audio --------------------------------------------------------------------

std::shared_ptr<AudioClip> Clip(float seconds) {
  auto c = std::make_shared<AudioClip>();
  c->name = "clip";
  c->lengthOverride = seconds;
  return c;
}

TEST_F(ComponentsTest, AudioSourceLifetimesFollowPitchForClipsAndOneShots) {
  auto& src = engine.CreateObject("Speaker").AddComponent<AudioSource>();
  src.clip = Clip(1.0f);
  src.pitch = 2.0f;
  src.Play();
  engine.RunFor(0.4, 0.02f);
  EXPECT_TRUE(src.isPlaying());
  EXPECT_NEAR(src.time(), 0.8f, 0.05f);
  engine.RunFor(0.2, 0.02f);
  EXPECT_FALSE(src.isPlaying()) << "a 1 s clip at pitch 2 lasts half a second";

  src.loop = true;
  src.Play();
  engine.RunFor(1.3, 0.02f);
  EXPECT_TRUE(src.isPlaying());
  EXPECT_LT(src.time(), 1.0f);

  // One-shots overlap and last their length over the pitch; the source plays
  // while any of them does.
  src.Stop();
  src.loop = false;
  src.pitch = 0.5f;
  src.volume = 0.8f;
  src.PlayOneShot(Clip(1.0f), 0.5f);
  engine.RunFor(1.0, 0.02f);
  src.PlayOneShot(Clip(0.2f));
  engine.RunFor(0.9, 0.02f);
  EXPECT_TRUE(src.isPlaying()) << "the first lasts 2 s";
  engine.RunFor(0.2, 0.02f);
  EXPECT_FALSE(src.isPlaying());
  EXPECT_EQ(src.oneShotCount(), 2);
  auto cmds = src.TakeCommands();
  ASSERT_GE(cmds.size(), 2u);
  EXPECT_EQ(cmds[cmds.size() - 2].kind, AudioSource::Command::Kind::PlayOneShot);
  EXPECT_FLOAT_EQ(cmds[cmds.size() - 2].volume, 0.4f);
  EXPECT_FLOAT_EQ(cmds[cmds.size() - 2].pitch, 0.5f);

  // Pause holds the time left; Stop ends one-shots too.
  src.PlayOneShot(Clip(0.5f));  // 1 s at pitch 0.5
  engine.RunFor(0.5, 0.02f);
  src.Pause();
  EXPECT_FALSE(src.isPlaying());
  engine.RunFor(2.0, 0.02f);
  src.UnPause();
  EXPECT_TRUE(src.isPlaying());
  engine.RunFor(0.4, 0.02f);
  EXPECT_TRUE(src.isPlaying());
  src.Stop();
  EXPECT_FALSE(src.isPlaying());
  // Play without a clip does nothing.
  src.clip = nullptr;
  src.Play();
  EXPECT_FALSE(src.isPlaying());
}

// ---- particles ------------------------------------------------------------------

TEST_F(ComponentsTest, ParticleSystemEmitsForItsDurationAndLivesOnForTheLifetime) {
  engine.BeginConstruction();
  auto& once = engine.CreateObject("Burst").AddComponent<ParticleSystem>();
  once.duration = 1.0f;
  once.startLifetime = 0.5f;
  auto& idle = engine.CreateObject("Idle").AddComponent<ParticleSystem>();
  idle.playOnAwake = false;
  engine.EndConstruction();
  EXPECT_TRUE(once.IsAlive());
  EXPECT_FALSE(idle.IsAlive());
  engine.RunFor(0.9, 0.02f);
  EXPECT_TRUE(once.isEmitting());
  engine.RunFor(0.2, 0.02f);
  EXPECT_FALSE(once.isEmitting());
  EXPECT_TRUE(once.IsAlive()) << "its last particles are still out";
  engine.RunFor(0.5, 0.02f);
  EXPECT_FALSE(once.IsAlive());
  // Stopped early, it dies one lifetime after the stop.
  once.Play();
  engine.RunFor(0.3, 0.02f);
  once.Stop();
  EXPECT_FALSE(once.isEmitting());
  engine.RunFor(0.4, 0.02f);
  EXPECT_TRUE(once.IsAlive());
  engine.RunFor(0.2, 0.02f);
  EXPECT_FALSE(once.IsAlive());
}

TEST_F(ComponentsTest, LoopingParticleSystemLivesUntilStoppedAndStillLoopsWhenReplayed) {
  auto& ps = engine.CreateObject("Fire").AddComponent<ParticleSystem>();
  ps.loop = true;
  ps.duration = 1.0f;
  ps.startLifetime = 0.5f;
  ps.Play();
  engine.RunFor(5.0, 0.02f);
  EXPECT_TRUE(ps.isEmitting());
  EXPECT_TRUE(ps.IsAlive());
  ps.Stop();
  EXPECT_TRUE(ps.loop) << "stopping does not change the system's setting";
  engine.RunFor(0.4, 0.02f);
  EXPECT_TRUE(ps.IsAlive());
  engine.RunFor(0.2, 0.02f);
  EXPECT_FALSE(ps.IsAlive()) << "dead one lifetime after the stop";
  ps.Play();
  engine.RunFor(3.0, 0.02f);
  EXPECT_TRUE(ps.isEmitting()) << "played again, it loops again";
}

// ---- user interface -------------------------------------------------------------

TEST_F(ComponentsTest, RectTransformScreenRectUsesAnchorsPivotAndCanvasScale) {
  engine.screen.width = 1000;
  engine.screen.height = 500;
  GameObject& canvas = engine.CreateObject("Canvas");
  canvas.AddComponent<Canvas>();
  auto& scaler = canvas.AddComponent<CanvasScaler>();
  scaler.scaleFactor = 2.0f;
  auto& root = canvas.AddComponent<RectTransform>();
  root.anchorMin = {0, 0};
  root.anchorMax = {1, 1};
  root.sizeDelta = {0, 0};
  auto child = [&](const char* name, Transform& parent) -> RectTransform& {
    GameObject& o = engine.CreateObject(name);
    o.transform().SetParent(&parent, false);
    return o.AddComponent<RectTransform>();
  };
  struct Expect {
    float x, y, w, h;
  };
  auto expectRect = [](Rect r, Expect e) {
    EXPECT_FLOAT_EQ(r.x, e.x);
    EXPECT_FLOAT_EQ(r.y, e.y);
    EXPECT_FLOAT_EQ(r.width, e.w);
    EXPECT_FLOAT_EQ(r.height, e.h);
  };
  expectRect(root.ScreenRect(), {0, 0, 1000, 500});

  // Centred, offset and size in reference pixels, scaled by 2.
  RectTransform& label = child("Label", canvas.transform());
  label.sizeDelta = {100, 30};
  label.SetAnchoredPosition({10, -5});
  expectRect(label.ScreenRect(), {420, 210, 200, 60});
  // Moving the widget through its transform is the same offset.
  label.transform().localPosition.x = 40;
  EXPECT_FLOAT_EQ(label.anchoredPosition().x, 40);
  expectRect(label.ScreenRect(), {480, 210, 200, 60});
  label.SetAnchoredPosition({10, -5});

  // A bar stretched along the bottom, pivot on its lower edge.
  RectTransform& bar = child("Bar", canvas.transform());
  bar.anchorMin = {0, 0};
  bar.anchorMax = {1, 0};
  bar.pivot = {0.5f, 0};
  bar.sizeDelta = {-20, 40};
  expectRect(bar.ScreenRect(), {20, 0, 960, 80});

  // A button in the bar's top-right corner, pivot on its own corner.
  RectTransform& button = child("Button", bar.transform());
  button.anchorMin = button.anchorMax = {1, 1};
  button.pivot = {1, 1};
  button.sizeDelta = {50, 20};
  button.SetAnchoredPosition({-5, -5});
  expectRect(button.ScreenRect(), {980 - 10 - 100, 80 - 10 - 40, 100, 40});
  EXPECT_TRUE(button.ScreenRect().Contains({965, 35}));
  EXPECT_FALSE(button.ScreenRect().Contains({965, 75}));
}

}  // namespace
}  // namespace bh
