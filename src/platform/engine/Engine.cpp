/*
 * Runs a scene of objects frame by frame and decides when their hooks fire, from waking to
 * deletion. Step drives a frame in fixed order: messages, Starts, fixed steps, updates, scheduled
 * calls, routines, late updates, listeners, then EndOfFrame. Hooks may add to the lists being
 * walked, so the loops take a size or swap the list out first and leave newcomers for a later
 * pass. Removal has two phases: DestroyNow runs hooks and resets the life_ tokens that weak
 * references watch, and ReallyDelete then purges the raw-pointer lists and frees memory. Scene
 * loads are queued and end in SwitchScene, which uses both phases.
 */
#include "platform/engine/Engine.h"

#include <algorithm>
#include <cassert>
#include <stdexcept>

#include "platform/engine/MemoryPrefs.h"

namespace bh {

namespace {
// Set by the newest engine's constructor and put back by its destructor, so engines may nest as
// long as they are destroyed in reverse order of creation.
Engine* g_current = nullptr;
// Host behaviour of the routine being resumed, so a child routine awaited by
// it joins the same host.
Behaviour* g_routineOwner = nullptr;

// The common gate for Start and the per-frame hooks. It reads the state afresh on each call, so a
// behaviour switched off by an earlier hook in the same pass is skipped.
bool Runnable(const Behaviour* b) {
  const GameObject& o = b->gameObject();
  return b->enabled() && !o.IsDestroyed() && o.activeInHierarchy();
}
}  // namespace

Engine::Engine() : prefs_(std::make_shared<MemoryPreferenceStore>()), platform_(std::make_shared<HeadlessPlatform>()) {
  previous_ = g_current;
  g_current = this;
}

Engine::~Engine() {
  // Tear down without hooks: the run is over, nothing may observe it.
  for (auto& r : routines_)
    if (r.handle) r.handle.destroy();
  // Routines go while the objects still exist, because destroying a suspended coroutine runs the
  // destructors of its locals, and those may refer to objects.
  routines_.clear();
  calls_.clear();
  behaviours_.clear();
  fixedUpdaters_.clear();
  updaters_.clear();
  lateUpdaters_.clear();
  pendingStart_.clear();
  for (auto& o : objects_) {
    // Every token is reset before any object is freed, so weak references held between objects
    // already read empty while the destructors run.
    o->life_.reset();
    for (auto& c : o->components_) c->life_.reset();
  }
  objects_.clear();
  // Restored after the objects are gone, so their destructors still reach this engine through
  // Current().
  g_current = previous_;
}

Engine& Engine::Current() {
  if (!g_current) throw std::logic_error("no engine is running");
  return *g_current;
}

bool Engine::HasCurrent() { return g_current != nullptr; }

// ---- objects ------------------------------------------------------------------

GameObject& Engine::CreateObject(const std::string& name) {
  ++structureVersion_;
  objects_.push_back(std::make_unique<GameObject>(*this, name));
  GameObject& o = *objects_.back();
  o.sceneHandle_ = sceneHandle_;
  return o;
}

GameObject& Engine::Instantiate(const Template& t) { return Instantiate(t, t.position, t.rotation, nullptr); }

GameObject& Engine::Instantiate(const Template& t, Vector3 position, Quaternion rotation) {
  return Instantiate(t, position, rotation, nullptr);
}

// Building inside a construction batch holds back Awake until fields, parent and placement are
// set. Position and rotation are applied after the builder and so override what it set on the
// root. Inside a larger batch, Awake waits for the outermost one to close.
GameObject& Engine::Instantiate(const Template& t, Vector3 position, Quaternion rotation, Transform* parent) {
  BeginConstruction();
  GameObject& o = CreateObject(t.name + "(Clone)");
  o.tag = t.tag;
  if (parent) o.transform().SetParent(parent, false);
  if (t.build) t.build(o);
  o.transform().SetPosition(position);
  o.transform().SetRotation(rotation);
  EndConstruction();
  return o;
}

// With no delay the object is flagged at once: Find and the update loops skip it for the rest of
// the frame, though it lives until EndOfFrame. With a delay it stays findable and updated until it
// is due. Asking twice is harmless, since the second entry finds its life token expired.
void Engine::Destroy(GameObject& obj, float delay) {
  if (obj.IsDestroyed()) return;
  ++structureVersion_;
  if (delay <= 0.0f) obj.destroyRequested_ = true;
  // A due time of -1 means the end of this frame; any other value is game time. At time 3.0 a
  // delay of 2 stores 5.0.
  pendingDestroy_.push_back({obj.life(), &obj, delay <= 0.0f ? -1.0 : time_ + delay});
}

void Engine::Destroy(Component& c) {
  // An object can't exist without its transform, so destroying the transform destroys the whole
  // object.
  if (&c == &c.gameObject().transform()) {
    Destroy(c.gameObject());
    return;
  }
  c.destroyRequested_ = true;
  // Lets ReallyDelete skip the scan of all components in frames where none was asked to go.
  haveComponentDestroys_ = true;
  ++structureVersion_;
}

void Engine::DestroyImmediate(GameObject& obj) { DestroyNow(obj); }

// The flag goes on the topmost ancestor, because SwitchScene looks only at objects without a
// parent and destroys or spares each whole tree.
void Engine::DontDestroyOnLoad(GameObject& obj) {
  Transform* t = &obj.transform();
  while (t->parent()) t = t->parent();
  t->gameObject().dontDestroyOnLoad_ = true;
}

// Searches in creation order, so the oldest match wins when names repeat. Objects already asked to
// go are passed over, so a replacement of the same name is found in the same frame.
GameObject* Engine::Find(const std::string& name) const {
  for (auto& o : objects_)
    if (!o->IsDestroyed() && !o->destroyRequested_ && o->name == name && o->activeInHierarchy()) return o.get();
  return nullptr;
}

GameObject* Engine::FindWithTag(const std::string& tag) const {
  for (auto& o : objects_)
    if (!o->IsDestroyed() && !o->destroyRequested_ && o->tag == tag && o->activeInHierarchy()) return o.get();
  return nullptr;
}

std::vector<GameObject*> Engine::FindGameObjectsWithTag(const std::string& tag) const {
  std::vector<GameObject*> out;
  for (auto& o : objects_)
    if (!o->IsDestroyed() && !o->destroyRequested_ && o->tag == tag && o->activeInHierarchy()) out.push_back(o.get());
  return out;
}

std::vector<GameObject*> Engine::AllActiveObjects() const {
  std::vector<GameObject*> out;
  for (auto& o : objects_)
    if (!o->IsDestroyed() && !o->destroyRequested_ && o->activeInHierarchy()) out.push_back(o.get());
  return out;
}

// Unlike AllActiveObjects, this includes inactive objects and those asked to go but not yet
// destroyed.
std::vector<GameObject*> Engine::AllObjects() const {
  std::vector<GameObject*> out;
  for (auto& o : objects_)
    if (!o->IsDestroyed()) out.push_back(o.get());
  return out;
}

// Files a behaviour under the per-step hooks named in its mask, then wakes it by one of three
// routes: when the open batch closes, right now if its object is active, or later from
// NotifyActivation when the object first becomes active.
void Engine::RegisterComponent(GameObject& obj, Component& c, unsigned hooks) {
  ++structureVersion_;
  auto* b = dynamic_cast<Behaviour*>(&c);
  if (!b) return;
  b->hooks_ = hooks;
  behaviours_.push_back(b);
  if (hooks & kHookFixedUpdate) fixedUpdaters_.push_back(b);
  if (hooks & kHookUpdate) updaters_.push_back(b);
  if (hooks & kHookLateUpdate) lateUpdaters_.push_back(b);
  if (constructionDepth_ > 0) {
    constructionQueue_.push_back(b);
  } else if (obj.activeInHierarchy()) {
    WakeBehaviour(*b);
  }
}

void Engine::WakeBehaviour(Behaviour& b) {
  if (b.awoken_) return;
  // Marked before the hook runs, so an Awake that leads back here can't run a second time.
  b.awoken_ = true;
  if (b.hooks_ & kHookAwake) b.Awake();
  // Awake may have destroyed its own object; nothing further must be notified or queued then.
  if (b.IsDestroyed()) return;
  if (b.enabled_ && b.gameObject().activeInHierarchy()) {
    b.enabledNotified_ = true;
    if (b.hooks_ & kHookOnEnable) b.OnEnable();
  }
  // Queued even when disabled or inactive: RunStarts keeps such entries until they can run.
  pendingStart_.push_back(&b);
}

// Sends OnEnable or OnDisable to behaviours whose effective state changed. enabledNotified_
// remembers which of the two was sent last, so the hooks come in pairs and repeated calls send
// nothing new.
void Engine::NotifyActivation(GameObject& obj, bool nowActive) {
  ++structureVersion_;
  // Walk the subtree whose effective activity changed with this object.
  std::vector<GameObject*> stack{&obj};
  // The subtree is gathered before any hook runs, so hooks that re-parent or toggle objects don't
  // disturb the walk. Parents precede their children, and later siblings precede earlier ones: A
  // with children B and C gives A, C, B.
  std::vector<GameObject*> order;
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    // Also cuts off everything below. With A on, its child B off and B's child C on, toggling A
    // reaches neither B nor C. The starting object is exempt because its own flag is what changed.
    if (o != &obj && !o->active_) continue;  // its own flag keeps it inactive
    order.push_back(o);
    for (Transform* ch : o->transform().children()) stack.push_back(&ch->gameObject());
  }
  for (GameObject* o : order) {
    for (auto& c : o->components_) {
      auto* b = dynamic_cast<Behaviour*>(c.get());
      if (!b || b->IsDestroyed()) continue;
      if (nowActive) {
        if (constructionDepth_ > 0 && !b->awoken_) continue;  // woken when the batch closes
        if (!b->awoken_) {
          WakeBehaviour(*b);
        } else if (b->enabled_ && !b->enabledNotified_) {
          b->enabledNotified_ = true;
          if (b->hooks_ & kHookOnEnable) b->OnEnable();
        }
      } else if (b->awoken_ && b->enabledNotified_) {
        b->enabledNotified_ = false;
        if (b->hooks_ & kHookOnDisable) b->OnDisable();
      }
    }
  }
}

