#include <gtest/gtest.h>

#include <fstream>

#include "platform/settings/Settings.h"
#include "support/TestSupport.h"

namespace bh {
namespace {

using Strings = std::vector<std::string>;

TEST(Settings, DefaultsHoldThePublisherValues) {
  Settings s;
  EXPECT_EQ(s.Get(setting::kAdPlacementKey), "e7d31f09a5c8b4");
  EXPECT_EQ(s.Get(setting::kSwitchHost), "");
  EXPECT_EQ(s.Get(setting::kHostBackend), "none");
  EXPECT_EQ(s.Get(setting::kWebCaBundle), "");
  EXPECT_EQ(s.GetNumber(setting::kWebTimeout, 0), 10);
  EXPECT_EQ(s.Get(setting::kTitleVisitUrl), "https://example.org/blockhaven");
  EXPECT_EQ(s.Get("title.visitSite", "fallback"), "fallback");
}

TEST(Settings, FileOverridesDefaultsAndBadLinesAreLoggedAndSkipped) {
  test::TempDir dir;
  Engine engine;
  {
    std::ofstream f(dir.path() / Settings::kFileName);
    f << "# publisher values\n"
         "ads.switchHost = switch.example.test\n"
         "\n"
         "this line has no equals sign\n"
         "=no key\n"
         "title.visitSite=https://example.test/a=b\n"
         "  ads.placementKey\t=  0123456789abcd  \n";
  }
  Settings s;
  EXPECT_FALSE(s.LoadFile(dir.path() / Settings::kFileName, engine.log));
  EXPECT_EQ(s.Get(setting::kSwitchHost), "switch.example.test");
  EXPECT_EQ(s.Get("title.visitSite"), "https://example.test/a=b");
  EXPECT_EQ(s.Get(setting::kAdPlacementKey), "0123456789abcd");
  EXPECT_EQ(s.Get(setting::kHostBackend), "none");
  EXPECT_TRUE(engine.log.ContainsError("Settings: line 4 of " + (dir.path() / Settings::kFileName).string() +
                                       " is not 'key = value'"));
  EXPECT_EQ(engine.log.lines().size(), 2u);

  // No file at all is not an error.
  Settings fresh;
  engine.log.Clear();
  EXPECT_TRUE(fresh.LoadFile(dir.path() / "absent.cfg", engine.log));
  EXPECT_TRUE(engine.log.lines().empty());
}

TEST(Settings, CommandLineOverridesAndPassesTheRestOn) {
  Engine engine;
  Settings s;
  Strings rest = s.ApplyCommandLine(
      {"--data-dir", "/tmp/x", "--host", "sim", "--set", "title.visitSite=https://a.test", "--ca-bundle=/etc/ca.pem",
       "--set=web.timeoutSeconds=3", "--headless", "--set", "broken", "--switch-host"},
      engine.log);
  EXPECT_EQ(rest, (Strings{"--data-dir", "/tmp/x", "--headless"}));
  EXPECT_EQ(s.Get(setting::kHostBackend), "sim");
  EXPECT_EQ(s.Get("title.visitSite"), "https://a.test");
  EXPECT_EQ(s.Get(setting::kWebCaBundle), "/etc/ca.pem");
  EXPECT_EQ(s.GetNumber(setting::kWebTimeout, 0), 3);
  EXPECT_TRUE(engine.log.ContainsError("Settings: '--set broken' is not key=value"));
  EXPECT_TRUE(engine.log.ContainsError("Settings: --switch-host needs a value"));
}

TEST(Settings, InstallReadsFileThenArgumentsAndRegistersTheService) {
  test::TempDir dir;
  {
    std::ofstream f(dir.path() / Settings::kFileName);
    f << "host.backend = jni\nads.switchHost = from.file\n";
  }
  Engine engine;
  EXPECT_EQ(Settings::Of(engine).Get(setting::kHostBackend), "none");  // defaults before install
  Strings rest;
  InstallSettings(engine, dir.path(), {"--host", "sim", "--fullscreen"}, &rest);
  EXPECT_EQ(rest, Strings{"--fullscreen"});
  EXPECT_EQ(Settings::Of(engine).Get(setting::kHostBackend), "sim");
  EXPECT_EQ(Settings::Current().Get(setting::kSwitchHost), "from.file");
}

TEST(Settings, NumbersFallBackWhenUnreadable) {
  Settings s;
  for (const char* bad : {"", "abc", "3x", "nan", "1e999"}) {
    s.Set("n", bad);
    EXPECT_EQ(s.GetNumber("n", 7), 7) << bad;
  }
  s.Set("n", " 2.5 ");
  EXPECT_EQ(s.GetNumber("n", 7), 2.5);
}

}  // namespace
}  // namespace bh
