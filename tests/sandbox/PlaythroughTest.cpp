// The sandbox played through the real executable, headless, with scripted
// input: the runs share one data folder the way a player's sessions do.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "support/Process.h"
#include "support/TestSupport.h"
#include "world/save/WorldSaveFile.h"

namespace bh {
namespace {

namespace fs = std::filesystem;

const fs::path kGame = fs::path(BH_BINARY_DIR) / "src/app/blockhaven";
const fs::path kTool = fs::path(BH_BINARY_DIR) / "src/app/blockhaven-tool";

struct RunResult {
  int code = -1;
  std::string log;
};

std::string Quote(const std::string& s) { return "'" + s + "'"; }

// The log is also kept in a file beside the run, for a look after a failure.
RunResult RunCommand(const std::string& commandLine, const fs::path& logFile) {
  test::ProcessOptions options;
  options.mergeErrors = true;
  const test::ProcessResult run = test::RunShell(commandLine, options);
  std::ofstream(logFile, std::ios::binary) << run.out;
  return {run.status, run.out};
}

// The game runs at half the default window: this test is about what is
// saved, and a quarter of the pixels keeps the software driver's Insane
// frames (the script switches to it) affordable on a small machine.
constexpr int kWidth = 640, kHeight = 360;

// Button centres in game pixels (origin bottom left) on the default 1280 x 720
// window, where the canvas scale is 720 / 1000, scaled to the window the test
// runs. They follow the layout of the sandbox scene's pause menu.
std::string At(int x, int y) { return std::to_string(x * kWidth / 1280) + " " + std::to_string(y * kHeight / 720); }
const std::string kOptions = At(640, 410);
const std::string kGraphics = At(640, 461);
const std::string kBack = At(640, 346);
const std::string kQuit = At(640, 310);
const std::string kNewWorld = At(640, 360);
const std::string kConfirm = At(532, 389);

class PlaythroughTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(kGame) && fs::exists(kTool)) << "the game and the tool are built with these tests";
  }

  RunResult Play(const std::string& name, const std::string& script, double seconds) {
    fs::path scriptFile = dir.path() / (name + ".script");
    std::ofstream(scriptFile) << script;
    std::ostringstream cmd;
    // One seed for every run: the script aims at the terrain it generates.
    cmd << Quote(kGame.string()) << " --headless --scene World --host sim --seed 20261223 --data-dir "
        << Quote(data.string()) << " --script " << Quote(scriptFile.string()) << " --quit-after " << seconds
        << " --width " << kWidth << " --height " << kHeight;
    return RunCommand(cmd.str(), dir.path() / (name + ".log"));
  }

  nlohmann::json Info() {
    RunResult r = RunCommand(Quote(kTool.string()) + " world info " + Quote((data / "general.data").string()),
                             dir.path() / "info.log");
    EXPECT_EQ(r.code, 0) << r.log;
    return nlohmann::json::parse(r.log, nullptr, false);
  }

  WorldMap Map() {
    auto loaded = save::LoadWorldFile(data / "general.data");
    EXPECT_EQ(loaded.status, save::LoadStatus::Loaded) << loaded.error;
    if (!loaded.data || !loaded.data->map) return {};
    return *loaded.data->map;
  }

  test::TempDir dir;
  fs::path data = dir.path() / "data";
};

