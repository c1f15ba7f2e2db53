// Our own physics: axis-aligned box colliders and triggers, chunk colliders
// built from a collision mesh of whole cube faces, ray casts, a capsule
// character body that moves and slides, trigger reports, and a simple rigid
// body for bullets and drops.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Math.h"
#include "platform/engine/Components.h"
#include "platform/engine/Object.h"

namespace bh {

class Collider;
class Engine;

struct RaycastHit {
  Vector3 point;
  Vector3 normal;
  float distance = 0;
  Collider* collider = nullptr;
  Transform* transform() const;
};

class Collider : public Component {
 public:
  // Joins the running engine's collider registry, so queries find it.
  Collider();
  const char* KindName() const override { return "Collider"; }
  bool enabled = true;
  bool isTrigger = false;
  // False for a collider that only stops bodies: ray casts pass through it
  // as if it were not there (the world's collision stand-in for ground not
  // built yet, and its edge walls, must not be dug at or stood on by rays).
  bool hitByRays = true;
  // World-space box that holds the collider.
  virtual Bounds bounds() const = 0;
  // First hit of the ray within maxDistance; false when it misses.
  virtual bool Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const = 0;
  // Whether the collider takes part now: enabled, alive, object active.
  bool IsLive() const;

 private:
  friend struct PhysicsState;
  int physicsSlot_ = -1;
};

// A box aligned to the world axes: center and size in the object's local
// units, placed by the object's world position and scale (rotation ignored).
class BoxCollider : public Collider {
 public:
  const char* KindName() const override { return "BoxCollider"; }
  Vector3 center;
  Vector3 size{1, 1, 1};
  Bounds bounds() const override;
  bool Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const override;
};

// A collider made from a mesh of axis-aligned unit cube faces (a chunk's
// collision mesh). Each face's normal (cross(b - a, c - a)) points out of the
// solid cell it belongs to, so the solid cells are recovered from the faces;
// the mesh is in the object's local space.
class MeshCollider : public Collider {
 public:
  const char* KindName() const override { return "MeshCollider"; }
  void SetMesh(std::shared_ptr<Mesh> mesh);
  // For a builder that already knows the cells its faces enclose (a chunk):
  // the state SetMesh would work out from the triangles, given directly.
  // `faces` is one mask per cell of the box at `cellMin` of `dims` cells,
  // indexed as FaceMaskLocal reads it; it is swapped in, so the caller gets
  // the collider's previous buffer back to reuse.
  void SetMeshCells(std::shared_ptr<Mesh> mesh, Vector3Int cellMin, Vector3Int dims, std::vector<uint8_t>& faces,
                    size_t solidCount);
  const std::shared_ptr<Mesh>& sharedMesh() const { return mesh_; }
  Bounds bounds() const override;
  bool Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const override;
  // Cells (integer min corners in world units) that the faces enclose.
  bool IsSolidCell(int x, int y, int z) const;
  size_t solidCellCount() const { return solidCount_; }
  // Faces of a cell in local cell units (bit 2*axis for +axis, 2*axis+1 for
  // -axis); 0 for a cell that is not solid or lies outside the mesh.
  uint8_t FaceMaskLocal(int x, int y, int z) const {
    x -= cellMin_.x, y -= cellMin_.y, z -= cellMin_.z;
    if (x < 0 || y < 0 || z < 0 || x >= dims_.x || y >= dims_.y || z >= dims_.z) return 0;
    return faces_[size_t((z * dims_.y + y) * dims_.x + x)];
  }
  Vector3Int cellMin() const { return cellMin_; }
  Vector3Int cellDims() const { return dims_; }

 private:
  std::shared_ptr<Mesh> mesh_;
  // One face mask per cell of the box the solid cells span (local units);
  // dense so ray walks and body moves read a cell in one step.
  std::vector<uint8_t> faces_;
  Vector3Int cellMin_;
  Vector3Int dims_;
  size_t solidCount_ = 0;
  Bounds localBounds_;
};

enum CollisionFlags : int { CollisionNone = 0, CollidedSides = 1, CollidedAbove = 2, CollidedBelow = 4 };

struct ControllerColliderHit {
  Collider* collider = nullptr;
  Vector3 point;
  Vector3 normal;
  Vector3 moveDirection;
  float moveLength = 0;
};

// A capsule standing upright: `center` is the offset of the capsule's middle
// from the object's position. Move() slides along what it touches, never
// passes through solid cells or boxes, and reports contacts to the object's
// behaviours through OnControllerHit.
class CharacterController : public Collider {
 public:
  // Joins the running engine's list of bodies that trigger volumes notice.
  CharacterController();
  const char* KindName() const override { return "CharacterController"; }
  float height = 2.0f;
  float radius = 0.5f;
  float slopeLimit = 45.0f;
  float stepOffset = 0.3f;
  float skinWidth = 0.01f;
  Vector3 center;

  int Move(Vector3 motion);
  bool isGrounded() const { return (collisionFlags_ & CollidedBelow) != 0; }
  int collisionFlags() const { return collisionFlags_; }
  Vector3 velocity() const { return velocity_; }

  Bounds bounds() const override;
  bool Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const override;

 private:
  int collisionFlags_ = CollisionNone;
  Vector3 velocity_;
};

// Moves its object by its velocity every fixed step, with optional gravity;
// stops on the first solid collider it would enter (drops come to rest).
class Rigidbody : public Component {
 public:
  // Joins the running engine's list of bodies moved by the fixed step.
  Rigidbody();
  const char* KindName() const override { return "Rigidbody"; }
  Vector3 velocity;
  bool useGravity = true;
  bool isKinematic = false;
  float mass = 1.0f;
  void AddForce(Vector3 impulse) { velocity += impulse / mass; }
};

struct Physics {
  static constexpr float kGravity = -9.81f;
  // First hit along the ray, non-trigger colliders only unless asked.
  static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance = Mathf::Infinity,
                      bool hitTriggers = false);
  static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = Mathf::Infinity, bool hitTriggers = false) {
    return Raycast(ray.origin, ray.direction, hit, maxDistance, hitTriggers);
  }
  // Every live collider whose bounds touch the box.
  static std::vector<Collider*> OverlapBox(const Bounds& box, bool includeTriggers = true);
  // One fixed step: rigid bodies, then trigger enter, stay and exit reports.
  static void Step(Engine& engine, float dt);
};

}  // namespace bh
