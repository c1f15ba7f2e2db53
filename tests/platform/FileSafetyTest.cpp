#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <fstream>
#include <iterator>
#include <set>
#include <thread>
#include <vector>

#include "platform/services/DataFolderLock.h"
#include "platform/services/FileSafety.h"
#include "support/TestSupport.h"

namespace bh {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, so a missing file shows up as a mismatch
// with the expected text.
std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is a temporary, so it is flushed and closed by the time the function returns and the
// next call sees the full text.
void WriteText(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// Sorted because directory iteration has no fixed order. Only file names are kept, so results
// compare with plain literals.
std::vector<fs::path> Entries(const fs::path& dir) {
  std::vector<fs::path> out;
  for (auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename());
  std::sort(out.begin(), out.end());
  return out;
}

// Two games saving into one folder used to share one temporary name: each
// truncated and wrote the other's file, and the live file could end up with
// one writer's head and the other's blocks.
TEST(FileSafety, WritersSavingAtOnceEachLandAWholeFile) {
  test::TempDir dir;
  const fs::path target = dir.path() / "general.data";
  constexpr int kWriters = 6;
  std::vector<std::string> contents;
  // A megabyte of one letter closed by the writer's digit. A file cut short, or made of parts from
  // two writers, equals none of the six.
  for (int i = 0; i < kWriters; ++i) contents.push_back(std::string(1 << 20, char('a' + i)) + std::to_string(i));
  // Sized before the threads start, so each writes its own element and needs no lock.
  std::vector<files::WriteOutcome> results(kWriters);
  for (int round = 0; round < 5; ++round) {
    std::vector<std::thread> writers;
    for (int i = 0; i < kWriters; ++i)
      writers.emplace_back([&, i] { results[i] = files::WriteAtomically(target, contents[i]); });
    for (auto& t : writers) t.join();
    for (int i = 0; i < kWriters; ++i) EXPECT_TRUE(results[i].ok) << results[i].error;
    const std::string landed = ReadText(target);
    EXPECT_NE(std::find(contents.begin(), contents.end(), landed), contents.end())
        << "the file holds a mixture of " << landed.size() << " bytes";
  }
  EXPECT_EQ(Entries(dir.path()), std::vector<fs::path>{"general.data"});  // no temporary left behind
}

// A name planted where the temporary file goes (a link to another file) is
// never written through.
TEST(FileSafety, ThePlantedTemporaryNameOfOldIsNotFollowed) {
  test::TempDir dir;
  const fs::path victim = dir.path() / "victim";
  WriteText(victim, "keep me");
  fs::create_symlink(victim, dir.path() / "general.data.tmp");
  ASSERT_TRUE(files::WriteAtomically(dir.path() / "general.data", std::string_view("new")));
  EXPECT_EQ(ReadText(victim), "keep me");
  EXPECT_EQ(ReadText(dir.path() / "general.data"), "new");
}

TEST(FileSafety, AFailedWriteLeavesTheOldFileAndNoTemporary) {
  test::TempDir dir;
  const fs::path target = dir.path() / "settings.cfg";
  WriteText(target, "old");
  files::WriteOutcome r;
  {
    // The disk fills up halfway through the new file.
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    // By default this signal ends the process when a write passes the size limit. Ignored, it lets
    // the write fail with EFBIG, which the code under test can report.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lim = old;
    // Only the soft limit is lowered. The hard limit stays, so the old value can be restored
    // without special rights.
    lim.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &lim);
    r = files::WriteAtomically(target, std::string(1 << 20, 'x'));
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
  }
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.errorNumber, EFBIG);
  // The temporary name is the target's path, then ".tmp-" and a further part that the test leaves
  // open.
  EXPECT_NE(r.error.find("cannot write " + target.string() + ".tmp-"), std::string::npos) << r.error;
  EXPECT_EQ(ReadText(target), "old");
  EXPECT_EQ(Entries(dir.path()), std::vector<fs::path>{"settings.cfg"});

  // A folder that is not there: nothing is made, and the reason names it.
  r = files::WriteAtomically(dir.path() / "missing" / "settings.cfg", std::string_view("new"));
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.errorNumber, ENOENT);
  EXPECT_NE(r.error.find("missing"), std::string::npos) << r.error;
}

