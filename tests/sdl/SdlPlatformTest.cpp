// The desktop platform's address opening, without a browser: a recorder
// stands in for SDL's launcher.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/backends/sdl/SdlPlatform.h"

namespace bh::sdl {
namespace {

// `log` is declared before `platform`, so it is already built when the platform's constructor
// receives it. The launcher lambda captures `this`, so an Opened must stay where it was made: a
// moved or copied one would still record into the old object.
struct Opened {
  Log log;
  std::vector<std::string> launched;
  SdlPlatform platform;

  explicit Opened(bool headless, bool launcherWorks = true) : platform(log, headless) {
    platform.launch = [this, launcherWorks](const std::string& url, std::string& error) {
      launched.push_back(url);
      if (!launcherWorks) error = "xdg-open is missing";
      return launcherWorks;
    };
  }
};

TEST(SdlPlatformTest, OnlyWebAddressesReachTheBrowser) {
  struct Case {
    std::string url;
    bool opens;
  };
  const Case cases[] = {
      {"https://example.org/blockhaven", true},
      {"http://example.org/", true},
      {"HTTPS://example.org/", true},
      {"", false},
      {"https://", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"example.org", false},
      {"ftp://example.org/", false},
      {"https://example.org/a b", false},
      {"https://example.org/\n--new-line", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    // A fresh recorder and log for each address keep one case's launch or error from counting
    // towards the next.
    Opened o(false);
    o.platform.OpenURL(c.url);
    // A refused address must leave the recorder empty, which shows that the check comes before the
    // launcher is called.
    EXPECT_EQ(o.launched, c.opens ? std::vector<std::string>{c.url} : std::vector<std::string>{});
    EXPECT_EQ(o.log.Contains("Platform: opened " + c.url + " in the browser"), c.opens);
    ASSERT_EQ(o.log.lines().size(), 1u);
    // One call writes exactly one line, so its level alone tells the outcome: an error when
    // refused, something milder when opened.
    EXPECT_EQ(o.log.lines()[0].level == LogLevel::Error, !c.opens) << o.log.lines()[0].text;
    if (!c.opens) {
      EXPECT_NE(o.log.lines()[0].text.find("only http and https addresses"), std::string::npos);
      // Matters for the `\n--new-line` address: quoted raw in the refusal, it would split one log
      // entry into two.
      EXPECT_EQ(o.log.lines()[0].text.find('\n'), std::string::npos);
    }
  }
}

TEST(SdlPlatformTest, LauncherFailureIsLoggedWithItsReason) {
  Opened o(false, false);
  o.platform.OpenURL("https://example.org/");
  EXPECT_TRUE(o.log.ContainsError("Platform: cannot open https://example.org/: xdg-open is missing"));
}

TEST(SdlPlatformTest, HeadlessRunsOnlyLogTheAddress) {
  Opened o(true);
  o.platform.OpenURL("https://example.org/blockhaven");
  o.platform.OpenURL("file:///etc/passwd");
  EXPECT_TRUE(o.launched.empty());
  EXPECT_TRUE(o.log.Contains("Platform: would open https://example.org/blockhaven (headless run, no browser)"));
  // The file: address gets its own line too, so two calls make two lines although nothing is
  // launched.
  EXPECT_EQ(o.log.lines().size(), 2u);
  EXPECT_FALSE(o.platform.IsAndroid());
  EXPECT_FALSE(o.platform.QuitRequested());
  o.platform.QuitApplication();
  EXPECT_TRUE(o.platform.QuitRequested());
}

}  // namespace
}  // namespace bh::sdl
