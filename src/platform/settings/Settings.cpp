#include "platform/settings/Settings.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "platform/Engine.h"

namespace bh {

namespace {

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

// Friendly command-line names for the keys people change most.
const std::map<std::string, std::string>& Aliases() {
  static const std::map<std::string, std::string> aliases = {
      {"--host", setting::kHostBackend},         {"--ca-bundle", setting::kWebCaBundle},
      {"--switch-host", setting::kSwitchHost},   {"--placement-key", setting::kAdPlacementKey},
      {"--java-class", setting::kHostJavaClass}, {"--java-classpath", setting::kHostJavaClassPath},
  };
  return aliases;
}

}  // namespace

const std::map<std::string, std::string>& Settings::Defaults() {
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

Settings::Settings() : values_(Defaults()) {}

const Settings& Settings::Of(const Engine& engine) {
  if (auto* s = engine.GetService<Settings>()) return *s;
  static const Settings defaults;
  return defaults;
}

const Settings& Settings::Current() {
  if (Engine::HasCurrent()) return Of(Engine::Current());
  static const Settings defaults;
  return defaults;
}

std::string Settings::Get(const std::string& key, const std::string& fallback) const {
  auto it = values_.find(key);
  return it == values_.end() ? fallback : it->second;
}

double Settings::GetNumber(const std::string& key, double fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  std::string text = Trim(it->second);
  if (text.empty()) return fallback;
  errno = 0;
  char* end = nullptr;
  double v = std::strtod(text.c_str(), &end);
  if (errno != 0 || end != text.c_str() + text.size() || !std::isfinite(v)) return fallback;
  return v;
}

bool Settings::LoadFile(const std::filesystem::path& file, Log& log) {
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return true;
  std::ifstream in(file);
  if (!in) {
    log.Error("Settings: cannot read " + file.string());
    return false;
  }
  std::string line;
  int number = 0;
  bool clean = true;
  while (std::getline(in, line)) {
    ++number;
    std::string t = Trim(line);
    if (t.empty() || t[0] == '#') continue;
    size_t eq = t.find('=');
    std::string key = eq == std::string::npos ? "" : Trim(t.substr(0, eq));
    if (key.empty()) {
      log.Error("Settings: line " + std::to_string(number) + " of " + file.string() + " is not 'key = value'");
      clean = false;
      continue;
    }
    values_[key] = Trim(t.substr(eq + 1));
  }
  return clean;
}

std::vector<std::string> Settings::ApplyCommandLine(const std::vector<std::string>& args, Log& log) {
  std::vector<std::string> rest;
  auto assign = [&](const std::string& pair) {
    size_t eq = pair.find('=');
    std::string key = eq == std::string::npos ? "" : Trim(pair.substr(0, eq));
    if (key.empty()) {
      log.Error("Settings: '--set " + pair + "' is not key=value");
      return;
    }
    values_[key] = pair.substr(eq + 1);
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    std::string name = a, value;
    bool inlineValue = false;
    if (size_t eq = a.find('='); a.rfind("--", 0) == 0 && eq != std::string::npos) {
      name = a.substr(0, eq);
      value = a.substr(eq + 1);
      inlineValue = true;
    }
    bool isSet = name == "--set";
    auto alias = Aliases().find(name);
    if (!isSet && alias == Aliases().end()) {
      rest.push_back(a);
      continue;
    }
    if (!inlineValue) {
      if (i + 1 >= args.size()) {
        log.Error("Settings: " + name + " needs a value");
        continue;
      }
      value = args[++i];
    }
    if (isSet)
      assign(value);
    else
      values_[alias->second] = value;
  }
  return rest;
}

std::shared_ptr<Settings> InstallSettings(Engine& engine, const std::filesystem::path& dataDir,
                                          const std::vector<std::string>& args, std::vector<std::string>* rest) {
  auto s = std::make_shared<Settings>();
  if (!dataDir.empty()) s->LoadFile(dataDir / Settings::kFileName, engine.log);
  auto unused = s->ApplyCommandLine(args, engine.log);
  if (rest) *rest = std::move(unused);
  engine.SetService<Settings>(s);
  return s;
}

}  // namespace bh
