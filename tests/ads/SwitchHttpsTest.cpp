// The remote switch end to end: the ad manager's start-up fetches switch
// records over real HTTPS from a local server.
#include <gtest/gtest.h>

#include "AdsTestSupport.h"
#include "HttpsTestServer.h"
#include "app/Backends.h"
#include "platform/backends/curl/CurlWebClient.h"
#include "platform/core/TextSafety.h"
#include "support/TestSupport.h"

namespace bh {
namespace {

// Sets up in a fixed order: the server first, because its port and CA file go into the settings,
// then the settings service, then the web client built from them. The manager is left to each
// test, since making it already sends the first request.
class SwitchHttpsTest : public ::testing::Test, public test::AdsFixture {
 protected:
  void SetUp() override {
    if (const std::string missing = test::HttpsTestServer::MissingProgram(); !missing.empty())
      GTEST_SKIP() << "no " << missing << " on this machine for the local HTTPS server";
    std::string why;
    ASSERT_TRUE(server.Start(dir.path(), &why)) << why;
    settings = std::make_shared<Settings>();
    settings->Set(setting::kSwitchHost, server.HostPort());
    settings->Set(setting::kWebCaBundle, server.caFile());
    // Short enough that the "hang" reply times out well inside the 15 seconds the tests wait.
    settings->Set(setting::kWebTimeout, "1.5");
    engine.SetService<SettingsService>(settings);
    web = InstallCurlWebClient(engine, CurlOptionsFrom(*settings));
  }
  // Starts a manager and fetches one more id besides the automatic one.
  void Fetch(const std::string& id) {
    Make();
    OAControl::ins().InitOpenId(id);
  }
  // Failed transfers leave the count as well, so this means finished, not succeeded.
  bool Idle() { return web->activeCount() == 0; }

