// The web client in the browser: the page's fetch(), with the desktop
// client's rules: HTTPS only, no redirects followed, the same timeout and the
// same cap on the reply's size. Replies are picked up once a frame, so the
// request completes on the game's own thread between frames.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/services/Web.h"

namespace bh::web {

class WebFetchClient : public WebClient, public FrameListener {
 public:
  struct Options {
    long timeoutMs = 10000;
    size_t maxBodyBytes = 1024 * 1024;
  };

  explicit WebFetchClient(Options options) : options_(options) {}
  ~WebFetchClient() override;

  std::shared_ptr<WebRequest> Get(const std::string& url) override;
  std::shared_ptr<WebRequest> PostForm(const std::string& url, const std::string& postData) override;

  // Completes the requests whose reply has come in.
  void Poll();
  void OnFrameEnd(Engine&) override { Poll(); }
  size_t activeCount() const { return active_.size(); }

  class Request;

 private:
  std::shared_ptr<WebRequest> Start(const std::string& url, const std::string* postData);
  Options options_;
  std::map<int, std::shared_ptr<Request>> active_;
  int nextId_ = 1;
};

std::shared_ptr<WebFetchClient> InstallWebFetchClient(Engine& engine, WebFetchClient::Options options);

}  // namespace bh::web
