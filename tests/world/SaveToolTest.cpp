// blockhaven-tool's "world info" and "world map", run as the built binary,
// and the top-down picture they draw.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

#include "support/Process.h"
#include "support/TestSupport.h"
#include "world/save/TopDownMap.h"
#include "world/save/WorldSaveFile.h"

namespace {

namespace fs = std::filesystem;

// What one run of the tool left behind. The status starts at -1, which differs from the 0, 1 and 2
// the tests expect, so a run that was never filled in cannot pass for a real one.
struct ToolRun {
  int status = -1;
  std::string out;
  std::string err;
};

const char* kTool = BH_BINARY_DIR "/src/app/blockhaven-tool";

// Runs the tool through the shell and collects its exit status and both output streams. The
// arguments are pasted into the command line as they are, so paths in them have to go through Q
// first.
ToolRun Tool(const bh::test::TempDir&, const std::string& args) {
  const bh::test::ProcessResult run = bh::test::RunShell(std::string("'") + kTool + "' " + args);
  return {run.status, run.out, run.err};
}

// Wraps a path in single quotes so that the shell takes it as one word, spaces included. The path
// must not contain a single quote itself, as that would end the quoting early.
std::string Q(const fs::path& p) { return "'" + p.string() + "'"; }

class WorldTool : public ::testing::Test {
 protected:
  // A fatal failure here makes gtest skip the test body, so a missing binary shows up as its path
  // and not as a row of confusing status mismatches.
  void SetUp() override {
    // Every build makes the tool, and this test depends on it.
    ASSERT_TRUE(fs::exists(kTool)) << kTool;
  }
};

TEST_F(WorldTool, InfoPrintsTheRecordAsJson) {
  bh::test::TempDir dir;
  ToolRun r = Tool(dir, "world info " + Q(bh::test::Fixture("save/small-world.data")));
  ASSERT_EQ(r.status, 0) << r.err;
  auto j = nlohmann::json::parse(r.out);
  // Comparing parsed values leaves key order and spacing free, and lets a whole number such as 0
  // equal 0.0.
  EXPECT_EQ(j, nlohmann::json::parse(R"({
    "hasMap": true, "dims": [2, 3, 4],
    "mapSha256": "ed29334fc74fa8dcee293ee0ca0b706e9ddb79f50469c178e26daa71b3dd90b6",
    "xPos": 1.5, "yPos": 0, "zPos": 0, "playerYRot": 0, "playerXRot": 0,
    "hotbar": [5, 13, 14, 15, 5, 23, 24, 1, 2], "curHotbarSlot": 3,
    "music": true, "gMode": 2, "invertMouse": false})"));

  r = Tool(dir, "world info " + Q(bh::test::Fixture("save/no-map.data")));
  ASSERT_EQ(r.status, 0) << r.err;
  j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["hasMap"], false);
  EXPECT_TRUE(j["dims"].is_null());
  EXPECT_TRUE(j["mapSha256"].is_null());
  EXPECT_EQ(j["gMode"], 2);

  // Reals print as the float they are, not the digits of a widened double.
  bh::WorldData d;
  // 0.1f has no exact binary form: widened to double it would print as 0.10000000149011612. The
  // check below therefore searches the raw text, and its trailing comma rules out further digits.
  d.xPos = 0.1f;
  d.playerXRot = -12.25f;
  d.yPos = std::numeric_limits<float>::quiet_NaN();
  d.hotbar = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  ASSERT_TRUE(bh::save::SaveWorldFile(dir.path() / "w.data", d));
  r = Tool(dir, "world info " + Q(dir.path() / "w.data"));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\"xPos\":0.1,"), std::string::npos) << r.out;
  j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["playerXRot"], -12.25);
  EXPECT_TRUE(j["yPos"].is_null());  // no NaN in JSON
}

