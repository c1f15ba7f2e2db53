// The engine: owns every scene object, runs the frame loop, the fixed step,
// scheduled calls, routines and scene loading. One engine exists at a time and
// is reached through Engine::Current(); tests make their own.
#pragma once

#include <any>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Routine.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Object.h"
#include "platform/engine/Services.h"
#include "platform/input/Input.h"

namespace bh {

// A stored recipe that builds a new object: the builder adds the components
// and sets their fields on a fresh object, as a copy of a prefab would.
struct Template {
  std::string name;
  Vector3 position;
  Quaternion rotation;
  std::string tag = "Untagged";
  std::function<void(GameObject&)> build;
  explicit operator bool() const { return static_cast<bool>(build); }
};

struct SceneEntry {
  std::string name;
  std::function<void(Engine&)> build;
};

// Components of one kind, as the engine keeps them between frames (see
// Engine::ObjectsOfType): a view of its list, not a copy.
template <class T>
class KindRange {
 public:
  explicit KindRange(const std::vector<void*>& list) : list_(&list) {}
  class iterator {
   public:
    explicit iterator(std::vector<void*>::const_iterator it) : it_(it) {}
    T* operator*() const { return static_cast<T*>(*it_); }
    iterator& operator++() {
      ++it_;
      return *this;
    }
    bool operator==(const iterator&) const = default;

   private:
    std::vector<void*>::const_iterator it_;
  };
  iterator begin() const { return iterator(list_->begin()); }
  iterator end() const { return iterator(list_->end()); }
  size_t size() const { return list_->size(); }
  bool empty() const { return list_->empty(); }

 private:
  const std::vector<void*>* list_;
};

// Something that wants to see every frame after LateUpdate (renderer, audio).
class FrameListener {
 public:
  virtual ~FrameListener() = default;
  virtual void OnFrameEnd(Engine& engine) = 0;
};

class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine& Current();
  static bool HasCurrent();

  // ---- objects --------------------------------------------------------------
  GameObject& CreateObject(const std::string& name);
  GameObject& Instantiate(const Template& t);
  GameObject& Instantiate(const Template& t, Vector3 position, Quaternion rotation);
  GameObject& Instantiate(const Template& t, Vector3 position, Quaternion rotation, Transform* parent);
  // Objects and components are removed at the end of the frame (or after the
  // delay); their weak references read empty from then on.
  void Destroy(GameObject& obj, float delay = 0.0f);
  void Destroy(Component& c);
  void DestroyImmediate(GameObject& obj);
  void DontDestroyOnLoad(GameObject& obj);

  GameObject* Find(const std::string& name) const;  // active objects only
  GameObject* FindWithTag(const std::string& tag) const;
  std::vector<GameObject*> FindGameObjectsWithTag(const std::string& tag) const;
  // Every active object of every loaded scene (surviving objects included).
  std::vector<GameObject*> AllActiveObjects() const;
  std::vector<GameObject*> AllObjects() const;
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    for (auto& o : objects_) {
      if (o->IsDestroyed() || (!includeInactive && !o->activeInHierarchy())) continue;
      if (auto* c = o->GetComponent<T>()) return c;
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    const KindRange<T> found = ObjectsOfType<T>(includeInactive);
    out.reserve(found.size());
    for (T* c : found) out.push_back(c);
    return out;
  }
  // The same answer without a copy, for code that asks every frame. It is
  // the kept list itself, so it holds only until the scene's structure next
  // changes: nothing may be added, destroyed, (de)activated or re-parented
  // while walking it.
  template <class T>
  KindRange<T> ObjectsOfType(bool includeInactive = false) const {
    // The answer only changes with the scene's structure, and frame code asks
    // the same questions every frame: it is kept per kind until that moves.
    KindList& known = kindLists_[{KindIdOf<T>(), includeInactive}];
    if (known.version != structureVersion_) {
      known.version = structureVersion_;
      known.found.clear();
      for (auto& o : objects_) {
        if (o->IsDestroyed() || (!includeInactive && !o->activeInHierarchy())) continue;
        for (auto* c : o->GetComponents<T>()) known.found.push_back(c);
      }
    }
    return KindRange<T>(known.found);
  }
  size_t ObjectCount() const { return objects_.size(); }
  // Changes whenever an object or component is added, an object is
  // (de)activated, re-parented or asked to go, or something is really
  // deleted: lists of components kept between frames (the renderer's draw
  // list) are walked again only when it moved.
  uint64_t structureVersion() const { return structureVersion_; }
  void BumpStructure() { ++structureVersion_; }

