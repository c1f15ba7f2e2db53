#include "platform/backends/settings/Settings.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>

#include "platform/core/TextSafety.h"
#include "platform/engine/Engine.h"
#include "platform/services/FileSafety.h"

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

// The key of a "key = value" line, or "" for comments, blank and bad lines.
std::string KeyOfLine(const std::string& line) {
  std::string t = Trim(line);
  if (t.empty() || t[0] == '#') return "";
  size_t eq = t.find('=');
  return eq == std::string::npos ? "" : Trim(t.substr(0, eq));
}

}  // namespace

const Settings& Settings::Of(const Engine& engine) {
  if (auto* s = dynamic_cast<const Settings*>(engine.GetService<SettingsService>())) return *s;
  static const Settings defaults;
  return defaults;
}

const Settings& Settings::Current() {
  if (Engine::HasCurrent()) return Of(Engine::Current());
  static const Settings defaults;
  return defaults;
}

bool Settings::LoadFile(const std::filesystem::path& file, Log& log) {
  file_ = file;
  log_ = &log;
  lines_.clear();
  partlyRead_ = false;
  // Opened without waiting and only as a regular file: a FIFO at the name
  // would hang the start, and a folder there is no settings file (nor one
  // to write over).
  std::string error;
  bool missing = false;
  const int fd = files::OpenRegularFile(file, O_RDONLY, error, &missing);
  if (fd < 0) {
    // No file, or no folder to hold one (which the game has said already).
    if (missing || errno == ENOTDIR) return true;
    log.Error("Settings: " + text::EscapeForLine(error) + "; using the defaults");
    partlyRead_ = true;
    return false;
  }
  // Never more than the cap in memory, whatever the file holds.
  std::string text;
  bool cut = false;
  const bool read = files::ReadUpTo(fd, kMaxFileBytes, text, &cut);
  ::close(fd);
  if (!read) {
    log.Error("Settings: cannot read " + text::EscapeForLine(file.string()) + ": " + std::strerror(errno));
    partlyRead_ = true;
    return false;
  }
  bool clean = true;
  if (cut) {
    log.Error("Settings: " + file.string() + " is larger than 1 MiB; only its first 1 MiB is read");
    clean = false;
    partlyRead_ = true;
    // The line cut by the cap is not read.
    size_t lastNl = text.rfind('\n');
    text.resize(lastNl == std::string::npos ? 0 : lastNl + 1);
  }
  int reported = 0, unreported = 0;
  auto bad = [&](const std::string& message) {
    clean = false;
    if (reported < kMaxReportedLines) {
      // The line's own bytes are in the message: a NUL or an escape
      // sequence there must not cut or colour the log.
      log.Error(text::EscapeForLine(message));
      ++reported;
    } else {
      ++unreported;
    }
  };
  int number = 0;
  for (size_t start = 0; start < text.size();) {
    size_t nl = text.find('\n', start);
    size_t end = nl == std::string::npos ? text.size() : nl;
    std::string line = text.substr(start, end - start);
    start = end + 1;
    ++number;
    lines_.push_back(line);
    std::string where = "Settings: line " + std::to_string(number) + " of " + file.string();
    if (line.size() > kMaxLineBytes) {
      bad(where + " is longer than 4 KiB and is skipped");
      continue;
    }
    std::string t = Trim(line);
    if (t.empty() || t[0] == '#') continue;
    std::string key = KeyOfLine(line);
    if (key.empty()) {
      bad(where + " is not 'key = value'");
      continue;
    }
    std::string value = Trim(t.substr(t.find('=') + 1));
    if (std::string why = CheckSetting(key, value); !why.empty()) {
      const SettingRule* rule = FindSettingRule(key);
      bad(where + ": " + why + (rule ? "; using the default '" + rule->defaultValue + "'" : ""));
      continue;
    }
    Set(key, value);
  }
  if (unreported > 0)
    log.Error("Settings: " + std::to_string(unreported) + " more bad lines in " + file.string() + " not shown");
  return clean;
}

