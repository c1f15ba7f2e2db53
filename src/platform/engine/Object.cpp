/*
 * Implements the transform hierarchy and the parts of an object that talk to the engine. Only
 * local pose is stored; world values are worked out on each call by recursing through parent_, so
 * moving a parent moves its children without any update pass. Activation also depends on the
 * parent chain.
 */
#include "platform/engine/Object.h"

#include <algorithm>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Engine.h"

namespace bh {

// ---- Transform ---------------------------------------------------------------

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  // newParent must not be a descendant of this transform: the walks up parent_ would then never
  // end.
  if (newParent == parent_ || newParent == this) return;
  gameObject().engine().BumpStructure();
  // Read the world pose before parent_ changes, since these getters go through the old parent.
  Vector3 wp = position();
  Quaternion wr = rotation();
  Vector3 ws = lossyScale();
  if (parent_) {
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  }
  parent_ = newParent;
  if (parent_) parent_->children_.push_back(this);
  if (worldPositionStays) {
    SetPosition(wp);
    SetRotation(wr);
    Vector3 ps = parent_ ? parent_->lossyScale() : Vector3::one();
    // Divides out the new parent's scale: world 6 under parent 2 gives local 3. An axis where the
    // parent is 0 keeps the world value, avoiding a division by zero.
    localScale = {ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y, ps.z != 0 ? ws.z / ps.z : ws.z};
  }
}

Transform* Transform::Find(const std::string& childName) const {
  for (Transform* c : children_)
    if (c->gameObject().name == childName) return c;
  return nullptr;
}

Vector3 Transform::position() const { return parent_ ? parent_->TransformPoint(localPosition) : localPosition; }

void Transform::SetPosition(Vector3 p) { localPosition = parent_ ? parent_->InverseTransformPoint(p) : p; }

Quaternion Transform::rotation() const { return parent_ ? parent_->rotation() * localRotation : localRotation; }

void Transform::SetRotation(Quaternion q) {
  localRotation = parent_ ? (parent_->rotation().Inverse() * q).Normalized() : q;
}

Vector3 Transform::lossyScale() const {
  return parent_ ? Vector3::Scale(parent_->lossyScale(), localScale) : localScale;
}

Vector3 Transform::TransformPoint(Vector3 p) const {
  // Scale, then rotate, then move: with scale 2, no rotation and position 5, x = 1 becomes 7 in
  // the parent's space.
  Vector3 local = localRotation * Vector3::Scale(localScale, p) + localPosition;
  return parent_ ? parent_->TransformPoint(local) : local;
}

Vector3 Transform::InverseTransformPoint(Vector3 p) const {
  Vector3 inParent = parent_ ? parent_->InverseTransformPoint(p) : p;
  // Undoes TransformPoint in reverse order, outermost parent first: 7 - 5 = 2, then 2 / 2 = 1. An
  // axis with zero scale cannot be inverted and yields 0.
  Vector3 v = localRotation.Inverse() * (inParent - localPosition);
  return {localScale.x != 0 ? v.x / localScale.x : 0, localScale.y != 0 ? v.y / localScale.y : 0,
          localScale.z != 0 ? v.z / localScale.z : 0};
}

// ---- GameObject --------------------------------------------------------------

GameObject::GameObject(Engine& engine, std::string n) : name(std::move(n)), engine_(&engine) {
  auto t = std::make_unique<Transform>();
  t->gameObject_ = this;
  t->kind_ = KindIdOf<Transform>();
  transform_ = t.get();
  components_.push_back(std::move(t));
}

GameObject::~GameObject() = default;

bool GameObject::activeInHierarchy() const {
  for (const Transform* t = transform_; t; t = t->parent())
    if (!t->gameObject().active_) return false;
  return true;
}

void GameObject::SetActive(bool value) {
  if (value == active_) return;
  bool wasActive = activeInHierarchy();
  active_ = value;
  // Under an inactive parent both results are false, so only active_ changes and the engine is not
  // notified.
  bool isActive = activeInHierarchy();
  if (wasActive != isActive) engine_->NotifyActivation(*this, isActive);
}

void GameObject::Attach(std::unique_ptr<Component> c, unsigned hookMask) {
  c->gameObject_ = this;
  // Taken before the move, which leaves c null; the owner is set before the engine sees the
  // component.
  Component& ref = *c;
  components_.push_back(std::move(c));
  engine_->RegisterComponent(*this, ref, hookMask);
}

}  // namespace bh
