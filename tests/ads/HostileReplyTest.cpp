// Hostile switch replies against the real executables: the tool and the game
// fetch over HTTPS from a local server with its own CA, passed by --ca-bundle.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "HttpsTestServer.h"
#include "platform/core/TextSafety.h"
#include "support/Process.h"
#include "support/TestSupport.h"

namespace bh {
namespace {

namespace fs = std::filesystem;

const fs::path kGame = fs::path(BH_BINARY_DIR) / "src/app/blockhaven";
const fs::path kTool = fs::path(BH_BINARY_DIR) / "src/app/blockhaven-tool";

class HostileReplyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping in SetUp means the test body never runs, so no server or process is started for an
    // executable that was not built.
    if (!fs::exists(kGame) || !fs::exists(kTool)) GTEST_SKIP() << "the game or the tool is not part of this build";
  }
  // A server that answers the game's own switch id as `as` does.
  bool Serve(const std::string& as) {
    ::setenv("BH_TEST_SWITCH_AS", ("18426=" + as).c_str(), 1);
    std::string why;
    // The id mapping sits in the environment only while Start runs. It is removed before the
    // result is checked, so the tool and the game launched later do not inherit it from the test
    // process.
    const bool ok = server.Start(dir.path(), &why);
    ::unsetenv("BH_TEST_SWITCH_AS");
    if (!ok) ADD_FAILURE() << "no local HTTPS server: " << why;
    return ok;
  }
  std::vector<std::string> Web() const {
    return {"--switch-host", server.HostPort(), "--ca-bundle", server.caFile(), "--set", "web.timeoutSeconds=10"};
  }
  test::TempDir dir;
  test::HttpsTestServer server;
};

TEST_F(HostileReplyTest, TheToolSurvivesEveryReply) {
  // Mapping 18426 to itself keeps its ordinary answer; the reply under test is chosen by the id on
  // the tool's command line.
  ASSERT_TRUE(Serve("18426"));
  struct Case {
    const char* id;
    int status;
    const char* says;  // in the tool's standard error
  };
  // The exit status follows whether a record came out, not whether an error was printed. Both
  // nested replies report the depth limit, but "nestedarray" spoils just is_in_time, which falls
  // back to 0, so the tool still exits with 0.
  const Case cases[] = {
      {"good", 0, ""},
      {"nested", 1, "switch reply is nested deeper than 64 levels"},
      {"nestedarray", 0, "switch reply is nested deeper than 64 levels"},
      {"badutf8", 1, "\\xFF\\xFE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    std::vector<std::string> argv = {kTool.string(), "--data-dir", (dir.path() / "data").string(),
                                     "ads",          "switch",     c.id};
    for (const std::string& a : Web()) argv.push_back(a);
    test::ProcessResult r = test::RunProcess(argv);
    EXPECT_EQ(r.status, c.status) << r.err.substr(0, 400);
    // An empty string is found at position 0, so the "good" case passes this check whatever was
    // printed.
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err.substr(0, 400);
    // The "badutf8" case expects its bytes spelled out as backslash escapes; raw 0xFF or 0xFE
    // would make the output invalid UTF-8.
    EXPECT_TRUE(text::IsValidUtf8(r.err));
  }
}

TEST_F(HostileReplyTest, TheGameSurvivesANestedReplyToItsOwnSwitch) {
  ASSERT_TRUE(Serve("nested"));
  std::vector<std::string> argv = {
      kGame.string(), "--headless", "--host",       "none", "--data-dir", (dir.path() / "data").string(),
      "--scene",      "Title",      "--quit-after", "4"};
  for (const std::string& a : Web()) argv.push_back(a);
  test::ProcessResult r = test::RunProcess(argv);
  EXPECT_EQ(r.status, 0) << r.err.substr(0, 400);
  EXPECT_NE(r.err.find("[error] OAControl: switch reply is nested deeper than 64 levels"), std::string::npos)
      << r.err.substr(0, 400);
  // The reply is still logged whole, as received.
  std::string reply = "{\"data\":{\"id\":";
  // Each level opens with 5 bytes and closes with 1, so 80000 levels take about 480000 bytes. That
  // stays under the 1048576-byte reply limit, so the depth check is what stops it.
  for (int i = 0; i < 80000; ++i) reply += "{\"a\":";
  reply += "1" + std::string(80000, '}') + ",\"is_free\":0,\"interval\":1,\"is_in_time\":1}}";
  EXPECT_NE(r.err.find("\n" + reply + "\n"), std::string::npos);
}

}  // namespace
}  // namespace bh
