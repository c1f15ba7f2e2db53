#include <gtest/gtest.h>

#include "ads/AdsMgr.h"
#include "flow/GameEnd.h"
#include "support/TestSupport.h"

namespace bh {
namespace {

// The ad manager as the scenes place it: its own object, kept across scenes.
void PlaceAdManager(Engine& e) {
  auto& obj = e.CreateObject("SDKManager");
  obj.AddComponent<AdsMgr>().isDemoAPK = true;  // no host in a test
  e.DontDestroyOnLoad(obj);
}

TEST(SceneClearing, DestroysTheAdManagerAndTheResultSceneMakesItsOwn) {
  Engine engine;
  engine.SetBuildList({{"LV1",
                        [](Engine& e) {
                          PlaceAdManager(e);
                          e.CreateObject("end").AddComponent<GameEnd>();
                        }},
                       {"Win", [](Engine& e) { PlaceAdManager(e); }}});
  engine.LoadSceneNow("LV1");
  engine.Step(0.02f);
  AdsMgr* first = AdsMgr::ins.get();
  ASSERT_NE(first, nullptr);
  Ref<GameObject> firstObject(first->gameObject());

  // Won during a frame, as a trigger or a button does it.
  auto* end = engine.Find("end")->GetComponent<GameEnd>();
  end->InvokeFn([end] { end->GameWin(); }, 0.0f);
  engine.Step(0.02f);
  EXPECT_FALSE(firstObject);
  EXPECT_FALSE(AdsMgr::ins);
  engine.Step(0.02f);
  ASSERT_EQ(engine.activeSceneName(), "Win");
  ASSERT_TRUE(AdsMgr::ins);
  EXPECT_EQ(&AdsMgr::ins->gameObject(), engine.Find("SDKManager"));
}

}  // namespace
}  // namespace bh
