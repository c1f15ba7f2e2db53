#include "platform/backends/curl/CurlWebClient.h"

// The calls go through pointers looked up in the library once opened; the
// header's type-checking wrappers would stand in their way.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>
#include <dlfcn.h>

namespace bh {

namespace {

class CurlRequest;

// libcurl, opened the first time a request is made. Linked into the game it
// brought some thirty libraries (TLS, Kerberos, LDAP, SSH...) into every
// start, and set up TLS there, although most runs never ask the web anything.
struct CurlApi {
  CURLcode (*global_init)(long);
  CURL* (*easy_init)();
  void (*easy_cleanup)(CURL*);
  CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
  CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...);
  const char* (*easy_strerror)(CURLcode);
  CURLM* (*multi_init)();
  CURLMcode (*multi_cleanup)(CURLM*);
  CURLMcode (*multi_add_handle)(CURLM*, CURL*);
  CURLMcode (*multi_remove_handle)(CURLM*, CURL*);
  CURLMcode (*multi_perform)(CURLM*, int*);
  CURLMsg* (*multi_info_read)(CURLM*, int*);
};

template <class F>
bool Find(void* lib, const char* name, F& fn) {
  fn = reinterpret_cast<F>(::dlsym(lib, name));
  return fn != nullptr;
}

// Null when the library is missing or lacks a call; the same answer for the
// rest of the run. The library stays open until the process ends.
const CurlApi* Curl() {
  static const CurlApi* api = []() -> const CurlApi* {
    void* lib = ::dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!lib) return nullptr;
    static CurlApi a{};
    const bool all =
        Find(lib, "curl_global_init", a.global_init) && Find(lib, "curl_easy_init", a.easy_init) &&
        Find(lib, "curl_easy_cleanup", a.easy_cleanup) && Find(lib, "curl_easy_setopt", a.easy_setopt) &&
        Find(lib, "curl_easy_getinfo", a.easy_getinfo) && Find(lib, "curl_easy_strerror", a.easy_strerror) &&
        Find(lib, "curl_multi_init", a.multi_init) && Find(lib, "curl_multi_cleanup", a.multi_cleanup) &&
        Find(lib, "curl_multi_add_handle", a.multi_add_handle) &&
        Find(lib, "curl_multi_remove_handle", a.multi_remove_handle) &&
        Find(lib, "curl_multi_perform", a.multi_perform) && Find(lib, "curl_multi_info_read", a.multi_info_read);
    if (!all || a.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return nullptr;
    return &a;
  }();
  return api;
}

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
    easy = Curl()->easy_init();
    errorBuffer[0] = '\0';
  }
  ~CurlRequest() override {
    if (easy) Curl()->easy_cleanup(easy);
  }
  void Abort() override {
    if (isDone) return;
    if (auto core = core_.lock()) core->Remove(easy);
  }

  static size_t Write(char* data, size_t size, size_t count, void* self) {
    auto* r = static_cast<CurlRequest*>(self);
    size_t n = size * count;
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
  std::weak_ptr<CurlWebClient::Core> core_;
  size_t maxBody_;
};

}  // namespace

CurlWebClient::Core::~Core() {
  if (!multi) return;
  for (auto& [easy, req] : active) Curl()->multi_remove_handle(multi, easy);
  active.clear();
  Curl()->multi_cleanup(multi);
}

void CurlWebClient::Core::Remove(CURL* easy) {
  auto it = active.find(easy);
  if (it == active.end()) return;
  Curl()->multi_remove_handle(multi, easy);
  active.erase(it);
}

CurlWebClient::CurlWebClient(Options options) : options_(std::move(options)), core_(std::make_shared<Core>()) {}

CurlWebClient::~CurlWebClient() = default;

size_t CurlWebClient::activeCount() const { return core_->active.size(); }

std::shared_ptr<WebRequest> CurlWebClient::Get(const std::string& url) { return Start(url, nullptr); }

std::shared_ptr<WebRequest> CurlWebClient::PostForm(const std::string& url, const std::string& postData) {
  return Start(url, &postData);
}