void Engine::BeginConstruction() { ++constructionDepth_; }

void Engine::EndConstruction() {
  // Only the outermost batch wakes anything; an inner one just lowers the depth.
  if (--constructionDepth_ > 0) return;
  // The depth is already zero here, so components added by these Awakes are woken directly and
  // don't join the queue being walked.
  auto queue = std::exchange(constructionQueue_, {});
  for (Behaviour* b : queue) {
    if (b->IsDestroyed() || b->gameObject().IsDestroyed()) continue;
    if (b->gameObject().activeInHierarchy()) WakeBehaviour(*b);
  }
}

// ---- Behaviour ---------------------------------------------------------------

void Behaviour::SetEnabled(bool value) {
  if (enabled_ == value) return;
  enabled_ = value;
  // Before waking, or while the object is inactive, only the flag changes; WakeBehaviour or
  // NotifyActivation reads it later and sends OnEnable if it is due.
  if (!awoken_ || !gameObject().activeInHierarchy()) return;
  if (value && !enabledNotified_) {
    enabledNotified_ = true;
    if (hooks_ & kHookOnEnable) OnEnable();
  } else if (!value && enabledNotified_) {
    enabledNotified_ = false;
    if (hooks_ & kHookOnDisable) OnDisable();
  }
}

bool Behaviour::isActiveAndEnabled() const { return enabled_ && gameObject().activeInHierarchy(); }

