/*
 * Turns a backend name into a bridge and falls back to NoHostBridge with a logged error, so the
 * caller gets a usable, non-null bridge for any name.
 */
#include "platform/hostbridge/HostBridgeFactory.h"

#include "platform/hostbridge/NoHostBridge.h"
#include "platform/hostbridge/SimHostBridge.h"
#include "platform/settings/Settings.h"

#ifdef BH_HOSTBRIDGE_WITH_JNI
#include "platform/jni/JniHostBridge.h"
#endif

namespace bh {

std::shared_ptr<HostBridge> CreateHostBridge(const std::string& backend, const Settings& settings, Log& log) {
  if (backend == "none") return std::make_shared<NoHostBridge>();
  if (backend == "sim") return std::make_shared<SimHostBridge>(settings);
  if (backend == "jni") {
#ifdef BH_HOSTBRIDGE_WITH_JNI
    // The class path matters only if a VM has to be started; one already running is taken as it
    // is.
    JavaVM* vm = AcquireJavaVM(settings.Get(setting::kHostJavaClassPath), log);
    // The bridge keeps the address of log, so log must outlive it.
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

}  // namespace bh
