/*
 * Checks the curl web client against a real HTTPS server on the loopback address. SetUp starts the
 * server with a fresh certificate, Client() installs a client that trusts it, and Finish() steps
 * the engine until the request is done, since results arrive while frames run. The cases cover
 * good replies, failures, certificate checks, aborting, and how settings become client options.
 */
#include <gtest/gtest.h>

#include "HttpsTestServer.h"
#include "app/Backends.h"
#include "platform/backends/curl/CurlWebClient.h"
#include "platform/backends/settings/Settings.h"
#include "support/TestSupport.h"

namespace bh {
namespace {

class CurlTest : public ::testing::Test {
 protected:
  // Only a missing program skips the test. If the programs exist but the server does not start,
  // the test fails, and its body does not run.
  void SetUp() override {
    if (const std::string missing = test::HttpsTestServer::MissingProgram(); !missing.empty())
      GTEST_SKIP() << "no " << missing << " on this machine for the local HTTPS server";
    std::string why;
    ASSERT_TRUE(server.Start(dir.path(), &why)) << why;
  }
  // With no `ca` given, the client trusts the fixture server's own certificate.
  std::shared_ptr<CurlWebClient> Client(long timeoutMs = 10000, const std::string& ca = "") {
    CurlWebClient::Options o;
    o.caBundle = ca.empty() ? server.caFile() : ca;
    o.timeoutMs = timeoutMs;
    return InstallCurlWebClient(engine, o);
  }
  // The 15 second wait is longer than the default 10 second client timeout, so a stuck request
  // ends with the client's own error first.
  std::shared_ptr<WebRequest> Finish(std::shared_ptr<WebRequest> r, double wallSeconds = 15) {
    EXPECT_TRUE(test::PumpUntil(
        engine, [&] { return r->isDone; }, wallSeconds));
    return r;
  }
  // Members are destroyed in reverse order, so the server is stopped before the folder with its
  // certificate goes.
  test::TempDir dir;
  test::HttpsTestServer server;
  Engine engine;
};

TEST_F(CurlTest, GetVerifiesTheServerAndReturnsTheBody) {
  auto client = Client();
  auto r = Finish(client->Get(server.Url("/index.php/getNewSwitch?id=good")));
  EXPECT_EQ(r->error, "");
  EXPECT_EQ(r->status, 200);
  EXPECT_NE(r->body.find("\"interval\": 30"), std::string::npos) << r->body;
  EXPECT_EQ(client->activeCount(), 0u);
}

TEST_F(CurlTest, PostSendsAFormEncodedBody) {
  auto client = Client();
  auto r = Finish(client->PostForm(server.Url("/echo"), "a=1&b=two%20words"));
  EXPECT_EQ(r->error, "");
  EXPECT_NE(r->body.find("a=1&b=two%20words"), std::string::npos) << r->body;
  EXPECT_NE(r->body.find("application/x-www-form-urlencoded"), std::string::npos) << r->body;
}

TEST_F(CurlTest, FailuresReportAnErrorText) {
  // A short timeout, so the case that never answers ends after about 1.5 seconds.
  auto client = Client(1500);
  struct Case {
    const char* what;
    std::string url;
    std::string errorPart;
  };
  // An empty errorPart is found in any text, so those rows only require that some error is
  // reported.
  std::vector<Case> cases = {
      {"status 500", server.Url("/index.php/getNewSwitch?id=500"), "500"},
      {"redirect", server.Url("/index.php/getNewSwitch?id=moved"), "HTTP 302: redirects are refused"},
      {"refused", "https://127.0.0.1:" + std::to_string(test::ClosedLoopbackPort()) + "/", ""},
      {"never answers", server.Url("/index.php/getNewSwitch?id=hang"), ""},
      {"oversize body", server.Url("/index.php/getNewSwitch?id=big"), "larger than 1048576 bytes"},
      {"plain http", "http://" + server.HostPort() + "/index.php/getNewSwitch?id=good", ""},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto r = Finish(client->Get(c.url));
    EXPECT_FALSE(r->error.empty());
    EXPECT_NE(r->error.find(c.errorPart), std::string::npos) << r->error;
  }
  EXPECT_EQ(client->activeCount(), 0u);
}

TEST_F(CurlTest, OversizeBodyIsDroppedNotTruncated) {
  auto client = Client();
  auto r = Finish(client->Get(server.Url("/index.php/getNewSwitch?id=big")));
  EXPECT_FALSE(r->error.empty());
  EXPECT_TRUE(r->body.empty());
}

TEST_F(CurlTest, UnknownCertificateIsRefused) {
  // The system store does not know the test certificate: verification must fail.
  CurlWebClient::Options o;
  auto client = InstallCurlWebClient(engine, o);
  auto r = Finish(client->Get(server.Url("/index.php/getNewSwitch?id=good")));
  EXPECT_FALSE(r->error.empty());
  EXPECT_TRUE(r->body.empty());
}

TEST_F(CurlTest, TrustedCertificateForAnotherNameIsRefused) {
  // Trusted as a CA, but issued to another host: only the name check stops it.
  test::TempDir otherDir;
  test::HttpsTestServer other;
  std::string why;
  ASSERT_TRUE(other.Start(otherDir.path(), &why, 60, "DNS:switch.example.org")) << why;
  auto client = Client(10000, other.caFile());
  auto r = Finish(client->Get(other.Url("/index.php/getNewSwitch?id=good")));
  EXPECT_NE(r->error.find("name"), std::string::npos) << r->error;
  EXPECT_TRUE(r->body.empty());
}

TEST_F(CurlTest, AbortGivesTheRequestUp) {
  auto client = Client();
  auto r = client->Get(server.Url("/index.php/getNewSwitch?id=hang"));
  engine.Step(0.02f);
  EXPECT_EQ(client->activeCount(), 1u);
  r->Abort();
  EXPECT_EQ(client->activeCount(), 0u);
  // Ten more frames show that an aborted request is not marked done later.
  engine.RunFor(0.2, 0.02f);
  EXPECT_FALSE(r->isDone);
}

TEST(CurlOptions, ReadFromTheSettings) {
  Settings s;
  EXPECT_EQ(CurlOptionsFrom(s).timeoutMs, 10000);
  EXPECT_EQ(CurlOptionsFrom(s).maxBodyBytes, 1024u * 1024u);
  s.Set(setting::kWebCaBundle, "/tmp/ca.pem");
  // The setting is in seconds and the option in milliseconds, so 2.5 becomes 2500.
  s.Set(setting::kWebTimeout, "2.5");
  EXPECT_EQ(CurlOptionsFrom(s).caBundle, "/tmp/ca.pem");
  EXPECT_EQ(CurlOptionsFrom(s).timeoutMs, 2500);
}

}  // namespace
}  // namespace bh