void Behaviour::ScheduleCall(const std::string& name, float delay, float repeat, std::function<void()> fn) {
  Engine& e = gameObject().engine();
  // A negative delay counts as zero. The sequence number keeps calls with equal due times in the
  // order they were scheduled.
  e.calls_.push_back({this, life(), name, e.time_ + std::max(0.0f, delay), repeat, e.callSeq_++, std::move(fn)});
}

// Entries are emptied, not erased, so the list keeps its shape; RunScheduledCalls drops them on
// its next pass.
void Behaviour::CancelInvoke() {
  auto& calls = gameObject().engine().calls_;
  for (auto& c : calls)
    if (c.owner == this) c.fn = nullptr;
}

void Behaviour::CancelInvoke(const std::string& name) {
  auto& calls = gameObject().engine().calls_;
  for (auto& c : calls)
    if (c.owner == this && c.name == name) c.fn = nullptr;
}

bool Behaviour::IsInvoking() const {
  for (auto& c : gameObject().engine().calls_)
    if (c.owner == this && c.fn && !c.life.expired()) return true;
  return false;
}

bool Behaviour::IsInvoking(const std::string& name) const {
  for (auto& c : gameObject().engine().calls_)
    if (c.owner == this && c.fn && c.name == name && !c.life.expired()) return true;
  return false;
}