std::vector<std::string> Settings::ApplyCommandLine(const std::vector<std::string>& args, Log& log) {
  std::vector<std::string> rest;
  auto refuse = [&](const std::string& message) {
    log.Error(text::EscapeForLine(message));
    ++commandLineErrors_;
  };
  auto assign = [&](const std::string& option, const std::string& key, const std::string& value) {
    if (std::string why = CheckSetting(key, value); !why.empty()) {
      refuse("Settings: " + option + " refused: " + why);
      return;
    }
    Set(key, value);
    commandLineKeys_.insert(key);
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
        refuse("Settings: " + name + " needs a value");
        continue;
      }
      value = args[++i];
    }
    if (!isSet) {
      assign(name + " " + value, alias->second, value);
      continue;
    }
    size_t eq = value.find('=');
    std::string key = eq == std::string::npos ? "" : Trim(value.substr(0, eq));
    if (key.empty()) {
      refuse("Settings: '--set " + value + "' is not key=value");
      continue;
    }
    assign("--set " + value, key, value.substr(eq + 1));
  }
  return rest;
}

std::string Settings::Change(const std::string& key, const std::string& value) { return ChangeAll({{key, value}}); }

std::string Settings::ChangeAll(const std::vector<std::pair<std::string, std::string>>& changes) {
  std::string why = MemorySettings::ChangeAll(changes);
  if (why.empty())
    for (const auto& [key, value] : changes) changed_[key] = value;
  return why;
}

void Settings::RefuseBindingClashes(Log& log) {
  for (const auto& [key, why] : UndoBindingClashes()) {
    const bool fromCommandLine = commandLineKeys_.count(key) > 0;
    log.Error(std::string("Settings: ") + (fromCommandLine ? "--set " : "") + why);
    if (fromCommandLine) ++commandLineErrors_;
  }
}

bool Settings::Save() {
  if (file_.empty()) {
    if (log_) log_->Error("Settings: no settings file to save to");
    return false;
  }
  // Writing back what was read would drop the part that was not.
  if (partlyRead_) {
    if (log_) log_->Error("Settings: " + file_.string() + " was not read whole; changes are kept for this run only");
    return false;
  }
  // The player's lines stay as they are; a changed key takes its first line
  // and later lines of the same key go (the last line would win at load).
  std::vector<std::string> out;
  std::set<std::string> written;
  for (const std::string& line : lines_) {
    std::string key = line.size() > kMaxLineBytes ? "" : KeyOfLine(line);
    auto it = changed_.find(key);
    if (key.empty() || it == changed_.end()) {
      out.push_back(line);
      continue;
    }
    if (written.insert(key).second) out.push_back(key + " = " + it->second);
  }
  for (const auto& [key, value] : changed_)
    if (!written.count(key)) out.push_back(key + " = " + value);
  std::string bytes;
  for (const std::string& line : out) bytes += line + "\n";
  // Through the one safe writer of the player's files (unique temporary,
  // flushed, renamed), so a crash leaves the old file or the new one.
  if (files::WriteOutcome w = files::WriteAtomically(file_, bytes); !w) {
    if (log_) log_->Error("Settings: cannot save " + file_.string() + ": " + std::strerror(w.errorNumber));
    return false;
  }
  lines_ = std::move(out);
  return true;
}

std::shared_ptr<Settings> InstallSettings(Engine& engine, const std::filesystem::path& dataDir,
                                          const std::vector<std::string>& args, std::vector<std::string>* rest) {
  auto s = std::make_shared<Settings>();
  if (!dataDir.empty()) s->LoadFile(dataDir / Settings::kFileName, engine.log);
  auto unused = s->ApplyCommandLine(args, engine.log);
  s->RefuseBindingClashes(engine.log);
  if (rest) *rest = std::move(unused);
  engine.SetService<SettingsService>(s);
  // The player's controls, as the file and the command line have them.
  engine.input.bindings = s->Bindings();
  ApplyInterfaceSettings(engine);
  return s;
}

}  // namespace bh
