/*
 * Drains each audio source's queued commands once per update and turns them into OpenAL sources
 * and buffers. A device comes in through one of the openers, and its context is made current
 * before any voice exists. Update then sets the listener, runs Apply for every source the engine
 * finds, and drops voices and buffers whose owners are gone. Voices are OpenAL source ids that
 * move between the per-source table and a shared pool, and buffers are cached by clip address.
 * Both tables pair the raw address with a weak pointer, because an address alone can outlive its
 * object and be reused.
 */
#include "platform/backends/openal/OpenAlAudio.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <system_error>

namespace bh::openal {

namespace {
ALCdevice* Dev(void* p) { return static_cast<ALCdevice*>(p); }
ALCcontext* Ctx(void* p) { return static_cast<ALCcontext*>(p); }
float SafePitch(float p) { return std::clamp(std::fabs(p), 0.01f, 8.0f); }
float SafeGain(float v) { return std::clamp(v, 0.0f, 1.0f); }

// OpenAL Soft's limiter on the mix: effects over the music at game loudness
// must duck, never clip. Asked for only where the device offers it (the
// browser's OpenAL does not know the attribute).
std::vector<ALCint> WithLimiter(ALCdevice* d, std::vector<ALCint> attrs, bool wanted = true) {
  if (wanted && alcIsExtensionPresent(d, "ALC_SOFT_output_limiter")) {
    attrs.push_back(ALC_OUTPUT_LIMITER_SOFT);
    attrs.push_back(ALC_TRUE);
  }
  // OpenAL reads the attributes as key and value pairs up to a zero, so this terminator has to
  // come after everything else, even when the list is otherwise empty.
  attrs.push_back(0);
  return attrs;
}

// The game's axes are left-handed (x right, y up, z ahead); OpenAL's are
// right-handed with the listener looking down -z.
void ToAl(Vector3 v, float out[3]) {
  out[0] = v.x;
  out[1] = v.y;
  // Flipping one axis changes the handedness: (1, 2, 3) becomes (1, 2, -3). Positions and
  // directions both go through here, so left and right stay correct relative to the camera.
  out[2] = -v.z;
}
}  // namespace

std::unique_ptr<OpenAlAudio> OpenAlAudio::OpenDefault(Log& log) { return WithDevice(alcOpenDevice(nullptr), log); }

std::unique_ptr<OpenAlAudio> OpenAlAudio::WithDevice(void* device, Log& log) {
  // The object owns the device from here on, so each early return below also closes the device,
  // and destroys the context if there is one, through the destructor.
  std::unique_ptr<OpenAlAudio> a(new OpenAlAudio(log));
  a->device_ = device;
  if (!a->device_) {
    log.Info("audio: no output device, the game runs silent");
    return nullptr;
  }
  const std::vector<ALCint> attrs = WithLimiter(Dev(a->device_), {});
  a->context_ = alcCreateContext(Dev(a->device_), attrs.data());
  if (!a->context_ || !alcMakeContextCurrent(Ctx(a->context_))) {
    log.Info("audio: cannot start the output device, the game runs silent");
    return nullptr;
  }
  return a;
}

DeviceOpening DeviceOpening::Start() {
  DeviceOpening o;
  o.wanted_ = true;
  try {
    o.device_ = std::async(std::launch::async, [] { return static_cast<void*>(alcOpenDevice(nullptr)); });
  } catch (const std::system_error&) {
    // No thread to be had: Take opens the device in place.
  }
  return o;
}

DeviceOpening::~DeviceOpening() {
  // The future is valid only if the thread was started and Take has not collected its result.
  // Otherwise there is nothing to close here; when it is valid, get waits for the opening to
  // finish.
  if (!device_.valid()) return;
  if (void* d = device_.get()) alcCloseDevice(Dev(d));
}

std::unique_ptr<OpenAlAudio> DeviceOpening::Take(Log& log) {
  if (!wanted_) return nullptr;
  wanted_ = false;
  // Calling get empties the future, so the destructor will not close a device that now belongs to
  // the returned audio object.
  return OpenAlAudio::WithDevice(device_.valid() ? device_.get() : alcOpenDevice(nullptr), log);
}

std::unique_ptr<OpenAlAudio> OpenAlAudio::OpenLoopback(Log& log, int rate, bool limiter) {
  if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
    log.Info("audio: the loopback device is not available");
    return nullptr;
  }
  auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  auto render = alcGetProcAddress(nullptr, "alcRenderSamplesSOFT");
  if (!open || !render) return nullptr;
  std::unique_ptr<OpenAlAudio> a(new OpenAlAudio(log));
  a->loopback_ = true;
  // Kept as an opaque pointer so the header needs no OpenAL types; Render casts it back to its
  // real signature.
  a->renderFn_ = reinterpret_cast<void*>(render);
  a->device_ = open(nullptr);
  if (!a->device_) return nullptr;
  const std::vector<ALCint> attrs = WithLimiter(Dev(a->device_),
                                                {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT,
                                                 ALC_FLOAT_SOFT, ALC_FREQUENCY, rate, ALC_HRTF_SOFT, ALC_FALSE},
                                                limiter);
  a->context_ = alcCreateContext(Dev(a->device_), attrs.data());
  if (!a->context_ || !alcMakeContextCurrent(Ctx(a->context_))) {
    log.Info("audio: cannot start the loopback device");
    return nullptr;
  }
  return a;
}