void Behaviour::StartRoutine(Routine routine) { gameObject().engine().AddRoutine(*this, std::move(routine)); }

void Behaviour::StopAllRoutines() {
  for (auto& r : gameObject().engine().routines_)
    if (r.owner == this) gameObject().engine().KillRoutine(r);
}

// ---- routines ----------------------------------------------------------------

void Engine::AddRoutine(Behaviour& owner, Routine routine) {
  Routine::Handle h = routine.release();
  if (!h) return;
  Behaviour* prevOwner = std::exchange(g_routineOwner, &owner);
  h.resume();
  g_routineOwner = prevOwner;
  if (*h.promise().done) {
    h.destroy();
    return;
  }
  routines_.push_back({&owner, owner.life(), owner.gameObject().life(), h});
}

bool Routine::await_suspend(Handle parent) {
  Handle child = release();
  Engine& e = Engine::Current();
  // Copied out first, because AddRoutine destroys the child if it finishes at once and its promise
  // goes with it.
  auto done = child.promise().done;
  if (g_routineOwner) {
    e.AddRoutine(*g_routineOwner, Routine(child));
  } else {
    child.resume();
    if (!*done) child.destroy();  // no host to resume it: drop rather than leak
    *done = true;
  }
  if (*done) return false;  // finished at once: carry on without waiting
  parent.promise().wait.kind = RoutineWait::Kind::Predicate;
  // The parent polls this flag once per frame in RunRoutines; the child never resumes it directly.
  parent.promise().wait.ready = [done] { return *done; };
  return true;
}

void Seconds::await_suspend(Routine::Handle h) const {
  h.promise().wait.kind = RoutineWait::Kind::Seconds;
  h.promise().wait.until = Engine::Current().time() + value;
}

void NextFrame::await_suspend(Routine::Handle h) const {
  h.promise().wait.kind = RoutineWait::Kind::NextFrame;
  // RunRoutines comes after Update in a frame. A routine that suspends during Update of frame 10
  // stores 11, so the pass later in frame 10 doesn't resume it.
  h.promise().wait.frame = Engine::Current().frameCount() + 1;
}

// Both the behaviour and its object must live, as either can be destroyed alone. Being disabled or
// inactive does not stop a routine.
bool Engine::RoutineAlive(const RoutineEntry& r) const {
  return r.handle && !r.life.expired() && !r.objectLife.expired();
}

// Leaves an empty entry in place so that indices held by RunRoutines stay valid; the entry is
// swept out later.
void Engine::KillRoutine(RoutineEntry& r) {
  if (r.handle) r.handle.destroy();
  r.handle = {};
}

void Engine::RunRoutines() {
  // Routines started during this pass lie beyond n and get their first check next frame.
  size_t n = routines_.size();
  for (size_t i = 0; i < n; ++i) {
    if (!RoutineAlive(routines_[i])) {
      KillRoutine(routines_[i]);
      continue;
    }
    Routine::Handle h = routines_[i].handle;
    RoutineWait& w = h.promise().wait;
    bool ready = false;
    switch (w.kind) {
      case RoutineWait::Kind::None:
        ready = true;
        break;
      case RoutineWait::Kind::Seconds:
        // The small tolerance absorbs rounding in summed frame times, so a wait isn't stretched by
        // one more frame.
        ready = time_ + 1e-9 >= w.until;
        break;
      case RoutineWait::Kind::NextFrame:
        ready = frameCount_ >= w.frame;
        break;
      case RoutineWait::Kind::Predicate:
        ready = !w.ready || w.ready();
        break;
    }
    if (!ready) continue;
    // Cleared before resuming, because the routine sets its next wait during the resume and
    // clearing afterwards would wipe it.
    w.kind = RoutineWait::Kind::None;
    w.ready = nullptr;
    Behaviour* prevOwner = std::exchange(g_routineOwner, routines_[i].owner);
    h.resume();
    g_routineOwner = prevOwner;
    // The vector may have grown while the routine ran; index again.
    if (*h.promise().done) KillRoutine(routines_[i]);
  }
  routines_.erase(std::remove_if(routines_.begin(), routines_.end(), [](const RoutineEntry& r) { return !r.handle; }),
                  routines_.end());
}