TEST_F(PlaythroughTest, PlayQuitReloadAndNewWorld) {
  // 1. A first start generates a world; quitting to the title saves it.
  std::string quitToTitle = std::string("9 key Escape down\n9.05 key Escape up\n9.5 click ") + kQuit + "\n";
  RunResult first = Play("first", quitToTitle, 11);
  ASSERT_EQ(first.code, 0) << first.log;
  EXPECT_NE(first.log.find("World start: Generating World"), std::string::npos) << first.log;
  EXPECT_NE(first.log.find("QuitToTitle"), std::string::npos) << first.log;
  WorldMap before = Map();
  ASSERT_EQ(before.blocks.size(), size_t(256) * 64 * 256);

  // 2. The saved world comes back; walk, jump, dig, place from slot 3, pick,
  //    open and close the inventory, pause, cycle the graphics mode, quit.
  std::ostringstream s;
  s << "8 axis Vertical 1\n9 axis Vertical off\n"
    << "9.2 button Jump down\n9.4 button Jump up\n"
    << "10 axis Mouse Y -1\n10.12 axis Mouse Y off\n"  // about 40 degrees down
    << "10.6 mouse 0 down\n10.65 mouse 0 up\n"         // dig
    << "11 axis Mouse X 1\n11.26 axis Mouse X off\n"   // turn right
    << "11.6 key Alpha3 down\n11.65 key Alpha3 up\n"   // slot 3 holds leaves
    << "12 mouse 1 down\n12.05 mouse 1 up\n"           // place
    << "12.5 axis Mouse X -1\n12.76 axis Mouse X off\n"
    << "13 mouse 2 down\n13.05 mouse 2 up\n"  // pick
    << "13.5 key E down\n13.55 key E up\n14 key E down\n14.05 key E up\n"
    << "14.5 key Escape down\n14.55 key Escape up\n"
    << "15 click " << kOptions << "\n15.5 click " << kGraphics << "\n16 click " << kBack << "\n"
    << "16.5 click " << kQuit << "\n";
  RunResult second = Play("second", s.str(), 18);
  ASSERT_EQ(second.code, 0) << second.log;
  EXPECT_NE(second.log.find("World start: Loading World"), std::string::npos) << second.log;
  EXPECT_EQ(second.log.find("World start: Generating World"), std::string::npos);
  EXPECT_NE(second.log.find("\xE6\x98\xBE\xE7\xA4\xBA\xE6\x8F\x92\xE5\xB1\x8F"
                            "1"),
            std::string::npos)
      << "the inventory and the pause menu ask for an interstitial";

  WorldMap after = Map();
  ASSERT_EQ(after.blocks.size(), before.blocks.size());
  int dug = 0, placedLeaves = 0, other = 0;
  for (size_t i = 0; i < after.blocks.size(); ++i) {
    if (after.blocks[i] == before.blocks[i]) continue;
    if (after.blocks[i] == 0)
      ++dug;
    else if (before.blocks[i] == 0 && after.blocks[i] == 14)
      ++placedLeaves;
    else
      ++other;
  }
  EXPECT_GE(dug, 1) << "the dug block is gone from the save";
  EXPECT_LE(dug, 2) << "a block, and at most the plant on it";
  EXPECT_EQ(placedLeaves, 1);
  EXPECT_EQ(other, 0);

  nlohmann::json info = Info();
  ASSERT_FALSE(info.is_discarded());
  EXPECT_EQ(info["hasMap"], true);
  EXPECT_EQ(info["gMode"], 2) << "Fancy moved on to Insane";
  EXPECT_EQ(info["hotbar"].size(), 9u);
  int slot = info["curHotbarSlot"];
  EXPECT_GE(slot, 0);
  EXPECT_LE(slot, 8);
  nlohmann::json settings = info;

  // 3. A third start loads again, with the settings kept.
  RunResult third = Play("third", "", 8);
  ASSERT_EQ(third.code, 0) << third.log;
  EXPECT_NE(third.log.find("World start: Loading World"), std::string::npos);
  EXPECT_EQ(third.log.find("World start: Generating World"), std::string::npos);
  nlohmann::json kept = Info();
  EXPECT_EQ(kept["gMode"], settings["gMode"]);
  EXPECT_EQ(kept["hotbar"], settings["hotbar"]);
  EXPECT_EQ(kept["curHotbarSlot"], settings["curHotbarSlot"]);
  EXPECT_EQ(kept["mapSha256"], settings["mapSha256"]);

  // 4. Ask for a new world: the scene reloads and generates a fresh one with
  //    the default hotbar and the kept settings.
  std::ostringstream n;
  n << "9 key Escape down\n9.05 key Escape up\n9.5 click " << kNewWorld << "\n10 click " << kConfirm << "\n";
  RunResult fourth = Play("fourth", n.str(), 19);
  ASSERT_EQ(fourth.code, 0) << fourth.log;
  size_t loadedAt = fourth.log.find("World start: Loading World");
  size_t generatedAt = fourth.log.find("World start: Generating World");
  ASSERT_NE(loadedAt, std::string::npos);
  ASSERT_NE(generatedAt, std::string::npos) << "the reloaded scene generates";
  EXPECT_LT(loadedAt, generatedAt);
  nlohmann::json fresh = Info();
  EXPECT_EQ(fresh["gMode"], settings["gMode"]);
  EXPECT_EQ(fresh["hotbar"], (nlohmann::json{5, 13, 14, 15, 5, 23, 24, 1, 2}));
  EXPECT_EQ(fresh["curHotbarSlot"], 0);
  EXPECT_NE(fresh["mapSha256"], settings["mapSha256"]);
}

