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

}  // namespace
}  // namespace bh
