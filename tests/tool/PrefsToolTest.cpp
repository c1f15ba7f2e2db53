/*
 * Runs the built blockhaven-tool as a separate process on its prefs commands and checks exit
 * status, standard output and standard error. Each test owns a temporary data folder, and the
 * calls within a test share the store in it, so a value set by one process must reach the next
 * through the disk. Some tests also open that store inside the test process, through an Engine or
 * plain SQLite, to compare both views or to hold a lock. Status 1 is expected when a command fails
 * on the stored data or the codec's rules, and 2 when the command line itself is refused.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "platform/backends/sqlite/SqlitePreferenceStore.h"
#include "platform/engine/Engine.h"
#include "progress/PrefsCodec.h"
#include "progress/Statistic.h"
#include "support/Process.h"
#include "support/TestSupport.h"

namespace bh {
namespace {

// The starting status of -1 equals none of the exit codes expected here: 0, 1 and 2.
struct Result {
  int status = -1;
  std::string out;
  std::string err;
};

// googletest builds a new fixture object for each test, so every test starts with an empty data
// folder and leaves no keys for the next one.
class PrefsToolTest : public ::testing::Test {
 protected:
  // Runs blockhaven-tool --data-dir DIR ARGS... without a shell, so values
  // pass through untouched.
  Result Tool(std::vector<std::string> args) {
    // The program and its global option go in front of the command, so a test passes only the
    // words from "prefs" onwards.
    args.insert(args.begin(),
                {std::string(BH_BINARY_DIR) + "/src/app/blockhaven-tool", "--data-dir", dir.path().string()});
    const test::ProcessResult run = test::RunProcess(args);
    return {run.status, run.out, run.err};
  }
  test::TempDir dir;
};

TEST_F(PrefsToolTest, EveryKindSetsAndReadsBackAsJson) {
  struct Case {
    const char* kind;
    const char* value;
    const char* shown;
  };
  // The values sit at edges: the lowest 32-bit int, the highest 64-bit long, an empty array, an
  // empty string inside an array, and nine bools, one more than eight bits hold. Float kinds come
  // back with a decimal part and without spaces, so "[1, 2]" is shown as "[1.0,2.0]".
  const Case cases[] = {
      {"int", "-2147483648", "-2147483648"},
      {"float", "0.1", "0.1"},
      {"string", "\"中文 | 😀\"", "\"中文 | 😀\""},
      {"bool", "true", "true"},
      {"long", "-1", "-1"},
      {"long", "9223372036854775807", "9223372036854775807"},
      {"vector2", "[1, 2]", "[1.0,2.0]"},
      {"vector3", "[1,2,3.5]", "[1.0,2.0,3.5]"},
      {"quaternion", "[0,0,0,1]", "[0.0,0.0,0.0,1.0]"},
      {"color", "[1,0.5,0,1]", "[1.0,0.5,0.0,1.0]"},
      {"int-array", "[]", "[]"},
      {"int-array", "[1,-2,3]", "[1,-2,3]"},
      {"float-array", "[0.25,-1]", "[0.25,-1.0]"},
      {"bool-array", "[true,false,true,true,false,false,false,false,true]",
       "[true,false,true,true,false,false,false,false,true]"},
      {"string-array", "[\"ab\",\"\",\"c|d\",\"中文\"]", "[\"ab\",\"\",\"c|d\",\"中文\"]"},
      {"vector2-array", "[[1,2]]", "[[1.0,2.0]]"},
      {"vector3-array", "[[1,2,3],[4,5,6]]", "[[1.0,2.0,3.0],[4.0,5.0,6.0]]"},
      {"quaternion-array", "[[0,0,0,1]]", "[[0.0,0.0,0.0,1.0]]"},
      {"color-array", "[[1,1,1,1]]", "[[1.0,1.0,1.0,1.0]]"},
  };
  // All cases write the same key, so from the second case on a set also has to replace a value
  // left by an earlier one, often of another kind.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + c.value);
    Result set = Tool({"prefs", "set", "key", c.value, "--as", c.kind});
    EXPECT_EQ(set.status, 0) << set.err;
    Result get = Tool({"prefs", "get", "key", "--as", c.kind});
    EXPECT_EQ(get.status, 0) << get.err;
    EXPECT_EQ(get.out, std::string(c.shown) + "\n");
    EXPECT_EQ(get.err, "");
  }
  // int is the default kind.
  EXPECT_EQ(Tool({"prefs", "set", "MONEY", "5000"}).status, 0);
  EXPECT_EQ(Tool({"prefs", "get", "MONEY"}).out, "5000\n");
  // An absent key prints null, so it can be told from a stored zero or an empty array.
  EXPECT_EQ(Tool({"prefs", "get", "absent", "--as", "vector3"}).out, "null\n");
  EXPECT_EQ(Tool({"prefs", "get", "absent", "--as", "long"}).out, "null\n");
}

TEST_F(PrefsToolTest, TheToolAndTheGameSeeTheSameStore) {
  {
    Engine engine;
    engine.SetPreferenceStore(OpenSqlitePreferenceStore(dir.path(), engine.log));
    engine.BeginConstruction();
    // The test itself never sets MONEY, yet the list below expects it with value 0. It comes from
    // this construction step, which must therefore run after the store has been attached.
    engine.CreateObject("Statistic").AddComponent<Statistic>();
    engine.EndConstruction();
    PrefsCodec::SetVector3("currentCamPos", {1, 2, 3});
    Prefs().SetString("名字", "玩家");
  }  // closing the store commits the unsaved vector
  Result list = Tool({"prefs", "list"});
  EXPECT_EQ(list.status, 0) << list.err;
  EXPECT_NE(list.out.find("{\"key\":\"MONEY\",\"kind\":\"int\",\"value\":0}\n"), std::string::npos);
  // list shows a vector as the string it is stored as. Only a get with --as vector3 turns it back
  // into numbers, as checked below.
  EXPECT_NE(list.out.find("{\"key\":\"currentCamPos\",\"kind\":\"string\",\"value\":\"AAAAgD8AAABAAABAQA==\"}\n"),
            std::string::npos);
  EXPECT_NE(list.out.find("{\"key\":\"名字\",\"kind\":\"string\",\"value\":\"玩家\"}\n"), std::string::npos);
  // Each key takes one line, so counting newlines counts keys. Two of the 22 are the ones set by
  // name above.
  EXPECT_EQ(std::count(list.out.begin(), list.out.end(), '\n'), 22);
  EXPECT_EQ(Tool({"prefs", "get", "currentCamPos", "--as", "vector3"}).out, "[1.0,2.0,3.0]\n");

  EXPECT_EQ(Tool({"prefs", "set", "currentCamPos", "[-4,5,6]", "--as", "vector3"}).status, 0);
  EXPECT_EQ(Tool({"prefs", "set", "LEVEL", "3"}).status, 0);
  {
    // This engine constructs no objects, so both values can only come from what the tool wrote to
    // the store.
    Engine engine;
    engine.SetPreferenceStore(OpenSqlitePreferenceStore(dir.path(), engine.log));
    EXPECT_EQ(PrefsCodec::GetVector3("currentCamPos"), Vector3(-4, 5, 6));
    EXPECT_EQ(Prefs().GetInt("LEVEL"), 3);
  }
  // Erasing everything wants a yes: without a terminal to ask, --yes.
  Result unasked = Tool({"prefs", "delete-all"});
  EXPECT_EQ(unasked.status, 2);
  EXPECT_NE(unasked.err.find("--yes"), std::string::npos) << unasked.err;
  // Still 22 lines: the refused command removed nothing, and the two sets before it replaced keys
  // that were already there.
  const std::string kept = Tool({"prefs", "list"}).out;
  EXPECT_EQ(std::count(kept.begin(), kept.end(), '\n'), 22);
  Result erased = Tool({"prefs", "delete-all", "--yes"});
  EXPECT_EQ(erased.status, 0) << erased.err;
  EXPECT_EQ(erased.out, "removed 22 keys\n");
  EXPECT_EQ(Tool({"prefs", "list"}).out, "");
  // Erasing a store that is already empty reports zero keys.
  EXPECT_EQ(Tool({"prefs", "delete-all", "--yes"}).out, "removed 0 keys\n");
}

TEST_F(PrefsToolTest, AStoreThatCannotBeReadFailsInsteadOfLookingEmpty) {
  ASSERT_EQ(Tool({"prefs", "set", "MONEY", "5000"}).status, 0);
  sqlite3* holder = nullptr;
  // The set above has already created the file, so this second connection locks a store that holds
  // a real value. The lock lasts until the COMMIT below, and every tool call in between has to
  // fail.
  ASSERT_EQ(sqlite3_open((dir.path() / SqlitePreferenceStore::kFileName).c_str(), &holder), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  for (std::vector<std::string> args : {std::vector<std::string>{"prefs", "get", "MONEY"}, {"prefs", "list"}}) {
    Result r = Tool(args);
    EXPECT_EQ(r.status, 1) << args[1];
    EXPECT_EQ(r.out, "") << args[1];
    EXPECT_NE(r.err.find("cannot read"), std::string::npos) << r.err;
  }
  EXPECT_EQ(Tool({"prefs", "set", "MONEY", "1"}).status, 1);
  // Ending the transaction releases the lock. The read after it must find 5000, which shows that
  // the failed set changed nothing.
  sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(holder);
  EXPECT_EQ(Tool({"prefs", "get", "MONEY"}).out, "5000\n");
}

TEST_F(PrefsToolTest, CodecErrorsGoToStandardErrorWithTheirTexts) {
  ASSERT_EQ(Tool({"prefs", "set", "names", "[\"keep\"]", "--as", "string-array"}).status, 0);
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  // The 256 characters are one more than the limit of 255. The last two cases read the stored
  // string array as another kind, which must be reported as corrupt.
  const Case cases[] = {
      {{"prefs", "set", "names", "[\"a\",null]", "--as", "string-array"},
       "Can't save null entries in the string array when setting names\n"},
      {{"prefs", "set", "names", "[\"" + std::string(256, 'x') + "\"]", "--as", "string-array"},
       "Strings cannot be longer than 255 characters when setting names\n"},
      {{"prefs", "get", "names", "--as", "int-array"}, "Corrupt preference file for names\n"},
      {{"prefs", "get", "names", "--as", "bool-array"}, "Corrupt preference file for names\n"},
  };
  for (const Case& c : cases) {
    Result r = Tool(c.args);
    EXPECT_EQ(r.status, 1) << c.error;
    EXPECT_EQ(r.err, c.error);
  }
  // Both refused sets must leave the earlier array in place.
  EXPECT_EQ(Tool({"prefs", "get", "names", "--as", "string-array"}).out, "[\"keep\"]\n");
  ASSERT_EQ(Tool({"prefs", "set", "v", "[1,2,3]", "--as", "vector3"}).status, 0);
  // A stored vector read as an int array gets a message naming the kind asked for, not the
  // "Corrupt preference file" text that the string array gave above.
  Result wrongKind = Tool({"prefs", "get", "v", "--as", "int-array"});
  EXPECT_EQ(wrongKind.status, 1);
  EXPECT_EQ(wrongKind.err, "v is not a Int32 array\n");
  EXPECT_EQ(wrongKind.out, "[]\n");  // what the game would read
}

TEST_F(PrefsToolTest, UsageErrorsExitWithTwoAndWriteNothing) {
  // 2147483648 is one above the largest 32-bit int, and int is the kind used without --as.
  // 18446744073709551615 is likewise beyond the largest signed 64-bit value, 9223372036854775807.
  // Other cases have the wrong JSON type or two numbers where a vector3 needs three.
  const std::vector<std::vector<std::string>> cases = {
      {"prefs"},
      {"prefs", "frobnicate"},
      {"prefs", "get"},
      {"prefs", "get", "a", "b"},
      {"prefs", "get", "a", "--as"},
      {"prefs", "get", "a", "--as", "vector4"},
      {"prefs", "set", "a"},
      {"prefs", "set", "a", "abc", "--as", "string"},  // a text must be a JSON string
      {"prefs", "set", "a", "{", "--as", "int"},
      {"prefs", "set", "a", "1.5"},
      {"prefs", "set", "a", "2147483648"},
      {"prefs", "set", "a", "[1,2]", "--as", "vector3"},
      {"prefs", "set", "a", "[1,\"x\"]", "--as", "int-array"},
      {"prefs", "set", "a", "1", "--as", "bool"},
      {"prefs", "set", "a", "18446744073709551615", "--as", "long"},
      {"prefs", "list", "--verbose"},
  };
  for (const auto& args : cases) {
    Result r = Tool(args);
    EXPECT_EQ(r.status, 2) << testing::PrintToString(args);
    EXPECT_FALSE(r.err.empty());
  }
  // The store started empty, so an empty list proves that none of the refused sets left a key
  // behind.
  EXPECT_EQ(Tool({"prefs", "list"}).out, "");
}

}  // namespace
}  // namespace bh