std::shared_ptr<WebRequest> CurlWebClient::Start(const std::string& url, const std::string* postData) {
  const CurlApi* curl = Curl();
  if (curl && !core_->multi) core_->multi = curl->multi_init();
  if (!curl || !core_->multi) {
    auto failed = std::make_shared<WebRequest>();
    failed->error = curl ? "the web client could not start a request"
                         : "the web client is not available (libcurl.so.4 cannot be loaded)";
    failed->isDone = true;
    failed->progress = 1.0f;
    return failed;
  }
  auto req = std::make_shared<CurlRequest>(core_, options_.maxBodyBytes);
  auto fail = [&](const std::string& why) {
    req->error = why;
    req->isDone = true;
    req->progress = 1.0f;
    return req;
  };
  CURL* e = req->easy;
  if (!e) return fail("the web client could not start a request");
  curl->easy_setopt(e, CURLOPT_URL, url.c_str());
  curl->easy_setopt(e, CURLOPT_ERRORBUFFER, req->errorBuffer);
  curl->easy_setopt(e, CURLOPT_WRITEFUNCTION, &CurlRequest::Write);
  curl->easy_setopt(e, CURLOPT_WRITEDATA, req.get());
  curl->easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  // Replies come from a configured service: no other scheme, no redirects
  // that could take the request elsewhere, and the certificate must check out.
  curl->easy_setopt(e, CURLOPT_PROTOCOLS_STR, "https");
  curl->easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl->easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
  curl->easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl->easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!options_.caBundle.empty()) curl->easy_setopt(e, CURLOPT_CAINFO, options_.caBundle.c_str());
  curl->easy_setopt(e, CURLOPT_TIMEOUT_MS, options_.timeoutMs);
  curl->easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, options_.timeoutMs);
  curl->easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options_.maxBodyBytes));
  if (postData) {
    req->postData = *postData;
    curl->easy_setopt(e, CURLOPT_POST, 1L);
    curl->easy_setopt(e, CURLOPT_POSTFIELDS, req->postData.c_str());
    curl->easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(req->postData.size()));
  }
  if (curl->multi_add_handle(core_->multi, e) != CURLM_OK) return fail("the web client could not queue a request");
  core_->active[e] = req;
  return req;
}

void CurlWebClient::Poll() {
  if (core_->active.empty()) return;
  const CurlApi* curl = Curl();
  int running = 0;
  curl->multi_perform(core_->multi, &running);
  int left = 0;
  while (CURLMsg* m = curl->multi_info_read(core_->multi, &left)) {
    if (m->msg != CURLMSG_DONE) continue;
    auto it = core_->active.find(m->easy_handle);
    if (it == core_->active.end()) continue;
    std::shared_ptr<CurlRequest> req = it->second;
    CURLcode code = m->data.result;
    curl->multi_remove_handle(core_->multi, m->easy_handle);
    core_->active.erase(it);
    long status = 0;
    curl->easy_getinfo(req->easy, CURLINFO_RESPONSE_CODE, &status);
    req->status = status;
    if (req->oversize || code == CURLE_FILESIZE_EXCEEDED) {
      req->error = "reply body larger than " + std::to_string(options_.maxBodyBytes) + " bytes";
      req->body.clear();
    } else if (code != CURLE_OK) {
      std::string detail = req->errorBuffer;
      req->error = detail.empty() ? curl->easy_strerror(code) : detail;
    } else if (status >= 300 && status < 400) {
      // Redirects are not followed, so the body belongs to the redirect
      // itself and must not pass for the reply that was asked for.
      req->error = "HTTP " + std::to_string(status) + ": redirects are refused";
    } else if (status >= 400) {
      req->error = "HTTP error " + std::to_string(status);
    }
    req->progress = 1.0f;
    req->isDone = true;
  }
}

std::shared_ptr<CurlWebClient> InstallCurlWebClient(Engine& engine, CurlWebClient::Options options) {
  auto client = std::make_shared<CurlWebClient>(std::move(options));
  // A client installed earlier stops being polled before it is released.
  if (auto* old = dynamic_cast<FrameListener*>(engine.GetService<WebClient>())) engine.RemoveFrameListener(old);
  engine.SetService<WebClient>(client);
  engine.AddFrameListener(client.get());
  return client;
}

}  // namespace bh
