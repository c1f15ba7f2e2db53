// The world's time of day: how it moves, and its small file beside the save.
#include <gtest/gtest.h>

#include <fstream>

#include "support/TestSupport.h"
#include "world/TimeOfDay.h"

namespace bh {
namespace {

// Advance takes elapsed time and day length in the same unit: 300 of 1200 adds a quarter of a day,
// and 600 more takes 0.75 to 1.25, which wraps to 0.25.
TEST(TimeOfDay, AdvancesByTheDayLengthAndWrapsAtMidnight) {
  TimeOfDay t;
  EXPECT_DOUBLE_EQ(t.dayFraction, TimeOfDay::kSceneSun);
  t.dayFraction = 0.5;
  t.Advance(300.0, 1200.0);
  EXPECT_DOUBLE_EQ(t.dayFraction, 0.75);
  t.Advance(600.0, 1200.0);
  EXPECT_NEAR(t.dayFraction, 0.25, 1e-12);
  t.Advance(3.0, 0.0);  // no day length: the clock stands
  EXPECT_NEAR(t.dayFraction, 0.25, 1e-12);
}

TEST(TimeOfDay, SavedAndReadBackAndABadFileLeavesTheTimeAsItWas) {
  test::TempDir dir;
  const auto file = dir.path() / "time-of-day";
  std::string error;
  TimeOfDay missing;
  EXPECT_TRUE(LoadTimeOfDay(file, missing, error)) << "no file yet is no error";
  EXPECT_DOUBLE_EQ(missing.dayFraction, TimeOfDay::kSceneSun);

  TimeOfDay dusk;
  dusk.dayFraction = 0.7412345;
  ASSERT_TRUE(SaveTimeOfDay(file, dusk, error)) << error;
  TimeOfDay back;
  ASSERT_TRUE(LoadTimeOfDay(file, back, error)) << error;
  EXPECT_NEAR(back.dayFraction, dusk.dayFraction, 1e-9);

  // In turn: a fraction beyond one day, not a number, trailing characters after a number, no key,
  // and an empty file.
  for (const char* bad : {"dayFraction 1.5\n", "dayFraction nan\n", "dayFraction 0.4x\n", "garbage\n", ""}) {
    std::ofstream(file) << bad;
    TimeOfDay kept;
    kept.dayFraction = 0.6;
    // Cleared on each pass, so that a message left by the previous bad file cannot satisfy the
    // check below.
    error.clear();
    EXPECT_FALSE(LoadTimeOfDay(file, kept, error)) << bad;
    EXPECT_FALSE(error.empty()) << bad;
    EXPECT_DOUBLE_EQ(kept.dayFraction, 0.6) << bad;
  }
}

}  // namespace
}  // namespace bh
