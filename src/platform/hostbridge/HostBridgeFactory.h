// Picks the host bridge backend by name, as the game's --host option does.
#pragma once

#include <memory>
#include <string>

#include "platform/hostbridge/HostBridge.h"

namespace bh {

class Settings;

// "none", "sim" or "jni" (the JNI backend reads "host.javaClass" and, when no
// Java VM runs in the process yet, starts one with "host.javaClassPath").
// An unknown name, or a backend this build lacks, is logged and gives "none".
std::shared_ptr<HostBridge> CreateHostBridge(const std::string& backend, const Settings& settings, Log& log);

}  // namespace bh
