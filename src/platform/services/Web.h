// Web requests as the game sees them: a GET or form POST that completes later
// on the main thread. A backend (curl) registers a WebClient with the engine
// and advances its requests once a frame; routines co_await the request.
#pragma once

#include <memory>
#include <string>

#include "platform/core/Routine.h"

namespace bh {

class WebRequest : public AsyncOperation {
 public:
  // Empty when the request succeeded; otherwise what went wrong, for the log.
  std::string error;
  long status = 0;
  std::string body;
  // Gives the request up: it stops, frees what it holds and never completes.
  virtual void Abort() {}
};

class WebClient {
 public:
  virtual ~WebClient() = default;
  virtual std::shared_ptr<WebRequest> Get(const std::string& url) = 0;
  // Sends postData as an application/x-www-form-urlencoded body.
  virtual std::shared_ptr<WebRequest> PostForm(const std::string& url, const std::string& postData) = 0;
};

}  // namespace bh
