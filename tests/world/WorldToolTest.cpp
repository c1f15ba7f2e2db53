// blockhaven-tool's "world gen" and "world play", run as the built binary.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "support/Process.h"
#include "support/TestSupport.h"
#include "world/WorldList.h"
#include "world/save/WorldSaveFile.h"

namespace {

namespace fs = std::filesystem;

// BH_BINARY_DIR has to be a string literal macro, since it is joined to the rest of the path by
// literal concatenation at compile time.
const char* kTool = BH_BINARY_DIR "/src/app/blockhaven-tool";

// Status stays -1 until a run fills it in, so an unset result cannot pass for any of the exit
// codes the tests expect (0, 1 or 2).
struct ToolRun {
  int status = -1;
  std::string out, err;
};

// A file that cannot be opened reads as an empty string, so check that the run that writes it
// succeeded before comparing contents.
std::string Slurp(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// The arguments reach the shell as written: only the tool's path is quoted here, so callers put
// their own single quotes around every path.
ToolRun Tool(const bh::test::TempDir&, const std::string& args) {
  const bh::test::ProcessResult run = bh::test::RunShell(std::string("'") + kTool + "' " + args);
  return {run.status, run.out, run.err};
}

class WorldToolRun : public ::testing::Test {
 protected:
  // A fatal failure in SetUp makes gtest skip the test body, so a missing binary is reported by
  // its path and not as a string of failed runs.
  void SetUp() override {
    // Every build makes the tool, and this test depends on it.
    ASSERT_TRUE(fs::exists(kTool)) << kTool;
  }
  // gtest builds a new fixture for each test, so files left by one test are never seen by another.
  bh::test::TempDir dir;
};

TEST_F(WorldToolRun, GenWritesTheSameWorldForTheSameSeed) {
  const fs::path a = dir.path() / "a.data", b = dir.path() / "b.data", c = dir.path() / "c.data";
  ToolRun r = Tool(dir, "world gen --seed 321 --width 3 --height 3 --out '" + a.string() + "'");
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(Tool(dir, "world gen --seed 321 --width 3 --height 3 --out '" + b.string() + "'").status, 0);
  ASSERT_EQ(Tool(dir, "world gen --seed 322 --width 3 --height 3 --out '" + c.string() + "'").status, 0);
  // The whole files are compared byte for byte, so anything in the save that varied between runs,
  // such as a time stamp, would break this. The differing seed 322 then shows that the seed really
  // reaches the generator.
  EXPECT_EQ(Slurp(a), Slurp(b));
  EXPECT_NE(Slurp(a), Slurp(c));
  auto loaded = bh::save::LoadWorldFile(a);
  ASSERT_EQ(loaded.status, bh::save::LoadStatus::Loaded) << loaded.error;
  ASSERT_TRUE(loaded.data->map.has_value());
  // Sizes are given in chunks of 16 blocks: 3 x 16 = 48. The width sets both x and z, the height
  // sets y.
  EXPECT_EQ(loaded.data->map->x, 48);
  EXPECT_EQ(loaded.data->map->y, 48);
  EXPECT_EQ(loaded.data->map->z, 48);
  EXPECT_EQ(loaded.data->hotbar, (std::vector<uint8_t>{5, 13, 14, 15, 5, 23, 24, 1, 2}));
  // Bedrock floor, terrain below, sky above.
  const auto& m = *loaded.data->map;
  EXPECT_EQ(m.At(20, 0, 20), 4);
  // With 48 layers the valid heights are 0 to 47, so this reads the topmost one.
  EXPECT_EQ(m.At(20, 47, 20), 0);
  // Nothing else is left in the output folder.
  int files = 0;
  // Each entry adds one if it is a .data file or any folder, so the three saves alone give 3 and a
  // leftover working folder would give 4.
  for (auto& e : fs::directory_iterator(dir.path())) files += e.path().extension() == ".data" || e.is_directory();
  EXPECT_EQ(files, 3);
}

TEST_F(WorldToolRun, GenRefusesBadArguments) {
  const std::string out = "'" + (dir.path() / "x.data").string() + "'";
  // A command line that cannot run is a usage error (2); a folder that is
  // not there is a failure of the run (1).
  struct Case {
    std::string args;
    // Searched for anywhere in stderr, so a row that holds just an option's name asks only that
    // the message mention that option.
    const char* says;
    int status;
  } cases[] = {
      {"world gen --width 2 --height 2 --out " + out, "missing --seed", 2},
      {"world gen --seed -1 --width 2 --height 2 --out " + out, "--seed", 2},
      {"world gen --seed 100000 --width 2 --height 2 --out " + out, "--seed", 2},
      {"world gen --seed 5 --width 0 --height 2 --out " + out, "--width", 2},
      {"world gen --seed 5 --width two --height 2 --out " + out, "--width", 2},
      {"world gen --seed 5 --width 2 --height 2", "missing --out", 2},
      {"world gen --seed 5 --width 2 --height 2 --out", "missing value after --out", 2},
      {"world gen --seed 5 --width 2 --height 2 --out /no/such/folder/x.data", "no such folder", 1},
      {"world gen --seed 5 --width 2 --height 2 --colour red --out " + out, "unknown argument", 2},
      {"world play --seed 5 --width 2 --height 2", "missing --seconds", 2},
      {"world play --seed 5 --width 2 --height 2 --seconds 0", "--seconds", 2},
  };
  for (const Case& c : cases) {
    ToolRun r = Tool(dir, c.args);
    EXPECT_EQ(r.status, c.status) << c.args;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << "\n" << r.err;
  }
  // The rows share one output path, so this single check after the loop covers each row that names
  // it.
  EXPECT_FALSE(fs::exists(dir.path() / "x.data"));
}

TEST_F(WorldToolRun, PlayReportsEverySecondAndSavesAtQuit) {
  const fs::path data = dir.path() / "data";
  ToolRun r = Tool(dir, "world play --seed 9 --width 4 --height 4 --seconds 7 --data-dir '" + data.string() + "'");
  ASSERT_EQ(r.status, 0) << r.err;
  std::istringstream lines(r.out);
  std::string line;
  int n = 0;
  nlohmann::json last;
  int mostCues = 0;
  while (std::getline(lines, line)) {
    // Text that is not JSON throws here and fails the test. With --data-dir given, the first line
    // must already be the report for second 1, because time is compared with the line count.
    auto j = nlohmann::json::parse(line);
    ++n;
    EXPECT_EQ(j["time"], n);
    EXPECT_TRUE(j["chunks"].is_number_integer());
    EXPECT_TRUE(j["cues"].is_number_integer());
    // The peak is kept because the last report must show 0 cues; without it, a run that never
    // queued a chunk would pass too.
    mostCues = std::max(mostCues, j["cues"].get<int>());
    EXPECT_TRUE(j["worldInitialized"].is_boolean());
    EXPECT_GE(j["longestWorldFrameMs"].get<double>(), 0.0);
    last = j;
  }
  EXPECT_EQ(n, 7);
  EXPECT_TRUE(last["worldInitialized"].get<bool>()) << "put on the ground 5.3 s into a new world";
  EXPECT_GT(last["chunks"].get<int>(), 0);
  EXPECT_GT(mostCues, 0) << "chunks waited to be spawned";
  EXPECT_EQ(last["cues"], 0) << "the spawn chain has reached every cue of the start area";
  auto saved = bh::save::LoadWorldFile(data / "general.data");
  ASSERT_EQ(saved.status, bh::save::LoadStatus::Loaded) << saved.error;
  EXPECT_TRUE(saved.data->map.has_value());

  // Running again loads that world instead of generating one.
  ToolRun again = Tool(dir, "world play --seed 10 --width 4 --height 4 --seconds 5 --data-dir '" + data.string() + "'");
  ASSERT_EQ(again.status, 0) << again.err;
  auto resaved = bh::save::LoadWorldFile(data / "general.data");
  ASSERT_EQ(resaved.status, bh::save::LoadStatus::Loaded);
  // The second run asks for seed 10 and the first used 9, so equal blocks show that the save was
  // loaded and not generated anew.
  EXPECT_TRUE(resaved.data->map->blocks == saved.data->map->blocks);
}

// Without --data-dir the tool used to play in the player's own folder and
// replace a real world there with its own small one.
TEST_F(WorldToolRun, PlayWithoutAFolderNeverTouchesThePlayersWorld) {
  const fs::path home = dir.path() / "xdg";
  const fs::path real = home / "blockhaven" / "general.data";
  ASSERT_EQ(Tool(dir, "world gen --seed 4 --width 2 --height 1 --out '" + dir.path().string() + "/real.data'").status,
            0);
  // copy_file does not create missing parent folders, so they have to exist first.
  fs::create_directories(real.parent_path());
  fs::copy_file(dir.path() / "real.data", real);
  const std::string before = Slurp(real);

  bh::test::ProcessOptions env;
  // XDG_DATA_HOME makes the prepared folder stand for the player's own, and TMPDIR puts the tool's
  // temporary folder directly under dir, where its parent can be checked below.
  env.setEnv = {{"XDG_DATA_HOME", home.string()}, {"TMPDIR", dir.path().string()}};
  bh::test::ProcessResult r = bh::test::RunProcess(
      {kTool, "world", "play", "--seed", "9", "--width", "2", "--height", "1", "--seconds", "2"}, env);
  ASSERT_EQ(r.status, 0) << r.err;
  std::istringstream lines(r.out);
  std::string first;
  std::getline(lines, first);
  // With exceptions turned off, bad JSON gives a discarded value that is not an object, so the
  // assertion below fails and prints the line itself.
  auto named = nlohmann::json::parse(first, nullptr, false);
  ASSERT_TRUE(named.is_object() && named["dataDir"].is_string()) << first;
  const fs::path used = named["dataDir"].get<std::string>();
  EXPECT_EQ(used.parent_path(), dir.path()) << "a fresh folder in the temporary folder";
  EXPECT_FALSE(fs::exists(used)) << "removed at the end";
  EXPECT_EQ(Slurp(real), before);
  // Counts the direct entries of the player's folder; the copied general.data is the one expected.
  size_t entries = 0;
  for (auto& e : fs::directory_iterator(real.parent_path())) entries += e.exists();
  EXPECT_EQ(entries, 1u) << "nothing else was written beside the player's world";
}

}  // namespace

namespace {

// "worlds" lists every world of the data folder, and each "file" it names is
// one "world info" reads.
TEST_F(WorldToolRun, WorldsListsEveryWorldAndInfoReadsEachFile) {
  // A folder without worlds must still succeed and print an empty array.
  ToolRun empty = Tool(dir, "--data-dir '" + dir.path().string() + "' worlds");
  ASSERT_EQ(empty.status, 0) << empty.err;
  EXPECT_EQ(nlohmann::json::parse(empty.out), nlohmann::json::array());

  const fs::path first = dir.path() / "general.data";
  ASSERT_EQ(Tool(dir, "world gen --seed 5 --width 2 --height 2 --out '" + first.string() + "'").status, 0);
  std::string error;
  // The quotes in the name check that it survives JSON escaping on its way through the listing.
  auto second = bh::worlds::Create(dir.path(), "Second \"one\"", 77, error);
  ASSERT_TRUE(second) << error;
  // Create alone leaves a world unsaved, as the third entry shows, so the tool writes this one's
  // blocks to the path Create chose.
  ASSERT_EQ(Tool(dir, "world gen --seed 77 --width 2 --height 2 --out '" + second->saveFile().string() + "'").status,
            0);
  ASSERT_TRUE(bh::worlds::Create(dir.path(), "Not yet played", -1, error));

  ToolRun r = Tool(dir, "--data-dir '" + dir.path().string() + "' worlds");
  ASSERT_EQ(r.status, 0) << r.err;
  const nlohmann::json list = nlohmann::json::parse(r.out);
  ASSERT_EQ(list.size(), 3u) << r.out;
  EXPECT_EQ(list[0]["id"], "");
  EXPECT_EQ(list[0]["file"], first.string());
  // The seed is null even though this file was generated with seed 5, unlike the world made
  // through Create, which reports its 77.
  EXPECT_TRUE(list[0]["seed"].is_null());
  EXPECT_EQ(list[1]["id"], "world-2");
  EXPECT_EQ(list[1]["name"], "Second \"one\"");
  EXPECT_EQ(list[1]["seed"], 77);
  EXPECT_EQ(list[2]["saved"], false);
  // Stops before the third world, which has no save to read.
  for (int i = 0; i < 2; ++i) {
    ToolRun info = Tool(dir, "world info '" + list[i]["file"].get<std::string>() + "'");
    ASSERT_EQ(info.status, 0) << info.err;
    // 2 chunks x 16 blocks gives 32 along each axis.
    EXPECT_EQ(nlohmann::json::parse(info.out)["dims"], nlohmann::json::array({32, 32, 32}));
  }
}

}  // namespace
