// One game per data folder, told where the player looks: the real
// executables against a folder another process holds.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/services/DataFolderLock.h"
#include "support/Process.h"
#include "support/TestSupport.h"

namespace bh {
namespace {

namespace fs = std::filesystem;

const fs::path kGame = fs::path(BH_BINARY_DIR) / "src/app/blockhaven";
const fs::path kTool = fs::path(BH_BINARY_DIR) / "src/app/blockhaven-tool";

class DataFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(kGame) && fs::exists(kTool)) << "the game and the tool are built with these tests";
  }
  test::ProcessResult Game(std::vector<std::string> args) {
    args.insert(args.begin(), {kGame.string(), "--headless", "--host", "none", "--data-dir", data.string()});
    return test::RunProcess(args);
  }
  test::ProcessResult Tool(std::vector<std::string> args) {
    args.insert(args.begin(), {kTool.string(), "--data-dir", data.string()});
    return test::RunProcess(args);
  }
  test::TempDir dir;
  fs::path data = dir.path() / "data";
};

// The holder here stands for a running game: the lock is the one the game
// takes, held by another process than the ones started below.
TEST_F(DataFolderTest, ASecondGameAndTheToolsWritesStopWhileTheFolderIsHeld) {
  ASSERT_EQ(Tool({"prefs", "set", "MONEY", "5"}).status, 0);
  DataFolderLock running = DataFolderLock::Acquire(data);
  ASSERT_TRUE(running.held()) << running.error();

  test::ProcessResult second = Game({"--scene", "Title", "--quit-after", "0.2"});
  EXPECT_EQ(second.status, 1);
  EXPECT_NE(second.err.find("already running with the data folder " + data.string()), std::string::npos) << second.err;

  for (std::vector<std::string> write : {std::vector<std::string>{"prefs", "set", "MONEY", "9"},
                                         {"prefs", "delete-all", "--yes"},
                                         {"world", "play", "--seed", "1", "--width", "1", "--height", "1", "--seconds",
                                          "1", "--data-dir", data.string()}}) {
    test::ProcessResult r = Tool(write);
    EXPECT_EQ(r.status, 1) << write[1];
    EXPECT_EQ(r.err, "blockhaven-tool: Blockhaven is running with this data folder; quit it first\n") << write[1];
  }
  test::ProcessResult read = Tool({"prefs", "get", "MONEY"});
  EXPECT_EQ(read.status, 0) << read.err;
  EXPECT_EQ(read.out, "5\n");
  EXPECT_FALSE(fs::exists(data / "general.data"));

  running.Release();
  EXPECT_EQ(Tool({"prefs", "set", "MONEY", "9"}).status, 0);
  test::ProcessResult alone = Game({"--scene", "Title", "--quit-after", "0.2"});
  EXPECT_EQ(alone.status, 0) << alone.err;
}

// A data folder that is a file: one clear line (not also an unreadable save
// that does not exist), progress kept for the run only, and no success.
TEST_F(DataFolderTest, AFolderThatIsAFileIsSaidOnceAndTheRunFails) {
  std::ofstream(data) << "not a folder";
  test::ProcessResult r = Game({"--scene", "Title", "--quit-after", "0.5"});
  EXPECT_EQ(r.status, 1);
  size_t mentions = 0;
  for (size_t at = r.err.find(data.string()); at != std::string::npos; at = r.err.find(data.string(), at + 1))
    ++mentions;
  EXPECT_NE(r.err.find("[error] data folder " + data.string() + " cannot be made: Not a directory"), std::string::npos)
      << r.err;
  EXPECT_EQ(r.err.find("unreadable"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("Preference store"), std::string::npos) << r.err;
  EXPECT_EQ(mentions, 2u) << "the error and the start line that names the folder\n" << r.err;
}

// A world that cannot be saved at quit asks Retry or quit; a headless run (no
// one to answer) ends with status 1 instead of 0.
TEST_F(DataFolderTest, AWorldThatCannotBeSavedAtQuitFailsAHeadlessRun) {
  fs::create_directories(data);
  test::ProcessResult r =
      test::RunShell("trap '' XFSZ; ulimit -f 400; exec '" + kGame.string() +
                     "' --headless --host none --scene World --quit-after 6 --data-dir '" + data.string() + "'");
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("\nFailed to serialize world data. Reason: cannot write"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("[error] Failed to serialize"), std::string::npos) << "a plain line\n" << r.err;
  EXPECT_NE(r.err.find("[error] quit with \"Your world could not be saved\" unanswered"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(data / "general.data"));
}

}  // namespace
}  // namespace bh
