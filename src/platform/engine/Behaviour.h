// Behaviours: components with hooks the engine calls, plus scheduled calls and
// routines that belong to them.
#pragma once

#include <functional>
#include <string>

#include "platform/core/Routine.h"
#include "platform/engine/Object.h"

namespace bh {

class Collider;
struct ControllerColliderHit;

enum HookBit : unsigned {
  kHookAwake = 1u << 0,
  kHookStart = 1u << 1,
  kHookFixedUpdate = 1u << 2,
  kHookUpdate = 1u << 3,
  kHookLateUpdate = 1u << 4,
  kHookTrigger = 1u << 5,
  kHookControllerHit = 1u << 6,
  kHookOnDisable = 1u << 7,
  kHookOnDestroy = 1u << 8,
  kHookQuit = 1u << 9,
  kHookOnEnable = 1u << 10,
  kHookBackground = 1u << 11,
  kHookAll = 0xfffu,
};

class Behaviour : public Component {
 public:
  const char* KindName() const override { return "Behaviour"; }

  // Hooks. A disabled behaviour or one on an inactive object gets no frame or
  // step hooks; Start runs when it is first enabled and active.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnTriggerEnter(Collider&) {}
  virtual void OnTriggerStay(Collider&) {}
  virtual void OnTriggerExit(Collider&) {}
  virtual void OnControllerHit(const ControllerColliderHit&) {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationQuit() {}
  // The game may not come back: the window lost its focus or was minimised,
  // the page was hidden or is going away, or the host sent the app to the
  // background. What must not be lost is written now.
  virtual void OnAppBackground() {}
  // A message addressed to this behaviour's object by name (host callbacks).
  // Returns true when the behaviour handles that method.
  virtual bool ReceiveMessage(const std::string& /*method*/, const std::string& /*arg*/) { return false; }

  bool enabled() const { return enabled_; }
  void SetEnabled(bool value);
  // Enabled, and its object active in the hierarchy.
  bool isActiveAndEnabled() const;

  // Scheduled call: a member of this behaviour run after a delay in seconds of
  // game time; dropped if the behaviour is destroyed first. The name lets
  // CancelInvoke and IsInvoking address it.
  template <class T>
  void Invoke(void (T::*member)(), float delay, const char* name = nullptr) {
    T* self = static_cast<T*>(this);
    ScheduleCall(name ? name : "", delay, -1.0f, [self, member] { (self->*member)(); });
  }
  template <class T>
  void InvokeRepeating(void (T::*member)(), float delay, float rate, const char* name = nullptr) {
    T* self = static_cast<T*>(this);
    ScheduleCall(name ? name : "", delay, rate, [self, member] { (self->*member)(); });
  }
  void InvokeFn(std::function<void()> fn, float delay, const std::string& name = "") {
    ScheduleCall(name, delay, -1.0f, std::move(fn));
  }
  void CancelInvoke();
  void CancelInvoke(const std::string& name);
  bool IsInvoking() const;
  bool IsInvoking(const std::string& name) const;

  // Runs the routine at once up to its first wait; the engine resumes it later.
  void StartRoutine(Routine routine);
  void StopAllRoutines();

 private:
  friend class Engine;
  friend class GameObject;
  void ScheduleCall(const std::string& name, float delay, float repeat, std::function<void()> fn);
  unsigned hooks_ = kHookAll;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledNotified_ = false;
};

namespace detail {
#define BH_HOOK_TRAIT(Hook, Sig)                     \
  template <class T>                                 \
  constexpr bool Overrides##Hook() {                 \
    return !std::is_same_v<decltype(&T::Hook), Sig>; \
  }
BH_HOOK_TRAIT(Awake, void (Behaviour::*)())
BH_HOOK_TRAIT(OnEnable, void (Behaviour::*)())
BH_HOOK_TRAIT(Start, void (Behaviour::*)())
BH_HOOK_TRAIT(FixedUpdate, void (Behaviour::*)())
BH_HOOK_TRAIT(Update, void (Behaviour::*)())
BH_HOOK_TRAIT(LateUpdate, void (Behaviour::*)())
BH_HOOK_TRAIT(OnTriggerEnter, void (Behaviour::*)(Collider&))
BH_HOOK_TRAIT(OnTriggerStay, void (Behaviour::*)(Collider&))
BH_HOOK_TRAIT(OnTriggerExit, void (Behaviour::*)(Collider&))
BH_HOOK_TRAIT(OnControllerHit, void (Behaviour::*)(const ControllerColliderHit&))
BH_HOOK_TRAIT(OnDisable, void (Behaviour::*)())
BH_HOOK_TRAIT(OnDestroy, void (Behaviour::*)())
BH_HOOK_TRAIT(OnApplicationQuit, void (Behaviour::*)())
BH_HOOK_TRAIT(OnAppBackground, void (Behaviour::*)())
#undef BH_HOOK_TRAIT
}  // namespace detail

template <class T>
unsigned GameObject::HookMaskOf() {
  if constexpr (!std::is_base_of_v<Behaviour, T>) {
    return 0;
  } else {
    using namespace detail;
    unsigned m = 0;
    if (OverridesAwake<T>()) m |= kHookAwake;
    if (OverridesOnEnable<T>()) m |= kHookOnEnable;
    if (OverridesStart<T>()) m |= kHookStart;
    if (OverridesFixedUpdate<T>()) m |= kHookFixedUpdate;
    if (OverridesUpdate<T>()) m |= kHookUpdate;
    if (OverridesLateUpdate<T>()) m |= kHookLateUpdate;
    if (OverridesOnTriggerEnter<T>() || OverridesOnTriggerStay<T>() || OverridesOnTriggerExit<T>()) m |= kHookTrigger;
    if (OverridesOnControllerHit<T>()) m |= kHookControllerHit;
    if (OverridesOnDisable<T>()) m |= kHookOnDisable;
    if (OverridesOnDestroy<T>()) m |= kHookOnDestroy;
    if (OverridesOnApplicationQuit<T>()) m |= kHookQuit;
    if (OverridesOnAppBackground<T>()) m |= kHookBackground;
    return m;
  }
}

}  // namespace bh
