/*
 * Turns a clip name into a short-lived audio object: the PlayAudio forms pack their arguments into
 * a Request, and Play finds the clip, creates a child object under the current manager and starts
 * an AudioSource on it. Awake has to run first, because it fills the static instance and clip list
 * that the lookups use; before that a request ends without a sound.
 */
#include "player/SoundManager.h"

#include "player/DestroyWithDelay.h"

namespace bh {

Ref<SoundManager> SoundManager::SOUND_MANAGER;
std::vector<std::shared_ptr<AudioClip>> SoundManager::CLIPS;

void SoundManager::Awake() {
  // The last manager to wake replaces both the instance and the clip list.
  SOUND_MANAGER = this;
  CLIPS = clips;
}

std::shared_ptr<AudioClip> SoundManager::FindClip(const std::string& clipName) {
  // Walk the whole list: when names repeat, the later clip wins.
  std::shared_ptr<AudioClip> found;
  for (const auto& c : CLIPS)
    if (c && c->name == clipName) found = c;
  return found;
}

void SoundManager::PlayAudio(const std::string& clipName) { Play(clipName, Request{0.5f}); }

void SoundManager::PlayAudio(const std::string& clipName, float volume) { Play(clipName, Request{volume}); }

void SoundManager::PlayAudio(const std::string& clipName, float volume, float pitch, bool bypassReverbZones) {
  Play(clipName, Request{volume, true, pitch, true, bypassReverbZones, 1.0f});
}

void SoundManager::PlayAudio(const std::string& clipName, float volume, float pitch) {
  Play(clipName, Request{volume, true, pitch, false, false, pitch});
}

void SoundManager::Play(const std::string& clipName, const Request& request) {
  std::shared_ptr<AudioClip> clip = FindClip(clipName);
  if (!clip) return;
  // Without a manager in this scene there is no object to hang the player on.
  SoundManager* manager = SOUND_MANAGER.get();
  if (!manager) return;
  Engine& engine = manager->gameObject().engine();
  GameObject& player = engine.CreateObject("Audio: " + clipName);
  player.transform().SetParent(&manager->transform(), false);
  auto& killer = player.AddComponent<DestroyWithDelay>();
  killer.delay = clip->Length() * request.lifetimeScale;
  auto& source = player.AddComponent<AudioSource>();
  // Bypass and pitch are assigned only when the caller gave them; otherwise the new source keeps
  // its own defaults.
  if (request.setBypass) source.bypassReverbZones = request.bypassReverbZones;
  source.clip = clip;
  source.volume = request.volume;
  if (request.setPitch) source.pitch = request.pitch;
  source.Play();
}

}  // namespace bh
