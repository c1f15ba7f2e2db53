// The --frame-stats file: one line a frame and a summary whose percentiles
// are times some frame took.
#include <gtest/gtest.h>

#if __has_include("app/game/FrameStats.h")
#include <fstream>
#include <sstream>

#include "app/game/FrameStats.h"
#include "support/TestSupport.h"

namespace bh::game {
namespace {

TEST(FrameStatsTest, SummaryByNearestRank) {
  struct Case {
    std::vector<double> ms;
    double median, p99, longest;
  } cases[] = {
      {{}, 0, 0, 0},
      {{7.5}, 7.5, 7.5, 7.5},
      {{3, 1, 2}, 2, 3, 3},
      {{4, 1, 3, 2}, 2, 4, 4},
  };
  for (const Case& c : cases) {
    FrameStats s;
    for (double ms : c.ms) s.Add(0, ms);
    const FrameStats::Summary got = s.Summarise();
    EXPECT_EQ(got.frames, c.ms.size());
    EXPECT_EQ(got.median, c.median);
    EXPECT_EQ(got.p99, c.p99);
    EXPECT_EQ(got.longest, c.longest);
  }
  // A hundred frames of 1 ms but one of 30: the 99th percentile is 1 ms, the
  // longest 30; two long frames raise the percentile to the long one.
  FrameStats one, two;
  for (int i = 0; i < 100; ++i) one.Add(i, i == 50 ? 30.0 : 1.0);
  for (int i = 0; i < 100; ++i) two.Add(i, i == 50 || i == 70 ? 30.0 : 1.0);
  EXPECT_EQ(one.Summarise().p99, 1.0);
  EXPECT_EQ(one.Summarise().longest, 30.0);
  EXPECT_EQ(two.Summarise().p99, 30.0);
}

TEST(FrameStatsTest, WritesEveryFrameThenTheSummary) {
  test::TempDir dir;
  FrameStats s;
  s.Add(0.0167, 12.25);
  s.Add(0.0333, 4.5);
  const std::string path = (dir.path() / "frames.tsv").string();
  std::string error;
  ASSERT_TRUE(s.Write(path, error)) << error;
  std::ifstream f(path);
  std::stringstream text;
  text << f.rdbuf();
  EXPECT_EQ(text.str(),
            "frame\tgame_s\tms\n0\t0.0167\t12.250\n1\t0.0333\t4.500\n"
            "# frames 2\n# median_ms 4.500\n# p99_ms 12.250\n# longest_ms 12.250\n");
  EXPECT_FALSE(s.Write((dir.path() / "no-such-folder" / "f.tsv").string(), error));
  EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
}

}  // namespace
}  // namespace bh::game
#endif
