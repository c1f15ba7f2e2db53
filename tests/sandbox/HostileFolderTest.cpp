// What an unlucky user or an attacker leaves in a data folder, against the
// real game and tool: things other than files at the names the game opens,
// a lock file that is not ours to write, a folder nobody here can write,
// temporaries of killed saves, and the tool writing into a running game's
// folder. Runs under another uid go through setpriv: tests run as root, for
// whom permissions check nothing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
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
constexpr const char* kNobody = "65534";

void WriteText(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

enum class Plant { Fifo, Folder, Symlink };

void PlantAt(const fs::path& at, Plant what, const fs::path& linkTarget) {
  switch (what) {
    case Plant::Fifo:
      ASSERT_EQ(::mkfifo(at.c_str(), 0644), 0);
      break;
    case Plant::Folder:
      fs::create_directory(at);
      break;
    case Plant::Symlink:
      fs::create_symlink(linkTarget, at);
      break;
  }
}

class HostileFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(kGame) || !fs::exists(kTool)) GTEST_SKIP() << "the game or the tool is not part of this build";
    fs::create_directories(data);
  }
  // Every run is bounded: a start that hangs fails the case instead of the
  // whole test run.
  static std::vector<std::string> Bounded(std::vector<std::string> argv, const char* uid = nullptr) {
    std::vector<std::string> out = {"timeout", "-k", "5", "60"};
    if (uid)
      out.insert(out.end(),
                 {"setpriv", std::string("--reuid=") + uid, std::string("--regid=") + uid, "--clear-groups"});
    out.insert(out.end(), argv.begin(), argv.end());
    return out;
  }
  test::ProcessResult Game(const std::string& scene, const char* uid = nullptr, const fs::path& folder = {}) {
    return test::RunProcess(
        Bounded({kGame.string(), "--headless", "--host", "none", "--data-dir",
                 (folder.empty() ? data : folder).string(), "--scene", scene, "--quit-after", "0.5"},
                uid));
  }
  test::ProcessResult Tool(std::vector<std::string> args, const char* uid = nullptr) {
    args.insert(args.begin(), {kTool.string(), "--data-dir", data.string()});
    return test::RunProcess(Bounded(args, uid));
  }
  // The folder (and the way to it) open to the other uid.
  void OpenToNobody(bool writable) {
    for (fs::path p = data; p != dir.path().parent_path(); p = p.parent_path()) ::chmod(p.c_str(), 0755);
    if (writable) ::chmod(data.c_str(), 0777);
  }
  test::TempDir dir;
  fs::path data = dir.path() / "data";
  fs::path outside = dir.path() / "outside";
};

// A FIFO at a name used to hang the start with no window (a blocking open
// before any check); a folder at settings.cfg was read as empty without a
// word; links at the lock and the store were followed and written through.
TEST_F(HostileFolderTest, OnlyRegularFilesAreOpenedAtTheGamesNames) {
  struct Case {
    const char* name;
    Plant plant;
    const char* scene;
    int status;
    const char* says;  // on standard error
  };
  const Case cases[] = {
      {"settings.cfg", Plant::Fifo, "Title", 0, "settings.cfg is not a regular file; using the defaults"},
      {"settings.cfg", Plant::Folder, "Title", 0, "is not a regular file; using the defaults"},
      {"prefs.sqlite", Plant::Fifo, "Title", 1, "prefs.sqlite is not a regular file"},
      {"prefs.sqlite", Plant::Folder, "Title", 1, "prefs.sqlite is a folder"},
      {"prefs.sqlite", Plant::Symlink, "Title", 1, "prefs.sqlite is a symbolic link"},
      {"general.data", Plant::Fifo, "World", 0, "general.data is not a regular file"},
      {"general.data", Plant::Folder, "World", 0, "general.data is not a regular file"},
      {"blockhaven.lock", Plant::Fifo, "Title", 1, "cannot lock its data folder"},
      {"blockhaven.lock", Plant::Folder, "Title", 1, "blockhaven.lock is not a regular file"},
      {"blockhaven.lock", Plant::Symlink, "Title", 1, "blockhaven.lock is a symbolic link"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(int(c.plant)));
    fs::remove_all(data);
    fs::remove_all(outside);
    fs::create_directories(data);
    PlantAt(data / c.name, c.plant, outside);
    test::ProcessResult r = Game(c.scene);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_TRUE(Has(r.err, c.says)) << r.err;
    // Nothing is made where a planted link points.
    EXPECT_FALSE(fs::exists(outside));
    if (c.plant == Plant::Fifo && std::string(c.name) != "general.data") {
      EXPECT_TRUE(fs::is_fifo(data / c.name));
    }
  }
  // The tool reads the same way: `world info` on a FIFO answers at once.
  fs::remove_all(data);
  fs::create_directories(data);
  PlantAt(data / "general.data", Plant::Fifo, outside);
  test::ProcessResult info = Tool({"world", "info", (data / "general.data").string()});
  EXPECT_EQ(info.status, 1) << info.err;
  EXPECT_TRUE(Has(info.err, "is not a regular file")) << info.err;
}

