/*
 * Checks the SQLite preference store on real files: when values reach the disk, what becomes of a
 * file that is no store, and how the store acts when its path cannot be used. The fixture hands
 * out stores that share one log and one clock, which the tests move by hand instead of waiting.
 * Values live in memory until a save, a tick after a minute, a close or the store's destruction
 * commits them, so the tests mostly look at the disk by opening a second store on the same path.
 * Where the store's own view is not enough, they read the raw bytes or use SQLite directly.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <regex>

#include "platform/backends/sqlite/SqlitePreferenceStore.h"
#include "platform/engine/Engine.h"
#include "progress/PrefsCodec.h"
#include "support/TestSupport.h"

namespace bh {
namespace {

namespace fs = std::filesystem;

class SqliteStoreTest : public ::testing::Test {
 protected:
  fs::path File() const { return dir.path() / "prefs.sqlite"; }
  std::unique_ptr<SqlitePreferenceStore> OpenStore() {
    // The clock reads the fixture's `now` at each call, so adding to `now` ages every store opened
    // here, even one already running.
    return std::make_unique<SqlitePreferenceStore>(File(), log, [this] { return now; });
  }
  // Matches by the start of the name, so a journal moved aside with its file is found as well.
  // Folder order is not fixed, hence the sort.
  std::vector<fs::path> AsideFiles() const {
    std::vector<fs::path> out;
    for (auto& e : fs::directory_iterator(dir.path()))
      if (e.path().filename().string().rfind("prefs.sqlite.corrupt-", 0) == 0) out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
  }
  bool ErrorMentions(const std::string& part) const {
    for (const LogLine& l : log.lines())
      if (l.level == LogLevel::Error && l.text.find(part) != std::string::npos) return true;
    return false;
  }
  void WriteFile(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }
  static std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  test::TempDir dir;
  Log log;
  double now = 1000;
};

TEST_F(SqliteStoreTest, SavedValuesSurviveAKilledProcessAndUnsavedOnesDoNot) {
  // The pipe orders the two processes: the parent's read waits for the child's byte, so the kill
  // cannot come before Save() has finished.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    Log childLog;
    auto store = OpenSqlitePreferenceStore(dir.path(), childLog);
    store->SetInt("MONEY", 5000);
    store->SetFloat("volume", 0.25f);
    store->SetString("名字", "玩家😀");
    store->Save();
    // Written after Save() and so still in memory only. SIGKILL runs no destructor, which would
    // otherwise commit these two.
    store->SetInt("unsaved", 1);
    store->SetInt("MONEY", 1);
    char c = 'x';
    // _exit leaves at once, without destructors or the test runner's own cleanup, which belong to
    // the parent.
    if (write(ready[1], &c, 1) != 1) _exit(3);
    for (;;) pause();
  }
  // The parent gives up its own writing end. If it kept it, a child that died early would leave
  // the read below waiting forever instead of returning 0.
  close(ready[1]);
  char c;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  close(ready[0]);
  ASSERT_EQ(kill(child, SIGKILL), 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // The child must have died by the signal. A normal exit would mean that it never reached its
  // endless wait.
  ASSERT_TRUE(WIFSIGNALED(status));

  auto store = OpenStore();
  EXPECT_EQ(store->GetInt("MONEY"), 5000);
  EXPECT_EQ(store->GetFloat("volume"), 0.25f);
  EXPECT_EQ(store->GetString("名字"), "玩家😀");
  EXPECT_FALSE(store->HasKey("unsaved"));
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(SqliteStoreTest, CloseAndDestructionCommitEveryKindDeletesIncluded) {
  {
    auto store = OpenStore();
    // These two are saved first so that the delete further down has a row on disk to remove, and
    // so that a neighbour can be seen to survive it.
    store->SetInt("gone", 1);
    store->SetInt("alsoGone", 1);
    store->Save();
    store->SetInt("i", INT32_MIN);
    // Values that a detour through text or a plain comparison could lose: negative zero, NaN and
    // the largest float. Below them come an empty key and two keys that differ in case alone.
    store->SetFloat("f", -0.0f);
    store->SetFloat("nan", std::nanf(""));
    store->SetFloat("big", 3.4028235e38f);
    store->SetString("s", "中文 text | with bar");
    store->SetString("", "empty key");
    store->SetString("Case", "upper");
    store->SetString("case", "lower");
    store->DeleteKey("gone");
    EXPECT_TRUE(store->HasUnsavedChanges());
    store->Close();
    EXPECT_FALSE(store->HasUnsavedChanges());
    // Writes after Close() stay visible and reach the file at destruction.
    store->SetInt("late", 7);
    EXPECT_EQ(store->GetInt("late"), 7);
  }
  auto store = OpenStore();
  EXPECT_FALSE(store->HasKey("gone"));
  EXPECT_EQ(store->GetInt("alsoGone"), 1);
  EXPECT_EQ(store->GetInt("i"), INT32_MIN);
  // Negative zero compares equal to zero, so the sign bit is asked for.
  EXPECT_TRUE(std::signbit(store->GetFloat("f")));
  EXPECT_TRUE(std::isnan(store->GetFloat("nan")));
  EXPECT_EQ(store->GetFloat("big"), 3.4028235e38f);
  EXPECT_EQ(store->GetString("s"), "中文 text | with bar");
  EXPECT_EQ(store->GetString(""), "empty key");
  EXPECT_EQ(store->GetString("Case"), "upper");
  EXPECT_EQ(store->GetString("case"), "lower");
  EXPECT_EQ(store->GetInt("late"), 7);
  // A read of another kind gives the default, as the in-memory store does.
  EXPECT_EQ(store->GetInt("s", 42), 42);
  std::vector<std::string> keys;
  for (auto& e : store->Entries()) keys.push_back(e.key);
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
  // Ten: alsoGone, i, f, nan, big, s, the empty key, Case, case and late. The deleted key is not
  // among them.
  EXPECT_EQ(keys.size(), 10u);

  // Clearing and writing again before one save must keep their order on disk: the old rows go and
  // "after" stays.
  store->DeleteAll();
  store->SetInt("after", 1);
  store->Save();
  store.reset();
  store = OpenStore();
  ASSERT_EQ(store->Entries().size(), 1u);
  EXPECT_EQ(store->GetInt("after"), 1);
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(SqliteStoreTest, AnUnsavedWriteReachesTheFileWithinAMinute) {
  auto store = OpenStore();
  // Opens a second store on the same file, which sees what is committed and nothing of the first
  // store's memory.
  auto onDisk = [&](const std::string& key) { return OpenStore()->HasKey(key); };
  store->SetInt("a", 1);
  now += 30;
  store->SetInt("b", 2);  // the minute runs from the first unsaved write
  now += 29.5;
  store->Tick(0);
  EXPECT_FALSE(onDisk("a"));
  // The first write came at 1000. The tick at 1059.5 is too early and this one, at 1060, is due.
  // It takes "b" along, though that was written just 30 seconds ago.
  now += 0.5;
  store->Tick(0);
  EXPECT_TRUE(onDisk("a"));
  EXPECT_TRUE(onDisk("b"));
  EXPECT_FALSE(store->HasUnsavedChanges());
  // A fresh write starts a fresh minute.
  store->SetInt("c", 3);
  now += 59;
  store->Tick(0);
  EXPECT_FALSE(onDisk("c"));
  // "c" was written at 1060, so 1119 is still too early and 1120 is due.
  now += 1;
  store->Tick(0);
  EXPECT_TRUE(onDisk("c"));
}

TEST_F(SqliteStoreTest, TheEngineTicksTheStoreAndTheCodecStoresUtf8) {
  {
    Engine engine;
    auto store = std::make_shared<SqlitePreferenceStore>(File(), engine.log, [this] { return now; });
    engine.SetPreferenceStore(store);
    std::vector<std::string> texts = {"中文", "😀", "plain", ""};
    // The codec is given no store or engine, so it must find the store that was just set on the
    // engine.
    ASSERT_TRUE(PrefsCodec::SetStringArray("names", texts));
    ASSERT_TRUE(PrefsCodec::SetVector3("currentCamPos", {1, 2, 3}));
    now += 61;
    // The step is 0.02 seconds of game time, but the store goes by its own clock, now 61 seconds
    // on, and commits during the engine's tick.
    engine.Step(0.02f);
    EXPECT_FALSE(store->HasUnsavedChanges());
  }
  Engine engine;
  engine.SetPreferenceStore(OpenStore());
  EXPECT_EQ(PrefsCodec::GetStringArray("names"), (std::vector<std::string>{"中文", "😀", "plain", ""}));
  EXPECT_EQ(PrefsCodec::GetVector3("currentCamPos"), Vector3(1, 2, 3));
  // The stored text is UTF-8 in the file itself.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(File().c_str(), &db), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = 'names'", -1, &st, nullptr);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  std::string raw(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
  // The texts are looked for as raw bytes, back to back, so an escaped or otherwise encoded form
  // would not match.
  EXPECT_NE(raw.find("中文😀plain"), std::string::npos);
  sqlite3_finalize(st);
  sqlite3_close(db);
}

// A file that is not a store we can read is moved aside, never deleted.
TEST_F(SqliteStoreTest, AnUnreadableFileIsMovedAsideAndAnEmptyStoreStarts) {
  struct Case {
    const char* name;
    std::function<void()> make;
  };
  std::string garbage(4096, '\0');
  // A fixed pattern, the same on every run: bytes 0, 1 and 2 are 7, 138 and 18. A SQLite file
  // starts with the text "SQLite format 3", so this cannot pass for one.
  for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<char>((i * 131 + 7) % 251);
  auto foreignTable = [this] {
    sqlite3* db = nullptr;
    sqlite3_open(File().c_str(), &db);
    // A valid database with a prefs table, but with the wrong columns. SQLite opens it without
    // complaint, so the store has to notice the table's shape.
    sqlite3_exec(db, "CREATE TABLE prefs(name TEXT, other TEXT); INSERT INTO prefs VALUES('x','y')", nullptr, nullptr,
                 nullptr);
    sqlite3_close(db);
  };
  auto damagedHeader = [this] {
    {
      // A log of its own keeps this helper's lines out of the count below, and the block's end
      // destroys the store, which commits the 200 entries before the file is read.
      Log quiet;
      SqlitePreferenceStore s(File(), quiet);
      for (int i = 0; i < 200; ++i) s.SetString("k" + std::to_string(i), std::string(100, 'v'));
    }
    std::string bytes = ReadFile(File());
    // SQLite's header is the first 100 bytes and stays whole, so the file still looks like a
    // database. From there on every 97th byte is inverted, which damages the pages.
    for (size_t i = 100; i < bytes.size(); i += 97) bytes[i] = static_cast<char>(~bytes[i]);
    WriteFile(File(), bytes);
  };
  const Case cases[] = {
      {"garbage", [&] { WriteFile(File(), garbage); }},
      {"text", [&] { WriteFile(File(), "MONEY=5000\n"); }},
      {"foreign table", foreignTable},
      {"damaged pages", damagedHeader},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (auto& p : AsideFiles()) fs::remove(p);
    fs::remove(File());
    c.make();
    // Taken before the store sees the file, to show later that the copy moved aside is the same
    // byte for byte.
    std::string original = ReadFile(File());
    log.Clear();
    {
      auto store = OpenStore();
      EXPECT_TRUE(store->Entries().empty());
      ASSERT_EQ(log.lines().size(), 1u);
      EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
      EXPECT_NE(log.lines()[0].text.find("is not a readable store"), std::string::npos) << log.lines()[0].text;
      auto aside = AsideFiles();
      ASSERT_EQ(aside.size(), 1u);
      EXPECT_TRUE(std::regex_match(aside[0].filename().string(), std::regex(R"(prefs\.sqlite\.corrupt-\d{8}-\d{6})")));
      // The message must name the copy, or the player would not know where the old data went.
      EXPECT_NE(log.lines()[0].text.find(aside[0].string()), std::string::npos);
      EXPECT_EQ(ReadFile(aside[0]), original);
      store->SetString("fresh", "新");
      store->Save();
    }
    EXPECT_EQ(OpenStore()->GetString("fresh"), "新");
    // Opening the new store adds no line: the problem is told once, and the replacement is
    // readable.
    EXPECT_EQ(log.lines().size(), 1u);
  }
}

TEST_F(SqliteStoreTest, MovingAsideNeverOverwritesAnEarlierCopyNorReplaysItsJournal) {
  WriteFile(File(), "first garbage, long enough to not be a database header at all");
  // Opening is enough to move the file aside. The reset drops the store again before the next file
  // is planted.
  OpenStore().reset();
  WriteFile(File(), "second garbage, long enough to not be a database header at all");
  // SQLite looks for a journal under the database's name plus "-journal". Left in place, this one
  // could be taken for the new database's own and be rolled back into it.
  WriteFile(dir.path() / "prefs.sqlite-journal", "a journal that belonged to the garbage");
  auto store = OpenStore();
  auto aside = AsideFiles();
  std::vector<std::string> contents;
  // Compared by content, because the names carry time stamps. The two moves follow so closely that
  // their stamps may be equal, which is when an earlier copy could be overwritten.
  for (auto& p : aside) contents.push_back(ReadFile(p));
  std::sort(contents.begin(), contents.end());
  ASSERT_EQ(contents.size(), 3u);  // two files and the journal beside the second
  EXPECT_EQ(contents[0], "a journal that belonged to the garbage");
  EXPECT_EQ(contents[1], "first garbage, long enough to not be a database header at all");
  EXPECT_EQ(contents[2], "second garbage, long enough to not be a database header at all");
  EXPECT_FALSE(fs::exists(dir.path() / "prefs.sqlite-journal"));
  store->SetInt("x", 1);
  store->Save();
  EXPECT_EQ(OpenStore()->GetInt("x"), 1);
}

TEST_F(SqliteStoreTest, RowsOfAnUnknownKindAreSkippedButKept) {
  // The temporary store dies at the end of this statement and commits the value on its way out.
  OpenStore()->SetInt("good", 1);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(File().c_str(), &db), SQLITE_OK);
  // Kind 9 stands for a row that this store does not know how to read, here with a one-byte blob
  // as its value.
  sqlite3_exec(db, "INSERT INTO prefs VALUES('future', 9, x'00')", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  {
    auto store = OpenStore();
    EXPECT_FALSE(store->HasKey("future"));
    EXPECT_EQ(store->GetInt("good"), 1);
    EXPECT_TRUE(log.ContainsError("Preference store: skipping entry \"future\" of unknown kind 9"));
    // Gives the store something to write when the block ends, so the unknown row has to survive a
    // real commit and not just a read.
    store->SetInt("other", 2);
  }
  ASSERT_EQ(sqlite3_open(File().c_str(), &db), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "SELECT count(*) FROM prefs WHERE key = 'future'", -1, &st, nullptr);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(st, 0), 1);
  sqlite3_finalize(st);
  sqlite3_close(db);
}

TEST_F(SqliteStoreTest, AFileThatCannotBeReadYetIsNeverWrittenOverWithThisRunsDefaults) {
  {
    auto store = OpenStore();
    store->SetInt("MONEY", 5000);
    store->SetInt("SOUL", 777);
  }
  // Another connection holds the file (the tool, a second game) for longer
  // than the store waits.
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open(File().c_str(), &holder), SQLITE_OK);
  // An exclusive transaction keeps the other connection from reading the file until the COMMIT
  // below.
  ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  {
    auto store = OpenStore();
    EXPECT_FALSE(store->loaded());
    EXPECT_TRUE(ErrorMentions("Preference store: cannot read"));
    EXPECT_TRUE(AsideFiles().empty()) << "a busy file is the player's, not a damaged one";
    // What a first start writes for keys it does not see.
    store->SetInt("MONEY", 0);
    store->SetInt("SOUL", 0);
    store->SetInt("fresh", 1);
    // Save() has to try the read again before it writes. It fails once more, so the zeros set
    // above stay in memory.
    store->Save();
    EXPECT_TRUE(ErrorMentions("still cannot read"));
    sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    // With the lock gone, the read succeeds and the two sides are merged: keys found in the file
    // keep the file's value, so MONEY is 5000 and not 0, and "fresh", which the file lacks, is
    // added.
    store->Save();
    EXPECT_TRUE(store->loaded());
    EXPECT_EQ(store->GetInt("MONEY"), 5000) << "the stored progress wins over the defaults";
    EXPECT_EQ(store->GetInt("fresh"), 1);
  }
  // The store above is closed by now, so this reads what its merge left on disk, SOUL included.
  auto reopened = OpenStore();
  EXPECT_EQ(reopened->GetInt("MONEY"), 5000);
  EXPECT_EQ(reopened->GetInt("SOUL"), 777);
  EXPECT_EQ(reopened->GetInt("fresh"), 1);
}

// A FIFO at the name hung the start (read before any check); a planted link
// had the database created and written at its target. Now nothing but a
// regular file is opened, the player is told, and nothing is written.
TEST_F(SqliteStoreTest, OnlyARegularFileIsEverOpenedAndTheProblemIsTold) {
  // Never created by the test, so the symbolic link points at nothing. If the file appears,
  // something followed the link and opened it.
  const fs::path target = dir.path() / "elsewhere.sqlite";
  struct Case {
    const char* plant;
    const char* says;
  };
  const Case cases[] = {
      {"fifo", "is not a regular file"}, {"folder", "is a folder"}, {"symlink", "is a symbolic link"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.plant);
    // remove_all copes with a folder as well as a FIFO, and for a symbolic link it removes the
    // link itself.
    fs::remove_all(File());
    fs::remove_all(target);
    log.Clear();
    const std::string plant = c.plant;
    if (plant == "fifo") {
      ASSERT_EQ(::mkfifo(File().c_str(), 0644), 0);
    } else if (plant == "folder") {
      fs::create_directory(File());
    } else {
      fs::create_symlink(target, File());
    }
    std::vector<std::string> told;
    {
      // The last argument receives the text meant for the player, which the test collects beside
      // the log.
      SqlitePreferenceStore store(
          File(), log, [this] { return now; }, [&](const std::string& text) { told.push_back(text); });
      EXPECT_FALSE(store.loaded());
      store.SetInt("MONEY", 5);
      store.Save();
      EXPECT_EQ(store.GetInt("MONEY"), 5);  // kept for the run
      // The value is still marked unsaved after Save(), so the store does not claim a write that
      // never took place.
      EXPECT_TRUE(store.HasUnsavedChanges());
    }
    EXPECT_TRUE(ErrorMentions("prefs.sqlite " + std::string(c.says)))
        << (log.lines().empty() ? "" : log.lines()[0].text);
    ASSERT_FALSE(told.empty());
    EXPECT_NE(told.front().find("cannot be saved"), std::string::npos) << told.front();
    EXPECT_FALSE(fs::exists(target));
    EXPECT_EQ(AsideFiles().size(), 0u);  // not the player's data, so not kept aside either
  }
}

// A store that cannot open (here: a path past SQLite's longest) is told to
// the player, not only logged.
TEST_F(SqliteStoreTest, AFailedSaveIsTold) {
  std::vector<std::string> told;
  // Three folders of 200 characters each, because file systems commonly limit a single name to 255
  // bytes while the whole path may be far longer.
  const fs::path deep = dir.path() / std::string(200, 'a') / std::string(200, 'b') / std::string(200, 'c');
  // The folders do exist, so a missing one cannot be the reason for the failure.
  fs::create_directories(deep);
  SqlitePreferenceStore store(
      deep / "prefs.sqlite", log, [this] { return now; }, [&](const std::string& text) { told.push_back(text); });
  store.SetInt("MONEY", 5);
  store.Save();
  // A failed save must leave the change pending.
  EXPECT_TRUE(store.HasUnsavedChanges());
  EXPECT_TRUE(ErrorMentions("Preference store: cannot open"));
  ASSERT_FALSE(told.empty());
  EXPECT_NE(told.front().find("cannot be opened"), std::string::npos) << told.front();
}

}  // namespace
}  // namespace bh
