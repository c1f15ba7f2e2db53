// Where the game and the tool pick and build their backends from the
// settings, so no backend needs to know the settings file or another backend.
#pragma once

#include <memory>
#include <string>

#include "platform/backends/curl/CurlWebClient.h"
#include "platform/services/HostBridge.h"
#include "platform/services/SettingsService.h"

namespace bh {

class Log;

// The host bridge named by `backend`: "none", "sim" (reads "host.sim.failAds"
// and "host.sim.replyDelay") or "jni" (reads "host.javaClass" and, when no
// Java VM runs in the process yet, starts one with "host.javaClassPath").
// An unknown name, or a backend this build lacks, is logged and gives "none".
std::shared_ptr<HostBridge> CreateHostBridge(const std::string& backend, const SettingsService& settings, Log& log);

// The CA bundle and timeout settings ("web.caBundle", "web.timeoutSeconds").
CurlWebClient::Options CurlOptionsFrom(const SettingsService& settings);

}  // namespace bh
