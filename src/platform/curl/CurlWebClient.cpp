/*
 * Runs HTTPS requests through one curl multi handle, advancing them only when Poll is called.
 * Start sets up an easy handle and queues it, and Poll drives the transfers and moves each
 * finished one out of the active map before filling in its result. The map owns its requests while
 * they hold only a weak link back to the core, so a caller may drop a request in mid-transfer and
 * a request may outlive the client.
 */
#include "platform/curl/CurlWebClient.h"

#include <curl/curl.h>

#include <mutex>

namespace bh {

namespace {

class CurlRequest;

}  // namespace

struct CurlWebClient::Core {
  CURLM* multi = nullptr;
  // Transfers in flight keep their request alive: curl writes into it.
  std::map<CURL*, std::shared_ptr<CurlRequest>> active;
  ~Core();
  void Remove(CURL* easy);
};

namespace {

class CurlRequest : public WebRequest {
 public:
  CurlRequest(std::weak_ptr<CurlWebClient::Core> core, size_t maxBody) : core_(std::move(core)), maxBody_(maxBody) {
    easy = curl_easy_init();
    // An empty buffer tells Poll that curl wrote no detail of its own.
    errorBuffer[0] = '\0';
  }
  ~CurlRequest() override {
    if (easy) curl_easy_cleanup(easy);
  }
  void Abort() override {
    if (isDone) return;
    // Remove may drop the last reference to this request, so no member is used after the call. The
    // request is not marked done here; Poll finishes only requests it still finds in the map.
    if (auto core = core_.lock()) core->Remove(easy);
  }

  static size_t Write(char* data, size_t size, size_t count, void* self) {
    auto* r = static_cast<CurlRequest*>(self);
    size_t n = size * count;
    // Checked before the append, so the body never grows past the limit: with 90 bytes held and a
    // limit of 100, a chunk of 20 is refused whole. The flag lets Poll tell this stop from other
    // write errors.
    if (r->body.size() + n > r->maxBody_) {
      r->oversize = true;
      return 0;  // makes curl stop the transfer with a write error
    }
    r->body.append(data, n);
    return n;
  }

  CURL* easy = nullptr;
  std::string postData;
  char errorBuffer[CURL_ERROR_SIZE];
  bool oversize = false;

 private:
  // Weak because the core's map holds the request strongly; a strong link back would keep both
  // alive in a cycle.
  std::weak_ptr<CurlWebClient::Core> core_;
  size_t maxBody_;
};

void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

CurlWebClient::Core::~Core() {
  // Handles leave the multi handle before clear() can destroy their requests, which clean up the
  // easy handles, and the multi handle goes last.
  for (auto& [easy, req] : active) curl_multi_remove_handle(multi, easy);
  active.clear();
  if (multi) curl_multi_cleanup(multi);
}

void CurlWebClient::Core::Remove(CURL* easy) {
  // An unknown or already finished handle is ignored. The detach must come before the erase, which
  // may destroy the request and its easy handle.
  auto it = active.find(easy);
  if (it == active.end()) return;
  curl_multi_remove_handle(multi, easy);
  active.erase(it);
}

CurlWebClient::CurlWebClient(Options options) : options_(std::move(options)), core_(std::make_shared<Core>()) {
  GlobalInit();
  core_->multi = curl_multi_init();
}

CurlWebClient::~CurlWebClient() = default;

size_t CurlWebClient::activeCount() const { return core_->active.size(); }

std::shared_ptr<WebRequest> CurlWebClient::Get(const std::string& url) { return Start(url, nullptr); }

std::shared_ptr<WebRequest> CurlWebClient::PostForm(const std::string& url, const std::string& postData) {
  return Start(url, &postData);
}

std::shared_ptr<WebRequest> CurlWebClient::Start(const std::string& url, const std::string* postData) {
  auto req = std::make_shared<CurlRequest>(core_, options_.maxBodyBytes);
  // Failures come back as a request that is already done with its error set, so callers handle
  // them like any other result and never get null.
  auto fail = [&](const std::string& why) {
    req->error = why;
    req->isDone = true;
    req->progress = 1.0f;
    return req;
  };
  CURL* e = req->easy;
  if (!e || !core_->multi) return fail("the web client could not start a request");
  curl_easy_setopt(e, CURLOPT_URL, url.c_str());
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, req->errorBuffer);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &CurlRequest::Write);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, req.get());
  // Keeps curl from using signals for timeouts, which would affect the whole process.
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  // Replies come from a configured service: no other scheme, no redirects
  // that could take the request elsewhere, and the certificate must check out.
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!options_.caBundle.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, options_.caBundle.c_str());
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, options_.timeoutMs);
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, options_.timeoutMs);
  curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options_.maxBodyBytes));
  if (postData) {
    // curl keeps the pointer given as CURLOPT_POSTFIELDS and does not copy the data, so the text
    // must live in the request for as long as the transfer runs.
    req->postData = *postData;
    curl_easy_setopt(e, CURLOPT_POST, 1L);
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, req->postData.c_str());
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(req->postData.size()));
  }
  if (curl_multi_add_handle(core_->multi, e) != CURLM_OK) return fail("the web client could not queue a request");
  // Stored only once queued, so the map holds just the handles that are attached to the multi
  // handle.
  core_->active[e] = req;
  return req;
}

void CurlWebClient::Poll() {
  if (core_->active.empty()) return;
  int running = 0;
  curl_multi_perform(core_->multi, &running);
  int left = 0;
  while (CURLMsg* m = curl_multi_info_read(core_->multi, &left)) {
    if (m->msg != CURLMSG_DONE) continue;
    auto it = core_->active.find(m->easy_handle);
    if (it == core_->active.end()) continue;
    // The copy keeps the request alive past the erase below. The result code is read now because
    // removing the handle invalidates the message m points to.
    std::shared_ptr<CurlRequest> req = it->second;
    CURLcode code = m->data.result;
    curl_multi_remove_handle(core_->multi, m->easy_handle);
    core_->active.erase(it);
    long status = 0;
    curl_easy_getinfo(req->easy, CURLINFO_RESPONSE_CODE, &status);
    req->status = status;
    // Tested first because a stop made by Write reaches us as a general write error. The partial
    // body is dropped.
    if (req->oversize || code == CURLE_FILESIZE_EXCEEDED) {
      req->error = "reply body larger than " + std::to_string(options_.maxBodyBytes) + " bytes";
      req->body.clear();
    } else if (code != CURLE_OK) {
      std::string detail = req->errorBuffer;
      req->error = detail.empty() ? curl_easy_strerror(code) : detail;
    } else if (status >= 300 && status < 400) {
      // Redirects are not followed, so the body belongs to the redirect
      // itself and must not pass for the reply that was asked for.
      req->error = "HTTP " + std::to_string(status) + ": redirects are refused";
    } else if (status >= 400) {
      req->error = "HTTP error " + std::to_string(status);
    }
    req->progress = 1.0f;
    // Set last, after status, error and body have their final values.
    req->isDone = true;
  }
}

std::shared_ptr<CurlWebClient> InstallCurlWebClient(Engine& engine, CurlWebClient::Options options) {
  // A service that is not a FrameListener makes the cast yield null, and then there is nothing to
  // remove.
  auto client = std::make_shared<CurlWebClient>(std::move(options));
  // A client installed earlier stops being polled before it is released.
  if (auto* old = dynamic_cast<FrameListener*>(engine.GetService<WebClient>())) engine.RemoveFrameListener(old);
  engine.SetService<WebClient>(client);
  engine.AddFrameListener(client.get());
  return client;
}

}  // namespace bh
