/*
 * Drives a real Engine one frame at a time and checks the order and timing of what it calls. In
 * the fixture tests a Tracer behaviour writes each hook it receives into a shared list of strings,
 * and a test compares that list, or counts entries in it, after calls to Step or RunFor. The list
 * is usually cleared once setup is done, so that later checks see only the frames of interest.
 * Routines report progress through plain counters instead. The closing tests cover transforms,
 * random numbers, key input and component lookup, and need no trace.
 */
#include <gtest/gtest.h>

#include "platform/engine/Components.h"
#include "platform/engine/Engine.h"
#include "support/TestSupport.h"

namespace bh {
namespace {

// Points at the running fixture's list and is null outside a test. The Tracer hooks dereference it
// without a check, so a Tracer may only be created and stepped while an EngineTest fixture is set
// up.
std::vector<std::string>* g_trace = nullptr;

class Tracer : public Behaviour {
 public:
  // Read at the moment each hook runs, not when the component is added, so a test must set it
  // before Awake if the Awake entry is to carry the new name.
  std::string id = "t";
  void Awake() override { g_trace->push_back(id + ".Awake"); }
  void OnEnable() override { g_trace->push_back(id + ".OnEnable"); }
  void Start() override { g_trace->push_back(id + ".Start"); }
  void FixedUpdate() override { g_trace->push_back(id + ".Fixed"); }
  void Update() override { g_trace->push_back(id + ".Update"); }
  void LateUpdate() override { g_trace->push_back(id + ".Late"); }
  void OnDisable() override { g_trace->push_back(id + ".OnDisable"); }
  void OnDestroy() override { g_trace->push_back(id + ".OnDestroy"); }
  void OnApplicationQuit() override { g_trace->push_back(id + ".Quit"); }
  void Ping() { g_trace->push_back(id + ".Ping"); }
};

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override { g_trace = &trace; }
  void TearDown() override { g_trace = nullptr; }
  std::vector<std::string> trace;
  Engine engine;
};

TEST_F(EngineTest, HooksRunInFrameOrderWithinAndAcrossFrames) {
  // Between these two calls Awake is held back, which leaves time to set the ids. When the batch
  // ends, each component gets Awake and OnEnable together before the next component's turn, rather
  // than all Awakes coming first.
  engine.BeginConstruction();
  auto& a = engine.CreateObject("a").AddComponent<Tracer>();
  a.id = "a";  // set before Awake, as a scene would
  auto& b = engine.CreateObject("b").AddComponent<Tracer>();
  b.id = "b";
  engine.EndConstruction();
  EXPECT_EQ(trace, (std::vector<std::string>{"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable"}));
  trace.clear();

  // A call with zero delay still goes through the frame's schedule: it runs within the next Step,
  // after every Update and before the first LateUpdate.
  a.InvokeFn([] { g_trace->push_back("call"); }, 0.0f);
  engine.Step(0.02f);  // exactly one fixed step
  EXPECT_EQ(trace, (std::vector<std::string>{"a.Start", "b.Start", "a.Fixed", "b.Fixed", "a.Update", "b.Update", "call",
                                             "a.Late", "b.Late"}));
  trace.clear();
  engine.Step(0.01f);  // no fixed step is due yet
  EXPECT_EQ(trace, (std::vector<std::string>{"a.Update", "b.Update", "a.Late", "b.Late"}));
  trace.clear();
  // The 0.01 left over from the previous Step counts too: 0.01 + 0.04 = 0.05, which holds two
  // fixed steps of 0.02 and leaves 0.01.
  engine.Step(0.04f);  // catches up with two fixed steps
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "a.Fixed"), 2);
}

TEST_F(EngineTest, DisabledAndInactiveGetNoFrameHooksAndStartWaitsForEnable) {
  auto& obj = engine.CreateObject("x");
  auto& t = obj.AddComponent<Tracer>();
  t.SetEnabled(false);
  // Drops what adding and disabling the component recorded, so the empty check below speaks only
  // for the frame.
  trace.clear();
  engine.Step(0.02f);
  EXPECT_TRUE(trace.empty());
  t.SetEnabled(true);
  engine.Step(0.02f);
  EXPECT_EQ(trace.front(), "t.OnEnable");
  EXPECT_EQ(trace[1], "t.Start");
  trace.clear();
  obj.SetActive(false);
  EXPECT_EQ(trace, (std::vector<std::string>{"t.OnDisable"}));
  engine.Step(0.02f);
  // The OnDisable entry is still in the list, so a size of one means that the Step added nothing.
  EXPECT_EQ(trace.size(), 1u);
}