OpenAlAudio::~OpenAlAudio() {
  // The order matters: voices are stopped into the pool, the pool's sources are deleted, and only
  // then the buffers, since OpenAL refuses to delete a buffer that a source still holds. The
  // context must go before its device.
  if (context_) {
    alcMakeContextCurrent(Ctx(context_));
    for (auto& [k, v] : voices_) StopAll(v);
    for (unsigned s : pool_) alDeleteSources(1, &s);
    for (auto& [k, b] : buffers_) alDeleteBuffers(1, &b.id);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(Ctx(context_));
  }
  if (device_) alcCloseDevice(Dev(device_));
}

bool OpenAlAudio::Render(float* out, int frames) {
  if (!loopback_ || !renderFn_) return false;
  reinterpret_cast<LPALCRENDERSAMPLESSOFT>(renderFn_)(Dev(device_), out, frames);
  return true;
}

unsigned OpenAlAudio::Buffer(const std::shared_ptr<AudioClip>& clip) {
  // Zero means no buffer, and callers skip the sound. Only mono and stereo clips with samples and
  // a positive rate pass.
  if (!clip || clip->samples.empty() || clip->frequency <= 0 || (clip->channels != 1 && clip->channels != 2)) return 0;
  auto it = buffers_.find(clip.get());
  // A clip freed and another allocated at the same address would find the old entry; comparing the
  // owner exposes that, and the stale buffer is replaced.
  if (it != buffers_.end() && it->second.owner.lock() != clip) {
    alDeleteBuffers(1, &it->second.id);
    buffers_.erase(it);
    it = buffers_.end();
  }
  if (it != buffers_.end()) return it->second.id;
  ALuint id = 0;
  alGenBuffers(1, &id);
  alBufferData(id, clip->channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, clip->samples.data(),
               ALsizei(clip->samples.size() * sizeof(int16_t)), clip->frequency);
  if (alGetError() != AL_NO_ERROR) {
    log_.Error("audio: clip " + clip->name + " could not be loaded");
    alDeleteBuffers(1, &id);
    return 0;
  }
  buffers_[clip.get()] = BufferEntry{clip, id};
  return id;
}

unsigned OpenAlAudio::NewVoice(const AudioSource& src) {
  ALuint s = 0;
  if (!pool_.empty()) {
    s = pool_.back();
    pool_.pop_back();
  } else {
    alGenSources(1, &s);
    if (alGetError() != AL_NO_ERROR) return 0;  // out of voices: this sound is skipped
  }
  // A pooled source may have been a looping main voice, and a one-shot that inherited the loop
  // would never end.
  alSourcei(s, AL_LOOPING, AL_FALSE);
  Place(src, s);
  return s;
}

