// The command-line conventions of both executables: help on standard output
// with status 0, --version, and status 2 for a command line that cannot run.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "support/Process.h"
#include "support/TestSupport.h"

namespace bh {
namespace {

namespace fs = std::filesystem;

// Both paths point into the build tree, so the tests run the binaries of the same build, and those
// must exist before the tests start.
const fs::path kTool = fs::path(BH_BINARY_DIR) / "src/app/blockhaven-tool";
const fs::path kGame = fs::path(BH_BINARY_DIR) / "src/app/blockhaven";

TEST(CommandLine, HelpGoesToStandardOutputForTheToolAndEachCommand) {
  struct Case {
    std::vector<std::string> args;
    const char* shows;  // a line the help must hold
  };
  // Help is asked for at three depths: the whole tool, a command group and a single command. In
  // "world play --seed 1 --help" it also has to win after another option has been given.
  const Case cases[] = {
      {{"--help"}, "world play --seed S"},
      {{"-h"}, "prefs delete-all [--yes]"},
      {{"prefs", "--help"}, "prefs get KEY [--as KIND]"},
      {{"prefs", "-h"}, "prefs set KEY VALUE"},
      {{"prefs", "get", "--help"}, "prefs get KEY [--as KIND]"},
      {{"world", "--help"}, "world info"},
      {{"world", "gen", "-h"}, "world gen --seed S --width W --height H --out FILE"},
      {{"world", "play", "--seed", "1", "--help"}, "world play"},
      {{"settings", "--help"}, "settings"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv = c.args;
    argv.insert(argv.begin(), kTool.string());
    test::ProcessResult r = test::RunProcess(argv);
    // argv[0] is now the program path, so argv[1] is the first real argument. It exists because no
    // case here has an empty list.
    SCOPED_TRACE(argv[1] + (argv.size() > 2 ? " " + argv[2] : ""));
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find(c.shows), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "");
  }
  // A command's own help shows that command, not the whole list.
  test::ProcessResult gen = test::RunProcess({kTool.string(), "world", "gen", "--help"});
  EXPECT_EQ(gen.out.find("prefs"), std::string::npos) << gen.out;
}

TEST(CommandLine, UsageErrorsExitTwoWithTheUsageOnStandardError) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"--frob"},
      {"--data-dir"},
      {"nosuch"},
      {"prefs"},
      {"prefs", "frob"},
      {"prefs", "get"},
      {"prefs", "get", "k", "--as", "nosuch"},
      {"world", "gen", "--seed", "1"},
      {"world", "play", "--seconds"},
      {"world", "info"},
      {"world", "map", "x.data"},
  };
  test::TempDir dir;
  // Taken by value because each list is extended below before it is run.
  for (std::vector<std::string> args : cases) {
    args.insert(args.begin(), {kTool.string()});
    // The commands get a temporary data folder, so {"prefs", "get"} runs as --data-dir DIR prefs
    // get. The bare "--data-dir" must stay last to lack its value, "--frob" is tested as the first
    // argument, and the empty case has size 1 and stays empty.
    if (args.size() > 1 && args[1] != "--data-dir" && args[1] != "--frob")
      args.insert(args.begin() + 1, {"--data-dir", dir.path().string()});
    test::ProcessResult r = test::RunProcess(args);
    std::string shown;
    for (size_t i = 1; i < args.size(); ++i) shown += args[i] + " ";
    EXPECT_EQ(r.status, 2) << shown << "\n" << r.err;
    EXPECT_NE(r.err.find("usage: blockhaven-tool"), std::string::npos) << shown << "\n" << r.err;
    EXPECT_EQ(r.out, "") << shown;
  }
}

TEST(CommandLine, BothExecutablesTellTheirVersion) {
  test::ProcessResult tool = test::RunProcess({kTool.string(), "--version"});
  EXPECT_EQ(tool.status, 0);
  // regex_match must cover the whole output, so a second line or a missing newline fails too.
  EXPECT_TRUE(std::regex_match(tool.out, std::regex("blockhaven-tool " + std::string(R"(\d+\.\d+\.\d+\n)"))))
      << tool.out;
#if BH_WITH_GAME
  test::ProcessResult game = test::RunProcess({kGame.string(), "--version"});
  EXPECT_EQ(game.status, 0);
  EXPECT_TRUE(std::regex_match(game.out, std::regex(R"(blockhaven \d+\.\d+\.\d+\n)"))) << game.out;
  // "blockhaven " has 11 characters and "blockhaven-tool " has 16, so both substrings begin at the
  // version number and end with the newline.
  EXPECT_EQ(game.out.substr(11), tool.out.substr(16)) << "one version for both";
  for (const char* help : {"--help", "-h"}) {
    test::ProcessResult r = test::RunProcess({kGame.string(), help});
    EXPECT_EQ(r.status, 0) << help;
    EXPECT_NE(r.out.find("usage: blockhaven"), std::string::npos) << help;
  }
  test::ProcessResult bad = test::RunProcess({kGame.string(), "--frob"});
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("unknown option '--frob'"), std::string::npos) << bad.err;
#endif
}

}  // namespace
}  // namespace bh
