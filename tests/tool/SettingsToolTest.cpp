// blockhaven-tool settings, run as the built binary: what it prints is every
// setting the game would run with.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>

#include "platform/settings/Settings.h"
#include "support/Process.h"
#include "support/TestSupport.h"

namespace bh {
namespace {

using Shown = std::map<std::string, std::string>;

// The "key = value" lines of `blockhaven-tool --data-dir DIR settings ARGS`.
Shown ShowSettings(const std::filesystem::path& dataDir, const std::string& args) {
  std::string cmd = "'" + std::string(BH_BINARY_DIR) + "/src/app/blockhaven-tool' --data-dir '" + dataDir.string() +
                    "' settings " + args;
  Shown shown;
  const test::ProcessResult run = test::RunShell(cmd);
  EXPECT_EQ(run.status, 0) << cmd << "\n" << run.err;
  const std::string& out = run.out;
  size_t start = 0;
  for (size_t nl; (nl = out.find('\n', start)) != std::string::npos; start = nl + 1) {
    std::string line = out.substr(start, nl - start);
    size_t eq = line.find(" = ");
    EXPECT_NE(eq, std::string::npos) << line;
    if (eq != std::string::npos) shown[line.substr(0, eq)] = line.substr(eq + 3);
  }
  return shown;
}

TEST(SettingsToolTest, ListsEverySettingInForceFromDefaultsFileAndCommandLine) {
  test::TempDir dir;
  Shown defaults = ShowSettings(dir.path(), "");
  EXPECT_EQ(defaults, Shown(Settings::Defaults().begin(), Settings::Defaults().end()));
  // The title reads this one; it is listed like every other.
  EXPECT_EQ(defaults["title.visitUrl"], "https://example.org/blockhaven");

  {
    std::ofstream f(dir.path() / Settings::kFileName);
    f << "title.visitUrl = https://blockhaven.test/news\nhost.backend = jni\nextra.key = 1\n";
  }
  Shown expected = defaults;
  expected["title.visitUrl"] = "https://blockhaven.test/news";
  expected["extra.key"] = "1";
  expected["host.backend"] = "sim";  // the command line wins over the file
  EXPECT_EQ(ShowSettings(dir.path(), "--host sim"), expected);
}

}  // namespace
}  // namespace bh
