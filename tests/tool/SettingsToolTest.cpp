// blockhaven-tool settings, run as the built binary: what it prints is every
// setting the game would run with, and what it refuses fails the command.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "platform/backends/settings/Settings.h"
#include "support/Process.h"
#include "support/TestSupport.h"

namespace bh {
namespace {

using Shown = std::map<std::string, std::string>;

// Returns the raw result without checking it, so tests of refused settings can use it as well as
// ShowSettings, which expects success.
test::ProcessResult RunSettings(const std::filesystem::path& dataDir, std::vector<std::string> args) {
  std::vector<std::string> argv = {std::string(BH_BINARY_DIR) + "/src/app/blockhaven-tool", "--data-dir",
                                   dataDir.string(), "settings"};
  argv.insert(argv.end(), args.begin(), args.end());
  return test::RunProcess(argv);
}

// The "key = value" lines of `blockhaven-tool --data-dir DIR settings ARGS`.
Shown ShowSettings(const std::filesystem::path& dataDir, std::vector<std::string> args) {
  Shown shown;
  const test::ProcessResult run = RunSettings(dataDir, std::move(args));
  // An ASSERT macro returns without a value and so cannot be used in a function that returns a
  // map. After a failure the parsing below still runs.
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string& out = run.out;
  size_t start = 0;
  // Each pass takes the text up to the next newline. For "a = 1\nb = 2\n" the newlines are at 5
  // and 11, so start goes from 0 to 6 to 12, where the search finds no more. Text after the last
  // newline would be ignored.
  for (size_t nl; (nl = out.find('\n', start)) != std::string::npos; start = nl + 1) {
    std::string line = out.substr(start, nl - start);
    size_t eq = line.find(" = ");
    EXPECT_NE(eq, std::string::npos) << line;
    // The split is at the first " = ", so a value may contain that text itself. Adding 3 skips the
    // separator: in "a = 1" eq is 1 and the value starts at 4.
    if (eq != std::string::npos) shown[line.substr(0, eq)] = line.substr(eq + 3);
  }
  return shown;
}

TEST(SettingsToolTest, ListsEverySettingInForceFromDefaultsFileAndCommandLine) {
  test::TempDir dir;
  Shown defaults = ShowSettings(dir.path(), {});
  // Comparing whole maps catches a missing key, an extra key and a changed value at once, whatever
  // order the lines were printed in.
  EXPECT_EQ(defaults, Shown(Settings::Defaults().begin(), Settings::Defaults().end()));
  // The title reads this one; it is listed like every other.
  EXPECT_EQ(defaults["title.visitUrl"], "https://example.org/blockhaven");
  EXPECT_EQ(defaults["video.fieldOfView"], "70");
  EXPECT_EQ(defaults["input.bind.pause"], "Escape");

  // The stream is a temporary, closed at the end of this statement, so the file is complete before
  // the tool runs. Two of its lines are bad on purpose: extra.key is unknown and 250 is above the
  // limit of 100.
  std::ofstream(dir.path() / Settings::kFileName) << "title.visitUrl = https://blockhaven.test/news\n"
                                                     "host.backend = jni\nextra.key = 1\n"
                                                     "audio.musicVolume = 250\ninput.bind.jump = J\n";
  // Starting from the defaults means the two bad lines must leave no trace: audio.musicVolume
  // stays at its default and extra.key is not listed.
  Shown expected = defaults;
  expected["title.visitUrl"] = "https://blockhaven.test/news";
  expected["input.bind.jump"] = "J";
  expected["video.fieldOfView"] = "90";
  expected["host.backend"] = "sim";  // the command line wins over the file
  EXPECT_EQ(ShowSettings(dir.path(), {"--host", "sim", "--set", "video.fieldOfView=90"}), expected);

  // Bad lines of the file are told on standard error; the defaults stay.
  const test::ProcessResult run = RunSettings(dir.path(), {});
  // A bad line in the file is only a warning and the command still succeeds, whereas a bad
  // override on the command line ends with status 2, as the next test checks.
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.err.find("unknown setting 'extra.key'"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("audio.musicVolume accepts a whole number from 0 to 100, not '250'; using the default '100'"),
            std::string::npos)
      << run.err;
}

TEST(SettingsToolTest, ARefusedOverrideFailsWithTheKeyAndWhatItAccepts) {
  test::TempDir dir;
  // Both spellings, "--set key=value" and "--set=key=value", are covered. 49 and 101 lie just
  // outside their ranges, and a bad --host is reported under the setting it changes, host.backend.
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"--set", "nosuch=1"}, "unknown setting 'nosuch'"},
      {{"--set", "web.timeoutSeconds=abc"}, "web.timeoutSeconds accepts a number from 0.1 to 3600, not 'abc'"},
      {{"--set=video.fieldOfView=49"}, "video.fieldOfView accepts a number from 50 to 110, not '49'"},
      {{"--set", "audio.masterVolume=101"}, "audio.masterVolume accepts a whole number from 0 to 100, not '101'"},
      {{"--set", "video.vsync=maybe"}, "video.vsync accepts on or off, not 'maybe'"},
      {{"--set", "input.bind.dig=Mouse9"}, "input.bind.dig accepts a key or button name: "},
      {{"--host", "bogus"}, "host.backend accepts one of none, sim, jni, not 'bogus'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.back());
    const test::ProcessResult run = RunSettings(dir.path(), c.args);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
  }
}

