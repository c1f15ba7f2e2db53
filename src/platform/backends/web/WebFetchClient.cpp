/*
 * Sends HTTPS requests through the browser's fetch and hands the replies over at a fixed point in
 * the frame. Start numbers each request, and the number keys both an entry in the page's bhFetches
 * table and the active_ map. The page's callbacks write only to that entry; Poll, run from
 * OnFrameEnd, copies a finished one into its Request and then deletes it. The bridges that read a
 * result assume the entry exists, so they may run only after BhFetchDone gives 1 and before
 * BhFetchForget.
 */
#include "platform/backends/web/WebFetchClient.h"

#include <emscripten.h>

#include <cctype>
#include <cstdlib>

namespace bh::web {

namespace {

// clang-format off
// The replies wait in the page until Poll() takes them. A reply that grows
// past the cap is cut off while it streams in, not after it has all arrived.
EM_JS(void, BhFetchStart, (int id, const char* urlText, const char* bodyText, int isPost, int timeoutMs, int maxBytes), {
  var url = UTF8ToString(urlText);
  var body = isPost ? UTF8ToString(bodyText) : null;
  var all = Module["bhFetches"] || (Module["bhFetches"] = {});
  var controller = new AbortController();
  var entry = { done: false, status: 0, error: "", body: null, controller: controller, timedOut: false };
  all[id] = entry;
  var timer = setTimeout(function() { entry.timedOut = true; controller.abort(); }, timeoutMs);
  var finish = function(error) {
    clearTimeout(timer);
    // The first outcome stands; a later call changes nothing but the timer.
    if (entry.done) return;
    entry.error = error;
    // The page sent with a 404 is already stored as the body when finish runs, so it is dropped
    // here and only the message reaches the game.
    if (error) entry.body = null;
    entry.done = true;
  };
  var init = { method: isPost ? "POST" : "GET", signal: controller.signal, redirect: "manual",
               credentials: "omit", cache: "no-store" };
  if (isPost) {
    init.body = body;
    init.headers = { "Content-Type": "application/x-www-form-urlencoded" };
  }
  fetch(url, init).then(function(response) {
    entry.status = response.status;
    // With manual redirects the browser hides the real code and reports status 0, so the type is
    // what tells a redirect apart.
    if (response.type === "opaqueredirect") { finish("redirects are refused"); return; }
    var declared = Number(response.headers.get("Content-Length"));
    // A missing header reads as 0 and passes, which leaves the running total below to enforce the
    // cap.
    if (declared > maxBytes) {
      controller.abort();
      finish("reply body larger than " + maxBytes + " bytes");
      return;
    }
    var parts = [], total = 0;
    var reader = response.body ? response.body.getReader() : null;
    if (!reader) { entry.body = new Uint8Array(0); finish(""); return; }
    var pump = function() {
      return reader.read().then(function(step) {
        if (step.done) {
          var out = new Uint8Array(total), at = 0;
          parts.forEach(function(p) { out.set(p, at); at += p.length; });
          entry.body = out;
          finish(entry.status >= 400 ? "HTTP error " + entry.status :
                 entry.status >= 300 ? "HTTP " + entry.status + ": redirects are refused" : "");
          return;
        }
        total += step.value.length;
        // Checked before the chunk is kept: a reply of exactly maxBytes passes, one byte more is
        // refused.
        if (total > maxBytes) {
          controller.abort();
          finish("reply body larger than " + maxBytes + " bytes");
          return;
        }
        parts.push(step.value);
        return pump();
      });
    };
    return pump();
  }).catch(function(e) {
    // An abort by the timer rejects like other failures, so timedOut picks the message. The text
    // must not be empty, since Poll takes an empty error as success.
    finish(entry.timedOut ? "timed out after " + timeoutMs + " ms" : String((e && e.message) || e || "request failed"));
  });
});

EM_JS(int, BhFetchDone, (int id), {
  var e = Module["bhFetches"] && Module["bhFetches"][id];
  return e && e.done ? 1 : 0;
});
EM_JS(int, BhFetchStatus, (int id), { return Module["bhFetches"][id].status; });
EM_JS(int, BhFetchBodyLength, (int id), {
  var b = Module["bhFetches"][id].body;
  return b ? b.length : 0;
});
EM_JS(void, BhFetchCopyBody, (int id, char* out), {
  var b = Module["bhFetches"][id].body;
  if (b) HEAPU8.set(b, out);
});
EM_JS(int, BhFetchErrorLength, (int id), { return lengthBytesUTF8(Module["bhFetches"][id].error); });
EM_JS(void, BhFetchCopyError, (int id, char* out, int size), {
  stringToUTF8(Module["bhFetches"][id].error, out, size);
});
// An unknown id is ignored, so Abort followed by the destructor does no harm. Callbacks still
// pending hold the entry themselves and write to it unseen.
EM_JS(void, BhFetchForget, (int id, int abort), {
  var all = Module["bhFetches"];
  if (!all || !all[id]) return;
  if (abort && !all[id].done) all[id].controller.abort();
  delete all[id];
});
// clang-format on

bool IsHttps(const std::string& url) {
  const char* p = "https://";
  // The scheme alone is 8 characters, so something must follow it; this also keeps url[i] in range
  // below.
  if (url.size() <= 8) return false;
  for (size_t i = 0; p[i]; ++i)
    if (std::tolower(static_cast<unsigned char>(url[i])) != p[i]) return false;
  return true;
}

}  // namespace

class WebFetchClient::Request : public WebRequest {
 public:
  explicit Request(int id) : id(id) {}
  ~Request() override {
    if (!isDone) BhFetchForget(id, 1);
  }
  // isDone stays false after an abort: Poll only drops the request, so a caller must not wait for
  // it to complete.
  void Abort() override {
    if (isDone || aborted) return;
    aborted = true;
    BhFetchForget(id, 1);
  }
  int id;
  bool aborted = false;
};

WebFetchClient::~WebFetchClient() {
  for (auto& [id, req] : active_) BhFetchForget(id, 1);
}

std::shared_ptr<WebRequest> WebFetchClient::Get(const std::string& url) { return Start(url, nullptr); }

std::shared_ptr<WebRequest> WebFetchClient::PostForm(const std::string& url, const std::string& postData) {
  // A non-null pointer marks a POST, so an empty form is still posted rather than turned into a
  // GET.
  return Start(url, &postData);
}

std::shared_ptr<WebRequest> WebFetchClient::Start(const std::string& url, const std::string* postData) {
  auto req = std::make_shared<Request>(nextId_++);
  // Replies come from a configured service: nothing but HTTPS is spoken, as
  // on the desktop (the browser checks the certificate itself).
  if (!IsHttps(url)) {
    req->error = "only https addresses are requested";
    req->progress = 1.0f;
    req->isDone = true;
    return req;
  }
  BhFetchStart(req->id, url.c_str(), postData ? postData->c_str() : "", postData ? 1 : 0, int(options_.timeoutMs),
               int(options_.maxBodyBytes));
  active_[req->id] = req;
  return req;
}

void WebFetchClient::Poll() {
  for (auto it = active_.begin(); it != active_.end();) {
    std::shared_ptr<Request> req = it->second;
    if (req->aborted) {
      it = active_.erase(it);
      continue;
    }
    if (!BhFetchDone(req->id)) {
      ++it;
      continue;
    }
    req->status = BhFetchStatus(req->id);
    int errorLength = BhFetchErrorLength(req->id);
    if (errorLength > 0) {
      // The extra byte holds the terminator stringToUTF8 writes: "HTTP error 404" needs 15, then
      // shrinks to 14.
      std::string error(size_t(errorLength) + 1, '\0');
      BhFetchCopyError(req->id, error.data(), errorLength + 1);
      error.resize(size_t(errorLength));
      req->error = error;
    } else {
      req->body.assign(size_t(BhFetchBodyLength(req->id)), '\0');
      if (!req->body.empty()) BhFetchCopyBody(req->id, req->body.data());
    }
    BhFetchForget(req->id, 0);
    req->progress = 1.0f;
    req->isDone = true;
    it = active_.erase(it);
  }
}

std::shared_ptr<WebFetchClient> InstallWebFetchClient(Engine& engine, WebFetchClient::Options options) {
  auto client = std::make_shared<WebFetchClient>(options);
  // The old client is unhooked while it is still the registered service; after SetService the
  // lookup would find the new one.
  if (auto* old = dynamic_cast<FrameListener*>(engine.GetService<WebClient>())) engine.RemoveFrameListener(old);
  engine.SetService<WebClient>(client);
  engine.AddFrameListener(client.get());
  return client;
}

}  // namespace bh::web
