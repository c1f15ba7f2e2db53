// Chunk meshes: face counts, vertex order, tiles, colours and shade, culling
// across chunk borders and at the world's edges, and the rebuild paths.
#include <gtest/gtest.h>

#include "support/SandboxRig.h"

namespace bh::test {
namespace {

class ChunkMesh : public ::testing::Test {
 protected:
  ChunkMesh() : rig(Sized(2, 2)), w(*rig.world) { rig.ClearBlocks(); }

  // A chunk at chunk position q, started (blocks read, meshes built).
  Chunk& Make(Vector3Int q) {
    Chunk* c = w.CreateChunk(q);
    rig.engine.Step(1 / 60.0f);
    return *c;
  }
  SandboxRig rig;
  World& w;
};

TEST_F(ChunkMesh, SingleStoneAndSinglePlant) {
  w.TrySetBlock(5, 5, 5, 3);
  w.TrySetBlock(9, 5, 9, 30);
  Chunk& c = Make({0, 0, 0});
  ASSERT_TRUE(c.initialized);
  // 6 stone faces + 4 plant quads.
  EXPECT_EQ(c.mesh->vertices.size(), 24u + 16u);
  EXPECT_EQ(c.mesh->triangles.size(), 36u + 24u);
  EXPECT_EQ(c.mesh->uv.size(), c.mesh->vertices.size());
  EXPECT_EQ(c.mesh->colors.size(), c.mesh->vertices.size());
  EXPECT_EQ(c.coll_mesh->vertices.size(), 24u) << "plants have no collision";
  EXPECT_EQ(c.coll_mesh->triangles.size(), 36u);
  auto* collider = c.gameObject().GetComponent<MeshCollider>();
  ASSERT_NE(collider, nullptr);
  EXPECT_EQ(collider->sharedMesh(), c.coll_mesh);
  EXPECT_EQ(c.gameObject().GetComponent<MeshFilter>()->mesh, c.mesh);
  EXPECT_EQ(c.gameObject().tag, "Chunk");
}

TEST_F(ChunkMesh, VertexOrderUvAndTrianglesOfAGrassBlock) {
  w.TrySetBlock(3, 4, 5, 2);
  Chunk& c = Make({0, 0, 0});
  const auto& v = c.mesh->vertices;
  const auto& uv = c.mesh->uv;
  ASSERT_EQ(v.size(), 24u);
  // Faces in order: bottom, top, left, right, back, front.
  const Vector3 expectedStarts[6] = {{4, 4, 5}, {3, 5, 5}, {3, 4, 5}, {4, 5, 5}, {4, 4, 4}, {3, 4, 5}};
  const Vector3 expectedCorner3[6] = {{3, 4, 4}, {4, 5, 4}, {3, 5, 4}, {4, 4, 4}, {3, 5, 4}, {4, 5, 5}};
  for (int f = 0; f < 6; ++f) {
    EXPECT_EQ(v[size_t(f * 4)], expectedStarts[f]) << "face " << f;
    EXPECT_EQ(v[size_t(f * 4 + 3)], expectedCorner3[f]) << "face " << f;
  }
  const float s = 0.125f;
  // bottom: tile of soil (0, 0.875), corners (u, v+s) (u+s, v+s) (u, v) (u+s, v)
  EXPECT_EQ(uv[0], (Vector2{0, 0.875f + s}));
  EXPECT_EQ(uv[3], (Vector2{s, 0.875f}));
  // top: grass top (0.25, 0.875)
  EXPECT_EQ(uv[4], (Vector2{0.25f, 0.875f + s}));
  EXPECT_EQ(uv[7], (Vector2{0.25f + s, 0.875f}));
  // left: side tile (0.125, 0.875), corners (u, v) (u, v+s) (u+s, v) (u+s, v+s)
  EXPECT_EQ(uv[8], (Vector2{0.125f, 0.875f}));
  EXPECT_EQ(uv[9], (Vector2{0.125f, 0.875f + s}));
  // right: (u+s, v+s) (u+s, v) (u, v+s) (u, v)
  EXPECT_EQ(uv[12], (Vector2{0.125f + s, 0.875f + s}));
  EXPECT_EQ(uv[15], (Vector2{0.125f, 0.875f}));
  // back and front: (u+s, v) (u, v) (u+s, v+s) (u, v+s)
  EXPECT_EQ(uv[16], (Vector2{0.125f + s, 0.875f}));
  EXPECT_EQ(uv[23], (Vector2{0.125f, 0.875f + s}));
  const std::vector<int> firstTwo = {0, 1, 2, 3, 2, 1, 4, 5, 6, 7, 6, 5};
  EXPECT_EQ(std::vector<int>(c.mesh->triangles.begin(), c.mesh->triangles.begin() + 12), firstTwo);
  EXPECT_EQ(c.coll_mesh->vertices, v);
}

TEST_F(ChunkMesh, ColoursAndShade) {
  w.TrySetBlock(5, 5, 5, 3);
  Chunk& c = Make({0, 0, 0});
  auto colourOfFace = [&](int f) { return c.mesh->colors[size_t(f * 4)]; };
  EXPECT_EQ(colourOfFace(0), c.downFaceColor);
  EXPECT_EQ(colourOfFace(1), c.upFaceColor);
  EXPECT_EQ(colourOfFace(2), c.leftFaceColor);
  EXPECT_EQ(colourOfFace(3), c.rightFaceColor);
  EXPECT_EQ(colourOfFace(4), c.backFaceColor);
  EXPECT_EQ(colourOfFace(5), c.frontFaceColor);

  // An overhang far above the top face darkens it; the bottom face never.
  w.TrySetBlock(5, 14, 5, 3);
  c.Regenerate();
  Color top = c.upFaceColor;
  top.r -= c.shadeColor.r, top.g -= c.shadeColor.g, top.b -= c.shadeColor.b, top.a = 1;
  EXPECT_EQ(colourOfFace(1), top);
  EXPECT_EQ(colourOfFace(0), c.downFaceColor);
  // The side faces look into cells of the neighbouring columns, which stay open.
  EXPECT_EQ(colourOfFace(2), c.leftFaceColor);
  // Cover the column beside the left face: that face darkens too.
  w.TrySetBlock(4, 20, 5, 3);
  c.Regenerate();
  Color left = c.leftFaceColor;
  left.r -= c.shadeColor.r, left.g -= c.shadeColor.g, left.b -= c.shadeColor.b, left.a = 1;
  EXPECT_EQ(colourOfFace(2), left);
}

TEST_F(ChunkMesh, BorderCullingBetweenChunksAndRebuild) {
  w.TrySetBlock(15, 5, 5, 3);  // chunk (0,0,0), on its +x border
  w.TrySetBlock(16, 5, 5, 3);  // chunk (1,0,0)
  Chunk& a = Make({0, 0, 0});
  Chunk& b = Make({1, 0, 0});
  EXPECT_EQ(a.mesh->vertices.size(), 20u) << "no face toward the neighbour";
  EXPECT_EQ(b.mesh->vertices.size(), 20u);
  w.PlaceBlock(16, 5, 5, 0);
  a.Regenerate();
  b.Regenerate();
  EXPECT_EQ(a.mesh->vertices.size(), 24u);
  EXPECT_EQ(b.mesh->vertices.size(), 0u);
  EXPECT_EQ(b.coll_mesh->triangles.size(), 0u);
}

TEST_F(ChunkMesh, LeavesCullByMode) {
  w.TrySetBlock(5, 5, 5, 3);
  w.TrySetBlock(6, 5, 5, 14);
  w.TrySetBlock(7, 5, 5, 14);
  for (auto [mode, stoneAndLeafFaces] : {std::pair<GraphicsMode, size_t>{GraphicsMode::Fancy, 6u + 5u + 6u},
                                         {GraphicsMode::Insane, 17u},
                                         {GraphicsMode::Fast, 5u + 5u + 5u - 1u}}) {
    w.gMode = mode;
    Chunk& c = Make({0, 0, 0});
    // Fancy: the stone shows its face toward the leaves, the leaves show their
    // shared faces, but the first leaf hides its face toward the opaque stone.
    // Fast: leaves are opaque, so the stone loses its +x face, the first leaf
    // both x faces and the second its -x face (5 + 4 + 5 = 14 faces).
    EXPECT_EQ(c.mesh->vertices.size(), stoneAndLeafFaces * 4) << int(mode);
    rig.engine.Destroy(c.gameObject());
    rig.engine.Step(1 / 60.0f);
  }
}

TEST_F(ChunkMesh, EdgesOfTheWorld) {
  w.TrySetBlock(0, 0, 0, 3);                          // corner at the floor
  w.TrySetBlock(0, w.worldBlockHeight() - 1, 20, 3);  // top layer, x = 0
  Chunk& low = Make({0, 0, 0});
  Chunk& high = Make({0, 1, 1});
  // Floor block: no bottom (below reads solid), no left (x < 0), no front?
  // The front (+z) neighbour (0,0,1) is air, the back (z = -1) reads solid.
  EXPECT_EQ(low.mesh->vertices.size(), 3u * 4u);  // top, right, front
  // Top-layer block: no left face, always a top face.
  EXPECT_EQ(high.mesh->vertices.size(), 5u * 4u);
  EXPECT_EQ(high.mesh->vertices[0], (Vector3{1, 15, 4})) << "bottom face first, in local space";
}

TEST_F(ChunkMesh, RegenerateBeforeStartAndSetBlock) {
  w.TrySetBlock(5, 5, 5, 3);
  Chunk* c = w.CreateChunk({0, 0, 0});
  c->Regenerate();  // not started: nothing
  EXPECT_FALSE(c->initialized);
  EXPECT_EQ(c->mesh, nullptr);
  rig.engine.Step(1 / 60.0f);
  ASSERT_TRUE(c->initialized);
  EXPECT_EQ(c->mesh->vertices.size(), 24u);
  auto firstMesh = c->mesh;

  // SetBlock changes the copy and rebuilds, but the world stays the authority:
  // the rebuild reads the world again.
  c->SetBlock(6, 5, 5, 3);
  EXPECT_NE(c->mesh, firstMesh) << "a rebuild makes a new mesh";
  EXPECT_EQ(c->mesh->vertices.size(), 24u);
  auto second = c->mesh;
  c->SetBlock(5, 5, 5, 3);  // same as the copy: no rebuild
  EXPECT_EQ(c->mesh, second);
  c->SetBlock(5, 0, 5, 3);   // y = 0 ignored
  c->SetBlock(40, 5, 5, 3);  // outside this chunk
  EXPECT_EQ(c->mesh, second);
}

TEST_F(ChunkMesh, UpdateCollisionsBuildsBoxesForExposedCubes) {
  for (int x = 2; x <= 4; ++x)
    for (int y = 2; y <= 4; ++y)
      for (int z = 2; z <= 4; ++z) w.TrySetBlock(x, y, z, 3);
  w.TrySetBlock(8, 2, 8, 29);  // plants get no box
  Chunk& c = Make({0, 0, 0});
  c.UpdateCollisions();
  Transform* holder = c.transform().Find("collisions");
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(holder->gameObject().tag, "Chunk");
  auto boxes = holder->gameObject().GetComponents<BoxCollider>();
  EXPECT_EQ(boxes.size(), 26u) << "the hidden centre cell needs none";
  bool found = false;
  for (auto* b : boxes) found |= b->center == Vector3(2.5f, 2.5f, 1.5f);
  EXPECT_TRUE(found);
  c.UpdateCollisions();  // replaces, never stacks
  int holders = 0;
  for (Transform* t : c.transform().children()) holders += t->gameObject().name == "collisions";
  EXPECT_EQ(holders, 1);
}

TEST_F(ChunkMesh, CheckerboardWorstCase) {
  for (int x = 0; x < 16; ++x)
    for (int y = 0; y < 16; ++y)
      for (int z = 0; z < 16; ++z)
        if ((x + y + z) % 2 == 0) w.TrySetBlock(x, y + 16, z, 3);
  Chunk& c = Make({0, 1, 0});
  // 2048 cubes; faces toward the world's floor-less outside sides are culled.
  size_t faces = c.mesh->vertices.size() / 4;
  size_t expected = 0;
  for (int x = 0; x < 16; ++x)
    for (int y = 0; y < 16; ++y)
      for (int z = 0; z < 16; ++z) {
        if ((x + y + z) % 2) continue;
        const int n[6][3] = {{x, y - 1, z}, {x, y + 1, z}, {x - 1, y, z}, {x + 1, y, z}, {x, y, z - 1}, {x, y, z + 1}};
        for (auto& q : n) expected += w.GetBlock(q[0], q[1] + 16, q[2]) == 0;
      }
  EXPECT_EQ(faces, expected);
  EXPECT_GT(faces, 10000u);
}

}  // namespace
}  // namespace bh::test
