// Start-up's load-or-generate decision and the save file hooks: saving at
// quit, loading it back, the new-world request and unreadable files.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <fstream>

#include "platform/services/Notices.h"
#include "support/SandboxRig.h"
#include "world/BlockKinds.h"
#include "world/save/WorldSaveFile.h"

namespace bh::test {
namespace {

namespace fs = std::filesystem;

SandboxRig::Options InDir(const fs::path& dir, int width = 2, int height = 2) {
  SandboxRig::Options o = Sized(width, height);
  o.dataDir = dir;
  return o;
}

// Reads the file without a World in between, so a test sees what was written and not what start-up
// made of it.
save::LoadResult ReadBack(const fs::path& dir) { return save::LoadWorldFile(dir / "general.data"); }

// Lists files whose name begins with the kept-aside prefix, whatever follows it. The plain
// general.data is shorter than the prefix and never matches.
std::vector<fs::path> KeptAside(const fs::path& dir) {
  std::vector<fs::path> out;
  for (auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().rfind("general.data.unreadable", 0) == 0) out.push_back(e.path());
  return out;
}

TEST(WorldStartup, QuitSavesAndTheNextStartLoadsTheSameWorld) {
  TempDir dir;
  BlockBytes blocks;
  {
    SandboxRig rig(InDir(dir.path()));
    EXPECT_FALSE(fs::exists(dir.path() / "general.data")) << "no file: nothing written at start";
    rig.engine.RunFor(3.0, 0.05f);  // generation done
    rig.world->PlaceBlock(5, 30, 5, 21);
    rig.io->hotbarBlocks = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    rig.io->currentSlot = 4;
    rig.menu->music = false;
    rig.menu->invertMouse = true;
    rig.world->gMode = GraphicsMode::Insane;
    blocks = rig.world->world.bytes();
    rig.engine.Quit();
    auto saved = ReadBack(dir.path());
    ASSERT_EQ(saved.status, save::LoadStatus::Loaded) << saved.error;
    ASSERT_TRUE(saved.data->map.has_value());
    EXPECT_EQ(saved.data->map->x, 32);
    EXPECT_EQ(saved.data->map->y, 32);
    EXPECT_TRUE(saved.data->map->blocks == blocks);
    EXPECT_EQ(saved.data->hotbar, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(saved.data->curHotbarSlot, 4);
    EXPECT_FALSE(saved.data->music);
    EXPECT_TRUE(saved.data->invertMouse);
    EXPECT_EQ(saved.data->gMode, 2);
  }
  SandboxRig rig(InDir(dir.path()));
  World& w = *rig.world;
  EXPECT_TRUE(w.worldIsFromSaveFile);
  EXPECT_TRUE(w.world.bytes() == blocks);
  EXPECT_EQ(w.GetBlock(5, 30, 5), 21);
  EXPECT_EQ(rig.io->hotbarBlocks, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(rig.io->currentSlot, 4);
  EXPECT_FALSE(rig.menu->music);
  EXPECT_TRUE(rig.menu->invertMouse);
  EXPECT_EQ(w.gMode, GraphicsMode::Insane);
  EXPECT_TRUE(rig.bloom->enabled) << "the loaded mode's options are applied";
  // The shade test works on the loaded blocks at once.
  EXPECT_TRUE(w.BlockIsShadedAt(5, 29, 5));
  // A loaded world skips generation: "Loading World", then the start set a second later.
  rig.engine.RunFor(2.01, 0.01f);
  EXPECT_EQ(rig.info->text, "Loading World");
  EXPECT_TRUE(w.world.bytes() == blocks) << "no generation ran";
  rig.engine.RunFor(1.0, 0.01f);
  EXPECT_EQ(rig.info->text, "Building Terrain");
}

// The time of day goes with the world: saved beside it, back when it loads,
// and a new world starts at the scene's hour again.
TEST(WorldStartup, TheTimeOfDayIsSavedWithTheWorldAndANewWorldStartsAfresh) {
  TempDir dir;
  {
    SandboxRig rig(InDir(dir.path()));
    rig.engine.RunFor(3.0, 0.05f);
    rig.world->timeOfDay.dayFraction = 0.8125;
    rig.engine.Quit();
    EXPECT_TRUE(fs::exists(dir.path() / std::string(kTimeOfDayFileName)));
  }
  {
    SandboxRig rig(InDir(dir.path()));
    ASSERT_TRUE(rig.world->worldIsFromSaveFile);
    EXPECT_NEAR(rig.world->timeOfDay.dayFraction, 0.8125, 1e-9);
    rig.engine.RunFor(3.0, 0.05f);
    rig.world->GenerateNewWorld();
    rig.engine.RunFor(0.3, 0.05f);
  }
  SandboxRig rig(InDir(dir.path()));
  EXPECT_FALSE(rig.world->worldIsFromSaveFile);
  EXPECT_DOUBLE_EQ(rig.world->timeOfDay.dayFraction, TimeOfDay::kSceneSun);
  // A broken time file is said and the world still loads.
  rig.engine.RunFor(3.0, 0.05f);
  rig.engine.Quit();
  std::ofstream(dir.path() / std::string(kTimeOfDayFileName)) << "dayFraction soon\n";
  SandboxRig again(InDir(dir.path()));
  EXPECT_TRUE(again.world->worldIsFromSaveFile);
  EXPECT_DOUBLE_EQ(again.world->timeOfDay.dayFraction, TimeOfDay::kSceneSun);
  const std::string file = (dir.path() / std::string(kTimeOfDayFileName)).string();
  EXPECT_TRUE(again.engine.log.ContainsError("The time of day could not be read, the day starts again: " + file +
                                             ": the day fraction must be a number from 0 up to 1, not 'soon'"));
}

TEST(WorldStartup, NewWorldRequestKeepsSettingsButNotBlocksOrHotbar) {
  TempDir dir;
  {
    SandboxRig rig(InDir(dir.path()));
    rig.engine.RunFor(3.0, 0.05f);
    rig.menu->music = true;
    rig.menu->invertMouse = true;
    rig.world->gMode = GraphicsMode::Fast;
    rig.io->currentSlot = 6;
    rig.world->GenerateNewWorld();
    rig.engine.RunFor(0.15, 0.05f);
    EXPECT_FALSE(fs::exists(dir.path() / "general.data")) << "not before 0.2 s";
    rig.engine.RunFor(0.1, 0.05f);
    auto saved = ReadBack(dir.path());
    ASSERT_EQ(saved.status, save::LoadStatus::Loaded) << saved.error;
    EXPECT_FALSE(saved.data->map.has_value());
    EXPECT_EQ(saved.data->curHotbarSlot, 6);
    EXPECT_EQ(saved.data->gMode, 0);
  }
  SandboxRig rig(InDir(dir.path()));
  World& w = *rig.world;
  EXPECT_FALSE(w.worldIsFromSaveFile);
  EXPECT_EQ(rig.io->hotbarBlocks, (std::vector<uint8_t>{5, 13, 14, 15, 5, 23, 24, 1, 2}));
  EXPECT_EQ(rig.io->currentSlot, 0);
  EXPECT_TRUE(rig.menu->music);
  EXPECT_TRUE(rig.menu->invertMouse);
  EXPECT_EQ(w.gMode, GraphicsMode::Fast);
  EXPECT_TRUE(w.world.exists());
  rig.engine.RunFor(2.01, 0.01f);
  EXPECT_EQ(rig.info->text, "Generating World");
}

TEST(WorldStartup, UnreadableFileIsLoggedKeptAsideAndNotOverwritten) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases;
  std::vector<uint8_t> noise(3000);
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = uint8_t((i * 2654435761u) >> 13);
  cases.push_back({"random bytes", noise});
  // A good save of a bigger world: its blocks do not fit this one.
  {
    WorldData big;
    big.map = WorldMap(48, 32, 48);
    big.hotbar = std::vector<uint8_t>(9, 1);
    std::vector<uint8_t> out;
    ASSERT_TRUE(save::Serialize(big, out));
    cases.push_back({"other dimensions", out});
    // The same stream cut short.
    out.resize(out.size() / 2);
    cases.push_back({"cut short", out});
  }
  for (const Case& c : cases) {
    TempDir dir;
    {
      std::ofstream f(dir.path() / "general.data", std::ios::binary);
      f.write(reinterpret_cast<const char*>(c.bytes.data()), std::streamsize(c.bytes.size()));
    }
    SandboxRig rig(InDir(dir.path()));
    bool logged = false;
    for (auto& line : rig.engine.log.lines())
      logged |= line.level == LogLevel::Info && line.text.rfind("Failed to deserialize. Reason: ", 0) == 0 &&
                line.text.size() > 31;
    EXPECT_TRUE(logged) << c.name;
    EXPECT_FALSE(rig.world->worldIsFromSaveFile) << c.name;
    EXPECT_EQ(rig.io->hotbarBlocks, std::vector<uint8_t>(9, 3)) << c.name << ": the scene's hotbar";
    auto kept = KeptAside(dir.path());
    ASSERT_EQ(kept.size(), 1u) << c.name;
    rig.engine.RunFor(3.0, 0.05f);
    rig.engine.Quit();
    EXPECT_EQ(ReadBack(dir.path()).status, save::LoadStatus::Loaded) << c.name << ": the next save is good";
    std::ifstream k(kept[0], std::ios::binary);
    std::vector<uint8_t> back((std::istreambuf_iterator<char>(k)), {});
    EXPECT_TRUE(back == c.bytes) << c.name << ": the unreadable file is untouched";
  }
}

// A save with values out of range used to be kept aside and replaced by a
// new world; its blocks now load. A hotbar too short for nine slots becomes
// the starting one (and the window says so); extra slots and a slot out of
// range are read anew; a graphics mode outside the three stays as saved and
// acts as Fast: Fast material and culling, no effects, next switch to Fast.
TEST(WorldStartup, AWorldWithValuesOutOfRangeStillLoadsItsBlocks) {
  struct Case {
    const char* name;
    std::vector<uint8_t> hotbar;
    int32_t slot, mode;
    std::vector<uint8_t> wantHotbar;
    int wantSlot;
    bool notice;
  } cases[] = {
      {"ten slots, slot 12, mode 3", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 12, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9}, 0, false},
      {"eight slots, mode -7", {1, 2, 3, 4, 5, 6, 7, 8}, 4, -7, kNewWorldHotbar, 4, true},
      {"no hotbar, mode 3", {}, 2, 3, kNewWorldHotbar, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WorldData odd;
    odd.map = WorldMap(32, 32, 32);
    odd.map->At(5, 30, 5) = 21;
    odd.hotbar = c.hotbar;
    odd.curHotbarSlot = c.slot;
    odd.gMode = c.mode;
    odd.music = true;
    ASSERT_TRUE(save::SaveWorldFile(dir.path() / "general.data", odd));
    SandboxRig::Options o = InDir(dir.path());
    o.configure = [](World& w) { w.gMode = GraphicsMode::Insane; };  // the save's mode must win
    SandboxRig rig(o);
    EXPECT_TRUE(rig.world->worldIsFromSaveFile);
    EXPECT_EQ(rig.world->GetBlock(5, 30, 5), 21);
    EXPECT_EQ(rig.io->hotbarBlocks, c.wantHotbar);
    EXPECT_EQ(rig.io->currentSlot, c.wantSlot);
    EXPECT_EQ(static_cast<int32_t>(rig.world->gMode), c.mode);
    EXPECT_EQ(rig.world->ChunkMaterial(), rig.fastMat);
    EXPECT_FALSE(blocks::IsSeeThrough(blocks::kLeaves, rig.world->gMode));
    EXPECT_FALSE(rig.bloom->enabled);
    EXPECT_EQ(rig.sun->shadows, LightShadows::None);
    EXPECT_TRUE(rig.menu->music);
    EXPECT_TRUE(KeptAside(dir.path()).empty());
    const Notice* said = Notices(rig.engine).Current();
    EXPECT_EQ(said != nullptr, c.notice);
    if (said && c.notice) {
      EXPECT_NE(said->text.find("fewer than 9"), std::string::npos) << said->text;
    }
    // Saved back as it came, and the next switch goes to Fast.
    rig.engine.RunFor(3.0, 0.05f);
    rig.world->SaveWorld();
    EXPECT_EQ(ReadBack(dir.path()).data->gMode, c.mode);
    rig.world->ChangeGraphicsMode();
    EXPECT_EQ(rig.world->gMode, GraphicsMode::Fast);
  }
}

TEST(WorldStartup, AnUnreadableSaveThatCannotBeKeptAsideIsNotSavedOver) {
  // A data folder so deep that the kept name is too long for the system,
  // while the save itself (and its temporary file) would still fit.
  TempDir root;
  fs::path deep = root.path();
  const size_t want = 4080 - std::string("/general.data").size();
  while (deep.string().size() + 201 < want) deep /= std::string(200, 'd');
  deep /= std::string(want - deep.string().size() - 1, 'e');
  ASSERT_EQ((deep / "general.data").string().size(), 4080u);
  fs::create_directories(deep);
  const std::string garbage = "not a world";
  std::ofstream(deep / "general.data", std::ios::binary) << garbage;
  {
    SandboxRig rig(InDir(deep));
    bool couldNotKeep = false;
    for (auto& line : rig.engine.log.lines())
      couldNotKeep |= line.text.rfind("Could not keep the unreadable save aside: ", 0) == 0;
    EXPECT_TRUE(couldNotKeep);
    rig.engine.RunFor(3.0, 0.05f);
    rig.engine.Quit();
    bool refused = false;
    for (auto& line : rig.engine.log.lines()) refused |= line.text.rfind("Not saving over the unreadable save", 0) == 0;
    EXPECT_TRUE(refused);
  }
  std::ifstream k(deep / "general.data", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(k), {}), garbage) << "the player's file is untouched";
}

TEST(WorldStartup, AWorldWithoutAPlayerSavesAFileTheGameLoads) {
  TempDir dir;
  {
    SandboxRig::Options o = InDir(dir.path());
    o.configure = [](World& w) { w.player = nullptr; };
    SandboxRig rig(o);
    rig.engine.RunFor(3.0, 0.05f);
    rig.engine.Quit();
  }
  save::ReadExpectations playable;
  playable.playableFields = true;
  auto saved = save::LoadWorldFile(dir.path() / "general.data", playable);
  ASSERT_EQ(saved.status, save::LoadStatus::Loaded) << saved.error;
  EXPECT_EQ(saved.data->hotbar, kNewWorldHotbar);
  EXPECT_EQ(saved.data->curHotbarSlot, 0);
}

TEST(WorldStartup, QuitDuringGenerationSavesNoHalfMadeWorld) {
  TempDir dir;
  SandboxRig rig(InDir(dir.path()));
  rig.engine.RunFor(2.1, 0.05f);  // terrain done, planting not yet
  rig.engine.Quit();
  auto saved = ReadBack(dir.path());
  ASSERT_EQ(saved.status, save::LoadStatus::Loaded);
  EXPECT_FALSE(saved.data->map.has_value());
  EXPECT_EQ(saved.data->hotbar, std::vector<uint8_t>(9, 3)) << "the settings are still kept";
}

TEST(WorldStartup, NewWorldReloadsTheSceneThatHoldsTheWorld) {
  TempDir dir;
  Engine engine;
  engine.SetDataPath(dir.path());
  int builds = 0;
  auto worldScene = [&](Engine& e) {
    ++builds;
    content::BuildSandbox(e, {1, 2, 6.0f});
  };
  engine.SetBuildList(
      {{"Title", [](Engine&) {}}, {"Loading", [](Engine&) {}}, {"MyHome", [](Engine&) {}}, {"World", worldScene}});
  engine.LoadSceneNow("World");
  ASSERT_EQ(builds, 1);
  engine.RunFor(3.0, 0.05f);
  World::currentWorld->GenerateNewWorld();
  engine.RunFor(0.3, 0.05f);
  EXPECT_EQ(builds, 2);
  EXPECT_EQ(engine.activeSceneName(), "World");
}

// The disk fills up: writes past `bytes` fail (and raise no signal).
struct DiskFullAt {
  rlimit old{};
  void (*oldHandler)(int);
  // The limit holds for the whole process, so every file written while this object lives is
  // affected; keep its scope short.
  explicit DiskFullAt(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old);
    // By default the signal ends the process. Ignored, it lets the write return an error, so it
    // has to be set before the limit is lowered.
    oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lim = old;
    // Only the soft limit changes. Lowering the hard one could not be undone by an unprivileged
    // process.
    lim.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lim);
  }
  ~DiskFullAt() {
    // The limit goes back up before the handler returns, the reverse of the constructor's order,
    // so no write can meet the low limit with the signal active.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
  }
};

