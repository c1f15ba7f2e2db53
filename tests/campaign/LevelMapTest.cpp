/*
 * Follows the level map from stored progress to a loaded level, in a scene built by code. Opening
 * the scene turns the fixture's layout and camera mode into objects; the map then applies the
 * stored preferences, picks the pictures and places the camera. Taps are aimed through that camera
 * and answered by a scene change. Whatever a test wants the map to see must be in place before
 * Open, and preferences stay stored when the map is opened again.
 */
#include <gtest/gtest.h>

#include "campaign/LevelSelectionLogic.h"
#include "platform/engine/MemoryPrefs.h"
#include "progress/PrefsCodec.h"
#include "support/TestSupport.h"

namespace bh {
namespace {

std::shared_ptr<Sprite> Picture(const std::string& name) {
  auto s = std::make_shared<Sprite>();
  s->name = name;
  s->rect = Rect{0, 0, 100, 100};  // one world unit square at 100 pixels a unit
  return s;
}

// A map scene as the content builds it: an orthographic camera over a big
// map, and one icon with a star display per level, two units apart.
class LevelMapTest : public ::testing::Test {
 protected:
  // What the scene itself says about a level. Stored preferences override finished and stars when
  // their keys exist.
  struct EntryLayout {
    bool unlocked = false;
    bool finished = false;
    int stars = 0;
    Vector3 at;
  };

  void SetUp() override {
    // The level scenes have no builder, as the tests only look at which scene is active.
    engine.SetBuildList({{"SelectLevel", [this](Engine& e) { Build(e); }},
                         {"LV1", nullptr},
                         {"LV2", nullptr},
                         {"LV3", nullptr},
                         {"LV4", nullptr}});
  }

  // Resets every entry, so changes to the layout must come after this call. Level i sits at x = 2
  // * (i - 1), which puts level 3 at 4. n must be at least 1 because the first entry is unlocked
  // unconditionally.
  void Entries(int n) {
    layout.assign(n, EntryLayout{});
    for (int i = 0; i < n; ++i) layout[i].at = {2.0f * i, 0, 0};
    layout[0].unlocked = true;
  }

  void Build(Engine& e) {
    auto& camObj = e.CreateObject("Main Camera");
    camObj.transform().SetPosition({0, 0, -10});
    auto& camera = camObj.AddComponent<Camera>();
    camera.orthographic = true;
    camera.orthographicSize = 5;
    auto& controls = camObj.AddComponent<CameraControls>();
    controls.bounds = Bounds({0, 0, 0}, {100, 100, 0});
    controls.sizeX = {-50, -50};
    controls.sizeY = {50, 50};
    controls.cameraPosition = mode;
    controls.defaultPosition = sceneDefault;

    auto& mapObj = e.CreateObject("Map");
    auto& map = mapObj.AddComponent<LevelSelectionLogic>();
    for (size_t i = 0; i < layout.size(); ++i) {
      // Icon, Stars and StarsAny look objects up by these names, so the two must stay in step.
      auto& icon = e.CreateObject("Level" + std::to_string(i + 1));
      icon.transform().SetPosition(layout[i].at);
      auto& iconRenderer = icon.AddComponent<SpriteRenderer>();
      // The same neutral picture goes on each renderer, so a test can tell a picture chosen by the
      // map from one it left alone.
      iconRenderer.sprite = scenePic;
      auto& stats = e.CreateObject("Stars" + std::to_string(i + 1));
      auto& statsRenderer = stats.AddComponent<SpriteRenderer>();
      statsRenderer.sprite = scenePic;
      LevelList entry;
      entry.LevelObject = &iconRenderer;
      entry.Stats = &statsRenderer;
      // Level numbers start at 1 while levelList starts at 0, hence the level - 1 in the tests.
      entry.LevelIndex = int(i) + 1;
      entry.unlocked = layout[i].unlocked;
      entry.isFinished = layout[i].finished;
      entry.starsCount = layout[i].stars;
      entry.levelSettings = {unlockedPic, lockedPic, one, two, three};
      map.levelList.push_back(entry);
    }
  }

  LevelSelectionLogic& Open() {
    engine.LoadSceneNow("SelectLevel");
    // One frame lets the map apply the stored progress before a test looks at it. Take the map,
    // camera and icons afresh after each Open, because the scene is built anew.
    engine.Step(1.0f / 60);
    return *engine.FindObjectOfType<LevelSelectionLogic>();
  }
  CameraControls& Cam() { return *engine.FindObjectOfType<CameraControls>(); }
  SpriteRenderer& Icon(int level) {
    return *engine.Find("Level" + std::to_string(level))->GetComponent<SpriteRenderer>();
  }
  GameObject& Stars(int level) { return *engine.Find("Stars" + std::to_string(level)); }
  // Goes through all objects because a locked level's star display is switched off, and Stars
  // dereferences whatever Find returns.
  GameObject* StarsAny(int level) {
    for (GameObject* o : engine.AllObjects())
      if (o->name == "Stars" + std::to_string(level)) return o;
    return nullptr;
  }

