// The resume record beside a world's save: its text form, what a reader
// refuses, and that keys of a later version survive a rewrite.
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "support/TestSupport.h"
#include "world/save/ResumeRecord.h"

namespace bh {
namespace {

using save::ResumeRecord;

TEST(ResumeRecord, WritesAndReadsBackExactly) {
  ResumeRecord r;
  r.position = Vector3{128.3f, 40.0000019f, -0.1f};
  r.yaw = 359.99f;
  r.slot = 8;
  r.other["timeOfDay"] = "0.25 ticking";
  const std::string text = save::FormatResume(r);
  EXPECT_EQ(text.substr(0, text.find('\n')), "blockhaven-resume 1");
  std::string error;
  auto back = save::ParseResume(text, error);
  ASSERT_TRUE(back) << error;
  ASSERT_TRUE(back->position && back->yaw && back->slot);
  // Bit for bit: a resumed player stands exactly where they stood.
  EXPECT_EQ(back->position->x, r.position->x);
  EXPECT_EQ(back->position->y, r.position->y);
  EXPECT_EQ(back->position->z, r.position->z);
  EXPECT_EQ(*back->yaw, *r.yaw);
  EXPECT_EQ(*back->slot, 8);
  EXPECT_EQ(back->other, r.other) << "a later version's lines are kept for the next write";
}

TEST(ResumeRecord, ReadsWhatItCanAndRefusesTheRest) {
  struct Case {
    const char* text;
    bool readable;
    const char* why;
  };
  const Case cases[] = {
      {"blockhaven-resume 1\nposition 1 2 3\nyaw 90\nslot 0\n", true, ""},
      {"blockhaven-resume 1\r\nposition 1 2 3\r\n\r\n", true, ""},     // written elsewhere, Windows lines
      {"blockhaven-resume 2\nposition 1 2 3\nsky clear\n", true, ""},  // a later version, keys this one knows
      {"blockhaven-resume 1\n", true, ""},                             // nothing to resume, nothing wrong
      {"", false, "empty"},
      {"position 1 2 3\n", false, "not a resume record"},
      {"blockhaven-resume one\nposition 1 2 3\n", false, "not a resume record"},
      {"blockhaven-resume 1\nposition 1 2\n", false, "three finite numbers"},
      {"blockhaven-resume 1\nposition 1 nan 3\n", false, "three finite numbers"},
      {"blockhaven-resume 1\nposition 1 inf 3\n", false, "three finite numbers"},
      {"blockhaven-resume 1\nposition 1 2 3x\n", false, "three finite numbers"},
      {"blockhaven-resume 1\nyaw\n", false, "not a key and a value"},
      {"blockhaven-resume 1\nslot 9\n", false, "0 to 8"},
      {"blockhaven-resume 1\nslot -1\n", false, "0 to 8"},
      {"blockhaven-resume 1\nslot 2.5\n", false, "0 to 8"},
      {"blockhaven-resume 1\nyaw 1\x1b[2J\n", false, "control character"},
  };
  for (const Case& c : cases) {
    std::string error;
    auto r = save::ParseResume(c.text, error);
    EXPECT_EQ(r.has_value(), c.readable) << c.text;
    if (!c.readable) {
      EXPECT_NE(error.find(c.why), std::string::npos) << c.text << " -> " << error;
    }
  }
}

TEST(ResumeRecord, AnOtherLineThatWouldNotReadBackIsLeftOut) {
  ResumeRecord r;
  r.slot = 2;
  r.other["sky"] = "clear";
  r.other["note"] = "one\nslot 7";  // would forge the slot
  r.other["two words"] = "x";
  r.other["empty"] = "";
  r.other["slot"] = "5";  // a known key belongs to its field
  std::string error;
  auto back = save::ParseResume(save::FormatResume(r), error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(*back->slot, 2);
  EXPECT_EQ(back->other, (std::map<std::string, std::string>{{"sky", "clear"}}));
}

TEST(ResumeRecord, FileMissingIsNoErrorAndAForeignFileIsOne) {
  test::TempDir dir;
  std::string error;
  EXPECT_FALSE(save::ReadResumeFile(dir.path() / "resume.txt", error));
  EXPECT_EQ(error, "");

  ResumeRecord r;
  r.yaw = 45;
  ASSERT_TRUE(save::WriteResumeFile(dir.path() / "resume.txt", r, error)) << error;
  auto back = save::ReadResumeFile(dir.path() / "resume.txt", error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(*back->yaw, 45.0f);

  // A large file is not ours: refused before it is read whole.
  std::ofstream(dir.path() / "big.txt") << "blockhaven-resume 1\n" << std::string(200000, ' ');
  EXPECT_FALSE(save::ReadResumeFile(dir.path() / "big.txt", error));
  EXPECT_NE(error, "");
}

}  // namespace
}  // namespace bh