// A game killed without quitting (SIGKILL: a crash, a closed laptop, a phone
// reclaiming memory) keeps what the autosave wrote: the dig made a second
// before is in the world file.
TEST_F(PlaythroughTest, AKilledGameKeepsWhatItAutosaved) {
  // 1. A world, saved at the end of a short run.
  RunResult first = Play("made", "", 8);
  ASSERT_EQ(first.code, 0) << first.log;
  WorldMap before = Map();
  ASSERT_FALSE(before.blocks.empty());

  // 2. Dig, then wait for the autosave (one second after the change) and kill
  //    the game before it can quit.
  std::ofstream(data / "settings.cfg") << "world.autosaveSeconds = 1\n";
  const std::string dig = "6 axis Mouse Y -1\n6.12 axis Mouse Y off\n6.6 mouse 0 down\n6.65 mouse 0 up\n";
  const fs::path scriptFile = dir.path() / "dig.script";
  std::ofstream(scriptFile) << dig;
  const fs::path log = dir.path() / "killed.log";
  std::ostringstream cmd;
  cmd << Quote(kGame.string()) << " --headless --scene World --host sim --seed 20261223 --data-dir "
      << Quote(data.string()) << " --script " << Quote(scriptFile.string()) << " --quit-after 600 --width " << kWidth
      << " --height " << kHeight << " >" << Quote(log.string()) << " 2>&1 & pid=$!; "
      << "for i in $(seq 1200); do grep -q 'Autosaved the world' " << Quote(log.string())
      << " && break; sleep 0.1; done; kill -KILL $pid; wait $pid; echo status=$?";
  test::ProcessResult killed = test::RunShell(cmd.str());
  std::ifstream in(log);
  const std::string played((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_NE(played.find("Autosaved the world"), std::string::npos) << played;
  EXPECT_NE(killed.out.find("status=137"), std::string::npos) << "the game was killed, not quit: " << killed.out;
  EXPECT_EQ(played.find("quit after"), std::string::npos) << "the game quit on its own";

  WorldMap after = Map();
  ASSERT_EQ(after.blocks.size(), before.blocks.size());
  int dug = 0, other = 0;
  for (size_t i = 0; i < after.blocks.size(); ++i) {
    if (after.blocks[i] == before.blocks[i]) continue;
    (after.blocks[i] == 0 ? dug : other) += 1;
  }
  EXPECT_GE(dug, 1) << "the dig is in the world file";
  EXPECT_LE(dug, 2) << "a block, and at most the plant on it";
  EXPECT_EQ(other, 0);
  // And where the player stood came along with it.
  nlohmann::json info = Info();
  EXPECT_TRUE(info.contains("resume")) << info.dump();
}

}  // namespace
}  // namespace bh
