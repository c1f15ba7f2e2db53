// The campaign screen's sound: one player for short interface effects
// (clicks, the tick...), one for the screen's music loop, and short-lived
// players placed in the world for the level's sounds (steps, smashes,
// shots), heard from where they happen. Each campaign scene has one;
// anything of the scene plays an effect through Play or PlayAt, which do
// nothing where there is none (the sandbox, a bare test scene).
//
// Music comes in three pieces, one per group of screens (title and hub,
// levels, results). A screen of the same group goes on with the piece where
// the last one left it; a new piece fades in.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/Components.h"
#include "platform/engine/Engine.h"

namespace bh::content {

class CampaignAudio : public Behaviour {
 public:
  const char* KindName() const override { return "CampaignAudio"; }
  static Ref<CampaignAudio> ins;

  std::string music = "menuMusic";  // empty: a quiet screen
  // The music under the effects: about -20 dBFS RMS at full volume.
  float musicVolume = 0.85f;
  float fadeInSeconds = 1.2f;
  std::string stinger;  // played once as the screen opens (the loss's chord)
  Ref<AudioSource> effects;
  Ref<AudioSource> musicPlayer;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // Plays a campaign clip once over whatever is playing.
  static void Play(const std::string& clip, float volume = 1.0f);
  // Plays a campaign clip once from a point in the world.
  static void PlayAt(const std::string& clip, Vector3 where, float volume = 1.0f, float pitch = 1.0f);
  // Gives `o` a looping clip heard from where it goes (a ferry's motor, a
  // bullet's hiss).
  static AudioSource* LoopOn(GameObject& o, const std::string& clip, float volume, float minDistance = 3.0f);
  // The music level the player chose, 0..1; 0 keeps every screen quiet.
  // The game sets it from its settings at start-up.
  static float musicLevel;
  static float MusicSetting();

 private:
  struct Shot {
    Ref<GameObject> player;
    float until;
  };
  std::vector<Shot> shots_;
  float clock_ = 0;
  float fade_ = 1;
};

}  // namespace bh::content