// ---- the frame ---------------------------------------------------------------

void Engine::RunStarts() {
  if (pendingStart_.empty()) return;
  auto list = std::exchange(pendingStart_, {});
  std::vector<Behaviour*> keep;
  for (Behaviour* b : list) {
    if (b->IsDestroyed() || b->gameObject().IsDestroyed()) continue;
    // Start runs at most once, even if a behaviour is queued again.
    if (b->started_) continue;
    if (!Runnable(b)) {
      keep.push_back(b);  // starts when first enabled and active
      continue;
    }
    b->started_ = true;
    if (b->hooks_ & kHookStart) b->Start();
  }
  // Behaviours woken during these Starts wait for the next frame, as their
  // creators expect.
  keep.insert(keep.end(), pendingStart_.begin(), pendingStart_.end());
  pendingStart_ = std::move(keep);
}

void Engine::RunFixedStep() {
  // While set, deltaTime() reports the fixed step, so shared code works in both FixedUpdate and
  // Update.
  inFixedStep_ = true;
  size_t n = fixedUpdaters_.size();
  for (size_t i = 0; i < n; ++i) {
    Behaviour* b = fixedUpdaters_[i];
    if (b->started_ && !b->gameObject().destroyRequested_ && Runnable(b)) b->FixedUpdate();
  }
  // Physics moves after all FixedUpdates, so forces or positions they set count in this same step.
  if (physicsStep) physicsStep(*this, fixedDeltaTime);
  inFixedStep_ = false;
}

void Engine::RunScheduledCalls() {
  if (calls_.empty()) return;
  std::vector<ScheduledCall> due;
  std::vector<ScheduledCall> rest;
  for (auto& c : calls_) {
    if (!c.fn || c.life.expired()) continue;
    if (c.due <= time_ + 1e-9)
      due.push_back(std::move(c));
    else
      rest.push_back(std::move(c));
  }
  // Put back before any call runs, so calls scheduled by the functions below land in the live list
  // and wait for a later frame.
  calls_ = std::move(rest);
  std::stable_sort(due.begin(), due.end(), [](const ScheduledCall& a, const ScheduledCall& b) {
    return a.due < b.due || (a.due == b.due && a.seq < b.seq);
  });
  for (auto& c : due) {
    if (c.life.expired() || c.owner->IsDestroyed()) continue;
    // A cancel issued by an earlier call in this batch still counts.
    bool cancelled = false;
    if (!c.fn) cancelled = true;
    if (cancelled) continue;
    auto fn = c.fn;
    // The next round counts from the due time, not from now, so repeats don't drift: due 1.0,
    // repeat 0.5, run at 1.02 gives 1.5. It is queued before the call so that the function can
    // cancel its own repetition.
    if (c.repeat > 0) calls_.push_back({c.owner, c.life, c.name, c.due + c.repeat, c.repeat, callSeq_++, c.fn});
    fn();
  }
}

// Runs before RunStarts, so a receiver may get a message before its Start. The first behaviour to
// accept it ends the search, and messages sent by receivers wait for the next frame.
void Engine::DeliverMessages() {
  if (messages_.empty()) return;
  auto batch = std::exchange(messages_, {});
  for (auto& m : batch) {
    GameObject* target = Find(m.object);
    bool handled = false;
    if (target) {
      for (auto* b : target->GetComponents<Behaviour>()) {
        if (b->ReceiveMessage(m.method, m.arg)) {
          handled = true;
          break;
        }
      }
    }
    if (!handled) log.Info("Message " + m.method + " to " + m.object + " has no receiver");
  }
}

void Engine::SendMessageTo(const std::string& objectName, const std::string& method, const std::string& arg) {
  messages_.push_back({objectName, method, arg});
}

