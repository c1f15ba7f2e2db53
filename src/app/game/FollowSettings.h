// The player's options that belong to the machine rather than to a scene (the
// volumes, v-sync) follow the settings service: applied once at start and
// again whenever a change lands, such as a slider on the options screen.
#pragma once

#include <functional>

#include "platform/engine/Engine.h"
#include "platform/services/SettingsService.h"

namespace bh::game {

struct PlayerVolumes {
  float master = 1, music = 1, effects = 1;  // 0..1
};

inline PlayerVolumes VolumesFrom(const SettingsService& s) {
  auto part = [&](const char* key) { return static_cast<float>(s.GetNumber(key, 100.0) / 100.0); };
  return {part(setting::kMasterVolume), part(setting::kMusicVolume), part(setting::kEffectsVolume)};
}

class SettingsFollower : public FrameListener {
 public:
  explicit SettingsFollower(std::function<void(const SettingsService&)> apply) : apply_(std::move(apply)) {}
  void OnFrameEnd(Engine& engine) override {
    const SettingsService& s = SettingsService::Of(engine);
    if (applied_ && &s == last_ && s.revision() == revision_) return;
    apply_(s);
    applied_ = true;
    last_ = &s;
    revision_ = s.revision();
  }

 private:
  std::function<void(const SettingsService&)> apply_;
  bool applied_ = false;
  const SettingsService* last_ = nullptr;
  uint64_t revision_ = 0;
};

}  // namespace bh::game