  // ---- time -----------------------------------------------------------------
  double time() const { return time_; }
  // Inside a fixed step this is the fixed step, as physics code expects.
  float deltaTime() const { return inFixedStep_ ? fixedDeltaTime : deltaTime_; }
  float fixedDeltaTime = 0.02f;
  long frameCount() const { return frameCount_; }
  bool inFixedStep() const { return inFixedStep_; }

  // ---- the frame ------------------------------------------------------------
  // One frame of dt seconds: Start for new behaviours; fixed steps; Update;
  // due scheduled calls and routines; LateUpdate; frame listeners; end of
  // frame (destroys, scene switches, background loads).
  void Step(float dt);
  // Runs frames of dt until `seconds` of game time have passed.
  void RunFor(double seconds, float dt = 1.0f / 60.0f);
  // Calls OnApplicationQuit on every behaviour, once.
  void Quit();
  bool quitRequested() const { return quitRequested_; }
  // A headless or screenshot run: marks that come and go with the moment
  // (the "Saved" word) stay hidden, so pictures of one run match another.
  bool recording = false;
  // The game went to the background (focus lost, minimised, page hidden,
  // host paused it): OnAppBackground on every behaviour that has started,
  // then the preference store's pending writes are committed. The caller
  // (the loop that heard of it) may not get another frame.
  void SendToBackground();

  // ---- scenes ---------------------------------------------------------------
  void SetBuildList(std::vector<SceneEntry> list) { buildList_ = std::move(list); }
  // Which scene to open when a load names one that is not in the build list;
  // its answer is looked up once (an unknown answer opens nothing). Without
  // one, such a load logs an error and changes nothing.
  using MissingSceneFn = std::function<std::string(Engine&, const std::string& missing)>;
  void SetMissingScene(MissingSceneFn fn) { missingScene_ = std::move(fn); }
  const std::vector<SceneEntry>& buildList() const { return buildList_; }
  int SceneIndexOf(const std::string& name) const;
  // Immediate loads switch at the end of the current frame.
  // A scene may be opened with an argument (which world the sandbox opens,
  // how large it is): its factory reads it from sceneArgument() while it
  // builds, and it stays readable while that scene is active. Without one
  // the scene gets an empty argument and builds its defaults.
  void LoadScene(const std::string& name, std::any argument = {});
  void LoadScene(int buildIndex, std::any argument = {});
  // Background loads switch at the end of the next frame and report done.
  std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
  std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
  // Builds a scene now (used to start the game and by tests).
  void LoadSceneNow(const std::string& name, std::any argument = {});
  void LoadSceneNow(int buildIndex, std::any argument = {});
  const std::any& sceneArgument() const { return sceneArgument_; }
  const std::string& activeSceneName() const { return activeSceneName_; }
  int activeSceneIndex() const { return activeSceneIndex_; }

  // Builds objects in one batch: Awake runs for all of them, in creation
  // order, when the batch closes, so builders can set fields first.
  void BeginConstruction();
  void EndConstruction();

  // ---- messages -------------------------------------------------------------
  // Queued message to the active object with that name, delivered at the start
  // of the next frame through Behaviour::ReceiveMessage.
  void SendMessageTo(const std::string& objectName, const std::string& method, const std::string& arg);

  // ---- services -------------------------------------------------------------
  Log log;
  // The generator the game's rules draw from (a world's seed, its trees and
  // grass, prizes, drops, sound pitches), seeded by the world's seed.
  Random random;
  // What the game draws beyond those rules (footsteps, a suggested seed):
  // kept apart so walking about never shifts the numbers the rules get.
  Random contentRandom;
  InputState input;
  Screen screen;
  PreferenceStore& prefs() { return *prefs_; }
  void SetPreferenceStore(std::shared_ptr<PreferenceStore> store) { prefs_ = std::move(store); }
  Platform& platform() { return *platform_; }
  void SetPlatform(std::shared_ptr<Platform> p) { platform_ = std::move(p); }
  const std::filesystem::path& dataPath() const { return dataPath_; }
  void SetDataPath(std::filesystem::path p) { dataPath_ = std::move(p); }
  // False once the game has told the player that this run saves nothing (the
  // data folder cannot be made or written): savers then skip without a
  // second notice for the same cause.
  bool savesKept() const { return savesKept_; }
  void SetSavesKept(bool kept) { savesKept_ = kept; }
  // Further services by type (host bridge, web client, audio, ...).
  template <class T>
  void SetService(std::shared_ptr<T> s) {
    services_[typeid(T)] = std::move(s);
  }
  template <class T>
  T* GetService() const {
    auto it = services_.find(typeid(T));
    return it == services_.end() ? nullptr : static_cast<T*>(it->second.get());
  }
  void AddFrameListener(FrameListener* l) { listeners_.push_back(l); }
  void RemoveFrameListener(FrameListener* l);

