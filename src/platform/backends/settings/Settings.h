// Settings of the build and of the machine, kept in settings.cfg in the data
// folder: "key = value" lines over the defaults, the command line over the
// file. Every key and value is checked against SettingRules(); the options
// screen's changes are written back atomically, keeping the player's own
// lines and comments. Registered with the engine as its SettingsService.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/services/SettingsService.h"

namespace bh {

class Engine;
class Log;

class Settings : public MemorySettings {
 public:
  // Starts with the defaults.
  Settings() = default;

  // The engine's registered settings file, or the defaults when none is registered.
  static const Settings& Of(const Engine& engine);
  // The same for the current engine (defaults when no engine runs).
  static const Settings& Current();

  // Reads "key = value" lines; '#' starts a comment line. A missing file is
  // fine (defaults stay). A bad line, an unknown key or a refused value is
  // logged (the first kMaxReportedLines, then a count) and the default kept.
  // The file is read up to kMaxFileBytes, a line up to kMaxLineBytes.
  bool LoadFile(const std::filesystem::path& file, Log& log);
  // Applies "--set key=value" and the short forms ("--host sim",
  // "--ca-bundle=PATH", ...); returns the arguments it did not consume. A
  // refused one is logged and counted in commandLineErrors().
  std::vector<std::string> ApplyCommandLine(const std::vector<std::string>& args, Log& log);
  int commandLineErrors() const { return commandLineErrors_; }

  // A checked change that Save() writes to the file.
  std::string Change(const std::string& key, const std::string& value) override;
  std::string ChangeAll(const std::vector<std::pair<std::string, std::string>>& changes) override;
  // After the file and the command line: a control they put on two actions
  // is refused with a logged line naming both (and counted as a command-line
  // error when the command line set it); the key keeps its default.
  void RefuseBindingClashes(Log& log);
  // Writes the file read by LoadFile (or set by SetFile) with every change in
  // it; the old file stays whole until the new one is complete.
  bool Save() override;
  void SetFile(const std::filesystem::path& file, Log* log) {
    file_ = file;
    log_ = log;
  }
  const std::filesystem::path& file() const { return file_; }

  static constexpr const char* kFileName = "settings.cfg";
  static constexpr size_t kMaxFileBytes = 1 << 20;
  static constexpr size_t kMaxLineBytes = 4 << 10;
  static constexpr int kMaxReportedLines = 20;

 private:
  std::filesystem::path file_;
  Log* log_ = nullptr;
  // The file's lines as read (kept when saving) and the values to write.
  std::vector<std::string> lines_;
  std::map<std::string, std::string> changed_;
  int commandLineErrors_ = 0;
  std::set<std::string> commandLineKeys_;
  bool partlyRead_ = false;  // unreadable or over the cap: never written back
};

// Builds the settings from <dataDir>/settings.cfg and the arguments, registers
// them with the engine as its SettingsService and returns them; *rest receives the unused arguments.
std::shared_ptr<Settings> InstallSettings(Engine& engine, const std::filesystem::path& dataDir,
                                          const std::vector<std::string>& args,
                                          std::vector<std::string>* rest = nullptr);

}  // namespace bh