  // Holds the pointer on a world point for `held` seconds, then lets go.
  void Tap(Vector3 world, float held, float dt = 0.05f) {
    Vector3 screen = engine.FindObjectOfType<Camera>()->WorldToScreenPoint(world);
    engine.input.SetPointer({screen.x, screen.y});
    engine.input.SetMouseButton(0, true);
    // Held for 0.1 s at 0.05 s a frame gives two frames with the button down, then one for the
    // release. The small margin keeps rounding in the summed time from adding another frame.
    for (float t = 0; t + 1e-4f < held; t += dt) engine.Step(dt);
    engine.input.SetMouseButton(0, false);
    engine.Step(dt);
  }

  Engine engine;
  std::vector<EntryLayout> layout;
  // Read by Build, so it must be set before Open, as must sceneDefault.
  CameraPosition mode = CameraPosition::SaveCurrent;
  Vector3 sceneDefault;
  std::shared_ptr<Sprite> unlockedPic = Picture("unlocked"), lockedPic = Picture("locked"), one = Picture("one"),
                          two = Picture("two"), three = Picture("three"), scenePic = Picture("scene");
};

TEST_F(LevelMapTest, FreshStoreShowsOnlyTheFirstLevelOpen) {
  Entries(3);
  auto& map = Open();
  EXPECT_EQ(map.cam.get(), &Cam());
  EXPECT_EQ(Icon(1).sprite, unlockedPic);
  EXPECT_TRUE(Stars(1).activeSelf());
  EXPECT_EQ(Stars(1).GetComponent<SpriteRenderer>()->sprite, scenePic);  // nothing finished, no stars set
  for (int level : {2, 3}) {
    EXPECT_EQ(Icon(level).sprite, lockedPic);
    ASSERT_NE(StarsAny(level), nullptr);
    EXPECT_FALSE(StarsAny(level)->activeSelf());
  }
  // This flag turns true once a tap has started a level.
  EXPECT_FALSE(map.text);
}

TEST_F(LevelMapTest, StoredResultsOpenAChainInOnePassAndMoveTheCameraToTheNextLevel) {
  struct Case {
    std::vector<std::pair<int, int>> finished;  // level, stars
    std::vector<bool> open;                     // levels 1..4
    // Null where the picture is not checked.
    std::vector<std::shared_ptr<Sprite>*> starPics;
    Vector3 camera;  // WithNextLevel start
  };
  // A finished level opens the one after it and sends the camera there. In the first case level 1
  // is finished, so level 2 opens and the camera goes to x = 2. In the last case level 3 is
  // finished but stays locked, because level 2 is not finished. Five stars match none of the three
  // pictures, so level 4 keeps the scene's.
  std::vector<Case> cases = {
      {{{1, 3}}, {true, true, false, false}, {&three, nullptr, nullptr, nullptr}, {2, 0, -10}},
      {{{1, 1}, {2, 2}, {3, 3}}, {true, true, true, true}, {&one, &two, &three, nullptr}, {6, 0, -10}},
      // The last level finished unlocks nothing further and leaves the camera
      // at the level after the previous finished one.
      {{{3, 2}, {4, 5}}, {true, false, false, true}, {nullptr, nullptr, &two, &scenePic}, {6, 0, -10}},
  };
  for (const Case& c : cases) {
    // The store outlives the scene, so results from the previous case would otherwise open levels
    // here.
    engine.prefs().DeleteAll();
    Entries(4);
    mode = CameraPosition::WithNextLevel;
    for (auto [level, stars] : c.finished) {
      engine.prefs().SetInt("isFinished" + std::to_string(level), 1);
      engine.prefs().SetInt("startsCount" + std::to_string(level), stars);
    }
    auto& map = Open();
    for (int level = 1; level <= 4; ++level) {
      SCOPED_TRACE("level " + std::to_string(level));
      EXPECT_EQ(map.levelList[level - 1].unlocked, c.open[level - 1]);
      EXPECT_EQ(Icon(level).sprite, c.open[level - 1] ? unlockedPic : lockedPic);
      EXPECT_EQ(StarsAny(level)->activeSelf(), c.open[level - 1]);
      if (c.starPics[level - 1]) {
        // Level 3 of the last case gets its star picture although the display is hidden, so
        // pictures are set whether or not the level is open.
        EXPECT_EQ(StarsAny(level)->GetComponent<SpriteRenderer>()->sprite, *c.starPics[level - 1]);
      }
    }
    // Only x and y follow the level; z keeps the camera's own -10.
    EXPECT_EQ(Cam().transform().position(), c.camera);
  }
}

TEST_F(LevelMapTest, StoredFlagOtherThanOneCountsAsNotFinished) {
  Entries(3);
  layout[0].finished = true;  // the scene says finished, the store says 2
  layout[0].stars = 2;
  // A stored value wins over the scene, and only 1 means finished. The 2 therefore undoes the
  // scene's flag, and level 2 stays locked.
  engine.prefs().SetInt("isFinished1", 2);
  auto& map = Open();
  EXPECT_FALSE(map.levelList[0].isFinished);
  EXPECT_FALSE(map.levelList[1].unlocked);
  EXPECT_EQ(Icon(2).sprite, lockedPic);
  EXPECT_EQ(Stars(1).GetComponent<SpriteRenderer>()->sprite, scenePic);

  // Absent keys keep the scene's values: finished with 2 stars.
  Entries(3);
  layout[0].finished = true;
  layout[0].stars = 2;
  // Without this the stored 2 would override the scene's flag again.
  engine.prefs().DeleteAll();
  auto& again = Open();
  EXPECT_TRUE(again.levelList[1].unlocked);
  EXPECT_EQ(Stars(1).GetComponent<SpriteRenderer>()->sprite, two);
}

TEST_F(LevelMapTest, ShortTapOnUnlockedIconLoadsTheLevelAndRemembersTheCamera) {
  Entries(3);
  auto& map = Open();
  Tap({0, 0, 0}, 0.3f);  // too long: a drag, not a tap
  EXPECT_FALSE(map.text);
  // The hold time goes back to zero on release, so one long press does not count towards the next
  // tap.
  EXPECT_EQ(map.touchTime, 0.0f);
  EXPECT_FALSE(engine.prefs().HasKey("currentCamPos"));
  Tap({2, 0, 0}, 0.1f);  // level 2 is locked
  EXPECT_FALSE(map.text);
  EXPECT_EQ(map.touchTime, 0.0f);
  // A level load takes effect in a later frame, so one more is run before concluding that none was
  // started.
  engine.Step(0.05f);
  EXPECT_EQ(engine.activeSceneName(), "SelectLevel");

  Cam().transform().SetPosition({1.5f, 0.5f, -10});
  Tap({0.3f, 0.25f, 0}, 0.1f);  // inside level 1's icon, aimed through the moved camera
  EXPECT_TRUE(map.text);
  EXPECT_FALSE(engine.log.ContainsError("Corrupt preference file for currentCamPos"));
  EXPECT_EQ(PrefsCodec::GetVector3("currentCamPos"), (Vector3{1.5f, 0.5f, -10}));
  // The position is put into the store without asking it to save.
  EXPECT_EQ(static_cast<MemoryPreferenceStore&>(engine.prefs()).saveCount, 0);
  // The scene changes in the frame after the tap, which is why the map could still be read above.
  engine.Step(0.05f);
  EXPECT_EQ(engine.activeSceneName(), "LV1");
}

TEST_F(LevelMapTest, TwoOverlappingUnlockedIconsBothLoadInListOrder) {
  Entries(3);
  layout[1].unlocked = true;
  layout[2].unlocked = true;
  layout[1].at = layout[2].at = {4, 0, 0};  // levels 2 and 3 on the same spot
  Open();
  // 4.2 lies within half a unit of 4, so it hits both icons.
  Tap({4.2f, 0, 0}, 0.1f);
  engine.Step(0.05f);
  EXPECT_EQ(engine.activeSceneName(), "LV2");
  // Each requested load takes a frame of its own, so LV2 is active for one frame before LV3
  // replaces it. The second request does not cancel the first.
  engine.Step(0.05f);
  EXPECT_EQ(engine.activeSceneName(), "LV3");
}

TEST_F(LevelMapTest, StoredCameraPositionIsUsedOnlyInSaveCurrentMode) {
  Entries(2);
  PrefsCodec::SetVector3("currentCamPos", {7, 3, 99});
  Open();
  EXPECT_EQ(Cam().transform().position(), (Vector3{7, 3, -10}));  // z stays the camera's

  // The stored position is still there and must be ignored in this mode. With no level finished,
  // the camera takes the scene's default.
  mode = CameraPosition::WithNextLevel;
  sceneDefault = {-2, -1, 0};
  Open();
  EXPECT_EQ(Cam().transform().position(), (Vector3{-2, -1, -10}));

  // SaveCurrent with nothing stored keeps the scene's start position.
  engine.prefs().DeleteAll();
  mode = CameraPosition::SaveCurrent;
  Open();
  EXPECT_EQ(Cam().transform().position(), (Vector3{-2, -1, -10}));
}

TEST_F(LevelMapTest, CorruptStoredCameraPositionLogsAndLeavesTheCamera) {
  Entries(2);
  sceneDefault = {5, 5, 0};
  engine.prefs().SetString("currentCamPos", "AAAA");  // three bytes: not a whole number of floats
  Open();
  EXPECT_TRUE(engine.log.ContainsError("Corrupt preference file for currentCamPos"));
  // The scene's 5, 5 shows the difference: a failed read sets the default position to zero and
  // does not keep the scene's value.
  EXPECT_EQ(Cam().defaultPosition, Vector3::zero());
  EXPECT_EQ(Cam().transform().position(), (Vector3{0, 0, -10}));
}

}  // namespace
}  // namespace bh
