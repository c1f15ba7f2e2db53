// What the scene draws, kept between frames and known to no graphics API:
// every active object with a mesh and a renderer, its world matrix and box,
// in material order. A frame costs a few compares per object; matrices are
// redone only for what moved (up its parent chain), the list only when the
// scene's structure, a mesh or a material changed. The GL renderer (also the
// browser's, through WebGL) draws from it; its tests need no GL context.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/RenderMath.h"
#include "platform/engine/Components.h"
#include "platform/engine/Engine.h"

namespace bh::render {

// The backend's side of a mesh: what it uploaded for it, or null when the
// mesh has nothing to draw. Asked only when a drawn object's mesh or its
// version changed, so a still scene never calls it.
class MeshUploader {
 public:
  virtual ~MeshUploader() = default;
  virtual void* Upload(const std::shared_ptr<Mesh>& mesh) = 0;
};

struct DrawItem {
  Mat4 model;
  void* gpu;  // what the uploader returned for the mesh
  Mesh* mesh;
  Material* material;
  Renderer* renderer;
  Vector3 center, extents;  // world-space box
  float sortKey;            // its squared distance to the eye, for Split's order
};

class DrawList {
 public:
  explicit DrawList(MeshUploader& uploader) : uploader_(uploader) {}
  DrawList(const DrawList&) = delete;
  DrawList& operator=(const DrawList&) = delete;

  // Brings the list to the scene as it is now.
  void Update(Engine& engine);
  // Everything drawable, grouped by material (a stable order: what shares a
  // material keeps the scene's order).
  const std::vector<const DrawItem*>& items() const { return items_; }

  // What a camera sees of the list, in the list's order; culled counts the
  // rest (outside the frustum or faded out).
  // True when a visible item takes shadows (so the sun's map is wanted).
  bool Cull(const Frustum& view, std::vector<const DrawItem*>& visible, int& culled) const;
  // Opaque and cut-out items in material order and near to far within a
  // material, transparent ones far to near from the eye (equal distances keep
  // the list's order).
  // The visible items must be this list's (their sort keys are written).
  void Split(const std::vector<const DrawItem*>& visible, Vector3 eye, std::vector<const DrawItem*>& solid,
             std::vector<const DrawItem*>& blended);

 private:
  // A local pose as raw bits: an unchanged transform compares equal, and any
  // write that changes a bit (even -0 for 0) counts as a move.
  struct Pose {
    float v[10];
    static Pose Of(const Transform& t);
    bool operator==(const Pose& o) const;
  };
  // One transform on the parent chain of something drawn, listed parents
  // first: each frame every one is compared once, and a move reaches all
  // below it through `moved`, so siblings under one parent (the chunks
  // under the world) share its check.
  struct Link {
    const Transform* transform;
    std::weak_ptr<const int> life;
    int parent;  // index in links_, -1 at the top
    Pose pose;
    bool fresh;  // not seen last frame: counts as moved once
    bool moved;
  };
  // What a drawn object was last frame, so an unchanged one costs a few
  // compares: its components (with their lives), the mesh and its version,
  // and its transform's place in links_.
  struct Tracked {
    GameObject* object = nullptr;
    MeshFilter* filter = nullptr;
    Renderer* renderer = nullptr;
    std::weak_ptr<const int> filterLife, rendererLife;
    std::weak_ptr<Mesh> mesh;
    uint64_t meshVersion = ~uint64_t(0);
    int link = -1;
    DrawItem item{};
    bool drawn = false;
    bool placed = false;  // item's matrix and bounds are for the pose of the last frame it was drawn
  };
  // Pointer to index for a rescan: open addressing in one array that is
  // kept between rescans, so looking hundreds of objects up allocates
  // nothing. Holds at most half its slots.
  class PointerIndex {
   public:
    void Reset(size_t count);  // empty, with room for count keys before it grows
    void Put(const void* key, int value);
    int Get(const void* key) const;  // -1 when absent

   private:
    struct Slot {
      const void* key = nullptr;
      int value = -1;
    };
    size_t Home(const void* key) const;
    std::vector<Slot> slots_;
    size_t mask_ = 0, count_ = 0;
  };
  void Rescan(Engine& engine);
  void Refresh(Tracked& t);

  MeshUploader& uploader_;
  // Pointers into tracked_, rebuilt only when what is drawn or its order changed.
  std::vector<const DrawItem*> items_;
  std::vector<Tracked> tracked_;
  std::vector<Link> links_;
  // The rescan's own: the lists before it, and where things were in them.
  std::vector<Tracked> trackedBefore_;
  std::vector<Link> linksBefore_;
  PointerIndex oldByObject_, oldLinkOf_, linkOf_;
  uint64_t trackedStructure_ = ~uint64_t(0);
};

}  // namespace bh::render
