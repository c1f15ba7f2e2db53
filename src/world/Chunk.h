// One drawable 16-cube of the world: a copy of its blocks, a render mesh and a
// collision mesh. Faces between opaque cells are culled, across chunk borders
// too; every face gets its direction's colour, darkened when the cell it looks
// into is under cover.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Math.h"
#include "platform/engine/Components.h"
#include "platform/engine/Engine.h"

namespace bh {

class World;

class Chunk : public Behaviour {
 public:
  const char* KindName() const override { return "Chunk"; }

  // ---- fields, in declared order --------------------------------------------
  std::vector<uint8_t> map;                      // size^3, indexed [x, y, z] (z fastest)
  Color upFaceColor{1.0f, 1.0f, 1.0f, 1.0f};     // template
  Color downFaceColor{0.5f, 0.5f, 0.5f, 1.0f};   // template
  Color rightFaceColor{0.8f, 0.8f, 0.8f, 1.0f};  // template
  Color leftFaceColor{0.8f, 0.8f, 0.8f, 1.0f};   // template
  Color frontFaceColor{0.7f, 0.7f, 0.7f, 1.0f};  // template
  Color backFaceColor{0.7f, 0.7f, 0.7f, 1.0f};   // template
  Color shadeColor{0.3f, 0.3f, 0.3f, 0.0f};      // template
  Ref<World> world;
  std::shared_ptr<Mesh> mesh;
  std::shared_ptr<Mesh> coll_mesh;
  std::vector<Vector3> verts;
  std::vector<Color> colors;
  std::vector<int> tris;
  std::vector<Vector2> uv;
  std::vector<Vector3> coll_verts;
  std::vector<int> coll_tris;
  bool initialized = false;
  int size = 16;
  bool rising = false;       // template; read by nothing
  float riseSpeed = 0.0f;    // template; read by nothing
  float curYRisePos = 0.0f;  // template; read by nothing

  // ---- hooks and operations -------------------------------------------------
  void Start() override;
  void Regenerate();
  // World coordinates.
  void SetBlock(int x, int y, int z, uint8_t block);
  void UpdateCollisions();

  // Building steps; local coordinates.
  bool IsAirBlock(int x, int y, int z) const;
  bool BlockRequiresCollider(int x, int y, int z) const;
  void DrawBlock(int x, int y, int z, uint8_t id);
  void DrawFace(Vector3 start, Vector3 edge1, Vector3 edge2, uint8_t id);
  void CreateMeshTarget();
  void CloseMeshTarget();

  // World block of local cell (0, 0, 0): the chunk's position rounded per axis.
  Vector3Int Base() const;
  uint8_t MapAt(int x, int y, int z) const { return map[(size_t(x) * size + y) * size + z]; }

  enum class FaceKind { Top, Bottom, Left, Right, Front, Back, PlantUp, PlantDiagonal };

 private:
  void EmitFace(Vector3 start, Vector3 edge1, Vector3 edge2, uint8_t id, FaceKind kind, Vector3Int baseCell);
  void CopyBlocks();
  void NewMeshes();
  // Takes back the buffers of the meshes a rebuild replaced, when nothing
  // else holds those meshes any more.
  void Reclaim(std::shared_ptr<Mesh>& previous, std::shared_ptr<Mesh>& previousColl);
  // The fast build: every face of the chunk from row bitmasks, written straight
  // into the lists, the normals and the collider's face masks.
  void BuildFaces();
  Vector3Int base_;
  // Normals and the collider's per-cell face masks are built beside the lists
  // and handed over the same way (swapped, not copied).
  std::vector<Vector3> normals_, collNormals_;
  std::vector<uint8_t> cellFaces_;
  Vector3Int cellMin_, cellDims_;
  size_t solidCells_ = 0;
  Bounds bounds_, collBounds_;
  bool fastBuilt_ = false;
};

}  // namespace bh
