/*
 * Turns settings into ready platform objects: a host bridge chosen by name, and the options for
 * the curl web client. The bridge choice ends in a bridge on each path, so a caller gets an object
 * to install even when the wanted backend cannot run.
 */
#include "app/Backends.h"

#include "platform/backends/hostbridge/NoHostBridge.h"
#include "platform/backends/hostbridge/SimHostBridge.h"

#ifdef BH_APP_WITH_JNI
#include "platform/backends/jni/JniHostBridge.h"
#endif

namespace bh {

std::shared_ptr<HostBridge> CreateHostBridge(const std::string& backend, const SettingsService& settings, Log& log) {
  if (backend == "none") return std::make_shared<NoHostBridge>();
  if (backend == "sim")
    return std::make_shared<SimHostBridge>(settings.Get(setting::kSimFailAds),
                                           settings.GetNumber(setting::kSimReplyDelay, 0.5));
  if (backend == "jni") {
#ifdef BH_APP_WITH_JNI
    JavaVM* vm = AcquireJavaVM(settings.Get(setting::kHostJavaClassPath), log);
    // A null VM falls through to the NoHostBridge return that both build variants share.
    if (vm) return std::make_shared<JniHostBridge>(vm, settings.Get(setting::kHostJavaClass), &log);
    log.Error("Host bridge: no Java VM; running without a host");
#else
    log.Error("Host bridge: this build has no JNI backend; running without a host");
#endif
    return std::make_shared<NoHostBridge>();
  }
  log.Error("Host bridge: unknown backend '" + backend + "'; running without a host");
  return std::make_shared<NoHostBridge>();
}

CurlWebClient::Options CurlOptionsFrom(const SettingsService& settings) {
  CurlWebClient::Options o;
  o.caBundle = settings.Get(setting::kWebCaBundle);
  double seconds = settings.GetNumber(setting::kWebTimeout, 10.0);
  // Outside this range, or for NaN, the default timeout of Options stays. 2.5 seconds becomes 2500
  // ms.
  if (seconds > 0 && seconds <= 3600) o.timeoutMs = static_cast<long>(seconds * 1000.0);
  return o;
}

}  // namespace bh