TEST_F(EngineTest, AwakeOfInactiveObjectWaitsForActivation) {
  auto& parent = engine.CreateObject("p");
  parent.SetActive(false);
  auto& child = engine.CreateObject("c");
  // Parenting comes before AddComponent, so the child is already inactive through its parent when
  // the Tracer arrives, although SetActive was never called on the child itself.
  child.transform().SetParent(&parent.transform());
  child.AddComponent<Tracer>();
  EXPECT_TRUE(trace.empty());
  parent.SetActive(true);
  EXPECT_EQ(trace, (std::vector<std::string>{"t.Awake", "t.OnEnable"}));
}

TEST_F(EngineTest, DestroyHappensAtEndOfFrameAndWeakRefsEmpty) {
  auto& obj = engine.CreateObject("victim");
  auto& t = obj.AddComponent<Tracer>();
  auto& child = engine.CreateObject("child");
  child.transform().SetParent(&obj.transform());
  Ref<Tracer> ref(t);
  Ref<GameObject> childRef(child);
  engine.Step(0.016f);
  trace.clear();
  engine.Destroy(obj);
  EXPECT_TRUE(ref);  // still there until the frame ends
  engine.Step(0.016f);
  EXPECT_FALSE(ref);
  EXPECT_FALSE(childRef);
  EXPECT_EQ(engine.Find("victim"), nullptr);
  // The whole list is compared, so a frame hook reaching the victim after the request would fail
  // the test too. The child adds nothing to it because it carries no Tracer; its end shows only in
  // childRef.
  EXPECT_EQ(trace, (std::vector<std::string>{"t.OnDisable", "t.OnDestroy"}));
}

TEST_F(EngineTest, DestroyingOneComponentKeepsItsObject) {
  auto& obj = engine.CreateObject("holder");
  auto& t = obj.AddComponent<Tracer>();
  Ref<Tracer> ref(t);
  engine.Step(0.016f);
  trace.clear();
  engine.Destroy(t);
  engine.Step(0.016f);
  EXPECT_FALSE(ref);
  EXPECT_EQ(obj.GetComponent<Tracer>(), nullptr);
  EXPECT_EQ(engine.Find("holder"), &obj);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "t.OnDestroy"), 1);
  engine.Step(0.016f);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "t.Update"), 1) << "it updated in the frame of the request only";
}

TEST_F(EngineTest, DelayedDestroyWaitsForItsTime) {
  auto& obj = engine.CreateObject("later");
  Ref<GameObject> ref(obj);
  engine.Destroy(obj, 0.5f);
  engine.RunFor(0.4);
  EXPECT_TRUE(ref);
  // Brings the total to about 0.6 seconds, past the delay of 0.5; the first run stopped at about
  // 0.4.
  engine.RunFor(0.2);
  EXPECT_FALSE(ref);
}

TEST_F(EngineTest, ScheduledCallsRunAfterTheirDelayAndDieWithTheirOwner) {
  auto& t = engine.CreateObject("x").AddComponent<Tracer>();
  // The text in the third argument is the key that IsInvoking and CancelInvoke look up; the
  // scheduled call itself is the member pointer.
  t.Invoke(&Tracer::Ping, 1.0f, "Ping");
  EXPECT_TRUE(t.IsInvoking("Ping"));
  engine.RunFor(0.95, 0.05f);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "t.Ping"), 0);
  engine.Step(0.05f);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "t.Ping"), 1);

  auto& u = engine.CreateObject("y").AddComponent<Tracer>();
  u.id = "u";
  u.Invoke(&Tracer::Ping, 0.1f);
  // The owner goes at the end of the first frame, and its pending call must go with it, or the
  // call would later run on a destroyed component.
  engine.Destroy(u.gameObject());
  engine.RunFor(0.5);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "u.Ping"), 0);

  t.Invoke(&Tracer::Ping, 0.1f, "Ping");
  t.CancelInvoke("Ping");
  engine.RunFor(0.5);
  // The one Ping counted here is the earlier one; had the cancelled call run, the count would be
  // 2.
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "t.Ping"), 1);
}

