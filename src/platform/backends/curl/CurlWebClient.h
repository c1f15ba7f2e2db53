// The web client of the game: libcurl's multi interface, advanced once a frame
// from the engine's frame end, so no thread of ours ever runs. Only HTTPS is
// spoken, with the peer's certificate and host name verified. libcurl is
// opened (and TLS set up) when the first request is made; where it cannot be
// loaded every request fails at once with the reason.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/services/Web.h"

namespace bh {

class CurlWebClient : public WebClient, public FrameListener {
 public:
  struct Options {
    std::string caBundle;  // empty: the system's CA store
    long timeoutMs = 10000;
    size_t maxBodyBytes = 1024 * 1024;
  };

  explicit CurlWebClient(Options options);
  ~CurlWebClient() override;

  std::shared_ptr<WebRequest> Get(const std::string& url) override;
  std::shared_ptr<WebRequest> PostForm(const std::string& url, const std::string& postData) override;

  // Moves every transfer forward without blocking and completes finished ones.
  void Poll();
  void OnFrameEnd(Engine&) override { Poll(); }
  size_t activeCount() const;

  struct Core;

 private:
  std::shared_ptr<WebRequest> Start(const std::string& url, const std::string* postData);
  Options options_;
  std::shared_ptr<Core> core_;
};

// Registers a client as the engine's WebClient and hooks it to the frame end.
std::shared_ptr<CurlWebClient> InstallCurlWebClient(Engine& engine, CurlWebClient::Options options);

}  // namespace bh
