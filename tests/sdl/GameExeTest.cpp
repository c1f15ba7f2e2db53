// Runs the blockhaven executable itself.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>

#include "support/Process.h"
#include "support/TestSupport.h"

#ifdef BH_GAME_EXE
namespace bh {
namespace {

// Exit status and the text the game printed, kept together so that a failed check can show the
// whole output next to the wrong code.
struct RunResult {
  int code;
  std::string output;
};

// With no display at all, whatever the machine running the tests has.
RunResult RunGame(const std::string& args) {
  test::ProcessOptions options;
  // SDL takes its video driver from SDL_VIDEODRIVER and finds a desktop through the other two.
  // Left in place, they would make the no-display test depend on the machine.
  options.unsetEnv = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
  options.setEnv = {{"XDG_RUNTIME_DIR", "/tmp"}};
  options.mergeErrors = true;
  // The executable's path is quoted here, but args goes to the shell as it stands, so callers put
  // quotes around the paths they pass.
  const test::ProcessResult run = test::RunShell("'" + std::string(BH_GAME_EXE) + "' " + args, options);
  return {run.status, run.out};
}

TEST(GameExecutableTest, HeadlessRunQuitsCleanlyWithItsLog) {
  test::TempDir dir;
  // The first scene of the build list, whichever that is.
  RunResult r = RunGame("--headless --quit-after 2 --data-dir '" + dir.path().string() + "'");
  EXPECT_EQ(r.code, 0) << r.output;
  EXPECT_NE(r.output.find(" (headless), data in " + dir.path().string()), std::string::npos) << r.output;
  // Matched only up to "2.0", so further digits of the logged time do not matter.
  EXPECT_NE(r.output.find("Blockhaven: quit after 2.0"), std::string::npos) << r.output;
}

TEST(GameExecutableTest, ScreenshotIsAPngOfTheWindowSize) {
  test::TempDir dir;
  std::string png = (dir.path() / "shot.png").string();
  // The shot is due at 0.5 s, well inside the 1 s run, so the file is expected by the time the
  // process has ended.
  RunResult r = RunGame("--headless --scene Title --width 320 --height 200 --quit-after 1 --screenshot 0.5:'" + png +
                        "' --data-dir '" + dir.path().string() + "'");
  // Asked before the exit code: without offscreen GL there is no picture to check, and the run is
  // skipped whatever status it ended with.
  if (r.output.find("running without drawing") != std::string::npos) GTEST_SKIP() << "no offscreen GL on this machine";
  ASSERT_EQ(r.code, 0) << r.output;
  std::ifstream f(png, std::ios::binary);
  ASSERT_TRUE(f) << r.output;
  // 24 bytes reach just to the end of the size: 8 of signature, 4 of chunk length, 4 of chunk
  // type, then 4 each for width and height. Zero-filled, so a file cut short fails the comparisons
  // below instead of comparing leftover memory.
  std::array<unsigned char, 24> head{};
  f.read(reinterpret_cast<char*>(head.data()), head.size());
  const unsigned char sig[8] = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
  EXPECT_TRUE(std::equal(sig, sig + 8, head.begin()));
  EXPECT_EQ(std::string(head.begin() + 12, head.begin() + 16), "IHDR");
  // PNG stores numbers with the highest byte first. A width of 320 is 00 00 01 40, which gives (1
  // << 8) | 0x40 = 256 + 64.
  auto be32 = [&](int at) { return (head[at] << 24) | (head[at + 1] << 16) | (head[at + 2] << 8) | head[at + 3]; };
  EXPECT_EQ(be32(16), 320);
  EXPECT_EQ(be32(20), 200);
}

TEST(GameExecutableTest, NoDisplayNamesTheHeadlessOption) {
  test::TempDir dir;
  RunResult r = RunGame("--quit-after 1 --data-dir '" + dir.path().string() + "'");
  // Status 1 is a run that could not start for want of a display; refused options and scenes give
  // 2 in the next test.
  EXPECT_EQ(r.code, 1) << r.output;
  EXPECT_NE(r.output.find("no display available; run with --headless"), std::string::npos) << r.output;
}

TEST(GameExecutableTest, BadOptionsAndScenesAreRefusedWithUsage) {
  // 10 is below the smallest width accepted, 64 pixels, so the command line itself is refused.
  RunResult bad = RunGame("--width 10");
  EXPECT_EQ(bad.code, 2);
  EXPECT_NE(bad.output.find("usage: blockhaven"), std::string::npos) << bad.output;
  test::TempDir dir;
  RunResult scene = RunGame("--headless --scene Nowhere --data-dir '" + dir.path().string() + "'");
  EXPECT_EQ(scene.code, 2);
  EXPECT_NE(scene.output.find("no scene named 'Nowhere' (scenes: "), std::string::npos) << scene.output;
  // The closing bracket pins these two as the end of the scene list. A scene added after them has
  // to be added here too.
  EXPECT_NE(scene.output.find("GameOver, Worlds)"), std::string::npos) << scene.output;
  // A setting the game does not know, or a value it does not take, is not
  // silently run with.
  for (const char* set : {"--set nosuch=1", "--set web.timeoutSeconds=abc", "--set video.fieldOfView=120"}) {
    // The short time limit matters only if a setting is wrongly accepted: the game then ends by
    // itself and the check fails, rather than the test hanging.
    RunResult refused = RunGame(std::string("--headless --quit-after 0.1 ") + set);
    EXPECT_EQ(refused.code, 2) << set;
    EXPECT_NE(refused.output.find("refused: "), std::string::npos) << refused.output;
  }
  RunResult help = RunGame("--help");
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.output.find("--screenshot T:FILE"), std::string::npos);
}

TEST(GameExecutableTest, HostBackendComesFromTheSettingsFileUnlessTheCommandLineNamesOne) {
  // Each backend leaves its own text in the output, and that is how the test tells which one ran.
  const char* sim = "[sim host] getChannel()";
  const char* none = "KV :no host bridge";
  struct Case {
    const char* file;  // settings.cfg, or nullptr for none
    const char* args;
    const char* expected;
  };
  // From the weakest source to the strongest: the default, the file over the default, then the
  // command line over the file. The last two rows override in opposite directions, once with
  // --host and once with --set.
  const Case cases[] = {
      {nullptr, "", none},
      {"host.backend = sim\n", "", sim},
      {"host.backend = sim\n", "--host none", none},
      {"host.backend = none\n", "--set host.backend=sim", sim},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file ? c.file : "(no file) ") + c.args);
    test::TempDir dir;
    // The unnamed stream is destroyed at the end of the statement, so the file is written and
    // closed before the game starts.
    if (c.file) std::ofstream(dir.path() / "settings.cfg") << c.file;
    RunResult r = RunGame("--headless --quit-after 0.5 --data-dir '" + dir.path().string() + "' " + c.args);
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find(c.expected), std::string::npos) << r.output;
    // The other backend's text must be missing as well. Comparing pointers is enough, because
    // expected was filled from these same two variables.
    EXPECT_EQ(r.output.find(c.expected == sim ? none : sim), std::string::npos) << r.output;
  }
}

TEST(GameExecutableTest, VisitSiteInAHeadlessRunOnlyLogsTheAddress) {
  test::TempDir dir;
  std::ofstream(dir.path() / "settings.cfg") << "title.visitUrl = https://example.org/visit\n";
  std::string script = (dir.path() / "visit.script").string();
  // Press and release both fall within the 1 s run, and each line is a time in seconds followed by
  // the event.
  std::ofstream(script) << "0.5 key Alpha2 down\n0.6 key Alpha2 up\n";
  RunResult r = RunGame("--headless --scene Title --quit-after 1 --script '" + script + "' --data-dir '" +
                        dir.path().string() + "'");
  EXPECT_EQ(r.code, 0) << r.output;
  EXPECT_NE(r.output.find("would open https://example.org/visit"), std::string::npos) << r.output;
}

}  // namespace
}  // namespace bh
#endif
