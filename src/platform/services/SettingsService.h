// The game's settings as behaviours see them: every key, what it accepts and
// its default, and a service that answers and takes checked changes. The
// desktop backend (platform/settings/) keeps them in settings.cfg and
// registers itself as this service; without one, MemorySettings holds them
// for the run.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/input/InputBindings.h"

namespace bh {

class Engine;

// Keys every area shares. A new key also gets its line in SettingRules().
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
inline constexpr const char* kLookSensitivity = "input.lookSensitivity";
inline constexpr const char* kFieldOfView = "video.fieldOfView";
inline constexpr const char* kVsync = "video.vsync";
inline constexpr const char* kShowFps = "video.showFps";
inline constexpr const char* kViewBobbing = "video.viewBobbing";
inline constexpr const char* kRenderDistance = "video.renderDistance";
inline constexpr const char* kDistanceFog = "video.distanceFog";
inline constexpr const char* kCaveDarkness = "video.caveDarkness";
inline constexpr const char* kDayCycle = "world.dayCycle";
inline constexpr const char* kDayLength = "world.dayLength";
inline constexpr const char* kMasterVolume = "audio.masterVolume";
inline constexpr const char* kMusicVolume = "audio.musicVolume";
inline constexpr const char* kEffectsVolume = "audio.effectsVolume";
inline constexpr const char* kUiScale = "ui.scale";
inline constexpr const char* kHighContrast = "ui.highContrast";
inline constexpr const char* kTouchControlSize = "touch.controlSize";
// "standard" or "colourSafe": the towers' bullets told from the lava by
// brightness alone (white on black), for red-green and blue-yellow colour
// blindness alike.
inline constexpr const char* kHazardPalette = "ui.hazardPalette";
inline constexpr const char* kWorldAutosaveSeconds = "world.autosaveSeconds";
// One per action: input.bind.moveForward, input.bind.jump, ...
inline constexpr const char* kBindPrefix = "input.bind.";
}  // namespace setting

struct SettingRule {
  enum class Kind { Text, Number, Whole, Switch, Choice, Control };
  std::string key;
  std::string defaultValue;
  Kind kind = Kind::Text;
  double min = 0, max = 0;           // Number, Whole
  std::vector<std::string> choices;  // Choice
  // What the value may be, for people: "a number from 50 to 110".
  std::string Accepts() const;
};

// Every key the game knows, in the order the tool lists them.
const std::vector<SettingRule>& SettingRules();
const SettingRule* FindSettingRule(const std::string& key);
// Empty when `value` is fine for `key`; otherwise why not, naming the key and
// what it accepts.
std::string CheckSetting(const std::string& key, const std::string& value);

// The one check of the controls, whatever they come from (the options
// screen, settings.cfg, --set): a control may do one action only. Given how
// every key would read, the first control bound to two actions, as a
// message naming it and both actions; "" when each control does one thing.
// With `involving` set, only a clash of that key counts.
std::string BindingClash(const std::function<std::string(const std::string&)>& valueOf,
                         const std::string& involving = "");

// The interface settings into the engine's screen, where layout and drawing
// read them: at start and after every change.
void ApplyInterfaceSettings(Engine& engine);

class SettingsService {
 public:
  virtual ~SettingsService() = default;
  // The value in force; the fallback for a key that is neither set nor known.
  virtual std::string Get(const std::string& key, const std::string& fallback = "") const = 0;
  // Checks and applies a change; returns the refusal, or "" once applied.
  virtual std::string Change(const std::string& key, const std::string& value) = 0;
  // Several changes checked together and applied all or none (a swap of two
  // controls, or every control back to its default, passes through no clash).
  virtual std::string ChangeAll(const std::vector<std::pair<std::string, std::string>>& changes) = 0;
  // Keeps the changes for the next run; false (and a log line) when it could not.
  virtual bool Save() = 0;
  // Grows with every applied change, so a reader can follow cheaply.
  virtual uint64_t revision() const = 0;

  // A number, or the fallback when the value is absent or not a number.
  double GetNumber(const std::string& key, double fallback) const;
  bool GetSwitch(const std::string& key) const { return Get(key) == "on"; }
  // The controls named by the input.bind.* keys.
  InputBindings Bindings() const;

  // Every known key with its default.
  static const std::map<std::string, std::string>& Defaults();
  // The engine's registered service, or the defaults when none is registered.
  static const SettingsService& Of(const Engine& engine);
  // The same for the current engine (the defaults when no engine runs).
  static const SettingsService& Current();
  // The engine's service to change; an in-memory one is registered when there
  // is none, so changes made without a settings file still last for the run.
  static SettingsService& Writable(Engine& engine);
};

// Settings held in memory: the defaults plus checked changes.
class MemorySettings : public SettingsService {
 public:
  MemorySettings();
  std::string Get(const std::string& key, const std::string& fallback = "") const override;
  std::string Change(const std::string& key, const std::string& value) override;
  std::string ChangeAll(const std::vector<std::pair<std::string, std::string>>& changes) override;
  bool Save() override { return true; }
  // Values set without the clash check (a file, the command line) that put
  // one control on two actions: each non-default one of a pair goes back to
  // its default (of two non-defaults, the later action's), and the refusals
  // are returned, each naming the key.
  std::vector<std::pair<std::string, std::string>> UndoBindingClashes();
  uint64_t revision() const override { return revision_; }

  bool Has(const std::string& key) const { return values_.count(key) > 0; }
  // Unchecked, for tests and for values already checked where they entered.
  void Set(const std::string& key, const std::string& value) {
    values_[key] = value;
    ++revision_;
  }
  const std::map<std::string, std::string>& Values() const { return values_; }

 protected:
  std::map<std::string, std::string> values_;
  uint64_t revision_ = 0;
};

}  // namespace bh
