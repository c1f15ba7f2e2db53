/*
 * Plays campaign clips through two sources added in Awake, one for one-shots and one for the
 * looping piece, plus a temporary object for each world sound. Play and PlayAt reach the scene's
 * component through ins, while LoopOn needs only the object it is given. Start takes up or fades
 * in the music, and Update moves the fade, records the position for the next screen and removes
 * finished world sounds.
 */
#include "content/behaviours/CampaignAudio.h"

#include <algorithm>

#include "content/assets/CampaignSounds.h"

namespace bh::content {

namespace {
// The piece the last screen played and how far into it, so the next screen
// of the same group goes on from there instead of starting it again.
struct LastMusic {
  std::string name;
  float position = 0;
};
LastMusic& Last() {
  static LastMusic last;
  return last;
}
}  // namespace

Ref<CampaignAudio> CampaignAudio::ins;

void CampaignAudio::Awake() {
  ins = this;
  effects = &gameObject().AddComponent<AudioSource>();
  musicPlayer = &gameObject().AddComponent<AudioSource>();
}

void CampaignAudio::Start() {
  if (!stinger.empty()) Play(stinger);
  if (music.empty() || !musicPlayer) return;
  const float level = MusicSetting();
  if (level <= 0) return;  // music off: the loop is not even made
  musicPlayer->clip = assets::CampaignClip(music);
  musicPlayer->loop = true;
  // Marked as music, so the player's music volume setting applies to it.
  musicPlayer->music = true;
  if (!musicPlayer->clip) return;
  // music is not empty here, so the record's initial empty name never matches and the first piece
  // fades in.
  const bool goesOn = Last().name == music;
  fade_ = goesOn || fadeInSeconds <= 0 ? 1.0f : 0.0f;
  musicPlayer->volume = musicVolume * level * fade_;
  musicPlayer->Play();
  if (goesOn) musicPlayer->Seek(Last().position);
  // Recorded at once, so a screen that closes before its first Update still hands its piece on.
  Last() = {music, musicPlayer->time()};
}

void CampaignAudio::Update() {
  const float dt = Time::deltaTime();
  clock_ += dt;
  if (musicPlayer && musicPlayer->clip && musicPlayer->isPlaying()) {
    // A frame of 0.06 s adds 0.05 at the default 1.2 s. Start sets fade_ to 0 only for a positive
    // fadeInSeconds, which keeps the division defined.
    if (fade_ < 1) fade_ = std::min(1.0f, fade_ + dt / fadeInSeconds);
    musicPlayer->volume = musicVolume * MusicSetting() * fade_;
    Last() = {music, musicPlayer->time()};
  }
  // World sounds end with their clip.
  std::erase_if(shots_, [&](const Shot& s) {
    if (!s.player) return true;
    if (clock_ < s.until) return false;
    gameObject().engine().Destroy(*s.player);
    return true;
  });
}

void CampaignAudio::OnDestroy() {
  // Another instance may have taken ins in its own Awake already; clearing it unconditionally
  // would silence that one.
  if (ins.get() == this) ins = nullptr;
}

void CampaignAudio::Play(const std::string& clip, float volume) {
  if (!ins || !ins->effects) return;
  if (auto c = assets::CampaignClip(clip)) ins->effects->PlayOneShot(c, volume);
}

void CampaignAudio::PlayAt(const std::string& clip, Vector3 where, float volume, float pitch) {
  if (!ins) return;
  auto c = assets::CampaignClip(clip);
  if (!c) return;
  Engine& e = ins->gameObject().engine();
  e.BeginConstruction();
  GameObject& o = e.CreateObject("Sound " + clip);
  o.transform().SetPosition(where);
  auto& src = o.AddComponent<AudioSource>();
  src.spatial = true;
  src.pitch = pitch;
  src.PlayOneShot(c, volume);
  e.EndConstruction();
  // A 1 s clip at pitch 2 ends 0.6 s from now, margin included. The floor of 0.1 prevents division
  // by a zero or negative pitch.
  ins->shots_.push_back({&o, ins->clock_ + c->Length() / std::max(0.1f, pitch) + 0.1f});
}

AudioSource* CampaignAudio::LoopOn(GameObject& o, const std::string& clip, float volume, float minDistance) {
  auto c = assets::CampaignClip(clip);
  if (!c) return nullptr;
  auto& src = o.AddComponent<AudioSource>();
  src.clip = c;
  src.loop = true;
  src.spatial = true;
  src.minDistance = minDistance;
  src.volume = volume;
  src.Play();
  return &src;
}

float CampaignAudio::MusicSetting() { return std::clamp(musicLevel, 0.0f, 1.0f); }

float CampaignAudio::musicLevel = 1.0f;

}  // namespace bh::content