TEST(FileSafety, KeptAsideFilesNeverReplaceOneAnother) {
  test::TempDir dir;
  const fs::path file = dir.path() / "prefs.sqlite";
  // A fixed time makes the three names collide on purpose. The first takes the plain stamp, and
  // the later ones get "-2" and "-3".
  const std::time_t when = 1766570400;  // 2025-12-24 10:00:00 UTC
  std::set<std::string> names;
  for (int i = 0; i < 3; ++i) {
    WriteText(file, "copy " + std::to_string(i));
    std::string error;
    // The file is moved, not copied, so every round has to write it again and nothing is left
    // under the old name at the end.
    auto kept = files::KeepAside(file, "corrupt", when, error);
    ASSERT_TRUE(kept) << error;
    EXPECT_EQ(ReadText(*kept), "copy " + std::to_string(i));
    names.insert(kept->filename().string());
  }
  EXPECT_EQ(names,
            (std::set<std::string>{"prefs.sqlite.corrupt-20251224-100000", "prefs.sqlite.corrupt-20251224-100000-2",
                                   "prefs.sqlite.corrupt-20251224-100000-3"}));
  EXPECT_FALSE(fs::exists(file));

  // A journal follows its file under the same name; a missing one is fine.
  WriteText(file, "db");
  WriteText(file.string() + "-journal", "journal");
  std::string error;
  auto kept = files::KeepAside(file, "corrupt", when, error);
  ASSERT_TRUE(kept) << error;
  EXPECT_TRUE(files::KeepCompanionAside(file.string() + "-journal", *kept, "-journal", error)) << error;
  // No such file was written, and having nothing to move still counts as success.
  EXPECT_TRUE(files::KeepCompanionAside(file.string() + "-wal", *kept, "-wal", error)) << error;
  EXPECT_EQ(ReadText(kept->string() + "-journal"), "journal");

  EXPECT_FALSE(files::KeepAside(dir.path() / "missing", "corrupt", when, error));
  EXPECT_NE(error.find("missing"), std::string::npos) << error;
}

// What can be planted at a name the game opens: only a regular file is ever
// opened, the open never waits (a FIFO used to hang the start), and a link
// is refused where links must not be followed.
TEST(FileSafety, OnlyARegularFileIsOpenedAndNothingWaits) {
  test::TempDir dir;
  const fs::path file = dir.path() / "regular", fifo = dir.path() / "fifo", folder = dir.path() / "folder",
                 link = dir.path() / "link";
  WriteText(file, "content");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  fs::create_directory(folder);
  fs::create_symlink(file, link);
  struct Case {
    fs::path path;
    int flags;
    bool followLinks;
    bool opens;
    const char* says;
  };
  const Case cases[] = {
      {file, O_RDONLY, true, true, ""},
      {file, O_RDWR, false, true, ""},
      {link, O_RDONLY, true, true, ""},
      {link, O_RDONLY, false, false, "is a symbolic link"},
      {link, O_RDWR | O_CREAT, false, false, "is a symbolic link"},
      {fifo, O_RDONLY, true, false, "is not a regular file"},
      {fifo, O_RDWR, false, false, "is not a regular file"},
      {folder, O_RDONLY, true, false, "is not a regular file"},
      {dir.path() / "missing", O_RDONLY, true, false, "cannot open"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.filename().string() + " flags " + std::to_string(c.flags));
    std::string error;
    bool missing = true;
    int fd = files::OpenRegularFile(c.path, c.flags, error, &missing, c.followLinks);
    EXPECT_EQ(fd >= 0, c.opens) << error;
    EXPECT_EQ(missing, c.path.filename() == "missing");
    if (fd >= 0) {
      // Blocking again, and reading what is there.
      EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
      std::string got;
      EXPECT_TRUE(files::ReadUpTo(fd, 100, got));
      EXPECT_EQ(got, "content");
      ::close(fd);
    } else {
      EXPECT_NE(error.find(c.says), std::string::npos) << error;
      EXPECT_NE(error.find(c.path.string()), std::string::npos) << error;
    }
  }
  EXPECT_EQ(ReadText(file), "content");
}

TEST(FileSafety, ReadingUpToACapSaysWhetherMoreWasThere) {
  test::TempDir dir;
  WriteText(dir.path() / "f", "0123456789");
  for (size_t cap : {size_t(3), size_t(10), size_t(11)}) {
    std::string error, got;
    int fd = files::OpenRegularFile(dir.path() / "f", O_RDONLY, error);
    ASSERT_GE(fd, 0) << error;
    bool cut = false;
    EXPECT_TRUE(files::ReadUpTo(fd, cap, got, &cut));
    ::close(fd);
    EXPECT_EQ(got, std::string("0123456789").substr(0, cap));
    EXPECT_EQ(cut, cap < 10);
  }
}

// A player who made a file private keeps it private across saves.
TEST(FileSafety, AReplacedFileKeepsItsPermissionBits) {
  test::TempDir dir;
  const fs::path target = dir.path() / "general.data";
  for (mode_t mode : {0600, 0640, 0644, 0400}) {
    WriteText(target, "old");
    ASSERT_EQ(::chmod(target.c_str(), mode), 0);
    ASSERT_TRUE(files::WriteAtomically(target, std::string_view("new")));
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode);
    EXPECT_EQ(ReadText(target), "new");
    ::chmod(target.c_str(), 0644);
  }
  // A new file gets the usual bits.
  fs::remove(target);
  ASSERT_TRUE(files::WriteAtomically(target, std::string_view("first")));
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(st.st_mode & 07777, 0644 & ~mask);
}

