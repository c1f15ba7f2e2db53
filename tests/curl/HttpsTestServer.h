// A local HTTPS server for tests: a certificate made on the spot (for
// 127.0.0.1 unless told otherwise) and https_server.py serving with it. It stops by itself after its
// lifetime; the destructor stops it sooner.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/engine/Engine.h"

namespace bh::test {

class HttpsTestServer {
 public:
  HttpsTestServer() = default;
  ~HttpsTestServer();
  HttpsTestServer(const HttpsTestServer&) = delete;
  HttpsTestServer& operator=(const HttpsTestServer&) = delete;

  // False, with the reason, when the machine cannot run one. `certName` is
  // the certificate's only subject name ("IP:..." or "DNS:..."); the server
  // still listens on 127.0.0.1 whatever the certificate says.
  bool Start(const std::filesystem::path& folder, std::string* whyNot, double lifetimeSeconds = 60,
             const std::string& certName = "IP:127.0.0.1");
  // The program a server needs that this machine does not have ("openssl",
  // "python3"), or empty: only then may a test skip instead of failing.
  static std::string MissingProgram();
  int port() const { return port_; }
  // The certificate, for the client's CA bundle.
  const std::string& caFile() const { return caFile_; }
  std::string Url(const std::string& pathAndQuery) const;
  std::string HostPort() const { return "127.0.0.1:" + std::to_string(port_); }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
  std::string caFile_;
};

// A loopback port with nothing listening on it.
int ClosedLoopbackPort();

// Steps frames of 20 ms, sleeping a little between them so work outside the
// process (a server) can go on, until pred() holds or wallSeconds pass.
bool PumpUntil(Engine& engine, const std::function<bool()>& pred, double wallSeconds);

}  // namespace bh::test