// A save that failed at quit used to be one plain log line, and the world
// was gone. The line stays as it was; the window now asks: Retry or quit
// without.
TEST(WorldStartup, AFailedSaveAtQuitAsksToRetryOrQuitWithoutSaving) {
  for (int answer : {0, 1}) {
    TempDir dir;
    SandboxRig rig(InDir(dir.path()));
    rig.engine.RunFor(3.0, 0.05f);
    rig.world->PlaceBlock(5, 30, 5, 21);
    NoticeBoard& board = Notices(rig.engine);
    {
      DiskFullAt full(4096);
      rig.engine.Quit();
      bool plainLine = false;
      for (auto& line : rig.engine.log.lines())
        plainLine |= line.level == LogLevel::Info &&
                     line.text.rfind("Failed to serialize world data. Reason: cannot write", 0) == 0;
      EXPECT_TRUE(plainLine);
      ASSERT_TRUE(board.HoldsQuit());
      EXPECT_EQ(board.Current()->choices, (std::vector<std::string>{"Retry", "Quit without saving"}));
      // Retrying on a disk still full asks again.
      board.Choose(0);
      ASSERT_TRUE(board.HoldsQuit()) << "asked again";
    }
    EXPECT_FALSE(fs::exists(dir.path() / "general.data"));
    board.Choose(answer);
    EXPECT_TRUE(board.empty()) << answer;
    if (answer == 0) {
      auto saved = ReadBack(dir.path());
      ASSERT_EQ(saved.status, save::LoadStatus::Loaded) << saved.error;
      EXPECT_EQ(saved.data->map->At(5, 30, 5), 21);
    } else {
      EXPECT_FALSE(fs::exists(dir.path() / "general.data"));
    }
  }
}

TEST(WorldStartup, AnUnreadableSaveKeptAsideIsSaidInTheWindow) {
  TempDir dir;
  std::ofstream(dir.path() / "general.data") << "not a world";
  SandboxRig rig(InDir(dir.path()));
  auto kept = KeptAside(dir.path());
  ASSERT_EQ(kept.size(), 1u);
  const Notice* n = Notices(rig.engine).Current();
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->title, "Your saved world could not be read");
  EXPECT_NE(n->text.find(kept[0].string()), std::string::npos) << n->text;
  EXPECT_FALSE(n->holdsQuit);
}

}  // namespace
}  // namespace bh::test
