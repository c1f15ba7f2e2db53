// Placeholder until the physics module lands: nothing collides.
#include "platform/physics.h"

#include "platform/engine.h"

namespace bh {

Transform* RaycastHit::transform() const { return collider ? &collider->transform() : nullptr; }
// The destroyed check comes before gameObject(), so a destroyed collider is not asked for its
// object.
bool Collider::IsLive() const { return enabled && !IsDestroyed() && gameObject().activeInHierarchy(); }
Bounds BoxCollider::bounds() const { return Bounds(transform().position() + center, size); }
bool BoxCollider::Raycast(const Ray&, float, RaycastHit&) const { return false; }
void MeshCollider::SetMesh(std::shared_ptr<Mesh> mesh) { mesh_ = std::move(mesh); }
Bounds MeshCollider::bounds() const { return localBounds_; }
bool MeshCollider::Raycast(const Ray&, float, RaycastHit&) const { return false; }
bool MeshCollider::IsSolidCell(int, int, int) const { return false; }
// Applies the whole motion, since nothing can block it. Callers that wait for a contact flag in
// the result get none.
int CharacterController::Move(Vector3 motion) {
  transform().Translate(motion);
  return CollisionNone;
}
// The box around the upright shape: radius 0.4 and height 1.8 give 0.8 by 1.8 by 0.8.
Bounds CharacterController::bounds() const { return Bounds(transform().position() + center, {radius * 2, height, radius * 2}); }
bool CharacterController::Raycast(const Ray&, float, RaycastHit&) const { return false; }
// The hit is left untouched, so callers must test the result before reading it.
bool Physics::Raycast(Vector3, Vector3, RaycastHit&, float, bool) { return false; }
std::vector<Collider*> Physics::OverlapBox(const Bounds&, bool) { return {}; }
void Physics::Step(Engine&, float) {}

}  // namespace bh
