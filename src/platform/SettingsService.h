// The game's settings as behaviours see them: text values by key, over the
// defaults below. The desktop backend (platform/settings/) fills them from
// settings.cfg and the command line and registers itself as this service;
// without one, every key reads as its default.
#pragma once

#include <map>
#include <string>

namespace bh {

class Engine;

// Keys every area shares. A new key gets its default in SettingsService.cpp.
namespace setting {
inline constexpr const char* kAdPlacementKey = "ads.placementKey";
inline constexpr const char* kSwitchHost = "ads.switchHost";
inline constexpr const char* kHostBackend = "host.backend";
inline constexpr const char* kHostJavaClass = "host.javaClass";
inline constexpr const char* kHostJavaClassPath = "host.javaClassPath";
inline constexpr const char* kSimFailAds = "host.sim.failAds";
inline constexpr const char* kSimReplyDelay = "host.sim.replyDelay";
inline constexpr const char* kWebCaBundle = "web.caBundle";
inline constexpr const char* kWebTimeout = "web.timeoutSeconds";
inline constexpr const char* kTitleVisitUrl = "title.visitUrl";
}  // namespace setting

class SettingsService {
 public:
  virtual ~SettingsService() = default;
  // The value in force; the fallback for a key that is neither set nor known.
  virtual std::string Get(const std::string& key, const std::string& fallback = "") const = 0;
  // A number, or the fallback when the value is absent or not a number.
  double GetNumber(const std::string& key, double fallback) const;

  // Every known key with its default.
  static const std::map<std::string, std::string>& Defaults();
  // The engine's registered service, or the defaults when none is registered.
  static const SettingsService& Of(const Engine& engine);
  // The same for the current engine (the defaults when no engine runs).
  static const SettingsService& Current();
};

}  // namespace bh
