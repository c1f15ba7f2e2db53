#include "platform/SettingsService.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "platform/Engine.h"

namespace bh {

namespace {

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

// What reads the settings when nothing registered any.
class DefaultSettings : public SettingsService {
 public:
  std::string Get(const std::string& key, const std::string& fallback) const override {
    auto it = Defaults().find(key);
    return it == Defaults().end() ? fallback : it->second;
  }
};

const DefaultSettings& TheDefaults() {
  static const DefaultSettings defaults;
  return defaults;
}

}  // namespace

const std::map<std::string, std::string>& SettingsService::Defaults() {
  static const std::map<std::string, std::string> defaults = {
      // The publisher's placement key of the interstitial slot.
      {setting::kAdPlacementKey, "e7d31f09a5c8b4"},
      // No switch service is configured out of the box; requests then fail
      // with a logged error and ads keep their local defaults.
      {setting::kSwitchHost, ""},
      {setting::kHostBackend, "none"},
      {setting::kHostJavaClass, "com/blockhaven/host/GameBridge"},
      {setting::kHostJavaClassPath, ""},
      {setting::kSimFailAds, ""},
      {setting::kSimReplyDelay, "0.5"},
      // Empty: the system's CA store.
      {setting::kWebCaBundle, ""},
      {setting::kWebTimeout, "10"},
      // The title's visit-site button; the title keeps only http(s) addresses.
      {setting::kTitleVisitUrl, "https://example.org/blockhaven"},
  };
  return defaults;
}

double SettingsService::GetNumber(const std::string& key, double fallback) const {
  std::string text = Trim(Get(key));
  if (text.empty()) return fallback;
  errno = 0;
  char* end = nullptr;
  double v = std::strtod(text.c_str(), &end);
  if (errno != 0 || end != text.c_str() + text.size() || !std::isfinite(v)) return fallback;
  return v;
}

// The reference may be to the shared defaults; one obtained before a service was registered does
// not see later changes, so ask again rather than keep it.
const SettingsService& SettingsService::Of(const Engine& engine) {
  if (auto* s = engine.GetService<SettingsService>()) return *s;
  return TheDefaults();
}

const SettingsService& SettingsService::Current() {
  if (Engine::HasCurrent()) return Of(Engine::Current());
  return TheDefaults();
}

}  // namespace bh