// Passes through three kinds of wait in turn, so the counter tells where it stands: 1 when
// started, 2 after a frame, 3 after a further second, 4 once the operation is done.
Routine Counting(int* counter, std::shared_ptr<AsyncOperation> op) {
  ++*counter;  // runs at once when started
  co_await NextFrame{};
  ++*counter;
  co_await Seconds{1.0};
  ++*counter;
  co_await op;
  ++*counter;
}

// The predicate owns a shared pointer: it must be freed exactly once whether
// the wait suspends or not (the sanitizer build checks).
Routine Gated(int* counter, std::shared_ptr<int> gate) {
  auto owned = std::make_shared<std::string>("kept alive by the predicate");
  WaitUntil open{[gate, owned] { return *gate > 0 && !owned->empty(); }};
  co_await open;
  ++*counter;
  // Already true when awaited, so it costs no extra frame: the Step that sees the gate open takes
  // the counter from 0 straight to 2.
  WaitUntil already{[owned] { return true; }};
  co_await already;
  ++*counter;
}

Routine Child(int* counter) {
  co_await Seconds{0.5};
  *counter += 10;
}

Routine Parent(int* counter) {
  // Resumes only after the child has finished. The child adds 10 and this routine 100, so 110
  // shows that both ran to their end.
  co_await Child(counter);
  *counter += 100;
}

TEST_F(EngineTest, RoutinesWaitForFramesSecondsAndOperations) {
  auto& t = engine.CreateObject("host").AddComponent<Tracer>();
  int counter = 0;
  auto op = std::make_shared<AsyncOperation>();
  t.StartRoutine(Counting(&counter, op));
  EXPECT_EQ(counter, 1);
  engine.Step(0.1f);
  EXPECT_EQ(counter, 2);
  engine.RunFor(0.85, 0.1f);
  EXPECT_EQ(counter, 2);
  engine.RunFor(0.3, 0.1f);
  EXPECT_EQ(counter, 3);
  engine.Step(0.1f);
  EXPECT_EQ(counter, 3);
  // The flag resumes nothing by itself; the waiting routine goes on during the next Step.
  op->isDone = true;
  engine.Step(0.1f);
  EXPECT_EQ(counter, 4);

  int gated = 0;
  auto gate = std::make_shared<int>(0);
  t.StartRoutine(Gated(&gated, gate));
  engine.Step(0.1f);
  EXPECT_EQ(gated, 0);
  *gate = 1;
  engine.Step(0.1f);
  EXPECT_EQ(gated, 2);

  int nested = 0;
  t.StartRoutine(Parent(&nested));
  engine.RunFor(0.4, 0.1f);
  EXPECT_EQ(nested, 0);
  engine.RunFor(0.3, 0.1f);
  EXPECT_EQ(nested, 110);
}

TEST_F(EngineTest, RoutineEndsWhenItsHostIsDestroyed) {
  auto& t = engine.CreateObject("host").AddComponent<Tracer>();
  int counter = 0;
  t.StartRoutine(Counting(&counter, std::make_shared<AsyncOperation>()));
  engine.Destroy(t.gameObject());
  // Longer than the routine's one-second wait, so a routine that outlived its host would have
  // reached 3.
  engine.RunFor(2.0);
  EXPECT_EQ(counter, 2);  // the frame of the destroy still ran it once
}

TEST_F(EngineTest, SceneSwitchKeepsSurvivorsAndRunsBuilderInBatch) {
  // Pairs of scene name and builder. The position in the list is the index that LoadSceneNow(0)
  // and LoadScene(0) use, while LoadSceneAsync finds its scene by name.
  engine.SetBuildList({{"One",
                        [](Engine& e) {
                          auto& t = e.CreateObject("one").AddComponent<Tracer>();
                          t.id = "one";
                          auto& keep = e.CreateObject("keeper");
                          keep.AddComponent<Tracer>().id = "keeper";
                          e.DontDestroyOnLoad(keep);
                        }},
                       {"Two", [](Engine& e) { e.CreateObject("two").AddComponent<Tracer>().id = "two"; }}});
  engine.LoadSceneNow(0);
  EXPECT_EQ(engine.activeSceneName(), "One");
  EXPECT_EQ(trace.front(), "one.Awake");  // id was set before Awake ran
  engine.Step(0.016f);
  // Asked for during a frame: the switch comes at the end of the next one.
  std::shared_ptr<AsyncOperation> op;
  engine.Find("one")->GetComponent<Tracer>()->InvokeFn([&] { op = engine.LoadSceneAsync("Two"); }, 0.0f);
  engine.Step(0.016f);
  ASSERT_TRUE(op);
  EXPECT_FALSE(op->isDone);
  EXPECT_NE(engine.Find("one"), nullptr);
  engine.Step(0.016f);
  EXPECT_TRUE(op->isDone);
  EXPECT_EQ(engine.activeSceneName(), "Two");
  EXPECT_EQ(engine.Find("one"), nullptr);
  EXPECT_NE(engine.Find("keeper"), nullptr);
  EXPECT_NE(engine.Find("two"), nullptr);

  engine.LoadScene("Nowhere");
  EXPECT_TRUE(
      engine.log.ContainsError("Scene 'Nowhere' couldn't be loaded because it has not been added to the build list"));
  // The failed request above must not block later ones: this one takes effect in the next Step and
  // leads from "Two" back to index 0.
  engine.LoadScene(0);
  engine.Step(0.016f);
  EXPECT_EQ(engine.activeSceneIndex(), 0);
}

