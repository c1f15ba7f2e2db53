// The renderer keeps its draw list between frames: whatever changes about a
// drawn object (its pose up the parent chain, its mesh, its renderer, its
// activity, its life, new objects) shows in the very next frame.
#include <gtest/gtest.h>

#include "gl/GlTestContext.h"
#include "gl/PixelProbe.h"
#include "platform/backends/gl/GlRenderer.h"

namespace bh {
namespace {

// The frame fixture with one camera at the origin, looking along +z.
class DrawList : public test::GlFrameTest {
 protected:
  void SetUp() override {
    GlFrameTest::SetUp();
    if (NotReady()) return;
    engine.CreateObject("cam").AddComponent<Camera>();
  }
  // One frame; how many meshes it drew.
  int Frame() {
    engine.Step(1.0f / 60.0f);
    renderer->Render(engine);
    return renderer->stats().meshesDrawn;
  }
};

TEST_F(DrawList, EveryKindOfChangeShowsInTheNextFrame) {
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
  EXPECT_EQ(Frame(), 1);
  EXPECT_EQ(Frame(), 1) << "unchanged";
  holder.transform().localPosition = {0, 0, -20};  // the parent moves it behind the camera
  EXPECT_EQ(Frame(), 0);
  holder.transform().localPosition = {};
  EXPECT_EQ(Frame(), 1);
  auto empty = std::make_shared<Mesh>();
  filter.mesh = empty;
  EXPECT_EQ(Frame(), 0) << "a mesh with nothing in it";
  filter.mesh = cube;
  cube->vertices.clear();
  cube->MarkChanged();
  EXPECT_EQ(Frame(), 0) << "the same mesh rebuilt empty";
  BuildPrimitive(*cube, PrimitiveShape::Cube);
  EXPECT_EQ(Frame(), 1);
  mr.enabled = false;
  EXPECT_EQ(Frame(), 0);
  mr.enabled = true;
  mr.material = std::make_shared<Material>();
  EXPECT_EQ(Frame(), 1) << "another material";
  holder.SetActive(false);
  EXPECT_EQ(Frame(), 0);
  holder.SetActive(true);
  EXPECT_EQ(Frame(), 1);
  GameObject& second = engine.CreateObject("second");
  second.transform().localPosition = {1, 0, 6};
  second.AddComponent<MeshFilter>().mesh = cube;
  second.AddComponent<MeshRenderer>().material = material;
  EXPECT_EQ(Frame(), 2);
  engine.Destroy(box);
  EXPECT_EQ(Frame(), 1);
  EXPECT_EQ(Frame(), 1) << "after the destroyed object is really gone";
}

// Poses are compared once per transform and shared down the chain, and what
// is known survives a rescan: each way that could leave a stale matrix.
TEST_F(DrawList, CachedPosesFollowEveryChain) {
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
  EXPECT_EQ(Frame(), 2);
  root.transform().localPosition = {0, 0, -20};
  EXPECT_EQ(Frame(), 0) << "the grandparent moved both behind the camera";
  root.transform().localPosition = {};
  EXPECT_EQ(Frame(), 2);
  a.transform().localPosition = {-1, 0, -20};
  EXPECT_EQ(Frame(), 1) << "one sibling moved, the other kept its place";
  a.transform().localPosition = {-1, 0, 5};
  EXPECT_EQ(Frame(), 2);

  engine.CreateObject("unrelated");  // a rescan in the same frame as a move
  mid.transform().localRotation = Quaternion::Euler({0, 180, 0});
  EXPECT_EQ(Frame(), 0) << "turned round behind the camera across a rescan";
  engine.CreateObject("another");
  EXPECT_EQ(Frame(), 0);
  mid.transform().localRotation = Quaternion();
  EXPECT_EQ(Frame(), 2) << "the carried pose of the parent still compares";

  a.transform().SetParent(&behind.transform(), false);
  EXPECT_EQ(Frame(), 1) << "re-parented under an object behind the camera";
  a.transform().SetParent(&mid.transform(), true);
  EXPECT_EQ(Frame(), 1) << "re-parented back, keeping where it was";
  a.transform().localPosition = {-1, 0, 45};
  a.transform().SetParent(&behind.transform(), false);
  EXPECT_EQ(Frame(), 2) << "moved and re-parented in one frame, into view";
  a.transform().SetParent(&mid.transform(), false);
  a.transform().localPosition = {-1, 0, 5};
  EXPECT_EQ(Frame(), 2);

  auto& renderer_b = *b.GetComponent<Renderer>();
  renderer_b.enabled = false;
  EXPECT_EQ(Frame(), 1);
  b.transform().localPosition = {1, 0, -20};  // moved while not drawn
  EXPECT_EQ(Frame(), 1);
  renderer_b.enabled = true;
  EXPECT_EQ(Frame(), 1) << "drawn again where it is now, not where it was";
  b.transform().localPosition = {1, 0, 5};
  EXPECT_EQ(Frame(), 2);

  engine.Destroy(*b.GetComponent<MeshFilter>());
  EXPECT_EQ(Frame(), 1) << "its mesh component is gone";

  box("c", behind.transform(), {0, 0, 45});
  EXPECT_EQ(Frame(), 2);
  a.transform().SetParent(&behind.transform(), false);
  EXPECT_EQ(Frame(), 1) << "moved between two parents already known, neither of which moved";
}

// Within a pass the front face and the fade are set only when they change:
// each item must still get its own, and what the sprite pass sets between
// the solid and the blended items must not be mistaken for the last one.
TEST_F(DrawList, EachItemKeepsItsOwnFadeAndWinding) {
  auto quad = std::make_shared<Mesh>();
  BuildPrimitive(*quad, PrimitiveShape::Quad);
  auto solid = std::make_shared<Material>();
  solid->kind = MaterialKind::Unlit;
  solid->color = Color{1, 0, 0, 1};
  auto blended = std::make_shared<Material>();
  blended->kind = MaterialKind::Transparent;
  blended->color = Color{1, 0, 0, 1};
  struct Case {
    float x;
    bool mirrored;
    float fade;
    std::shared_ptr<Material> material;
    float coverage;  // share of its square drawn
  };
  // In the order they are drawn: the solids by creation, the blended after
  // the sprite pass.
  const Case cases[] = {{-3, false, 1, solid, 1},
                        {-1, true, 1, solid, 1},
                        {1, false, 0.5f, solid, 0.5f},
                        {3, false, 0.5f, blended, 0.5f}};
  for (const Case& c : cases) {
    GameObject& o = engine.CreateObject("quad");
    o.transform().localPosition = {c.x, 0, 8};
    if (c.mirrored) o.transform().localScale = {-1, 1, 1};
    o.AddComponent<MeshFilter>().mesh = quad;
    auto& r = o.AddComponent<MeshRenderer>();
    r.material = c.material;
    r.fade = c.fade;
  }
  for (int f = 0; f < 2; ++f) {
    Frame();
    int w = 0, h = 0;
    const std::vector<Color32> px = renderer->ReadPixels(w, h);
    for (const Case& c : cases) {
      Rect r = test::ProjectBox({c.x - 0.4f, -0.4f, 8}, {c.x + 0.4f, 0.4f, 8}, w, h);
      int red = 0, all = 0;
      for (int y = int(r.y); y < int(r.y + r.height); ++y)
        for (int x = int(r.x); x < int(r.x + r.width); ++x, ++all) {
          const Color32& p = px[size_t(y * w + x)];
          red += p.r > 200 && p.g < 60 && p.b < 60 ? 1 : 0;
        }
      ASSERT_GT(all, 16);
      EXPECT_NEAR(float(red) / float(all), c.coverage, 0.1f) << "frame " << f << ", quad at x " << c.x;
    }
  }
}

}  // namespace
}  // namespace bh