// A lock file left by another user's run (sudo) could not be opened
// read-write, and then nothing was locked at all: a second game and the
// tool's writes ran beside the first game.
TEST_F(HostileFolderTest, ALockFileOfAnotherUserStillLocks) {
  WriteText(data / DataFolderLock::kFileName, "");
  ::chmod((data / DataFolderLock::kFileName).c_str(), 0644);  // root's, read-only to the others
  OpenToNobody(true);
  {
    DataFolderLock running = DataFolderLock::Acquire(data);  // the first game
    ASSERT_TRUE(running.held()) << running.error();
    test::ProcessResult second = Game("Title", kNobody);
    EXPECT_EQ(second.status, 1) << second.err;
    EXPECT_TRUE(Has(second.err, "already running with the data folder")) << second.err;
    test::ProcessResult set = Tool({"prefs", "set", "MONEY", "9"}, kNobody);
    EXPECT_EQ(set.status, 1) << set.err;
    EXPECT_TRUE(Has(set.err, "Blockhaven is running with this data folder")) << set.err;
    EXPECT_FALSE(fs::exists(data / "prefs.sqlite"));
  }
  // Once the first has gone, the other user's game runs there as usual.
  test::ProcessResult alone = Game("Title", kNobody);
  EXPECT_EQ(alone.status, 0) << alone.err;
}

// Nobody here can write the folder: the game plays on, saving nothing, and
// says why; the tool's writes fail on their own.
TEST_F(HostileFolderTest, AFolderNobodyHereCanWriteRunsWithoutSaving) {
  OpenToNobody(false);
  test::ProcessResult r = Game("World", kNobody);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_TRUE(Has(r.err, "[error] data folder " + data.string() + " cannot be written: Permission denied")) << r.err;
  // One cause, one word: no failed save, no store that cannot open.
  EXPECT_FALSE(Has(r.err, "Failed to serialize")) << r.err;
  EXPECT_FALSE(Has(r.err, "Preference store")) << r.err;
  EXPECT_FALSE(Has(r.err, "unanswered")) << r.err;
  EXPECT_TRUE(fs::is_empty(data));
  test::ProcessResult set = Tool({"prefs", "set", "MONEY", "9"}, kNobody);
  EXPECT_EQ(set.status, 1) << set.err;
  EXPECT_TRUE(fs::is_empty(data));
}

// The store used to fail with one log line, no notice, and a headless exit 0.
TEST_F(HostileFolderTest, AStoreThatCannotOpenFailsTheRun) {
  // Past SQLite's longest path, while the folder itself is fine.
  fs::path deep = data;
  while (deep.string().size() < 600) deep /= std::string(60, 'd');
  fs::create_directories(deep);
  test::ProcessResult r = Game("Title", nullptr, deep);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_TRUE(Has(r.err, "Preference store: cannot open")) << r.err;
}

TEST_F(HostileFolderTest, AFolderThatIsAFileIsSaidOnceEvenWithAWorld) {
  fs::remove_all(data);
  WriteText(data, "not a folder");
  test::ProcessResult r = Game("World");
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_TRUE(Has(r.err, "cannot be made: Not a directory")) << r.err;
  EXPECT_FALSE(Has(r.err, "Failed to serialize")) << r.err;
  EXPECT_FALSE(Has(r.err, "Your world could not be saved")) << r.err;
}

// Each kill during a save left a whole world's temporary behind for good.
TEST_F(HostileFolderTest, TemporariesOfKilledSavesGoAtTheNextStart) {
  // A save killed for real: the game is stopped while it writes its world.
  test::ProcessResult killed =
      test::RunShell("'" + kGame.string() + "' --headless --host none --scene World --quit-after 30 --data-dir '" +
                     data.string() + "' 2>/dev/null & pid=$!; for i in $(seq 1 600); do ls '" + data.string() +
                     "' | grep -q 'general.data.tmp-' && break; sleep 0.02; done; kill -9 $pid; wait $pid; ls '" +
                     data.string() + "'");
  const fs::path planted = data / "worlds" / "general.data.tmp-0123456789";
  fs::create_directories(planted.parent_path());
  WriteText(planted, std::string(4096, 'x'));
  const std::time_t hourAgo = std::time(nullptr) - 3600;
  const timespec times[2] = {{hourAgo, 0}, {hourAgo, 0}};
  ::utimensat(AT_FDCWD, planted.c_str(), times, 0);
  ::sleep(1);  // the killed run's temporary is older than the next start
  test::ProcessResult r = Game("Title");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(Has(r.err, "data folder: removed")) << r.err;
  for (auto& e : fs::recursive_directory_iterator(data))
    EXPECT_FALSE(Has(e.path().filename().string(), ".tmp-")) << e.path() << "\n" << killed.out;
}

// `world gen` used to replace a running game's world and make its scratch
// folder inside that game's folder.
TEST_F(HostileFolderTest, WorldGenLeavesARunningGamesFolderAlone) {
  WriteText(data / "general.data", "the running game's world");
  {
    DataFolderLock running = DataFolderLock::Acquire(data);
    ASSERT_TRUE(running.held()) << running.error();
    test::ProcessResult r = Tool(
        {"world", "gen", "--seed", "1", "--width", "1", "--height", "1", "--out", (data / "general.data").string()});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_TRUE(Has(r.err, "Blockhaven is running with this data folder")) << r.err;
    std::ifstream in(data / "general.data");
    std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, "the running game's world");
  }
  // Free, it writes the world and nothing else of its own there.
  test::ProcessResult r =
      Tool({"world", "gen", "--seed", "1", "--width", "1", "--height", "1", "--out", (data / "general.data").string()});
  EXPECT_EQ(r.status, 0) << r.err;
  for (auto& e : fs::directory_iterator(data)) {
    const std::string name = e.path().filename().string();
    EXPECT_TRUE(name == "general.data" || name == DataFolderLock::kFileName) << name;
  }
  EXPECT_GT(fs::file_size(data / "general.data"), 1000u);
}

}  // namespace
}  // namespace bh