TEST_F(WorldTool, ErrorsGoToStandardErrorWithStatusOne) {
  bh::test::TempDir dir;
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the tool opens it.
  std::ofstream(dir.path() / "junk.data") << "definitely not a world";
  // Status 1 goes with a well-formed command whose file could not be read, used or written, status
  // 2 with a command line that lacks an argument.
  struct Case {
    std::string args;
    int status;
    const char* says;
  } cases[] = {
      {"world info " + Q(dir.path() / "absent.data"), 1, "no such file"},
      {"world info " + Q(dir.path() / "junk.data"), 1, "not a save stream"},
      {"world map " + Q(dir.path() / "junk.data") + " --out " + Q(dir.path() / "x.png"), 1, "not a save stream"},
      {"world map " + Q(bh::test::Fixture("save/no-map.data")) + " --out " + Q(dir.path() / "x.png"), 1,
       "holds no block array"},
      {"world map " + Q(bh::test::Fixture("save/small-world.data")) + " --out " + Q(dir.path() / "nope" / "x.png"), 1,
       "cannot write"},
      {"world map " + Q(bh::test::Fixture("save/small-world.data")), 2, "usage"},
      {"world info", 2, "usage"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.args);
    ToolRun r = Tool(dir, c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_TRUE(r.out.empty()) << r.out;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
  // Two of the cases name this path as their output but fail on the input world, and they must
  // leave no picture behind.
  EXPECT_FALSE(fs::exists(dir.path() / "x.png"));
}

// Column (0, 0) is air, (1, 0) has stone on the floor under air, (2, 0) a
// plant on grass at the top, (0, 1) soil in the middle over bedrock.
bh::WorldMap Columns() {
  bh::WorldMap m(3, 5, 2);
  m.At(1, 0, 0) = 3;
  m.At(2, 3, 0) = 2;
  m.At(2, 4, 0) = 30;
  m.At(0, 2, 1) = 1;
  m.At(0, 0, 1) = 4;
  return m;
}

TEST(TopDownMap, DrawsTheHighestBlockOfEachColumn) {
  bh::save::RgbImage img = bh::save::RenderTopDown(Columns());
  ASSERT_EQ(img.width, 3);
  ASSERT_EQ(img.height, 2);
  // Pixels run row by row along x, one row per z, three bytes each: (0, 1) starts at byte (1 * 3 +
  // 0) * 3 = 9.
  auto px = [&](int x, int z) {
    const uint8_t* p = &img.rgb[(z * img.width + x) * 3];
    return std::array<uint8_t, 3>{p[0], p[1], p[2]};
  };
  // The expected brightness rises with the height of the block drawn. In this world of five layers
  // the factors fit 0.4 + 0.6 * y / 4, giving 0.4 at y = 0, 0.7 at y = 2 and 1.0 at y = 4. Adding
  // 0.5 before the cast rounds to the nearest byte.
  auto shaded = [](uint8_t id, float s) {
    auto c = bh::save::BlockColour(id);
    for (auto& v : c) v = static_cast<uint8_t>(v * s + 0.5f);
    return c;
  };
  EXPECT_EQ(px(0, 0), (std::array<uint8_t, 3>{0, 0, 0}));
  EXPECT_EQ(px(1, 0), shaded(3, 0.4f));
  EXPECT_EQ(px(2, 0), shaded(30, 1.0f));
  EXPECT_EQ(px(0, 1), shaded(1, 0.7f));
  // Different ids are told apart.
  EXPECT_NE(bh::save::BlockColour(1), bh::save::BlockColour(2));
  EXPECT_NE(bh::save::BlockColour(15), bh::save::BlockColour(16));
  // A block array that disagrees with its dims draws nothing rather than overrunning.
  bh::WorldMap bad = Columns();
  // Four bytes remain where 3 x 5 x 2 calls for 30.
  bad.blocks.erase(bad.blocks.begin() + 4, bad.blocks.end());
  EXPECT_TRUE(bh::save::RenderTopDown(bad).rgb.empty());
}

TEST_F(WorldTool, MapWritesThePictureAsPng) {
  bh::test::TempDir dir;
  bh::WorldData d;
  d.map = Columns();
  const bh::save::RgbImage img = bh::save::RenderTopDown(*d.map);
  d.hotbar.assign(9, 1);
  ASSERT_TRUE(bh::save::SaveWorldFile(dir.path() / "w.data", d));
  ToolRun r = Tool(dir, "world map " + Q(dir.path() / "w.data") + " --out " + Q(dir.path() / "w.png"));
  ASSERT_EQ(r.status, 0) << r.err;
  int w = 0, h = 0, n = 0;
  // The last argument asks for three channels whatever the file holds, so the pixels line up with
  // the layout of img.rgb. PNG is lossless, which is why the bytes can be compared exactly.
  uint8_t* png = stbi_load((dir.path() / "w.png").c_str(), &w, &h, &n, 3);
  ASSERT_NE(png, nullptr);
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, 2);
  EXPECT_TRUE(std::equal(img.rgb.begin(), img.rgb.end(), png));
  stbi_image_free(png);
}

}  // namespace