TEST(SettingsToolTest, JsonGivesEachKeysValueDefaultAndWhatItAccepts) {
  test::TempDir dir;
  const test::ProcessResult run = RunSettings(dir.path(), {"--json", "--set", "audio.musicVolume=35"});
  // Must stop the test on failure, because parsing output that is not JSON would throw.
  ASSERT_EQ(run.status, 0) << run.err;
  const nlohmann::json j = nlohmann::json::parse(run.out);
  EXPECT_EQ(j.size(), Settings::Defaults().size());
  // Values are JSON strings even for numeric settings, so the comparison is with "35" and not 35.
  EXPECT_EQ(j["audio.musicVolume"]["value"], "35");
  EXPECT_EQ(j["audio.musicVolume"]["default"], "100");
  EXPECT_EQ(j["audio.musicVolume"]["accepts"], "a whole number from 0 to 100");
  EXPECT_EQ(j["video.showFps"]["accepts"], "on or off");
  EXPECT_EQ(j["host.backend"]["accepts"], "one of none, sim, jni");
}

// Any setting value that was not UTF-8, from the file or from --set, used to
// abort the command (an uncaught JSON type error, exit 134).
TEST(SettingsToolTest, JsonEscapesValuesThatAreNotUtf8) {
  struct Case {
    const char* file;  // settings.cfg, or "" for none
    std::vector<std::string> set;
    std::string shown;  // the value of title.visitUrl
  };
  // The byte ff never occurs in UTF-8, and c3 opens a two-byte sequence that is not completed
  // here. Each is expected back as four visible characters, such as \xFF. The last case is a valid
  // three-byte sequence and must pass unchanged.
  const Case cases[] = {
      {"title.visitUrl = https://a.test/\xff\n", {}, "https://a.test/\\xFF"},
      {"", {"--set", "title.visitUrl=https://a.test/\xc3"}, "https://a.test/\\xC3"},
      {"", {"--set", "title.visitUrl=https://a.test/\xe4\xb8\xad"}, "https://a.test/\xe4\xb8\xad"},
  };
  for (const Case& c : cases) {
    // A new folder for each case keeps the settings file of the first case from affecting the
    // later ones.
    test::TempDir dir;
    if (*c.file) std::ofstream(dir.path() / Settings::kFileName, std::ios::binary) << c.file;
    std::vector<std::string> args = {"--json"};
    args.insert(args.end(), c.set.begin(), c.set.end());
    const test::ProcessResult run = RunSettings(dir.path(), args);
    if (run.status != 0) {
      // Records the failure and moves on, so the remaining cases still run and output from a
      // failed command is not parsed.
      ADD_FAILURE() << "status " << run.status << ": " << run.err;
      continue;
    }
    const nlohmann::json j = nlohmann::json::parse(run.out);
    EXPECT_EQ(j["title.visitUrl"]["value"], c.shown);
  }
}

}  // namespace
}  // namespace bh