void Engine::Step(float dt) {
  if (dt < 0) dt = 0;
  input.BeginFrame();
  ++frameCount_;
  deltaTime_ = dt;
  time_ += dt;

  DeliverMessages();
  RunStarts();

  // Runs as many whole fixed steps as the clock has passed, carrying the remainder over. With a
  // step of 0.02 and frames of 1/60, the first frame (0.0167) runs none and the second (0.0333)
  // runs one. A long frame runs several.
  while (fixedTime_ + fixedDeltaTime <= time_ + 1e-9) {
    fixedTime_ += fixedDeltaTime;
    RunFixedStep();
  }

  size_t n = updaters_.size();
  for (size_t i = 0; i < n; ++i) {
    Behaviour* b = updaters_[i];
    // Needs started_, so no Update comes before Start; a behaviour added this frame first updates
    // in a later one.
    if (b->started_ && !b->gameObject().destroyRequested_ && Runnable(b)) b->Update();
  }
  RunScheduledCalls();
  RunRoutines();
  n = lateUpdaters_.size();
  for (size_t i = 0; i < n; ++i) {
    Behaviour* b = lateUpdaters_[i];
    if (b->started_ && !b->gameObject().destroyRequested_ && Runnable(b)) b->LateUpdate();
  }
  // Walks a copy so that a listener may add or remove listeners. Objects asked to go this frame
  // still exist here, since EndOfFrame comes after.
  for (auto* l : std::vector<FrameListener*>(listeners_)) l->OnFrameEnd(*this);
  EndOfFrame();
  input.ClearDeltaAxes();
  prefs_->Tick(time_);
}

void Engine::RunFor(double seconds, float dt) {
  // The margin stops rounding from adding a frame: 1 second at 0.25 gives four steps. dt must be
  // positive, or time stands still and only a quit request ends the loop.
  double end = time_ + seconds - 1e-9;
  while (time_ < end && !quitRequested_) Step(dt);
}

void Engine::Quit() {
  if (quitDone_) return;
  // Set before the hooks, so a Quit called from OnApplicationQuit returns at once. Objects aren't
  // destroyed here; that is left to the destructor.
  quitDone_ = true;
  quitRequested_ = true;
  size_t n = behaviours_.size();
  for (size_t i = 0; i < n; ++i) {
    Behaviour* b = behaviours_[i];
    if ((b->hooks_ & kHookQuit) && b->awoken_ && !b->IsDestroyed()) b->OnApplicationQuit();
  }
}

void Engine::SendToBackground() {
  if (quitDone_) return;
  size_t n = behaviours_.size();
  for (size_t i = 0; i < n; ++i) {
    Behaviour* b = behaviours_[i];
    // Being awoken is enough: disabled behaviours and those still waiting for Start are told too.
    if ((b->hooks_ & kHookBackground) && b->awoken_ && !b->IsDestroyed()) b->OnAppBackground();
  }
  prefs().Save();
}

void Engine::RemoveFrameListener(FrameListener* l) {
  listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), l), listeners_.end());
}

// ---- destruction ---------------------------------------------------------------

void Engine::DestroyNow(GameObject& obj) {
  ++structureVersion_;
  if (obj.IsDestroyed()) return;
  std::vector<GameObject*> subtree;
  std::vector<GameObject*> stack{&obj};
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    subtree.push_back(o);
    for (Transform* ch : o->transform().children()) stack.push_back(&ch->gameObject());
  }
  for (GameObject* o : subtree) {
    for (auto& c : o->components_) {
      auto* b = dynamic_cast<Behaviour*>(c.get());
      // Behaviours that never woke get no farewell hooks, and components already destroyed on
      // their own don't get them twice.
      if (!b || !b->awoken_ || c->life_ == nullptr) continue;
      if (b->enabledNotified_) {
        b->enabledNotified_ = false;
        if (b->hooks_ & kHookOnDisable) b->OnDisable();
      }
      if (b->hooks_ & kHookOnDestroy) b->OnDestroy();
    }
  }
  if (Transform* p = obj.transform().parent()) {
    auto& sib = p->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), &obj.transform()), sib.end());
    obj.transform().parent_ = nullptr;
  }
  // Tokens are reset only after all hooks have run, so an OnDestroy can still reach the other
  // objects of the subtree through weak references.
  for (GameObject* o : subtree) {
    o->life_.reset();
    for (auto& c : o->components_) c->life_.reset();
  }
  haveDeadObjects_ = true;
}