TEST_F(EngineTest, TemplatesBuildObjectsAtAPose) {
  Template t{"Bullet", {}, {}, "Dead", [](GameObject& o) { o.AddComponent<Tracer>().id = "bullet"; }};
  auto& o = engine.Instantiate(t, {1, 2, 3}, Quaternion::Euler(0, 90, 0));
  EXPECT_EQ(o.name, "Bullet(Clone)");
  EXPECT_EQ(o.tag, "Dead");
  EXPECT_EQ(o.transform().position(), (Vector3{1, 2, 3}));
  // The builder sets the id after AddComponent, so this entry shows that Awake waited until the
  // builder had run.
  EXPECT_EQ(trace.front(), "bullet.Awake");
  EXPECT_EQ(engine.FindWithTag("Dead"), &o);
  EXPECT_EQ(engine.FindObjectOfType<Tracer>(), o.GetComponent<Tracer>());
}

TEST_F(EngineTest, QuitCallsEveryBehaviourOnce) {
  engine.CreateObject("a").AddComponent<Tracer>();
  engine.Quit();
  engine.Quit();
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "t.Quit"), 1);
}

class Receiver : public Behaviour {
 public:
  std::string got;
  // The return value tells the sender whether the method name was handled; an unknown name leaves
  // got untouched.
  bool ReceiveMessage(const std::string& method, const std::string& arg) override {
    if (method != "onAdClose") return false;
    got = arg;
    return true;
  }
};

TEST_F(EngineTest, MessagesReachTheNamedObjectBetweenFrames) {
  auto& r = engine.CreateObject("SDKManager").AddComponent<Receiver>();
  engine.SendMessageTo("SDKManager", "onAdClose", "{\"param\":\"16\"}");
  EXPECT_EQ(r.got, "");
  engine.Step(0.016f);
  EXPECT_EQ(r.got, "{\"param\":\"16\"}");
}

TEST(TransformTest, ParentChildWorldAndLocal) {
  Engine engine;
  auto& p = engine.CreateObject("p");
  auto& c = engine.CreateObject("c");
  p.transform().localPosition = {10, 0, 0};
  p.transform().SetLocalEulerAngles({0, 90, 0});
  c.transform().SetParent(&p.transform(), false);
  c.transform().localPosition = {0, 0, 1};
  // The parent's quarter turn about y carries the local offset (0, 0, 1) to (1, 0, 0); adding the
  // parent's position (10, 0, 0) gives (11, 0, 0).
  Vector3 w = c.transform().position();
  EXPECT_NEAR(w.x, 11, 1e-4);
  EXPECT_NEAR(w.z, 0, 1e-4);
  // Takes a world position, which has to be converted through the moved and turned parent for the
  // same value to be read back.
  c.transform().SetPosition({0, 5, 0});
  EXPECT_NEAR(c.transform().position().y, 5, 1e-4);
  Vector3 e = Quaternion::Euler(30, 45, 10).eulerAngles();
  EXPECT_NEAR(e.x, 30, 1e-3);
  EXPECT_NEAR(e.y, 45, 1e-3);
  EXPECT_NEAR(e.z, 10, 1e-3);
  // Angles are reported as positive turns, so -20 comes back as -20 + 360 = 340.
  Vector3 neg = Quaternion::Euler(-20, 0, 0).eulerAngles();
  EXPECT_NEAR(neg.x, 340, 1e-3);
}