void OpenAlAudio::Place(const AudioSource& src, unsigned s) {
  if (!src.spatial) {
    // Interface sounds and music: no position, no distance fall-off.
    alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(s, AL_POSITION, 0, 0, 0);
    alSourcef(s, AL_ROLLOFF_FACTOR, 0);
    return;
  }
  float p[3];
  ToAl(src.transform().position(), p);
  alSourcei(s, AL_SOURCE_RELATIVE, AL_FALSE);
  alSourcefv(s, AL_POSITION, p);
  alSourcef(s, AL_REFERENCE_DISTANCE, std::max(0.1f, src.minDistance));
  // The maximum is kept from falling below the minimum: with minDistance 5 and maxDistance 2, both
  // distances become 5.
  alSourcef(s, AL_MAX_DISTANCE, std::max(src.minDistance, src.maxDistance));
  alSourcef(s, AL_ROLLOFF_FACTOR, 1.0f);
}

void OpenAlAudio::FreeVoice(unsigned s) {
  if (!s) return;
  alSourceStop(s);
  // Detaching the buffer lets it be deleted later while the idle source waits in the pool for
  // NewVoice.
  alSourcei(s, AL_BUFFER, 0);
  pool_.push_back(s);
}

void OpenAlAudio::StopAll(Voices& v) {
  FreeVoice(v.main);
  v.main = 0;
  for (unsigned s : v.oneShots) FreeVoice(s);
  v.oneShots.clear();
}

// Runs the queued commands in order, then refreshes the voices from the source's current fields,
// and last returns finished one-shots to the pool.
void OpenAlAudio::Apply(AudioSource& src, Voices& v) {
  for (auto& c : src.TakeCommands()) {
    using K = AudioSource::Command::Kind;
    switch (c.kind) {
      case K::Play: {
        unsigned buf = Buffer(c.clip);
        if (!buf) break;
        if (!v.main) v.main = NewVoice(src);
        if (!v.main) break;
        // OpenAL does not allow a new buffer on a playing or paused source, so a repeated Play
        // stops the voice first and starts from the beginning.
        alSourceStop(v.main);
        alSourcei(v.main, AL_BUFFER, ALint(buf));
        alSourcef(v.main, AL_GAIN, Gain(src, c.volume));
        alSourcef(v.main, AL_PITCH, SafePitch(c.pitch));
        alSourcei(v.main, AL_LOOPING, src.loop ? AL_TRUE : AL_FALSE);
        alSourcePlay(v.main);
        break;
      }
      case K::PlayOneShot: {
        unsigned buf = Buffer(c.clip);
        if (!buf) break;
        unsigned s = NewVoice(src);
        if (!s) break;
        alSourcei(s, AL_BUFFER, ALint(buf));
        alSourcef(s, AL_GAIN, Gain(src, c.volume));
        alSourcef(s, AL_PITCH, SafePitch(c.pitch));
        alSourcePlay(s);
        v.oneShots.push_back(s);
        break;
      }
      case K::Pause:
        if (v.main) alSourcePause(v.main);
        for (unsigned s : v.oneShots) alSourcePause(s);
        break;
      case K::UnPause: {
        auto resume = [](unsigned s) {
          ALint st = 0;
          alGetSourcei(s, AL_SOURCE_STATE, &st);
          // Playing a source that is already playing restarts it, and a stopped one would sound
          // again, so only paused voices are resumed.
          if (st == AL_PAUSED) alSourcePlay(s);
        };
        if (v.main) resume(v.main);
        for (unsigned s : v.oneShots) resume(s);
        break;
      }
      case K::Stop:
        StopAll(v);
        break;
      case K::Seek:
        if (v.main) alSourcef(v.main, AL_SEC_OFFSET, c.seconds);
        break;
    }
  }
  // Fields the game changes while a clip plays take effect at once; a sound
  // in the world follows its object.
  if (v.main) Place(src, v.main);
  for (unsigned s : v.oneShots) Place(src, s);
  // The main voice takes the source's present volume and pitch here, replacing those its Play
  // command set above. One-shots keep the gain and pitch they started with.
  if (v.main) {
    alSourcef(v.main, AL_GAIN, Gain(src, src.volume));
    alSourcef(v.main, AL_PITCH, SafePitch(src.pitch));
    alSourcei(v.main, AL_LOOPING, src.loop ? AL_TRUE : AL_FALSE);
  }
  for (size_t i = 0; i < v.oneShots.size();) {
    ALint st = 0;
    alGetSourcei(v.oneShots[i], AL_SOURCE_STATE, &st);
    // Paused one-shots stay in the list. After an erase the index stands still, because the next
    // voice has moved into this slot.
    if (st == AL_STOPPED) {
      FreeVoice(v.oneShots[i]);
      v.oneShots.erase(v.oneShots.begin() + long(i));
    } else {
      ++i;
    }
  }
}

