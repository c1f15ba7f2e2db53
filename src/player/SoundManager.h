// Plays short effects by clip name, each on its own temporary player so
// overlapping requests never cut each other off.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Components.h"
#include "platform/engine/Engine.h"

namespace bh {

class SoundManager : public Behaviour {
 public:
  const char* KindName() const override { return "SoundManager"; }
  std::vector<std::shared_ptr<AudioClip>> clips;

  static Ref<SoundManager> SOUND_MANAGER;
  static std::vector<std::shared_ptr<AudioClip>> CLIPS;

  void Awake() override;

  // Volume 0.5; goes through the class-wide instance like the other forms.
  void PlayAudio(const std::string& clipName);
  static void PlayAudio(const std::string& clipName, float volume);
  static void PlayAudio(const std::string& clipName, float volume, float pitch, bool bypassReverbZones);
  // The player lives clip length x pitch: the product, as the game always had it.
  static void PlayAudio(const std::string& clipName, float volume, float pitch);

  // The last clip of that name in CLIPS, or null.
  static std::shared_ptr<AudioClip> FindClip(const std::string& clipName);

 private:
  struct Request {
    float volume = 1.0f;
    bool setPitch = false;
    float pitch = 1.0f;
    bool setBypass = false;
    bool bypassReverbZones = false;
    float lifetimeScale = 1.0f;
  };
  static void Play(const std::string& clipName, const Request& request);
};

}  // namespace bh