// Each kill during a save left a whole world's temporary behind, for ever.
TEST(FileSafety, StaleTemporariesOfOurNamingAreRemovedAndNothingElse) {
  test::TempDir dir;
  const fs::path world = dir.path() / "worlds" / "world-1";
  fs::create_directories(world / "deeper" / "still");
  const std::time_t start = std::time(nullptr);
  struct Case {
    fs::path path;
    bool old;
    bool removed;
  };
  const Case cases[] = {
      {dir.path() / "general.data.tmp-0a1b2c3d4e", true, true},
      {dir.path() / "settings.cfg.tmp-zzzzzzzzzz", true, true},
      {world / "general.data.tmp-abcdefghij", true, true},
      {dir.path() / "general.data.tmp-0a1b2c3d4f", false, false},  // a save going on now
      {dir.path() / "general.data.tmp-0A1B2C3D4E", true, false},   // not our alphabet
      {dir.path() / "general.data.tmp-0a1b2c3d4", true, false},    // too short
      {dir.path() / "general.data.tmp-0a1b2c3d4e5", true, false},  // too long
      {dir.path() / ".tmp-0a1b2c3d4e", true, false},               // no name before it
      {dir.path() / "general.data", true, false},
      {dir.path() / "general.data.unreadable-20250101-000000", true, false},
      {world / "deeper" / "still" / "general.data.tmp-abcdefghij", true, false},  // past the depth
  };
  for (const Case& c : cases) {
    WriteText(c.path, "x");
    const std::time_t when = c.old ? start - 3600 : start + 5;
    const timespec times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, c.path.c_str(), times, 0), 0);
  }
  // Something else by that name is not ours.
  fs::create_directory(dir.path() / "kept.tmp-aaaaaaaaaa");
  EXPECT_EQ(files::RemoveStaleTemporaries(dir.path(), start, 2), 3);
  for (const Case& c : cases) EXPECT_EQ(fs::exists(c.path), !c.removed) << c.path;
  EXPECT_TRUE(fs::is_directory(dir.path() / "kept.tmp-aaaaaaaaaa"));
}

TEST(DataFolderLock, OneHolderAtATimeAndFreeAgainWhenReleased) {
  test::TempDir dir;
  DataFolderLock first = DataFolderLock::Acquire(dir.path());
  ASSERT_TRUE(first.held()) << first.error();
  // Both attempts come from the same process, so the lock has to refuse a second holder even
  // there.
  DataFolderLock second = DataFolderLock::Acquire(dir.path());
  EXPECT_EQ(second.state(), DataFolderLock::State::Busy);
  first.Release();
  DataFolderLock third = DataFolderLock::Acquire(dir.path());
  EXPECT_TRUE(third.held()) << third.error();

  // A path that is a regular file cannot serve as the folder. That is reported as Failed with a
  // reason, kept apart from Busy, which means that another holder exists.
  WriteText(dir.path() / "file", "");
  DataFolderLock inFile = DataFolderLock::Acquire(dir.path() / "file");
  EXPECT_EQ(inFile.state(), DataFolderLock::State::Failed);
  EXPECT_FALSE(inFile.error().empty());
}

// The lock name was opened read-write only, and callers stopped only on
// "busy": a lock file not ours to write let a second game run beside us.
TEST(DataFolderLock, AnyOpenableLockFileIsLockedAndAnythingElseRefused) {
  struct Case {
    const char* plant;  // what is at the lock's name
    DataFolderLock::State state;
    const char* says;
  };
  const Case cases[] = {
      {"nothing", DataFolderLock::State::Held, ""},
      {"read-only file", DataFolderLock::State::Held, ""},
      {"folder", DataFolderLock::State::Failed, "is not a regular file"},
      {"fifo", DataFolderLock::State::Failed, "is not a regular file"},
      {"symlink", DataFolderLock::State::Failed, "is a symbolic link"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.plant);
    test::TempDir dir;
    const fs::path lock = dir.path() / DataFolderLock::kFileName, target = dir.path() / "target";
    const std::string plant = c.plant;
    if (plant == "read-only file") {
      WriteText(lock, "");
      ::chmod(lock.c_str(), 0444);
    } else if (plant == "folder") {
      fs::create_directory(lock);
    } else if (plant == "fifo") {
      ASSERT_EQ(::mkfifo(lock.c_str(), 0644), 0);
    } else if (plant == "symlink") {
      fs::create_symlink(target, lock);
    }
    DataFolderLock held = DataFolderLock::Acquire(dir.path());
    EXPECT_EQ(held.state(), c.state) << held.error();
    EXPECT_NE(held.error().find(c.says), std::string::npos) << held.error();
    // The link's target is never made.
    EXPECT_FALSE(fs::exists(target));
    if (held.held()) {
      EXPECT_EQ(DataFolderLock::Acquire(dir.path()).state(), DataFolderLock::State::Busy);
    }
  }
}

}  // namespace
}  // namespace bh