// Frees what was marked dead. The order matters: the lists of raw pointers are purged first,
// because the test for a dead component reads the component and its object, and those are freed
// last.
void Engine::ReallyDelete() {
  // Components destroyed on their own (rare: only scanned when asked for;
  // one destroyed by these hooks waits for the next frame's scan).
  const bool scan = std::exchange(haveComponentDestroys_, false);
  for (auto& o : objects_) {
    if (!scan) break;
    if (o->IsDestroyed()) continue;
    for (auto& c : o->components_) {
      if (!c->destroyRequested_ || !c->life_) continue;
      if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && b->awoken_) {
        if (b->enabledNotified_ && (b->hooks_ & kHookOnDisable)) b->OnDisable();
        if (b->hooks_ & kHookOnDestroy) b->OnDestroy();
      }
      c->life_.reset();
      haveDeadObjects_ = true;
    }
  }
  if (!haveDeadObjects_) return;
  haveDeadObjects_ = false;
  ++structureVersion_;
  auto dead = [](const Component* c) { return c->IsDestroyed() || c->gameObject().IsDestroyed(); };
  for (auto* list : {&behaviours_, &fixedUpdaters_, &updaters_, &lateUpdaters_})
    list->erase(std::remove_if(list->begin(), list->end(), dead), list->end());
  pendingStart_.erase(std::remove_if(pendingStart_.begin(), pendingStart_.end(), dead), pendingStart_.end());
  constructionQueue_.erase(std::remove_if(constructionQueue_.begin(), constructionQueue_.end(), dead),
                           constructionQueue_.end());
  // Coroutines of dead owners are destroyed while the objects still have memory, as their locals
  // may point into it.
  for (auto& r : routines_)
    if (!RoutineAlive(r)) KillRoutine(r);
  routines_.erase(std::remove_if(routines_.begin(), routines_.end(), [](const RoutineEntry& r) { return !r.handle; }),
                  routines_.end());
  calls_.erase(std::remove_if(calls_.begin(), calls_.end(), [](const ScheduledCall& c) { return c.life.expired(); }),
               calls_.end());
  for (auto& o : objects_) {
    if (o->IsDestroyed()) continue;
    auto& cs = o->components_;
    cs.erase(std::remove_if(cs.begin(), cs.end(), [](const std::unique_ptr<Component>& c) { return !c->life_; }),
             cs.end());
  }
  objects_.erase(std::remove_if(objects_.begin(), objects_.end(),
                                [](const std::unique_ptr<GameObject>& o) { return o->IsDestroyed(); }),
                 objects_.end());
}

void Engine::EndOfFrame() {
  if (!pendingDestroy_.empty()) {
    std::vector<PendingDestroy> later;
    auto list = std::exchange(pendingDestroy_, {});
    for (auto& p : list) {
      if (p.life.expired()) continue;
      if (p.due < 0 || p.due <= time_ + 1e-9)
        DestroyNow(*p.obj);
      else
        later.push_back(p);
    }
    // Destroys requested by OnDestroy hooks above wait for the next frame.
    later.insert(later.end(), pendingDestroy_.begin(), pendingDestroy_.end());
    pendingDestroy_ = std::move(later);
  }
  ReallyDelete();

  // Read after the destroys, so a LoadScene from an OnDestroy hook above still counts this frame.
  // Cleared before the switch, so one requested while the new scene builds is kept for the next
  // frame.
  int target = std::exchange(pendingScene_, -1);
  std::shared_ptr<AsyncOperation> doneOp;
  // An immediate load goes first and the background one waits. At most one switch happens per
  // frame: two background loads asked for in frame 10 open at the ends of frames 11 and 12.
  if (target < 0 && !asyncLoads_.empty() && frameCount_ >= asyncLoads_.front().readyFrame) {
    target = asyncLoads_.front().index;
    doneOp = asyncLoads_.front().op;
    asyncLoads_.erase(asyncLoads_.begin());
  }
  if (target >= 0) {
    // A background load carries no argument; an immediate one its own.
    SwitchScene(target, doneOp ? std::any() : std::exchange(pendingArgument_, std::any()));
    if (doneOp) {
      doneOp->progress = 1.0f;
      doneOp->isDone = true;
    }
  }
}

