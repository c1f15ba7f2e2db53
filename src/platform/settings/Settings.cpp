/*
 * Builds one map of text settings in layers, where a later write to a key replaces the earlier
 * one. InstallSettings starts from the defaults, loads the file, applies the command line and only
 * then registers the result with the engine. Neither the file nor the command line is checked here
 * against the setting rules, so unknown keys are stored as well.
 */
#include "platform/settings/Settings.h"

#include <cstdlib>
#include <fstream>
#include <memory>

#include "platform/Engine.h"

namespace bh {

namespace {

std::string Trim(const std::string& s) {
  // The '\r' matters for files with Windows line endings, where getline can leave it at the end of
  // the value.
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

const std::map<std::string, std::string>& Settings::Defaults() { return SettingsService::Defaults(); }

Settings::Settings() : values_(Defaults()) {}

const Settings& Settings::Of(const Engine& engine) {
  // The cast gives null both when no service is registered and when it is another kind, such as
  // MemorySettings; either way the defaults answer.
  if (auto* s = dynamic_cast<const Settings*>(engine.GetService<SettingsService>())) return *s;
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

bool Settings::LoadFile(const std::filesystem::path& file, Log& log) {
  std::error_code ec;
  // With ec, exists() reports an error as false instead of throwing, so a path that cannot be
  // examined counts as a missing file.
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
    // Only the first '=' splits, so "a = b=c" gives key "a" and value "b=c".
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
    // Unlike in the file, the value keeps its spaces; only the key is trimmed.
    values_[key] = pair.substr(eq + 1);
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    std::string name = a, value;
    bool inlineValue = false;
    // Only arguments starting with "--" split here. "--set=web.timeoutSeconds=5" gives the name
    // "--set" and the value "web.timeoutSeconds=5", which assign splits again.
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
      // Moving i on keeps the value from being read again as an argument of its own.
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
  // The result is not used: a bad line is logged and startup goes on with what was read.
  if (!dataDir.empty()) s->LoadFile(dataDir / Settings::kFileName, engine.log);
  auto unused = s->ApplyCommandLine(args, engine.log);
  if (rest) *rest = std::move(unused);
  engine.SetService<SettingsService>(s);
  return s;
}

}  // namespace bh
