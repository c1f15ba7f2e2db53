// The campaign screen's sound: one player for short effects (clicks,
// pickups, the door...) and one for the screen's music loop. Each campaign
// scene has one; anything of the scene plays an effect through Play, which
// does nothing where there is none (the sandbox, a bare test scene).
#pragma once

#include <string>

#include "platform/engine/Components.h"
#include "platform/engine/Engine.h"

namespace bh::content {

class CampaignAudio : public Behaviour {
 public:
  const char* KindName() const override { return "CampaignAudio"; }
  static Ref<CampaignAudio> ins;

  std::string music = "menuMusic";  // empty: a quiet screen
  float musicVolume = 0.4f;
  Ref<AudioSource> effects;
  Ref<AudioSource> musicPlayer;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // Plays a campaign clip once over whatever is playing.
  static void Play(const std::string& clip, float volume = 1.0f);
  // The music level the player chose, 0..1; 0 keeps every screen quiet.
  // The game sets it from its settings at start-up.
  static float musicLevel;
  static float MusicSetting();
};

}  // namespace bh::content
