// The fast chunk mesher against the first, plain one (tests/support): on
// generated worlds, in every graphics mode, at the world's edges and after
// rebuilds that grow and shrink the meshes, every byte of both meshes and the
// collider's cells must come out the same.
#include <gtest/gtest.h>

#include <cstring>

#include "support/ReferenceChunkMesher.h"
#include "support/SandboxRig.h"
#include "world/WorldGen.h"

namespace bh::test {
namespace {

template <class T>
::testing::AssertionResult SameBytes(const std::vector<T>& a, const std::vector<T>& b, const char* what) {
  if (a.size() != b.size())
    return ::testing::AssertionFailure() << what << ": " << a.size() << " elements, reference " << b.size();
  if (!a.empty() && std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) != 0) {
    size_t i = 0;
    while (std::memcmp(&a[i], &b[i], sizeof(T)) == 0) ++i;
    return ::testing::AssertionFailure() << what << ": first difference at element " << i;
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult SameMesh(const Mesh& m, const Mesh& ref) {
  for (const auto& r : {SameBytes(m.vertices, ref.vertices, "vertices"),
                        SameBytes(m.triangles, ref.triangles, "triangles"), SameBytes(m.uv, ref.uv, "uv"),
                        SameBytes(m.colors, ref.colors, "colours"), SameBytes(m.normals, ref.normals, "normals")})
    if (!r) return r;
  if (std::memcmp(&m.bounds, &ref.bounds, sizeof(Bounds)) != 0) return ::testing::AssertionFailure() << "bounds";
  return ::testing::AssertionSuccess();
}

// The collider of the chunk against one filled from the reference collision
// mesh the way any other mesh is.
::testing::AssertionResult SameCells(const MeshCollider& fast, const MeshCollider& ref) {
  if (!(fast.cellMin() == ref.cellMin()) || !(fast.cellDims() == ref.cellDims()))
    return ::testing::AssertionFailure() << "cell box differs";
  if (fast.solidCellCount() != ref.solidCellCount()) return ::testing::AssertionFailure() << "solid cell count";
  const Vector3Int lo = ref.cellMin(), d = ref.cellDims();
  for (int x = lo.x; x < lo.x + d.x; ++x)
    for (int y = lo.y; y < lo.y + d.y; ++y)
      for (int z = lo.z; z < lo.z + d.z; ++z)
        if (fast.FaceMaskLocal(x, y, z) != ref.FaceMaskLocal(x, y, z))
          return ::testing::AssertionFailure() << "face mask of cell " << x << "," << y << "," << z;
  return ::testing::AssertionSuccess();
}

class MeshExact : public ::testing::Test {
 protected:
  MeshExact() : rig(Sized(4, 3)), w(*rig.world) {
    w.CancelInvoke("GenerateWorld");
    refObject = &rig.engine.CreateObject("reference collider");
    refCollider = &refObject->AddComponent<MeshCollider>();
  }

  void Generate(int seed) {
    BlockArray a(w.worldBlockWidth(), w.worldBlockHeight(), w.worldBlockWidth());
    gen::DenseFlags dense;
    gen::TerrainPass(a, seed, 1, &dense);
    gen::OrePass(a, seed, 1, &dense);
    gen::CavePass(a, seed, 1);
    Random r;
    r.InitState(seed);
    gen::TreeStep(a, r);
    gen::GrassStep(a, seed, r);
    w.world = std::move(a);
  }

  // Builds (or rebuilds) every chunk of the grid and compares each with the
  // reference.
  void CompareAll(const std::string& label) {
    for (int x = 0; x < w.worldWidth; ++x)
      for (int y = 0; y < w.worldHeight; ++y)
        for (int z = 0; z < w.worldWidth; ++z) {
          Chunk* c = w.chunks(x, y, z).get();
          if (!c) {
            c = w.CreateChunk({x, y, z});
            rig.engine.Step(1 / 60.0f);
          } else {
            c->Regenerate();
          }
          ASSERT_TRUE(c && c->initialized);
          const reference::ChunkMeshes ref = reference::BuildReferenceMeshes(w, *c, c->Base());
          EXPECT_TRUE(SameMesh(*c->mesh, ref.render)) << label << " chunk " << x << "," << y << "," << z;
          EXPECT_TRUE(SameMesh(*c->coll_mesh, ref.collision)) << label << " chunk " << x << "," << y << "," << z;
          refCollider->SetMesh(std::make_shared<Mesh>(ref.collision));
          auto* collider = c->gameObject().GetComponent<MeshCollider>();
          ASSERT_NE(collider, nullptr);
          EXPECT_TRUE(SameCells(*collider, *refCollider)) << label << " chunk " << x << "," << y << "," << z;
        }
  }

  SandboxRig rig;
  World& w;
  GameObject* refObject = nullptr;
  MeshCollider* refCollider = nullptr;
};

TEST_F(MeshExact, GeneratedWorldsInEveryModeAndAfterRebuilds) {
  for (int seed : {7, 4321, 99999}) {
    Generate(seed);
    for (GraphicsMode mode : {GraphicsMode::Fancy, GraphicsMode::Fast, GraphicsMode::Insane}) {
      w.gMode = mode;
      CompareAll("seed " + std::to_string(seed) + " mode " + std::to_string(int(mode)));
    }
  }
  // Rebuilds reuse the previous buffers: a chunk that loses most of its faces
  // and then gains many more must not keep anything of the earlier builds.
  for (int x = 0; x < w.worldBlockWidth(); ++x)
    for (int z = 0; z < w.worldBlockWidth(); ++z)
      for (int y = 1; y < w.worldBlockHeight(); ++y) w.TrySetBlock(x, y, z, y % 7 == 0 ? 0 : 3);
  CompareAll("layers");
  for (int x = 0; x < w.worldBlockWidth(); ++x)
    for (int z = 0; z < w.worldBlockWidth(); ++z)
      for (int y = 1; y < w.worldBlockHeight(); ++y)
        w.TrySetBlock(x, y, z, (x + y + z) % 2 ? 0 : uint8_t(1 + (x * 7 + y * 3 + z) % 40));
  CompareAll("checkerboard of every kind");
  rig.ClearBlocks();
  CompareAll("empty");
}

}  // namespace
}  // namespace bh::test
