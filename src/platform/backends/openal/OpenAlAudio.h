// Plays the engine's audio sources through OpenAL Soft: each source's main
// voice (play, pause, stop, looping music) follows its volume, pitch and mute
// every frame; every one-shot gets its own voice so overlapping requests never
// cut each other off. Clips become OpenAL buffers on first use. Spatial
// sources are OpenAL 3-D sources at their object, heard by a listener on the
// main camera; the mix goes through OpenAL Soft's output limiter.
#pragma once

#include <future>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/engine/Components.h"
#include "platform/engine/Engine.h"

namespace bh::openal {

class OpenAlAudio : public FrameListener {
 public:
  // The default output device; null (and a log line) where there is none.
  static std::unique_ptr<OpenAlAudio> OpenDefault(Log& log);
  // OpenAL Soft's loopback device, mixing stereo floats into memory at `rate`,
  // with the game's output limiter unless `limiter` is false: the limiter
  // looks a few milliseconds ahead, so what it passes on lags the sources by
  // that much, which tests of exact start and stop times must not see.
  static std::unique_ptr<OpenAlAudio> OpenLoopback(Log& log, int rate, bool limiter = true);
  ~OpenAlAudio() override;
  OpenAlAudio(const OpenAlAudio&) = delete;
  OpenAlAudio& operator=(const OpenAlAudio&) = delete;

  void OnFrameEnd(Engine& engine) override { Update(engine); }
  void Update(Engine& engine);
  // Loopback only: mixes `frames` stereo frames into out (2 floats a frame).
  bool Render(float* out, int frames);

  // The player's volumes, 0..1: the whole mix, and music and effect sources
  // (AudioSource::music) on top of their own volume. Follows at once.
  float masterVolume = 1.0f;
  float musicVolume = 1.0f;
  float effectsVolume = 1.0f;

  int playingVoices() const;
  size_t bufferCount() const { return buffers_.size(); }

 private:
  friend class DeviceOpening;
  OpenAlAudio(Log& log) : log_(log) {}
  // Takes an opened device (null: none) and makes its context current.
  static std::unique_ptr<OpenAlAudio> WithDevice(void* device, Log& log);
  struct Voices {
    std::weak_ptr<const int> life;
    unsigned main = 0;
    std::vector<unsigned> oneShots;
  };
  unsigned Buffer(const std::shared_ptr<AudioClip>& clip);
  unsigned NewVoice(const AudioSource& src);
  // Where a voice of `src` is heard from (spatial) or that it is not.
  void Place(const AudioSource& src, unsigned voice);
  void FreeVoice(unsigned v);
  void StopAll(Voices& v);
  void Apply(AudioSource& src, Voices& v);
  float Gain(const AudioSource& src, float volume) const;

  Log& log_;
  void* device_ = nullptr;   // ALCdevice*, kept opaque so callers need no OpenAL headers
  void* context_ = nullptr;  // ALCcontext*
  bool loopback_ = false;
  void* renderFn_ = nullptr;
  struct BufferEntry {
    std::weak_ptr<AudioClip> owner;
    unsigned id = 0;
  };
  std::unordered_map<const AudioClip*, BufferEntry> buffers_;
  std::unordered_map<const AudioSource*, Voices> voices_;
  std::vector<unsigned> pool_;
  long frames_ = 0;
};

// The default output device opened on a thread of its own: asking the sound
// server takes a while, and the window and the renderer can open meanwhile.
// Take makes the audio from it (waiting if need be), exactly as OpenDefault
// would; a device never taken is closed with the opening.
class DeviceOpening {
 public:
  static DeviceOpening Start();
  DeviceOpening() = default;
  DeviceOpening(DeviceOpening&&) = default;
  DeviceOpening& operator=(DeviceOpening&&) = delete;
  ~DeviceOpening();
  // Null (and a log line) where there is no device. Once only.
  std::unique_ptr<OpenAlAudio> Take(Log& log);

 private:
  bool wanted_ = false;
  std::future<void*> device_;
};

}  // namespace bh::openal
