// The renderer keeps its draw list between frames: whatever changes about a
// drawn object (its pose up the parent chain, its mesh, its renderer, its
// activity, its life, new objects) shows in the very next frame.
#include <gtest/gtest.h>

#include "gl/GlTestContext.h"
#include "platform/gl/GlRenderer.h"

namespace bh {
namespace {

TEST(DrawList, EveryKindOfChangeShowsInTheNextFrame) {
  sdl::SdlWindow* window = test::TestGlWindow();
  if (!window) GTEST_SKIP() << "no OpenGL context on this machine (no display, no offscreen EGL)";
  Engine engine;
  window->DrawableSize(engine.screen.width, engine.screen.height);
  gl::GlRenderer renderer(engine.log);
  ASSERT_TRUE(renderer.ok());
  engine.CreateObject("cam").AddComponent<Camera>();  // at the origin, looking along +z

  auto cube = std::make_shared<Mesh>();
  BuildPrimitive(*cube, PrimitiveShape::Cube);
  auto material = std::make_shared<Material>();
  GameObject& holder = engine.CreateObject("holder");
  GameObject& box = engine.CreateObject("box");
  box.transform().SetParent(&holder.transform(), false);
  box.transform().localPosition = {0, 0, 5};
  auto& filter = box.AddComponent<MeshFilter>();
  filter.mesh = cube;
  auto& mr = box.AddComponent<MeshRenderer>();
  mr.material = material;
  auto frame = [&] {
    engine.Step(1.0f / 60.0f);
    renderer.Render(engine);
    return renderer.stats().meshesDrawn;
  };
  EXPECT_EQ(frame(), 1);
  EXPECT_EQ(frame(), 1) << "unchanged";
  holder.transform().localPosition = {0, 0, -20};  // the parent moves it behind the camera
  EXPECT_EQ(frame(), 0);
  holder.transform().localPosition = {};
  EXPECT_EQ(frame(), 1);
  auto empty = std::make_shared<Mesh>();
  filter.mesh = empty;
  EXPECT_EQ(frame(), 0) << "a mesh with nothing in it";
  filter.mesh = cube;
  cube->vertices.clear();
  cube->MarkChanged();
  EXPECT_EQ(frame(), 0) << "the same mesh rebuilt empty";
  BuildPrimitive(*cube, PrimitiveShape::Cube);
  EXPECT_EQ(frame(), 1);
  mr.enabled = false;
  EXPECT_EQ(frame(), 0);
  mr.enabled = true;
  mr.material = std::make_shared<Material>();
  EXPECT_EQ(frame(), 1) << "another material";
  holder.SetActive(false);
  EXPECT_EQ(frame(), 0);
  holder.SetActive(true);
  EXPECT_EQ(frame(), 1);
  GameObject& second = engine.CreateObject("second");
  second.transform().localPosition = {1, 0, 6};
  second.AddComponent<MeshFilter>().mesh = cube;
  second.AddComponent<MeshRenderer>().material = material;
  EXPECT_EQ(frame(), 2);
  engine.Destroy(box);
  EXPECT_EQ(frame(), 1);
  EXPECT_EQ(frame(), 1) << "after the destroyed object is really gone";
}

// Poses are compared once per transform and shared down the chain, and what
// is known survives a rescan: each way that could leave a stale matrix.
TEST(DrawList, CachedPosesFollowEveryChain) {
  sdl::SdlWindow* window = test::TestGlWindow();
  if (!window) GTEST_SKIP() << "no OpenGL context on this machine (no display, no offscreen EGL)";
  Engine engine;
  window->DrawableSize(engine.screen.width, engine.screen.height);
  gl::GlRenderer renderer(engine.log);
  ASSERT_TRUE(renderer.ok());
  engine.CreateObject("cam").AddComponent<Camera>();  // at the origin, looking along +z

  auto cube = std::make_shared<Mesh>();
  BuildPrimitive(*cube, PrimitiveShape::Cube);
  auto material = std::make_shared<Material>();
  GameObject& root = engine.CreateObject("root");
  GameObject& mid = engine.CreateObject("mid");
  mid.transform().SetParent(&root.transform(), false);
  GameObject& behind = engine.CreateObject("behind");
  behind.transform().localPosition = {0, 0, -40};
  auto box = [&](const char* name, Transform& parent, Vector3 at) -> GameObject& {
    GameObject& o = engine.CreateObject(name);
    o.transform().SetParent(&parent, false);
    o.transform().localPosition = at;
    o.AddComponent<MeshFilter>().mesh = cube;
    o.AddComponent<MeshRenderer>().material = material;
    return o;
  };
  GameObject& a = box("a", mid.transform(), {-1, 0, 5});
  GameObject& b = box("b", mid.transform(), {1, 0, 5});
  auto frame = [&] {
    engine.Step(1.0f / 60.0f);
    renderer.Render(engine);
    return renderer.stats().meshesDrawn;
  };
  EXPECT_EQ(frame(), 2);
  root.transform().localPosition = {0, 0, -20};
  EXPECT_EQ(frame(), 0) << "the grandparent moved both behind the camera";
  root.transform().localPosition = {};
  EXPECT_EQ(frame(), 2);
  a.transform().localPosition = {-1, 0, -20};
  EXPECT_EQ(frame(), 1) << "one sibling moved, the other kept its place";
  a.transform().localPosition = {-1, 0, 5};
  EXPECT_EQ(frame(), 2);

  engine.CreateObject("unrelated");  // a rescan in the same frame as a move
  mid.transform().localRotation = Quaternion::Euler({0, 180, 0});
  EXPECT_EQ(frame(), 0) << "turned round behind the camera across a rescan";
  engine.CreateObject("another");
  EXPECT_EQ(frame(), 0);
  mid.transform().localRotation = Quaternion();
  EXPECT_EQ(frame(), 2) << "the carried pose of the parent still compares";

  a.transform().SetParent(&behind.transform(), false);
  EXPECT_EQ(frame(), 1) << "re-parented under an object behind the camera";
  a.transform().SetParent(&mid.transform(), true);
  EXPECT_EQ(frame(), 1) << "re-parented back, keeping where it was";
  a.transform().localPosition = {-1, 0, 45};
  a.transform().SetParent(&behind.transform(), false);
  EXPECT_EQ(frame(), 2) << "moved and re-parented in one frame, into view";
  a.transform().SetParent(&mid.transform(), false);
  a.transform().localPosition = {-1, 0, 5};
  EXPECT_EQ(frame(), 2);

  auto& renderer_b = *b.GetComponent<Renderer>();
  renderer_b.enabled = false;
  EXPECT_EQ(frame(), 1);
  b.transform().localPosition = {1, 0, -20};  // moved while not drawn
  EXPECT_EQ(frame(), 1);
  renderer_b.enabled = true;
  EXPECT_EQ(frame(), 1) << "drawn again where it is now, not where it was";
  b.transform().localPosition = {1, 0, 5};
  EXPECT_EQ(frame(), 2);

  engine.Destroy(*b.GetComponent<MeshFilter>());
  EXPECT_EQ(frame(), 1) << "its mesh component is gone";

  box("c", behind.transform(), {0, 0, 45});
  EXPECT_EQ(frame(), 2);
  a.transform().SetParent(&behind.transform(), false);
  EXPECT_EQ(frame(), 1) << "moved between two parents already known, neither of which moved";
}

}  // namespace
}  // namespace bh
