/*
 * Hands argument lists straight to ParseGameOptions and checks the options it fills in or the
 * exact message it gives on refusal. One test passes a full command line and reads back the
 * values; the other starts from an empty line for the defaults, then goes through bad arguments
 * one at a time. The tests are compiled only where the options header can be found.
 */
#include <gtest/gtest.h>

#if __has_include("app/game/GameOptions.h")
#include "app/game/GameOptions.h"

namespace bh::game {
namespace {

TEST(GameOptionsTest, ParsesEveryOption) {
  GameOptions o;
  std::string err;
  // Values come both as the next argument and after an equals sign, and -7 is taken as the seed's
  // value despite its leading dash.
  ASSERT_TRUE(
      ParseGameOptions({"--scene",      "World",        "--data-dir=/tmp/x", "--host",        "sim",          "--width",
                        "800",          "--height=600", "--fullscreen",      "--headless",    "--script",     "s.txt",
                        "--screenshot", "1.5:a.png",    "--screenshot",      "3:dir/b:c.png", "--quit-after", "4.5",
                        "--seed",       "-7",           "--frame-stats",     "frames.tsv",    "--show-marks"},
                       o, err))
      << err;
  EXPECT_EQ(o.scene, "World");
  EXPECT_EQ(o.dataDir, "/tmp/x");
  EXPECT_EQ(o.host, "sim");
  EXPECT_EQ(o.width, 800);
  EXPECT_EQ(o.height, 600);
  EXPECT_TRUE(o.fullscreen && o.headless && o.showMarks);
  EXPECT_EQ(o.script, "s.txt");
  // A repeated --screenshot adds to the list in the order given instead of replacing the earlier
  // one.
  ASSERT_EQ(o.screenshots.size(), 2u);
  EXPECT_DOUBLE_EQ(o.screenshots[0].time, 1.5);
  // Only the first colon parts the time from the file, so 3:dir/b:c.png keeps the colon in its
  // name.
  EXPECT_EQ(o.screenshots[1].path, "dir/b:c.png");
  EXPECT_DOUBLE_EQ(o.quitAfter, 4.5);
  EXPECT_EQ(o.seed, -7);
  EXPECT_EQ(o.frameStats, "frames.tsv");
}

TEST(GameOptionsTest, DefaultsAndRefusals) {
  GameOptions d;
  std::string err;
  ASSERT_TRUE(ParseGameOptions({}, d, err));
  EXPECT_EQ(d.width, 1280);
  EXPECT_EQ(d.height, 720);
  EXPECT_EQ(d.host, "none");
  // Below zero means no quitting time was given.
  EXPECT_LT(d.quitAfter, 0);
  EXPECT_FALSE(d.seed) << "a fresh generator each run unless asked";
  struct Case {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"--width"}, "--width needs a value"},
      {{"--width", "12.5"}, "--width wants a whole number of pixels from 64 to 16384, not '12.5'"},
      {{"--height", "99999"}, "--height wants a whole number of pixels from 64 to 16384, not '99999'"},
      {{"--host", "android"}, "--host is none, sim or jni, not 'android'"},
      {{"--screenshot", "soon.png"}, "--screenshot wants SECONDS:FILE.png, not 'soon.png'"},
      {{"--screenshot", "-1:a.png"}, "--screenshot wants SECONDS:FILE.png, not '-1:a.png'"},
      {{"--screenshot", "2:"}, "--screenshot wants SECONDS:FILE.png, not '2:'"},
      {{"--quit-after", "nan"}, "--quit-after wants seconds, not 'nan'"},
      {{"--data-dir="}, "--data-dir needs a folder"},
      {{"--frame-stats="}, "--frame-stats needs a file"},
      {{"--seed", "1.5"}, "--seed wants a whole number, not '1.5'"},
      {{"--seed", "4294967296"}, "--seed wants a whole number, not '4294967296'"},
  };
  // Each case starts with fresh options and compares the whole message, so a change of wording
  // fails here too. Numbers must be used up entirely and fit: 12.5 is no width, and 4294967296 is
  // 2 to the power 32, one more than 32 bits can hold.
  for (const Case& c : cases) {
    GameOptions o;
    std::string e;
    EXPECT_FALSE(ParseGameOptions(c.args, o, e)) << c.error;
    EXPECT_EQ(e, c.error);
  }
}

}  // namespace
}  // namespace bh::game
#endif
