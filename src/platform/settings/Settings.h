// Settings of the build and of the machine: a flat map of text keys to text
// values over SettingsService::Defaults(); a file in the data folder overrides
// the defaults and the command line overrides the file. Registered with the
// engine as its SettingsService, which is how behaviours read them.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/SettingsService.h"

namespace bh {

class Engine;
class Log;

class Settings : public SettingsService {
 public:
  // Starts with the defaults.
  Settings();

  static const std::map<std::string, std::string>& Defaults();
  // The engine's registered settings file, or the defaults when none is registered.
  static const Settings& Of(const Engine& engine);
  // The same for the current engine (defaults when no engine runs).
  static const Settings& Current();

  bool Has(const std::string& key) const { return values_.count(key) > 0; }
  // Value of the key; the fallback for a key that is neither set nor defaulted.
  std::string Get(const std::string& key, const std::string& fallback = "") const override;
  void Set(const std::string& key, const std::string& value) { values_[key] = value; }
  const std::map<std::string, std::string>& Values() const { return values_; }

  // Reads "key = value" lines; '#' starts a comment line. A missing file is
  // fine (defaults stay); a bad line is logged and skipped, the rest is kept.
  bool LoadFile(const std::filesystem::path& file, Log& log);
  // Applies "--set key=value" and the short forms ("--host sim",
  // "--ca-bundle=PATH", ...); returns the arguments it did not consume.
  std::vector<std::string> ApplyCommandLine(const std::vector<std::string>& args, Log& log);

  static constexpr const char* kFileName = "settings.cfg";

 private:
  std::map<std::string, std::string> values_;
};

// Builds the settings from <dataDir>/settings.cfg and the arguments, registers
// them with the engine as its SettingsService and returns them; *rest receives the unused arguments.
std::shared_ptr<Settings> InstallSettings(Engine& engine, const std::filesystem::path& dataDir,
                                          const std::vector<std::string>& args,
                                          std::vector<std::string>* rest = nullptr);

}  // namespace bh
