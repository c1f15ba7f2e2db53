// Nothing a player does in normal play is lost, through the game's own
// sandbox scene: running ahead of the streaming never drops the player out of
// the world, the ground around the spawn is built when the loading screen
// goes, changes are saved on their own and at once when the game goes to the
// background, a quit save is never overtaken by an older autosave, and a
// world is entered again where it was left.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "content/scenes/SandboxScene.h"
#include "platform/engine/Engine.h"
#include "platform/physics/Physics.h"
#include "platform/services/HostBridge.h"
#include "platform/services/Notices.h"
#include "platform/services/SettingsService.h"
#include "player/PlayerIO.h"
#include "support/TestSupport.h"
#include "world/BlockKinds.h"
#include "world/World.h"
#include "world/save/ResumeRecord.h"
#include "world/save/WorldSaveFile.h"

namespace bh {
namespace {

namespace fs = std::filesystem;

// A host that only sends: its messages reach the engine at the frame's end.
class SendingHost : public HostBridge {
 public:
  const char* BackendName() const override { return "test"; }
  std::shared_ptr<HostClass> FindHostClass() override { return nullptr; }
};

class KeepingTheWorldTest : public ::testing::Test {
 protected:
  // The game's scene; small unless the game's own size is asked for.
  World& Start(content::SandboxSize size = {4, 4, 3.0f}, int seed = 7) {
    engine.random.InitState(seed);
    engine.SetDataPath(dir.path());
    engine.SetBuildList({{"Title", [](Engine&) {}}, {"World", content::SandboxSceneOfSize(size)}});
    engine.LoadSceneNow("World");
    World* w = World::currentWorld.get();
    EXPECT_NE(w, nullptr);
    EXPECT_TRUE(test::RunUntil(
        engine, [&] { return w->worldInitialized; }, 20.0))
        << "the world never started";
    return *w;
  }
  GameObject& Player() { return *engine.FindWithTag("Player"); }
  Vector3 At() { return Player().transform().position(); }
  static Vector3Int CellOf(Vector3 p) { return {int(std::floor(p.x)), int(std::floor(p.y)), int(std::floor(p.z)) + 1}; }
  // The highest cube of a column, or -1.
  static int Top(const World& w, int x, int z) {
    for (int y = w.worldBlockHeight() - 1; y >= 0; --y)
      if (blocks::IsCube(w.GetBlock(x, y, z))) return y;
    return -1;
  }
  BlockBytes SavedMap() {
    auto loaded = save::LoadWorldFile(dir.path() / "general.data", {});
    EXPECT_EQ(loaded.status, save::LoadStatus::Loaded) << loaded.error;
    if (!loaded.data || !loaded.data->map) return {};
    return loaded.data->map->blocks;
  }
  static size_t Index(const World& w, Vector3Int c) {
    return (size_t(c.x) * size_t(w.worldBlockHeight()) + size_t(c.y)) * size_t(w.worldBlockWidth()) + size_t(c.z);
  }
  // Autosaves that have landed or failed so far, by the log.
  int Autosaves() const {
    int n = 0;
    for (const LogLine& l : engine.log.lines())
      n += l.text == "Autosaved the world" || l.text.rfind("Failed to serialize world data", 0) == 0;
    return n;
  }
  // Runs frames until the next autosave has landed or failed. Game time in a
  // test runs far ahead of the clock, so one being written is waited for.
  bool NextAutosave(World& w, double seconds) {
    const int before = Autosaves();
    for (const double end = engine.time() + seconds; engine.time() < end;) {
      if (w.autosaveRunning()) w.WaitForAutosave();
      if (Autosaves() > before) return true;
      engine.Step(1.0f / 60.0f);
    }
    return false;
  }
  void SetAutosave(const char* seconds) {
    ASSERT_EQ(SettingsService::Writable(engine).Change(setting::kWorldAutosaveSeconds, seconds), "");
  }