  // Physics state lives with the engine; the physics module owns its type and,
  // when it makes the state, hands over its step, which the fixed step runs
  // after FixedUpdate. The engine sits below the physics and never names it.
  std::shared_ptr<void> physicsState;
  void (*physicsStep)(Engine& engine, float dt) = nullptr;

 private:
  friend class Behaviour;
  friend class Routine;
  friend class GameObject;
  friend class Transform;
  struct ScheduledCall {
    Behaviour* owner;
    std::weak_ptr<const int> life;
    std::string name;
    double due;
    float repeat;
    long seq;
    std::function<void()> fn;
  };
  struct RoutineEntry {
    Behaviour* owner;
    std::weak_ptr<const int> life;
    std::weak_ptr<const int> objectLife;
    Routine::Handle handle;
  };
  struct PendingDestroy {
    std::weak_ptr<const int> life;
    GameObject* obj;
    double due;
  };
  struct Message {
    std::string object, method, arg;
  };

  void RegisterComponent(GameObject& obj, Component& c, unsigned hooks);
  void WakeBehaviour(Behaviour& b);
  void NotifyActivation(GameObject& obj, bool nowActive);
  void RunStarts();
  void RunFixedStep();
  void RunScheduledCalls();
  void RunRoutines();
  void EndOfFrame();
  void DestroyNow(GameObject& obj);
  void ReallyDelete();
  void SwitchScene(int index, std::any argument);
  void DeliverMessages();
  void AddRoutine(Behaviour& owner, Routine routine);
  bool RoutineAlive(const RoutineEntry& r) const;
  void KillRoutine(RoutineEntry& r);

  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<Behaviour*> behaviours_;  // in creation order; compacted at end of frame
  // The behaviours that override each per-step hook, in creation order, so a
  // frame never visits behaviours with nothing to do.
  std::vector<Behaviour*> fixedUpdaters_, updaters_, lateUpdaters_;
  std::vector<Behaviour*> pendingStart_;
  std::vector<Behaviour*> constructionQueue_;
  int constructionDepth_ = 0;
  std::vector<ScheduledCall> calls_;
  long callSeq_ = 0;
  std::vector<RoutineEntry> routines_;
  std::vector<PendingDestroy> pendingDestroy_;
  bool haveDeadObjects_ = false;
  uint64_t structureVersion_ = 0;
  struct KindList {
    uint64_t version = ~uint64_t(0);
    std::vector<void*> found;  // already of the asked-for kind
  };
  mutable std::map<std::pair<const void*, bool>, KindList> kindLists_;
  bool haveComponentDestroys_ = false;
  std::deque<Message> messages_;
  std::vector<FrameListener*> listeners_;

  double time_ = 0;
  double fixedTime_ = 0;
  float deltaTime_ = 0;
  long frameCount_ = 0;
  bool inFixedStep_ = false;
  bool quitRequested_ = false;
  bool quitDone_ = false;

  std::vector<SceneEntry> buildList_;
  MissingSceneFn missingScene_;
  // The build position to open for `name`: its own, or the missing-scene
  // answer's; -1 when neither is in the list.
  int ResolveScene(const std::string& name);
  std::string activeSceneName_;
  int activeSceneIndex_ = -1;
  int sceneHandle_ = 1;
  int pendingScene_ = -1;
  std::any pendingArgument_;
  std::any sceneArgument_;
  struct AsyncLoad {
    int index;
    long readyFrame;
    std::shared_ptr<AsyncOperation> op;
  };
  std::vector<AsyncLoad> asyncLoads_;

  std::shared_ptr<PreferenceStore> prefs_;
  std::shared_ptr<Platform> platform_;
  std::filesystem::path dataPath_;
  bool savesKept_ = true;
  std::map<std::type_index, std::shared_ptr<void>> services_;
  Engine* previous_ = nullptr;
};

// Short static accessors for behaviour code.
struct Time {
  static float deltaTime() { return Engine::Current().deltaTime(); }
  static float time() { return static_cast<float>(Engine::Current().time()); }
  static float fixedDeltaTime() { return Engine::Current().fixedDeltaTime; }
  static long frameCount() { return Engine::Current().frameCount(); }
};

inline Log& GameLog() { return Engine::Current().log; }
inline Random& SharedRandom() { return Engine::Current().random; }
inline Random& ContentRandom() { return Engine::Current().contentRandom; }
inline InputState& GameInput() { return Engine::Current().input; }
inline PreferenceStore& Prefs() { return Engine::Current().prefs(); }

}  // namespace bh
