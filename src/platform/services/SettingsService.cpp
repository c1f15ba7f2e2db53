#include "platform/services/SettingsService.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "platform/engine/Engine.h"

namespace bh {

namespace {

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

bool ParseNumber(const std::string& raw, double& out) {
  std::string text = Trim(raw);
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  double v = std::strtod(text.c_str(), &end);
  if (errno != 0 || end != text.c_str() + text.size() || !std::isfinite(v)) return false;
  out = v;
  return true;
}

std::string Plain(double v) {
  std::string s = std::to_string(v);
  s.erase(s.find_last_not_of('0') + 1);
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

SettingRule Text(const char* key, const char* def) { return {key, def, SettingRule::Kind::Text, 0, 0, {}}; }
SettingRule Number(const char* key, const char* def, double min, double max) {
  return {key, def, SettingRule::Kind::Number, min, max, {}};
}
SettingRule Whole(const char* key, const char* def, double min, double max) {
  return {key, def, SettingRule::Kind::Whole, min, max, {}};
}
SettingRule Switch(const char* key, const char* def) { return {key, def, SettingRule::Kind::Switch, 0, 0, {}}; }

// What reads the settings when nothing registered any.
const MemorySettings& TheDefaults() {
  static const MemorySettings defaults;
  return defaults;
}

}  // namespace

std::string SettingRule::Accepts() const {
  switch (kind) {
    case Kind::Text:
      return "one line of text";
    case Kind::Number:
      return "a number from " + Plain(min) + " to " + Plain(max);
    case Kind::Whole:
      return "a whole number from " + Plain(min) + " to " + Plain(max);
    case Kind::Switch:
      return "on or off";
    case Kind::Choice: {
      std::string s = "one of ";
      for (size_t i = 0; i < choices.size(); ++i) s += (i ? ", " : "") + choices[i];
      return s;
    }
    case Kind::Control:
      return ControlNamesHelp();
  }
  return "";
}

const std::vector<SettingRule>& SettingRules() {
  static const std::vector<SettingRule> rules = [] {
    std::vector<SettingRule> s = {
        // The publisher's placement key of the interstitial slot.
        Text(setting::kAdPlacementKey, "e7d31f09a5c8b4"),
        // No switch service is configured out of the box; requests then fail
        // with a logged error and ads keep their local defaults.
        Text(setting::kSwitchHost, ""),
        {setting::kHostBackend, "none", SettingRule::Kind::Choice, 0, 0, {"none", "sim", "jni"}},
        Text(setting::kHostJavaClass, "com/blockhaven/host/GameBridge"),
        Text(setting::kHostJavaClassPath, ""),
        Text(setting::kSimFailAds, ""),
        Number(setting::kSimReplyDelay, "0.5", 0, 600),
        // Empty: the system's CA store.
        Text(setting::kWebCaBundle, ""),
        Number(setting::kWebTimeout, "10", 0.1, 3600),
        // The title's visit-site button; the title keeps only http(s) addresses.
        Text(setting::kTitleVisitUrl, "https://example.org/blockhaven"),
        // Multiplies the scene's look speed.
        Number(setting::kLookSensitivity, "1", 0.1, 5),
        Number(setting::kFieldOfView, "70", 50, 110),
        Switch(setting::kVsync, "on"),
        Switch(setting::kShowFps, "on"),
        Switch(setting::kViewBobbing, "on"),
        // Chunks streamed around the player; 6 is the world's own distance.
        Whole(setting::kRenderDistance, "6", 4, 16),
        // Fog at the edge of the streamed world in every mode, not only Insane.
        Switch(setting::kDistanceFog, "off"),
        // Sky light only where the sky is open, and a lantern in hand.
        Switch(setting::kCaveDarkness, "on"),
        // Off: the sun stands still where the world's scene put it.
        Switch(setting::kDayCycle, "on"),
        // Minutes of play from one sunrise to the next.
        Number(setting::kDayLength, "20", 1, 240),
        Whole(setting::kMasterVolume, "100", 0, 100),
        Whole(setting::kMusicVolume, "100", 0, 100),
        Whole(setting::kEffectsVolume, "100", 0, 100),
        // Interface and text size, in percent of the size the screen gives.
        Whole(setting::kUiScale, "100", 75, 200),
        // A solid dark panel behind every text, whatever is behind it.
        Switch(setting::kHighContrast, "off"),
        // The on-screen touch controls' size, in percent.
        Whole(setting::kTouchControlSize, "100", 75, 150),
        {setting::kHazardPalette, "standard", SettingRule::Kind::Choice, 0, 0, {"standard", "colourSafe"}},
        // Game seconds from a change in the sandbox to its autosave.
        Number(setting::kWorldAutosaveSeconds, "60", 1, 3600),
    };
    for (const auto& a : InputActions())
      s.push_back({BindSettingKey(a.action), a.defaultControl, SettingRule::Kind::Control, 0, 0, {}});
    return s;
  }();
  return rules;
}

const SettingRule* FindSettingRule(const std::string& key) {
  for (const auto& s : SettingRules())
    if (s.key == key) return &s;
  return nullptr;
}

std::string CheckSetting(const std::string& key, const std::string& value) {
  const SettingRule* rule = FindSettingRule(key);
  if (!rule) return "unknown setting '" + key + "' (blockhaven-tool settings lists every setting)";
  auto refuse = [&] { return key + " accepts " + rule->Accepts() + ", not '" + value + "'"; };
  switch (rule->kind) {
    case SettingRule::Kind::Text:
      // The file holds one "key = value" a line.
      for (char c : value)
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t') return refuse();
      return "";
    case SettingRule::Kind::Number:
    case SettingRule::Kind::Whole: {
      double v = 0;
      if (!ParseNumber(value, v) || v < rule->min || v > rule->max) return refuse();
      if (rule->kind == SettingRule::Kind::Whole && v != std::floor(v)) return refuse();
      return "";
    }
    case SettingRule::Kind::Switch:
      return value == "on" || value == "off" ? "" : refuse();
    case SettingRule::Kind::Choice:
      for (const auto& c : rule->choices)
        if (value == c) return "";
      return refuse();
    case SettingRule::Kind::Control:
      return ControlFromName(value) ? "" : refuse();
  }
  return refuse();
}

std::string BindingClash(const std::function<std::string(const std::string&)>& valueOf, const std::string& involving) {
  const auto& actions = InputActions();
  for (size_t i = 0; i < actions.size(); ++i) {
    const std::string ki = BindSettingKey(actions[i].action);
    auto ci = ControlFromName(valueOf(ki));
    if (!ci) continue;
    for (size_t j = i + 1; j < actions.size(); ++j) {
      const std::string kj = BindSettingKey(actions[j].action);
      if (!involving.empty() && involving != ki && involving != kj) continue;
      if (ControlFromName(valueOf(kj)) != ci) continue;
      return ControlLabel(*ci) + " would do both " + actions[i].label + " and " + actions[j].label + " (" + ki + ", " +
             kj + "); a key or button does one thing";
    }
  }
  return "";
}

void ApplyInterfaceSettings(Engine& engine) {
  const SettingsService& s = SettingsService::Of(engine);
  engine.screen.interfaceScale = float(std::clamp(s.GetNumber(setting::kUiScale, 100), 75.0, 200.0) / 100.0);
  engine.screen.highContrast = s.GetSwitch(setting::kHighContrast);
}

double SettingsService::GetNumber(const std::string& key, double fallback) const {
  double v = 0;
  return ParseNumber(Get(key), v) ? v : fallback;
}

InputBindings SettingsService::Bindings() const {
  // The player's own choices go last, so they win: a settings file written
  // before an action existed may give that action's new default control to
  // another one, which keeps it, and the new action takes the old control.
  InputBindings b;
  for (bool chosen : {false, true})
    for (const auto& a : InputActions()) {
      const std::string value = Get(BindSettingKey(a.action));
      if ((value != a.defaultControl) != chosen) continue;
      if (auto c = ControlFromName(value)) b.Set(a.action, *c);
    }
  return b;
}

const std::map<std::string, std::string>& SettingsService::Defaults() {
  static const std::map<std::string, std::string> defaults = [] {
    std::map<std::string, std::string> d;
    for (const auto& s : SettingRules()) d[s.key] = s.defaultValue;
    return d;
  }();
  return defaults;
}

const SettingsService& SettingsService::Of(const Engine& engine) {
  if (auto* s = engine.GetService<SettingsService>()) return *s;
  return TheDefaults();
}

const SettingsService& SettingsService::Current() {
  if (Engine::HasCurrent()) return Of(Engine::Current());
  return TheDefaults();
}

SettingsService& SettingsService::Writable(Engine& engine) {
  if (auto* s = engine.GetService<SettingsService>()) return *s;
  auto fresh = std::make_shared<MemorySettings>();
  engine.SetService<SettingsService>(fresh);
  return *fresh;
}

MemorySettings::MemorySettings() {
  for (const auto& s : SettingRules()) values_[s.key] = s.defaultValue;
}

std::string MemorySettings::Get(const std::string& key, const std::string& fallback) const {
  auto it = values_.find(key);
  return it == values_.end() ? fallback : it->second;
}

std::string MemorySettings::Change(const std::string& key, const std::string& value) {
  return ChangeAll({{key, value}});
}

std::string MemorySettings::ChangeAll(const std::vector<std::pair<std::string, std::string>>& changes) {
  std::map<std::string, std::string> proposed = values_;
  for (const auto& [key, value] : changes) {
    if (std::string why = CheckSetting(key, value); !why.empty()) return why;
    proposed[key] = value;
  }
  auto valueOf = [&](const std::string& k) {
    auto it = proposed.find(k);
    return it == proposed.end() ? std::string() : it->second;
  };
  // Only a clash the changes make is theirs to answer for.
  for (const auto& change : changes)
    if (std::string clash = BindingClash(valueOf, change.first); !clash.empty())
      return change.first + " = " + change.second + " refused: " + clash;
  for (const auto& [key, value] : changes) values_[key] = value;
  ++revision_;
  return "";
}

std::vector<std::pair<std::string, std::string>> MemorySettings::UndoBindingClashes() {
  std::vector<std::pair<std::string, std::string>> refused;
  const auto& actions = InputActions();
  auto control = [&](size_t i) { return ControlFromName(Get(BindSettingKey(actions[i].action))); };
  auto isDefault = [&](size_t i) { return Get(BindSettingKey(actions[i].action)) == actions[i].defaultControl; };
  // Each round puts one key back to its default, and a key at its default is
  // never moved, so this ends.
  for (bool again = true; again;) {
    again = false;
    for (size_t a = 0; a < actions.size() && !again; ++a) {
      if (isDefault(a) || !control(a)) continue;
      for (size_t b = 0; b < actions.size(); ++b) {
        if (b == a || control(b) != control(a) || (!isDefault(b) && b > a)) continue;
        const std::string key = BindSettingKey(actions[a].action), value = Get(key);
        refused.push_back({key, key + " = " + value + " refused: " + ControlLabel(*control(a)) + " would do both " +
                                    actions[a].label + " and " + actions[b].label + " (" +
                                    BindSettingKey(actions[b].action) + "); using the default '" +
                                    actions[a].defaultControl + "'"});
        values_[key] = actions[a].defaultControl;
        ++revision_;
        again = true;
        break;
      }
    }
  }
  return refused;
}

}  // namespace bh