  test::TempDir dir;
  Engine engine;
};

// A player who runs from the first moment, turning and jumping, outruns the
// streaming (one chunk every 0.05 s): the cells not built yet hold them up.
TEST_F(KeepingTheWorldTest, AHeldRunNeverLeavesTheWorld) {
  engine.random.InitState(1);
  engine.SetDataPath(dir.path());
  engine.SetBuildList({{"World", content::SandboxSceneOfSize({})}});  // the game's size
  engine.LoadSceneNow("World");
  World& w = *World::currentWorld.get();
  const float dt = 1.0f / 60.0f;
  float lowestFeet = 1e9f;
  while (engine.time() < 12.0) {
    const double t = engine.time();
    if (t >= 2.0) {
      engine.input.SetAxis("Vertical", 1.0f);
      engine.input.SetKey(KeyCode::LeftShift, true);
      engine.input.SetAxis("Mouse X", 0.05f);
      engine.input.SetButton("Jump", std::fmod(t, 2.0) < 0.1);
    }
    engine.Step(dt);
    if (w.worldInitialized) lowestFeet = std::min(lowestFeet, At().y - 0.5f);
  }
  ASSERT_TRUE(w.worldInitialized);
  const Vector3 p = At();
  const float wb = float(w.worldBlockWidth());
  EXPECT_GT(p.x, 0.0f);
  EXPECT_LT(p.x, wb);
  EXPECT_GT(p.z, -1.0f);
  EXPECT_LT(p.z, wb - 1.0f);
  EXPECT_GT(lowestFeet, 1.0f) << "the player fell below the world";
  const Vector3Int c = CellOf(p - Vector3{0, 0.5f, 0});
  EXPECT_FALSE(blocks::IsCube(w.GetBlock(c.x, c.y, c.z))) << "the feet are inside a block";
  EXPECT_GE(float(c.y), float(Top(w, c.x, c.z)) - 0.01f) << "the player ends on the ground, not under it";
}

// When the loading screen goes, the chunk of every column's surface within
// the first ring of chunks around the player is built: no hole, no sky below.
TEST_F(KeepingTheWorldTest, TheGroundAroundTheSpawnIsBuiltWhenTheLoadingScreenGoes) {
  for (int seed : {1, 3007}) {
    SCOPED_TRACE(seed);
    Engine e;
    test::TempDir d;
    e.random.InitState(seed);
    e.SetDataPath(d.path());
    e.SetBuildList({{"World", content::SandboxSceneOfSize({})}});
    e.LoadSceneNow("World");
    World& w = *World::currentWorld.get();
    ASSERT_TRUE(test::RunUntil(
        e, [&] { return w.worldInitialized; }, 20.0));
    e.Step(1.0f / 60.0f);  // the chunks made last build their meshes
    const Vector3 p = e.FindWithTag("Player")->transform().position();
    const int kx = int(std::floor(p.x)) / 16, kz = (int(std::floor(p.z)) + 1) / 16;
    int holes = 0;
    for (int x = (kx - 1) * 16; x < (kx + 2) * 16; ++x)
      for (int z = (kz - 1) * 16; z < (kz + 2) * 16; ++z) {
        if (x < 0 || z < 0 || x >= w.worldBlockWidth() || z >= w.worldBlockWidth()) continue;
        const int top = Top(w, x, z);
        if (top >= 0 && !w.ChunkExistsAt(x / 16, top / 16, z / 16)) ++holes;
      }
    EXPECT_EQ(holes, 0) << "columns whose surface is not drawn";
    EXPECT_LT(p.y - 0.5f - float(Top(w, int(std::floor(p.x)), int(std::floor(p.z)) + 1) + 1), 0.05f)
        << "the player stands on the ground at the spawn";
  }
}

TEST_F(KeepingTheWorldTest, AChangeIsSavedWithinTheIntervalAndAtOnceOnLeaving) {
  SetAutosave("2");
  World& w = Start();
  ASSERT_FALSE(fs::exists(dir.path() / "general.data")) << "a fresh world is not written before anything changes";
  const Vector3Int below = CellOf(At() - Vector3{0, 1.0f, 0});
  ASSERT_TRUE(blocks::IsCube(w.GetBlock(below.x, below.y, below.z)));
  w.PlaceBlock(below.x, below.y, below.z, 0);
  const double changedAt = engine.time();
  engine.RunFor(1.0);
  EXPECT_FALSE(fs::exists(dir.path() / "general.data")) << "saved before the interval";
  ASSERT_TRUE(NextAutosave(w, 2.0)) << "no autosave within the interval";
  EXPECT_LE(engine.time(), changedAt + 2.0 + 0.05);
  EXPECT_EQ(SavedMap()[Index(w, below)], 0) << "the dig is in the file";
  TimeOfDay hour;
  hour.dayFraction = -1;
  std::string hourError;
  ASSERT_TRUE(LoadTimeOfDay(w.TimeOfDayFilePath(), hour, hourError)) << hourError;
  EXPECT_NEAR(hour.dayFraction, w.timeOfDay.dayFraction, 0.01) << "the hour goes with the autosave";
  // The mark says so, for a moment.
  GameObject* mark = engine.Find("SavedMark");
  ASSERT_NE(mark, nullptr);
  EXPECT_TRUE(mark->activeSelf());
  engine.RunFor(2.0);
  EXPECT_FALSE(mark->activeSelf());
  EXPECT_LT(w.autosaveDueAt(), 0.0) << "nothing changed since: nothing is due";

  // Focus lost, page hidden, the host's pause: written before the call returns.
  const Vector3Int next{below.x + 1, below.y, below.z};
  w.PlaceBlock(next.x, next.y, next.z, 0);
  engine.SendToBackground();
  EXPECT_EQ(SavedMap()[Index(w, next)], 0) << "the change made just before leaving is on disk";
  // The same through the host's message.
  auto bridge = std::make_shared<SendingHost>();
  InstallHostBridge(engine, bridge);
  const Vector3Int third{below.x + 2, below.y, below.z};
  w.PlaceBlock(third.x, third.y, third.z, 0);
  bridge->PostMessage("SDKManager", HostBridge::kAppBackground, "");
  engine.Step(1.0f / 60.0f);
  EXPECT_EQ(SavedMap()[Index(w, third)], 0) << "the host's background message saves the world";
}

TEST_F(KeepingTheWorldTest, AQuitSaveIsNeverOvertakenByAnOlderAutosave) {
  World& w = Start();
  const Vector3Int below = CellOf(At() - Vector3{0, 1.0f, 0});
  w.PlaceBlock(below.x, below.y, below.z, 0);
  ASSERT_TRUE(w.StartAutosave());
  EXPECT_FALSE(w.StartAutosave()) << "a second autosave while one is writing";
  // Changed again while that one may still be writing; the quit's file wins.
  w.PlaceBlock(below.x, below.y, below.z, 3);
  w.SaveWorld();
  EXPECT_FALSE(w.autosaveRunning());
  EXPECT_EQ(SavedMap()[Index(w, below)], 3);
  for (int i = 0; i < 5; ++i) engine.Step(1.0f / 60.0f);
  EXPECT_EQ(SavedMap()[Index(w, below)], 3) << "an older file was renamed into place after the quit's";
}

TEST_F(KeepingTheWorldTest, AFailedAutosaveIsRetriedAndSaidOnce) {
  SetAutosave("1");
  // The world's folder is taken by a file: nothing can be written there.
  const fs::path folder = dir.path() / "blocked";
  std::ofstream(folder) << "not a folder";
  World& w = Start();
  w.saveFolder = "blocked";
  const Vector3Int below = CellOf(At() - Vector3{0, 1.0f, 0});
  w.PlaceBlock(below.x, below.y, below.z, 0);
  for (int attempt = 0; attempt < 3; ++attempt) ASSERT_TRUE(NextAutosave(w, 12.0)) << "not tried again: " << attempt;
  int failures = 0;
  for (const LogLine& l : engine.log.lines()) failures += l.text.rfind("Failed to serialize world data", 0) == 0;
  EXPECT_EQ(failures, 3);
  int said = 0;
  for (const Notice& n : Notices(engine).pending()) said += n.title == "Your world could not be saved";
  EXPECT_EQ(said, 1) << "said once, not at every try";
  // The folder is free again: the next try lands.
  fs::remove(folder);
  ASSERT_TRUE(NextAutosave(w, 12.0));
  EXPECT_TRUE(fs::exists(folder / "general.data"));
}

TEST_F(KeepingTheWorldTest, AWorldIsEnteredAgainWhereItWasLeft) {
  {
    World& w = Start();
    engine.RunFor(0.5);
    // Walk a little and turn, then leave.
    engine.input.SetAxis("Vertical", 1.0f);
    engine.input.SetAxis("Mouse X", 2.0f);
    engine.RunFor(0.6);
    engine.input.SetAxis("Vertical", 0.0f);
    engine.input.SetAxis("Mouse X", 0.0f);
    engine.RunFor(1.0);  // come to rest on the ground
    (void)w;
  }
  const Vector3 left = At();
  const float yaw = Player().transform().eulerAngles().y;
  Player().GetComponent<PlayerIO>()->currentSlot = 4;
  World::currentWorld->resumeKeys()["timeOfDay"] = "0.3";  // a line the world only carries
  engine.Quit();
  std::string error;
  auto record = save::ReadResumeFile(dir.path() / "resume.txt", error);
  ASSERT_TRUE(record) << error;

  Engine again;
  again.random.InitState(99);
  again.SetDataPath(dir.path());
  again.SetBuildList({{"World", content::SandboxSceneOfSize({4, 4, 3.0f})}});
  again.LoadSceneNow("World");
  World& w2 = *World::currentWorld.get();
  ASSERT_TRUE(test::RunUntil(
      again, [&] { return w2.worldInitialized; }, 20.0));
  GameObject& p2 = *again.FindWithTag("Player");
  EXPECT_NEAR(Vector3::Distance(p2.transform().position(), left), 0.0f, 0.02f);
  EXPECT_NEAR(std::remainder(p2.transform().eulerAngles().y - yaw, 360.0f), 0.0f, 0.01f);
  EXPECT_EQ(p2.GetComponent<PlayerIO>()->currentSlot, 4);
  EXPECT_EQ(w2.resumeKeys()["timeOfDay"], "0.3");
}

TEST_F(KeepingTheWorldTest, ASavedPlaceInsideBlocksOrOutsideTheWorldMovesUpToAFreeCell) {
  World& w = Start();
  const int mid = w.worldBlockWidth() / 2;
  const int top = Top(w, mid, mid + 1);
  const float wb = float(w.worldBlockWidth());
  struct Case {
    const char* name;
    Vector3 saved;
    bool free;  // already a place to stand: kept as it is
  };
  const Case cases[] = {
      {"inside the ground", {mid + 0.5f, float(top) - 5.0f, mid + 0.5f}, false},
      {"below the world", {mid + 0.5f, -40.0f, mid + 0.5f}, false},
      {"beyond -x", {-30.0f, float(top) + 1.5f, mid + 0.5f}, false},
      {"beyond +z", {mid + 0.5f, float(top) + 1.5f, wb + 12.0f}, false},
      {"in the open air", {mid + 0.5f, float(top) + 9.5f, mid + 0.5f}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Vector3 safe = w.SafeStandingPosition(c.saved);
    EXPECT_GT(safe.x, 0.0f);
    EXPECT_LT(safe.x, wb);
    EXPECT_GT(safe.z, -1.0f);
    EXPECT_LT(safe.z, wb - 1.0f);
    const Vector3Int feet = CellOf(safe - Vector3{0, 0.5f, 0});
    EXPECT_FALSE(blocks::IsCube(w.GetBlock(feet.x, feet.y, feet.z)));
    EXPECT_FALSE(blocks::IsCube(w.GetBlock(feet.x, feet.y + 1, feet.z)));
    EXPECT_GE(safe.y, c.saved.y) << "moved up, never down";
    if (c.free) {
      EXPECT_EQ(safe.x, c.saved.x);
      EXPECT_EQ(safe.y, c.saved.y);
      EXPECT_EQ(safe.z, c.saved.z);
    }
  }

  // Through the file: a record inside the stone puts the player on top.
  engine.Quit();
  save::ResumeRecord r;
  r.position = Vector3{mid + 0.5f, float(top) - 5.0f, mid + 0.5f};
  std::string error;
  ASSERT_TRUE(save::WriteResumeFile(dir.path() / "resume.txt", r, error)) << error;
  Engine again;
  again.SetDataPath(dir.path());
  again.SetBuildList({{"World", content::SandboxSceneOfSize({4, 4, 3.0f})}});
  again.LoadSceneNow("World");
  World& w2 = *World::currentWorld.get();
  ASSERT_TRUE(test::RunUntil(
      again, [&] { return w2.worldInitialized; }, 20.0));
  again.RunFor(0.5);
  const Vector3 p = again.FindWithTag("Player")->transform().position();
  EXPECT_NEAR(p.y - 0.5f, float(Top(w2, mid, mid + 1) + 1), 0.05f) << "on the surface above the saved place";
}

}  // namespace
}  // namespace bh
