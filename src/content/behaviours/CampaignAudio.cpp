#include "content/behaviours/CampaignAudio.h"

#include <algorithm>

#include "content/assets/CampaignSounds.h"

namespace bh::content {

Ref<CampaignAudio> CampaignAudio::ins;

void CampaignAudio::Awake() {
  ins = this;
  effects = &gameObject().AddComponent<AudioSource>();
  musicPlayer = &gameObject().AddComponent<AudioSource>();
}

void CampaignAudio::Start() {
  if (music.empty() || !musicPlayer) return;
  const float level = MusicSetting();
  if (level <= 0) return;  // music off: the loop is not even made
  musicPlayer->clip = assets::CampaignClip(music);
  musicPlayer->loop = true;
  // Marked as music, so the player's music volume setting applies to it.
  musicPlayer->music = true;
  musicPlayer->volume = musicVolume * level;
  if (musicPlayer->clip) musicPlayer->Play();
}

void CampaignAudio::OnDestroy() {
  if (ins.get() == this) ins = nullptr;
}

void CampaignAudio::Play(const std::string& clip, float volume) {
  if (!ins || !ins->effects) return;
  if (auto c = assets::CampaignClip(clip)) ins->effects->PlayOneShot(c, volume);
}

float CampaignAudio::MusicSetting() { return std::clamp(musicLevel, 0.0f, 1.0f); }

float CampaignAudio::musicLevel = 1.0f;

}  // namespace bh::content