  test::TempDir dir;
  test::HttpsTestServer server;
  std::shared_ptr<Settings> settings;
  std::shared_ptr<CurlWebClient> web;
};

TEST_F(SwitchHttpsTest, StartUpFetchesTheAutomaticInterstitialRecord) {
  Make();
  // Waits for the record itself and not for the client to go idle, because the record is stored by
  // a routine that resumes after the transfer has ended.
  ASSERT_TRUE(test::PumpUntil(
      engine, [&] { return OAControl::ins().GetOpenIdItem("18426") != nullptr; }, 15));
  const OpenIdDescItem* r = OAControl::ins().GetOpenIdItem("18426");
  EXPECT_EQ(r->id, 18426);
  EXPECT_EQ(r->interval, 30);
  EXPECT_EQ(r->is_free, 0);
  EXPECT_EQ(r->is_in_time, 0);
  bool refresh = true;
  // Starts at a value the server does not send, so the 30 checked below must have come from the
  // record.
  float period = 50;
  EXPECT_TRUE(OAControl::ins().IsShowAutoAd("18426", refresh, period));
  EXPECT_EQ(period, 30);
}

TEST_F(SwitchHttpsTest, RepliesAndFailures) {
  struct Case {
    const char* id;
    bool stored;
    int isInTime;
    const char* errorPart;  // an error line containing this, or "" for none
  };
  // Being stored and logging an error are independent. "x" does both, because an unreadable
  // is_in_time costs only that member, while "notjson" or an HTTP failure leaves no record.
  const Case cases[] = {
      {"null", true, 0, ""},
      {"x", true, 0, "is_in_time"},
      {"notjson", false, 0, "not a JSON object"},
      {"500", false, 0, "HTTP error 500"},
      {"moved", false, 0, "redirects are refused"},
      {"hang", false, 0, "timed out"},
      {"big", false, 0, "larger than 1048576 bytes"},
      // Nesting that would exhaust the stack of any recursive reader or printer.
      {"nested", false, 0, "nested deeper than 64 levels"},
      {"nestedarray", true, 0, "nested deeper than 64 levels"},  // an unreadable "is_in_time" reads 0
      {"badutf8", false, 0, "not a JSON object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // Each reply gets a fresh engine and log, so an error line from one case cannot satisfy the
    // next. The settings, and with them the running server, are shared.
    AdsFixture f;
    f.engine.SetService<SettingsService>(settings);
    auto client = InstallCurlWebClient(f.engine, CurlOptionsFrom(*settings));
    f.Make();
    OAControl::ins().InitOpenId(c.id);
    // The automatic request runs beside the one for the case, and both must end before the results
    // are read.
    ASSERT_TRUE(test::PumpUntil(
        f.engine, [&] { return client->activeCount() == 0; }, 15));
    f.engine.Step(0.02f);  // the routine resumes in the frame after completion
    EXPECT_EQ(OAControl::ins().GetOpenIdItem(c.id) != nullptr, c.stored);
    if (c.stored) {
      EXPECT_EQ(OAControl::ins().GetOpenIdItem(c.id)->is_in_time, c.isInTime);
    }
    // An empty errorPart would be found in any line, so the loop tests for it first and the flag
    // then stays false.
    bool errorLogged = false;
    for (auto& l : f.engine.log.lines())
      if (l.level == LogLevel::Error && *c.errorPart && l.text.find(c.errorPart) != std::string::npos)
        errorLogged = true;
    EXPECT_EQ(errorLogged, *c.errorPart != 0);
    // Every line, the reply as received included, is UTF-8 whatever came.
    for (auto& l : f.engine.log.lines()) EXPECT_TRUE(text::IsValidUtf8(l.text)) << l.text.substr(0, 200);
  }
}

TEST_F(SwitchHttpsTest, RefusedConnectionIsLogged) {
  // The settings service holds this same object, so a change made before Make is enough to send
  // the start-up request to a port where nothing listens.
  settings->Set(setting::kSwitchHost, "127.0.0.1:" + std::to_string(test::ClosedLoopbackPort()));
  Make();
  ASSERT_TRUE(test::PumpUntil(
      engine, [&] { return Idle(); }, 15));
  engine.Step(0.02f);
  EXPECT_EQ(OAControl::ins().GetOpenIdItem("18426"), nullptr);
  bool logged = false;
  for (auto& l : engine.log.lines())
    if (l.level == LogLevel::Error && l.text.find("127.0.0.1") != std::string::npos) logged = true;
  EXPECT_TRUE(logged);
}

TEST_F(SwitchHttpsTest, DestroyingTheManagerWhileARequestWaitsRunsNeitherHandler) {
  // Long enough that the waiting request cannot time out during the test.
  settings->Set(setting::kWebTimeout, "30");
  // The timeout reaches the client through the options it is installed with, so a longer one needs
  // a new client. Assigning it to web makes Idle watch the new client.
  web = InstallCurlWebClient(engine, CurlOptionsFrom(*settings));
  Fetch("hang");
  // Once the automatic record has arrived, the "hang" request is the one still open, which the
  // count of 1 confirms.
  test::PumpUntil(
      engine, [&] { return OAControl::ins().GetOpenIdItem("18426") != nullptr; }, 15);
  ASSERT_EQ(web->activeCount(), 1u);
  // Clears start-up lines so that the error check at the end covers just what follows the
  // destruction.
  engine.log.Clear();
  engine.Destroy(AdsMgr::ins->gameObject());
  engine.Step(0.02f);
  EXPECT_FALSE(AdsMgr::ins);
  EXPECT_TRUE(Idle());  // the request was given up with its routine
  // Gives a late handler half a second of frames in which to show itself.
  engine.RunFor(0.5, 0.02f);
  EXPECT_EQ(OAControl::ins().GetOpenIdItem("hang"), nullptr);
  for (auto& l : engine.log.lines()) EXPECT_NE(l.level, LogLevel::Error) << l.text;
}

TEST_F(SwitchHttpsTest, PostRequestSendsTheFormBody) {
  auto& m = Make();
  std::string reply, error;
  m.StartRoutine(HttpsTool::Ins().PostRequest(
      server.Url("/echo"), [&](const std::string& r) { reply = r; }, [&](const std::string& e) { error = e; },
      "score=10&name=ab"));
  // Waiting for either string lets a failure end the wait at once. The handlers write to these
  // locals by reference, so the request has to finish before the test returns.
  ASSERT_TRUE(test::PumpUntil(
      engine, [&] { return !reply.empty() || !error.empty(); }, 15));
  EXPECT_EQ(error, "");
  EXPECT_NE(reply.find("score=10&name=ab"), std::string::npos) << reply;
}

}  // namespace
}  // namespace bh
