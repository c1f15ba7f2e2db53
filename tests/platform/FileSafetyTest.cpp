#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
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

std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteText(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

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
  for (int i = 0; i < kWriters; ++i) contents.push_back(std::string(1 << 20, char('a' + i)) + std::to_string(i));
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
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lim = old;
    lim.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &lim);
    r = files::WriteAtomically(target, std::string(1 << 20, 'x'));
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
  }
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.errorNumber, EFBIG);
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
  const std::time_t when = 1766570400;  // 2025-12-24 10:00:00 UTC
  std::set<std::string> names;
  for (int i = 0; i < 3; ++i) {
    WriteText(file, "copy " + std::to_string(i));
    std::string error;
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
  EXPECT_TRUE(files::KeepCompanionAside(file.string() + "-wal", *kept, "-wal", error)) << error;
  EXPECT_EQ(ReadText(kept->string() + "-journal"), "journal");

  EXPECT_FALSE(files::KeepAside(dir.path() / "missing", "corrupt", when, error));
  EXPECT_NE(error.find("missing"), std::string::npos) << error;
}

TEST(DataFolderLock, OneHolderAtATimeAndFreeAgainWhenReleased) {
  test::TempDir dir;
  DataFolderLock first = DataFolderLock::Acquire(dir.path());
  ASSERT_TRUE(first.held()) << first.error();
  DataFolderLock second = DataFolderLock::Acquire(dir.path());
  EXPECT_EQ(second.state(), DataFolderLock::State::Busy);
  first.Release();
  DataFolderLock third = DataFolderLock::Acquire(dir.path());
  EXPECT_TRUE(third.held()) << third.error();

  WriteText(dir.path() / "file", "");
  DataFolderLock inFile = DataFolderLock::Acquire(dir.path() / "file");
  EXPECT_EQ(inFile.state(), DataFolderLock::State::Failed);
  EXPECT_FALSE(inFile.error().empty());
}

}  // namespace
}  // namespace bh
