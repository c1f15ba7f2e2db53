// Outside text on its way into log lines and JSON.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/Log.h"
#include "platform/core/TextSafety.h"

namespace bh {
namespace {

using namespace std::string_literals;

// Each row holds the input, the expected EscapeInvalidUtf8 result and the expected EscapeForLine
// result. The last two differ only for valid control characters: a NUL, newline or escape byte
// stays in the first and becomes hex in the second, while a tab stays in both.
TEST(TextSafety, BytesThatAreNotUtf8BecomeHexAndTheRestStays) {
  struct Case {
    std::string in, utf8, line;
  };
  const Case cases[] = {
      {"plain text\twith tab", "plain text\twith tab", "plain text\twith tab"},
      {"中文 and ✓ and 😀", "中文 and ✓ and 😀", "中文 and ✓ and 😀"},
      {"a\xff"
       "b",
       "a\\xFFb", "a\\xFFb"},
      {"cut \xe4\xb8", "cut \\xE4\\xB8", "cut \\xE4\\xB8"},                  // a character cut short
      {"\xc0\xaf", "\\xC0\\xAF", "\\xC0\\xAF"},                              // overlong '/'
      {"\xed\xa0\x80", "\\xED\\xA0\\x80", "\\xED\\xA0\\x80"},                // a lone surrogate
      {"\xf4\x90\x80\x80", "\\xF4\\x90\\x80\\x80", "\\xF4\\x90\\x80\\x80"},  // past U+10FFFF
      {"nul\0here"s, "nul\0here"s, "nul\\x00here"},
      {"two\nlines\x1b[31m", "two\nlines\x1b[31m", "two\\x0Alines\\x1B[31m"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(text::EscapeInvalidUtf8(c.in), c.utf8);
    EXPECT_EQ(text::EscapeForLine(c.in), c.line);
    // The expected texts also decide validity: input counts as valid exactly when escaping leaves
    // it unchanged, so the row with the NUL is valid but not printable.
    EXPECT_EQ(text::IsValidUtf8(c.in), c.utf8 == c.in);
    EXPECT_EQ(text::IsPrintableUtf8(c.in), c.line == c.in);
    EXPECT_TRUE(text::IsValidUtf8(c.utf8));
    EXPECT_TRUE(text::IsPrintableUtf8(c.line));
  }
}

TEST(TextSafety, AnExcerptIsBoundedAndNeverSplitsACharacter) {
  EXPECT_EQ(text::Excerpt("short", 10), "short");
  EXPECT_EQ(text::Excerpt(std::string(1000, 'x'), 4), "xxxx... (1000 bytes)");
  // 中 is three bytes: a cut at 4 would split the second one.
  EXPECT_EQ(text::Excerpt("中中中", 4), "中... (9 bytes)");
  // The limit counts input bytes, before escaping: two bytes are kept and grow to eight
  // characters, and the suffix gives the full size of 3.
  EXPECT_EQ(text::Excerpt("\x01\x02\x03", 2), "\\x01\\x02... (3 bytes)");
}

TEST(TextSafety, TheLogKeepsOnlyUtf8) {
  Log log;
  std::string seen;
  log.sink = [&](const LogLine& l) { seen = l.text; };
  // Neither byte can occur in UTF-8, so both reach the sink and the stored line as hex.
  log.Info("reply \xff\xfe");
  EXPECT_EQ(seen, "reply \\xFF\\xFE");
  EXPECT_TRUE(log.Contains("reply \\xFF\\xFE"));
  log.Error("第一关 stays");
  EXPECT_TRUE(log.ContainsError("第一关 stays"));
}

}  // namespace
}  // namespace bh
