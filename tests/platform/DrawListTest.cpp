// The draw list without any graphics API: whatever changes about a drawn
// object (its pose up the parent chain, its mesh, its renderer, its
// activity, its life) shows at the next update, in material order, and a
// camera's share comes out culled and sorted.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "platform/engine/DrawList.h"

namespace bh {
namespace {

using render::DrawItem;
using render::Mat4;

// Stands in for a backend: a token per mesh with something in it, and how
// often it was asked.
class FakeUploader : public render::MeshUploader {
 public:
  void* Upload(const std::shared_ptr<Mesh>& mesh) override {
    ++calls;
    if (mesh->vertices.empty()) return nullptr;
    return &tokens[mesh.get()];
  }
  std::map<const Mesh*, int> tokens;
  int calls = 0;
};

class DrawListTest : public ::testing::Test {
 protected:
  Engine engine;
  FakeUploader uploader;
  render::DrawList list{uploader};
  std::shared_ptr<Mesh> cube = std::make_shared<Mesh>();
  std::shared_ptr<Material> material = std::make_shared<Material>();
  std::vector<const DrawItem*> visible, solid, blended;

  void SetUp() override { BuildPrimitive(*cube, PrimitiveShape::Cube); }

  GameObject& Box(const char* name, Transform* parent, Vector3 at) {
    GameObject& o = engine.CreateObject(name);
    if (parent) o.transform().SetParent(parent, false);
    o.transform().localPosition = at;
    o.AddComponent<MeshFilter>().mesh = cube;
    o.AddComponent<MeshRenderer>().material = material;
    return o;
  }
  // A frame: the engine steps, the list updates, and a camera at the origin
  // looking along +z takes what it sees.
  int Frame() {
    engine.Step(1.0f / 60.0f);
    list.Update(engine);
    const render::Frustum view(Mat4::Perspective(60, 16.0f / 9.0f, 0.3f, 100) * Mat4::View({}, Quaternion()));
    int culled = 0;
    list.Cull(view, visible, culled);
    EXPECT_EQ(size_t(culled) + visible.size(), list.items().size()) << "every item is either seen or culled";
    return int(visible.size());
  }
};

TEST_F(DrawListTest, EveryKindOfChangeShowsAtTheNextUpdate) {
  GameObject& holder = engine.CreateObject("holder");
  GameObject& box = Box("box", &holder.transform(), {0, 0, 5});
  auto& filter = *box.GetComponent<MeshFilter>();
  auto& mr = *box.GetComponent<MeshRenderer>();
  GameObject* second = nullptr;
  auto empty = std::make_shared<Mesh>();
  struct Step {
    const char* what;
    std::function<void()> change;
    int seen;
  };
  const Step steps[] = {
      {"first frame", [] {}, 1},
      {"unchanged", [] {}, 1},
      {"the parent moves it behind the eye",
       [&] {
         holder.transform().localPosition = {0, 0, -20};
       },
       0},
      {"and back", [&] { holder.transform().localPosition = {}; }, 1},
      {"a mesh with nothing in it", [&] { filter.mesh = empty; }, 0},
      {"the mesh back, then rebuilt empty",
       [&] {
         filter.mesh = cube;
         cube->vertices.clear();
         cube->MarkChanged();
       },
       0},
      {"rebuilt whole", [&] { BuildPrimitive(*cube, PrimitiveShape::Cube); }, 1},
      {"renderer off", [&] { mr.enabled = false; }, 0},
      {"renderer on with another material",
       [&] {
         mr.enabled = true;
         mr.material = std::make_shared<Material>();
       },
       1},
      {"no material", [&] { mr.material = nullptr; }, 0},
      {"faded out",
       [&] {
         mr.material = material;
         mr.fade = 0;
       },
       0},
      {"faded half in", [&] { mr.fade = 0.5f; }, 1},
      {"parent inactive", [&] { holder.SetActive(false); }, 0},
      {"parent active", [&] { holder.SetActive(true); }, 1},
      {"a second box",
       [&] {
         second = &Box("second", nullptr, {1, 0, 6});
       },
       2},
      {"the first destroyed", [&] { engine.Destroy(box); }, 1},
      {"after it is really gone", [] {}, 1},
      {"the second's mesh component destroyed", [&] { engine.Destroy(*second->GetComponent<MeshFilter>()); }, 0},
  };
  for (const Step& s : steps) {
    s.change();
    EXPECT_EQ(Frame(), s.seen) << s.what;
  }
}

// Poses are compared once per transform and shared down the chain, and what
// is known survives a rescan: each way that could leave a stale matrix.
TEST_F(DrawListTest, CachedPosesFollowEveryChain) {
  GameObject& root = engine.CreateObject("root");
  GameObject& mid = engine.CreateObject("mid");
  mid.transform().SetParent(&root.transform(), false);
  GameObject& behind = engine.CreateObject("behind");
  behind.transform().localPosition = {0, 0, -40};
  GameObject& a = Box("a", &mid.transform(), {-1, 0, 5});
  GameObject& b = Box("b", &mid.transform(), {1, 0, 5});
  EXPECT_EQ(Frame(), 2);
  root.transform().localPosition = {0, 0, -20};
  EXPECT_EQ(Frame(), 0) << "the grandparent moved both behind the eye";
  root.transform().localPosition = {};
  EXPECT_EQ(Frame(), 2);
  a.transform().localPosition = {-1, 0, -20};
  EXPECT_EQ(Frame(), 1) << "one sibling moved, the other kept its place";
  a.transform().localPosition = {-1, 0, 5};
  EXPECT_EQ(Frame(), 2);

  engine.CreateObject("unrelated");  // a rescan in the same frame as a move
  mid.transform().localRotation = Quaternion::Euler({0, 180, 0});
  EXPECT_EQ(Frame(), 0) << "turned round behind the eye across a rescan";
  engine.CreateObject("another");
  EXPECT_EQ(Frame(), 0);
  mid.transform().localRotation = Quaternion();
  EXPECT_EQ(Frame(), 2) << "the carried pose of the parent still compares";

  a.transform().SetParent(&behind.transform(), false);
  EXPECT_EQ(Frame(), 1) << "re-parented under an object behind the eye";
  a.transform().SetParent(&mid.transform(), true);
  EXPECT_EQ(Frame(), 1) << "re-parented back, keeping where it was";
  a.transform().localPosition = {-1, 0, 45};
  a.transform().SetParent(&behind.transform(), false);
  EXPECT_EQ(Frame(), 2) << "moved and re-parented in one frame, into view";
  a.transform().SetParent(&mid.transform(), false);
  a.transform().localPosition = {-1, 0, 5};
  EXPECT_EQ(Frame(), 2);

  auto& rb = *b.GetComponent<Renderer>();
  rb.enabled = false;
  EXPECT_EQ(Frame(), 1);
  b.transform().localPosition = {1, 0, -20};  // moved while not drawn
  EXPECT_EQ(Frame(), 1);
  rb.enabled = true;
  EXPECT_EQ(Frame(), 1) << "drawn again where it is now, not where it was";

  // The matrix and box are the world pose's, through two parents.
  root.transform().localPosition = {0, 2, 0};
  mid.transform().localScale = {2, 2, 2};
  Frame();
  const DrawItem* item = nullptr;
  for (const DrawItem* it : list.items())
    if (it->renderer == a.GetComponent<Renderer>()) item = it;
  ASSERT_NE(item, nullptr);
  const Vector3 at = a.transform().position();
  EXPECT_NEAR(item->model.m[12], at.x, 1e-4f);
  EXPECT_NEAR(item->model.m[13], at.y, 1e-4f);
  EXPECT_NEAR(item->model.m[14], at.z, 1e-4f);
  EXPECT_NEAR(item->extents.x, 1.0f, 1e-4f) << "a unit cube scaled twice has half-size 1";
}

TEST_F(DrawListTest, AStillSceneAsksTheBackendForNothing) {
  Box("a", nullptr, {0, 0, 5});
  Box("b", nullptr, {0, 0, 7});
  Frame();
  const int first = uploader.calls;
  EXPECT_GE(first, 1);
  for (int i = 0; i < 3; ++i) Frame();
  engine.CreateObject("unrelated");  // a rescan keeps what it knew
  Frame();
  EXPECT_EQ(uploader.calls, first) << "nothing changed about the meshes";
  cube->MarkChanged();
  Frame();
  EXPECT_GT(uploader.calls, first) << "a rebuilt mesh goes up again";
}

// Items come grouped by material whatever order they were made in (and keep
// that order within a material); a camera's transparent ones come far to
// near, its solid ones near to far within each material.
TEST_F(DrawListTest, ItemsComeInMaterialOrderAndBlendedFarToNear) {
  auto glass = std::make_shared<Material>();
  glass->kind = MaterialKind::Transparent;
  auto other = std::make_shared<Material>();
  struct Made {
    float z;
    std::shared_ptr<Material> material;
  };
  const Made made[] = {{5, material}, {9, glass}, {6, other}, {20, glass}, {7, material}, {12, glass}, {8, other}};
  std::vector<GameObject*> objects;
  for (const Made& m : made) {
    GameObject& o = Box("o", nullptr, {0, 0, m.z});
    o.GetComponent<MeshRenderer>()->material = m.material;
    objects.push_back(&o);
  }
  for (int pass = 0; pass < 2; ++pass) {
    ASSERT_EQ(Frame(), int(std::size(made)));
    // Grouped: once a material is left it never comes back.
    std::vector<const Material*> seen;
    for (const DrawItem* it : list.items())
      if (seen.empty() || seen.back() != it->material) {
        EXPECT_EQ(std::find(seen.begin(), seen.end(), it->material), seen.end()) << "pass " << pass;
        seen.push_back(it->material);
      }
    list.Split(visible, {}, solid, blended);
    ASSERT_EQ(blended.size(), 3u);
    EXPECT_FLOAT_EQ(blended[0]->center.z, 20);
    EXPECT_FLOAT_EQ(blended[1]->center.z, 12);
    EXPECT_FLOAT_EQ(blended[2]->center.z, 9);
    ASSERT_EQ(solid.size(), 4u);
    for (const DrawItem* it : solid) EXPECT_NE(it->material, glass.get());
    // Within a material, near to far (here also the order they were made in).
    for (size_t i = 1; i < solid.size(); ++i) {
      if (solid[i]->material == solid[i - 1]->material) {
        EXPECT_LT(solid[i - 1]->center.z, solid[i]->center.z);
      }
    }
    // A swapped material regroups the list at the next update.
    objects[0]->GetComponent<MeshRenderer>()->material = other;
  }
  // The eye behind the far end turns the blended order round, and the solid
  // order within each material, which stays grouped.
  list.Split(visible, {0, 0, 40}, solid, blended);
  ASSERT_EQ(blended.size(), 3u);
  EXPECT_FLOAT_EQ(blended[0]->center.z, 9);
  EXPECT_FLOAT_EQ(blended[2]->center.z, 20);
  ASSERT_EQ(solid.size(), 4u);
  int followers = 0;
  for (size_t i = 1; i < solid.size(); ++i) {
    if (solid[i]->material == solid[i - 1]->material) {
      EXPECT_GT(solid[i - 1]->center.z, solid[i]->center.z);
      ++followers;
    }
  }
  EXPECT_EQ(followers, 2) << "two materials, still grouped";
}

TEST_F(DrawListTest, CullTellsWhetherAnythingSeenTakesShadows) {
  material->receivesShadows = true;
  GameObject& near = Box("near", nullptr, {0, 0, 5});
  GameObject& far = Box("behind", nullptr, {0, 0, -5});
  const render::Frustum view(Mat4::Perspective(60, 16.0f / 9.0f, 0.3f, 100) * Mat4::View({}, Quaternion()));
  auto shadowed = [&] {
    engine.Step(1.0f / 60.0f);
    list.Update(engine);
    int culled = 0;
    return list.Cull(view, visible, culled);
  };
  EXPECT_TRUE(shadowed());
  near.GetComponent<Renderer>()->receiveShadows = false;
  EXPECT_FALSE(shadowed()) << "only the one behind the eye takes shadows";
  far.transform().localPosition = {0, 0, 8};
  EXPECT_TRUE(shadowed());
  material->receivesShadows = false;
  EXPECT_FALSE(shadowed()) << "the material takes none";
}

}  // namespace
}  // namespace bh