// ---- scenes ------------------------------------------------------------------

int Engine::SceneIndexOf(const std::string& name) const {
  for (size_t i = 0; i < buildList_.size(); ++i)
    if (buildList_[i].name == name) return static_cast<int>(i);
  return -1;
}

namespace {
std::string MissingSceneText(const std::string& what) {
  return "Scene '" + what + "' couldn't be loaded because it has not been added to the build list";
}
}  // namespace

// The error is logged even when the substitute scene is found, so a wrong name doesn't pass
// unnoticed.
int Engine::ResolveScene(const std::string& name) {
  const int i = SceneIndexOf(name);
  if (i >= 0) return i;
  log.Error(MissingSceneText(name));
  if (!missingScene_) return -1;
  const std::string instead = missingScene_(*this, name);
  const int j = SceneIndexOf(instead);
  if (j < 0 && !instead.empty()) log.Error(MissingSceneText(instead));
  return j;
}

void Engine::LoadScene(const std::string& name, std::any argument) {
  const int i = ResolveScene(name);
  if (i < 0) return;
  // Requests overwrite each other, so the last valid one in a frame wins, along with its argument.
  pendingScene_ = i;
  pendingArgument_ = std::move(argument);
}

void Engine::LoadScene(int buildIndex, std::any argument) {
  if (buildIndex < 0 || buildIndex >= static_cast<int>(buildList_.size())) {
    log.Error(MissingSceneText(std::to_string(buildIndex)));
    return;
  }
  pendingScene_ = buildIndex;
  pendingArgument_ = std::move(argument);
}

std::shared_ptr<AsyncOperation> Engine::LoadSceneAsync(const std::string& name) {
  const int i = ResolveScene(name);
  if (i < 0) return nullptr;
  return LoadSceneAsync(i);
}

std::shared_ptr<AsyncOperation> Engine::LoadSceneAsync(int buildIndex) {
  if (buildIndex < 0 || buildIndex >= static_cast<int>(buildList_.size())) {
    log.Error(MissingSceneText(std::to_string(buildIndex)));
    return nullptr;
  }
  auto op = std::make_shared<AsyncOperation>();
  asyncLoads_.push_back({buildIndex, frameCount_ + 1, op});
  return op;
}

// Deletes objects on the spot, so call it outside Step, whose loops rely on list sizes taken
// beforehand.
void Engine::LoadSceneNow(const std::string& name, std::any argument) {
  const int i = ResolveScene(name);
  if (i >= 0) SwitchScene(i, std::move(argument));
}

void Engine::LoadSceneNow(int buildIndex, std::any argument) {
  if (buildIndex < 0 || buildIndex >= static_cast<int>(buildList_.size())) {
    log.Error(MissingSceneText(std::to_string(buildIndex)));
    return;
  }
  SwitchScene(buildIndex, std::move(argument));
}

// Replaces the scene: old roots are destroyed and freed, then the new one is built as a single
// batch. The old hooks still see the old scene's name and argument, while the builder and its
// Awakes see the new ones.
void Engine::SwitchScene(int index, std::any argument) {
  for (auto& o : objects_) {
    // Children are skipped because DestroyNow takes them along with their root, and those under a
    // surviving root survive too.
    if (o->IsDestroyed() || o->transform().parent()) continue;
    if (!o->dontDestroyOnLoad_) DestroyNow(*o);
  }
  pendingDestroy_.erase(std::remove_if(pendingDestroy_.begin(), pendingDestroy_.end(),
                                       [](const PendingDestroy& p) { return p.life.expired(); }),
                        pendingDestroy_.end());
  ReallyDelete();
  // Objects made from here on carry the new handle; survivors keep the one they were created with.
  ++sceneHandle_;
  activeSceneIndex_ = index;
  activeSceneName_ = buildList_[index].name;
  sceneArgument_ = std::move(argument);
  BeginConstruction();
  if (buildList_[index].build) buildList_[index].build(*this);
  EndConstruction();
}

}  // namespace bh
