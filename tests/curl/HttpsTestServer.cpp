/*
 * Makes a throwaway certificate with openssl, starts a Python HTTPS server with it, and learns the
 * server's port from a file the script writes. Start() has to succeed before Url() gives a usable
 * address, and the destructor ends the process. The helpers below find a closed port and step an
 * engine while real time passes.
 */
#include "HttpsTestServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

#include "support/Process.h"

namespace bh::test {

namespace {

bool RunToEnd(const std::vector<std::string>& args) { return RunProcess(args).status == 0; }

}  // namespace

HttpsTestServer::~HttpsTestServer() {
  // The check matters because kill() with -1 would signal every process it may reach. Waiting
  // afterwards reaps the child, so it is gone before the caller removes its folder.
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
}

bool HttpsTestServer::Start(const std::filesystem::path& folder, std::string* whyNot, double lifetimeSeconds,
                            const std::string& certName) {
  std::string cert = (folder / "cert.pem").string();
  std::string key = (folder / "key.pem").string();
  std::string portFile = (folder / "port").string();
  std::string commonName = certName.substr(certName.find(':') + 1);
  if (!RunToEnd({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                 "-keyout", key, "-out", cert, "-days", "1", "-subj", "/CN=" + commonName, "-addext",
                 "subjectAltName=" + certName})) {
    *whyNot = "openssl could not make a test certificate";
    return false;
  }
  std::string script = std::string(BH_SOURCE_DIR) + "/tests/curl/https_server.py";
  pid_ = StartQuietly({"python3", script, cert, key, portFile, std::to_string(lifetimeSeconds)});
  if (pid_ < 0) {
    *whyNot = "python3 could not be started";
    return false;
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (std::chrono::steady_clock::now() < deadline) {
    std::ifstream in(portFile);
    // Until the script has written its port the read fails, and the loop tries again.
    if (in >> port_ && port_ > 0) {
      caFile_ = cert;
      return true;
    }
    int status = 0;
    // WNOHANG returns 0 while the child still runs. Once it has been reaped here, pid_ is cleared
    // so the destructor does not signal a number that may belong to another process.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      *whyNot = "the python HTTPS server exited at start";
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  *whyNot = "the python HTTPS server did not report its port";
  return false;
}

std::string HttpsTestServer::MissingProgram() {
  const char* path = std::getenv("PATH");
  for (const char* program : {"openssl", "python3"}) {
    bool found = false;
    std::string dirs = path ? path : "";
    // For "/bin:/usr/bin" the entries start at 0 and 5; the last one ends at 13, so `at` becomes
    // 14 and the loop stops.
    for (size_t at = 0; !found && at <= dirs.size();) {
      const size_t end = std::min(dirs.find(':', at), dirs.size());
      const std::filesystem::path candidate = std::filesystem::path(dirs.substr(at, end - at)) / program;
      found = ::access(candidate.c_str(), X_OK) == 0;
      at = end + 1;
    }
    if (!found) return program;
  }
  return "";
}

std::string HttpsTestServer::Url(const std::string& pathAndQuery) const {
  return "https://" + HostPort() + pathAndQuery;
}

int ClosedLoopbackPort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system pick a free port, which getsockname then reports. The socket never
  // listens and is closed before returning.
  addr.sin_port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    close(fd);
    return -1;
  }
  socklen_t len = sizeof addr;
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  int port = ntohs(addr.sin_port);
  close(fd);
  return port;
}

bool PumpUntil(Engine& engine, const std::function<bool()>& pred, double wallSeconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(wallSeconds);
  while (std::chrono::steady_clock::now() < deadline) {
    if (pred()) return true;
    engine.Step(0.02f);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // A last look, since the final frame may have met the condition just as time ran out.
  return pred();
}

}  // namespace bh::test
