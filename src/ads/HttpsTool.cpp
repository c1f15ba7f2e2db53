/*
 * Runs one web request as a routine and hands the result to one of two handlers. GET and form POST
 * both end in Run, which waits until the request is done and picks the handler by whether the
 * error text is empty. Without a web client the failure handler runs without any wait.
 */
#include "ads/HttpsTool.h"

#include <exception>
#include <memory>

#include "platform/engine/Engine.h"
#include "platform/services/Web.h"

namespace bh {

namespace {

// Gives the request up when the routine ends early (its host destroyed).
struct ReleaseOnExit {
  std::shared_ptr<WebRequest> request;
  ~ReleaseOnExit() {
    if (request && !request->isDone) request->Abort();
  }
};

void RunHandler(const TextAction& handler, const std::string& text) {
  if (!handler) return;
  // A handler's exception is logged here and kept from the routine, so a success handler that
  // throws does not set off the failure handler.
  try {
    handler(text);
  } catch (const std::exception& e) {
    GameLog().Error(std::string("HttpsTool: request handler failed: ") + e.what());
  }
}

}  // namespace

HttpsTool& HttpsTool::Ins() {
  static HttpsTool instance;
  return instance;
}

Routine HttpsTool::GetRequest(std::string url, TextAction onSuccess, TextAction onFail) {
  return Run(false, std::move(url), "", std::move(onSuccess), std::move(onFail));
}

Routine HttpsTool::PostRequest(std::string url, TextAction onSuccess, TextAction onFail, std::string postData) {
  return Run(true, std::move(url), std::move(postData), std::move(onSuccess), std::move(onFail));
}

Routine HttpsTool::Run(bool post, std::string url, std::string postData, TextAction onSuccess, TextAction onFail) {
  WebClient* web = Engine::Current().GetService<WebClient>();
  if (!web) {
    RunHandler(onFail, "no web client is available");
    co_return;
  }
  // The guard lives in the routine's frame, so destroying the routine during the wait aborts the
  // request.
  ReleaseOnExit guard{post ? web->PostForm(url, postData) : web->Get(url)};
  std::shared_ptr<WebRequest> request = guard.request;
  // A named awaiter: g++ 12 destroys a temporary one twice inside co_await.
  WaitUntil done{[request] { return request->isDone; }};
  co_await done;
  if (request->error.empty())
    RunHandler(onSuccess, request->body);
  else
    RunHandler(onFail, request->error);
}

}  // namespace bh