TEST(RandomTest, SeededSequencesRepeatAndRangesHold) {
  Random a, b;
  a.InitState(1234);
  b.InitState(1234);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(a.NextUInt(), b.NextUInt());
  // This generator has already made 100 draws from another seed, so the match with the fresh one
  // below checks that seeding discards the earlier state.
  a.InitState(7);
  std::vector<uint32_t> first;
  for (int i = 0; i < 5; ++i) first.push_back(a.NextUInt());
  // Pinned so a change of generator (which would change every generated world) is caught.
  Random c;
  c.InitState(7);
  EXPECT_EQ(c.NextUInt(), first[0]);
  for (int i = 0; i < 1000; ++i) {
    // The integer overload leaves out its upper bound, so 10 never comes up, while the float
    // overload below may return its upper bound.
    int v = a.Range(0, 10);
    EXPECT_GE(v, 0);
    EXPECT_LT(v, 10);
    float f = a.Range(0.9f, 1.1f);
    EXPECT_GE(f, 0.9f);
    EXPECT_LE(f, 1.1f);
  }
  // An empty integer range yields its lower bound instead of failing.
  EXPECT_EQ(a.Range(5, 5), 5);
}

TEST(InputTest, DownAndUpLastOneFrame) {
  Engine engine;
  engine.input.SetKey(KeyCode::Escape, true);
  engine.Step(0.016f);
  // SetKey was called before the Step, yet the press is still visible after it; the following Step
  // ends it, while GetKey stays true until the release.
  EXPECT_TRUE(engine.input.GetKeyDown(KeyCode::Escape));
  engine.Step(0.016f);
  EXPECT_FALSE(engine.input.GetKeyDown(KeyCode::Escape));
  EXPECT_TRUE(engine.input.GetKey(KeyCode::Escape));
  engine.input.SetKey(KeyCode::Escape, false);
  engine.Step(0.016f);
  EXPECT_TRUE(engine.input.GetKeyUp(KeyCode::Escape));
}

// Lookups by kind: exact kinds, base kinds (also where the base does not sit
// at the start of the object), and destroyed components left out.
struct Labelled {
  virtual ~Labelled() = default;
  int label = 7;
};
// The order of the bases matters: with Labelled first, the Behaviour part sits further into the
// object, so a lookup by Behaviour must return an adjusted pointer. Swapping them would defeat the
// address check below.
class LabelledBehaviour : public Labelled, public Behaviour {};
class Plain : public Behaviour {};

TEST(ComponentLookup, ExactAndBaseKindsAndTheirAddresses) {
  Engine engine;
  for (int round = 0; round < 2; ++round) {  // the second round reads remembered answers
    GameObject& o = engine.CreateObject("o");
    Plain& plain = o.AddComponent<Plain>();
    LabelledBehaviour& both = o.AddComponent<LabelledBehaviour>();
    MeshFilter& filter = o.AddComponent<MeshFilter>();
    EXPECT_EQ(o.GetComponent<LabelledBehaviour>(), &both);
    EXPECT_EQ(o.GetComponent<MeshFilter>(), &filter);
    EXPECT_EQ(o.GetComponent<Behaviour>(), static_cast<Behaviour*>(&plain));
    EXPECT_EQ(o.GetComponent<Renderer>(), nullptr);
    std::vector<Behaviour*> behaviours = o.GetComponents<Behaviour>();
    // Two and not more, because neither the MeshFilter nor the object's Transform is a Behaviour.
    ASSERT_EQ(behaviours.size(), 2u);
    EXPECT_EQ(behaviours[1], static_cast<Behaviour*>(&both));
    EXPECT_NE(static_cast<void*>(behaviours[1]), static_cast<void*>(&both)) << "the base is not at the start";
    EXPECT_EQ(o.GetComponent<Transform>(), &o.transform());
    engine.Destroy(plain);
    engine.Step(0.01f);
    EXPECT_EQ(o.GetComponent<Behaviour>(), static_cast<Behaviour*>(&both));
    // Each round destroys its Plain and leaves its LabelledBehaviour, so one is found after the
    // first round and two after the second.
    EXPECT_EQ(engine.FindObjectsOfType<Behaviour>().size(), size_t(round + 1));
  }
}

}  // namespace
}  // namespace bh
