// Scene objects, components and weak references.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/core/Math.h"

namespace bh {

class GameObject;
class Transform;
class Engine;

// Shared by an object or component and every weak reference to it; expires
// when the object is really destroyed (at the end of the frame).
using LifeToken = std::shared_ptr<const int>;

// A component kind's identity: the address of a tag of its own. Component
// lookups compare these instead of casting, so asking an object for its mesh
// every frame costs a few pointer compares.
template <class T>
inline constexpr char kKindTag = 0;
template <class T>
constexpr const void* KindIdOf() {
  return &kKindTag<T>;
}

class Component {
 public:
  virtual ~Component() = default;
  GameObject& gameObject() const { return *gameObject_; }
  Transform& transform() const;
  const std::weak_ptr<const int>& life() const { return weakLife_; }
  // True once really destroyed (end of frame); weak references then read empty.
  bool IsDestroyed() const { return weakLife_.expired(); }
  bool destroyRequested() const { return destroyRequested_; }
  virtual const char* KindName() const { return "Component"; }
  // The exact kind it was added as (null for a component made some other way).
  const void* kindId() const { return kind_; }

 private:
  friend class GameObject;
  friend class Engine;
  GameObject* gameObject_ = nullptr;
  const void* kind_ = nullptr;
  LifeToken life_ = std::make_shared<const int>(0);
  std::weak_ptr<const int> weakLife_ = life_;
  bool destroyRequested_ = false;
};

// A weak handle: reads empty once its target is destroyed. Use it for any
// reference that may outlive the thing it points at.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) { reset(p); }
  Ref(T& p) { reset(&p); }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& o) : ptr_(o.ptr_), life_(o.life_) {}
  void reset(T* p = nullptr) {
    ptr_ = p;
    life_ = p ? p->life() : std::weak_ptr<const int>{};
  }
  T* get() const { return (ptr_ && !life_.expired() && !ptr_->IsDestroyed()) ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }

 private:
  template <class U>
  friend class Ref;
  T* ptr_ = nullptr;
  std::weak_ptr<const int> life_;
};

// The component as a T, or null: its exact kind first, then whether that
// kind derives from T, worked out once per pair of kinds (one cast, then a
// remembered offset).
template <class T>
T* ComponentAs(Component* c) {
  if constexpr (std::is_same_v<T, Component>) {
    return c;
  } else {
    const void* kind = c->kindId();
    if (kind == KindIdOf<T>()) return static_cast<T*>(c);
    if (!kind) return dynamic_cast<T*>(c);
    struct Known {
      const void* kind;
      std::ptrdiff_t offset;
      bool is;
    };
    static thread_local std::vector<Known> known;
    for (const Known& k : known)
      if (k.kind == kind) return k.is ? reinterpret_cast<T*>(reinterpret_cast<char*>(c) + k.offset) : nullptr;
    T* p = dynamic_cast<T*>(c);
    known.push_back({kind, p ? reinterpret_cast<char*>(p) - reinterpret_cast<char*>(c) : 0, p != nullptr});
    return p;
  }
}

class Transform : public Component {
 public:
  const char* KindName() const override { return "Transform"; }
  Vector3 localPosition;
  Quaternion localRotation;
  Vector3 localScale{1, 1, 1};

  Transform* parent() const { return parent_; }
  // Keeps the world pose when worldPositionStays, as when re-parenting in an editor.
  void SetParent(Transform* newParent, bool worldPositionStays = true);
  const std::vector<Transform*>& children() const { return children_; }
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int i) const { return children_.at(i); }
  Transform* Find(const std::string& childName) const;

  Vector3 position() const;
  void SetPosition(Vector3 p);
  Quaternion rotation() const;
  void SetRotation(Quaternion q);
  Vector3 eulerAngles() const { return rotation().eulerAngles(); }
  void SetEulerAngles(Vector3 e) { SetRotation(Quaternion::Euler(e)); }
  Vector3 localEulerAngles() const { return localRotation.eulerAngles(); }
  void SetLocalEulerAngles(Vector3 e) { localRotation = Quaternion::Euler(e); }
  Vector3 lossyScale() const;

  Vector3 TransformPoint(Vector3 p) const;
  Vector3 InverseTransformPoint(Vector3 p) const;
  Vector3 TransformDirection(Vector3 d) const { return rotation() * d; }
  Vector3 InverseTransformDirection(Vector3 d) const { return rotation().Inverse() * d; }
  Vector3 forward() const { return rotation() * Vector3::forward(); }
  Vector3 right() const { return rotation() * Vector3::right(); }
  Vector3 up() const { return rotation() * Vector3::up(); }
  void Translate(Vector3 d) { SetPosition(position() + d); }
  void Rotate(Vector3 eulerDegrees) { localRotation = localRotation * Quaternion::Euler(eulerDegrees); }

 private:
  friend class GameObject;
  friend class Engine;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
};

class GameObject {
 public:
  explicit GameObject(Engine& engine, std::string name);
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  std::string name;
  std::string tag = "Untagged";
  int layer = 0;

  Engine& engine() const { return *engine_; }
  Transform& transform() { return *transform_; }
  const Transform& transform() const { return *transform_; }

  bool activeSelf() const { return active_; }
  bool activeInHierarchy() const;
  void SetActive(bool value);
  bool CompareTag(const std::string& t) const { return tag == t; }

  // Adds a component; a behaviour added outside scene construction wakes at once.
  template <class T, class... Args>
  T& AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *c;
    static_cast<Component&>(ref).kind_ = KindIdOf<T>();
    Attach(std::move(c), HookMaskOf<T>());
    return ref;
  }
  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* p = ComponentAs<T>(c.get()); p && !c->IsDestroyed()) return p;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* p = ComponentAs<T>(c.get()); p && !c->IsDestroyed()) out.push_back(p);
    return out;
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  const std::weak_ptr<const int>& life() const { return weakLife_; }
  // True once really destroyed (end of frame); weak references then read empty.
  bool IsDestroyed() const { return weakLife_.expired(); }
  bool destroyRequested() const { return destroyRequested_; }

  // Bit set of the hooks a component kind overrides; computed at compile time
  // so the frame loop skips behaviours that have nothing to do.
  template <class T>
  static unsigned HookMaskOf();

 private:
  friend class Engine;
  friend class Transform;
  void Attach(std::unique_ptr<Component> c, unsigned hookMask);
  Engine* engine_;
  Transform* transform_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;
  bool active_ = true;
  bool destroyRequested_ = false;
  bool dontDestroyOnLoad_ = false;
  int sceneHandle_ = 0;
  LifeToken life_ = std::make_shared<const int>(0);
  std::weak_ptr<const int> weakLife_ = life_;
};

inline Transform& Component::transform() const { return gameObject_->transform(); }

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy()) return nullptr;
  if (auto* p = GetComponent<T>()) return p;
  for (Transform* child : transform_->children())
    if (auto* p = child->gameObject().GetComponentInChildren<T>(includeInactive)) return p;
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  if (!includeInactive && !activeInHierarchy()) return out;
  for (auto* p : GetComponents<T>()) out.push_back(p);
  for (Transform* child : transform_->children())
    for (auto* p : child->gameObject().GetComponentsInChildren<T>(includeInactive)) out.push_back(p);
  return out;
}

template <class T>
T* GameObject::GetComponentInParent() const {
  for (const Transform* t = transform_; t; t = t->parent())
    if (auto* p = t->gameObject().GetComponent<T>()) return p;
  return nullptr;
}

}  // namespace bh