// Volume 0.5 with effectsVolume 0.8 gives 0.4. The master volume is not included, as Update
// applies it to the listener.
float OpenAlAudio::Gain(const AudioSource& src, float volume) const {
  if (src.mute) return 0.0f;
  return SafeGain(SafeGain(volume) * SafeGain(src.music ? musicVolume : effectsVolume));
}

void OpenAlAudio::Update(Engine& engine) {
  if (!context_) return;
  alcMakeContextCurrent(Ctx(context_));
  alListenerf(AL_GAIN, SafeGain(masterVolume));
  // The ears are the main camera's; without one they stay at the origin.
  if (Camera* cam = Camera::main()) {
    const Transform& t = cam->transform();
    float p[3], o[6];
    ToAl(t.position(), p);
    ToAl(t.forward(), o);
    ToAl(t.up(), o + 3);
    alListenerfv(AL_POSITION, p);
    alListenerfv(AL_ORIENTATION, o);
  }
  for (AudioSource* src : engine.FindObjectsOfType<AudioSource>(true)) {
    auto it = voices_.find(src);
    // An expired token under a live source's address means the entry belonged to an earlier
    // source, so its voices are stopped before a fresh entry is made.
    if (it != voices_.end() && it->second.life.expired()) {
      StopAll(it->second);
      voices_.erase(it);
      it = voices_.end();
    }
    if (it == voices_.end()) it = voices_.emplace(src, Voices{src->life(), 0, {}}).first;
    Voices& v = it->second;
    Apply(*src, v);
    // A source that is going away, hidden or switched off falls silent.
    if (src->gameObject().destroyRequested() || !src->isActiveAndEnabled()) StopAll(v);
  }
  // Catches sources that no longer exist and so were not visited above. The key may dangle here
  // and must not be dereferenced; only the token is checked.
  for (auto it = voices_.begin(); it != voices_.end();) {
    if (it->second.life.expired()) {
      StopAll(it->second);
      it = voices_.erase(it);
    } else {
      ++it;
    }
  }
  // Buffers are swept on every 300th update, about every five seconds at 60 updates a second,
  // because each expired clip is checked against all voices.
  if (++frames_ % 300 == 0) {
    for (auto it = buffers_.begin(); it != buffers_.end();) {
      bool inUse = false;
      if (it->second.owner.expired()) {
        // A buffer still attached to a voice cannot be deleted yet.
        for (auto& [k, v] : voices_) {
          ALint b = 0;
          if (v.main) alGetSourcei(v.main, AL_BUFFER, &b);
          inUse = inUse || ALuint(b) == it->second.id;
          for (unsigned s : v.oneShots) {
            alGetSourcei(s, AL_BUFFER, &b);
            inUse = inUse || ALuint(b) == it->second.id;
          }
        }
        if (!inUse) {
          alDeleteBuffers(1, &it->second.id);
          it = buffers_.erase(it);
          continue;
        }
      }
      ++it;
    }
  }
}

int OpenAlAudio::playingVoices() const {
  if (!context_) return 0;
  int n = 0;
  auto playing = [](unsigned s) {
    ALint st = 0;
    alGetSourcei(s, AL_SOURCE_STATE, &st);
    return st == AL_PLAYING;
  };
  for (auto& [k, v] : voices_) {
    if (v.main && playing(v.main)) ++n;
    for (unsigned s : v.oneShots) n += playing(s) ? 1 : 0;
  }
  return n;
}

}  // namespace bh::openal
