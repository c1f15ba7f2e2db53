#include "content/assets/CampaignSounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include "content/assets/SoundBank.h"

namespace bh::assets {

namespace {

constexpr float kTwoPi = 6.28318530718f;

std::shared_ptr<AudioClip> Render(const std::string& name, float seconds, const std::function<float(float)>& f) {
  auto clip = std::make_shared<AudioClip>();
  clip->name = name;
  clip->frequency = kSoundRate;
  clip->channels = 1;
  const int n = int(seconds * kSoundRate);
  clip->samples.resize(size_t(n));
  for (int i = 0; i < n; ++i) {
    float v = std::clamp(f(float(i) / kSoundRate), -1.0f, 1.0f);
    clip->samples[size_t(i)] = int16_t(std::lround(v * 30000.0f));
  }
  return clip;
}

// Deterministic noise, so every build makes the same samples.
struct Noise {
  uint32_t s = 0x9e3779b9u;
  Noise() = default;
  explicit Noise(uint32_t seed) : s(0x9e3779b9u ^ (seed * 2654435761u)) {}
  float Next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return float(s & 0xffff) / 32767.5f - 1.0f;
  }
};

float Env(float t, float attack, float decay) { return std::min(1.0f, t / attack) * std::exp(-decay * t); }

// A soft square-ish voice: a sine with a little of its odd harmonics.
float Voice(float phase) { return std::sin(phase) + 0.22f * std::sin(3 * phase) + 0.08f * std::sin(5 * phase); }

// Notes played one after another, each `step` seconds.
std::shared_ptr<AudioClip> Arpeggio(const std::string& name, const std::vector<float>& hz, float step, float tail,
                                    float gain) {
  const float total = step * float(hz.size()) + tail;
  return Render(name, total, [=](float t) {
    float v = 0;
    for (size_t i = 0; i < hz.size(); ++i) {
      float local = t - step * float(i);
      if (local < 0) break;
      v += Env(local, 0.004f, 7.0f) * Voice(kTwoPi * hz[i] * local);
    }
    float fadeOut = std::clamp((total - t) / 0.03f, 0.0f, 1.0f);
    return gain * v * fadeOut;
  });
}

// A pitch sweep from `from` to `to` Hz.
std::shared_ptr<AudioClip> Sweep(const std::string& name, float seconds, float from, float to, float gain,
                                 float noiseMix) {
  return Render(name, seconds, [=, phase = 0.0f, noise = Noise{}, smooth = 0.0f](float t) mutable {
    float k = t / seconds;
    float hz = from * std::pow(to / from, k);
    phase += kTwoPi * hz / kSoundRate;
    smooth += (noise.Next() - smooth) * 0.3f;
    float env = std::min(1.0f, t / 0.005f) * (1.0f - k) * (1.0f - k);
    return gain * env * ((1 - noiseMix) * Voice(phase) + noiseMix * smooth * 2);
  });
}

// Music: a chord progression with a bass, an arpeggio and a soft pad,
// rendered whole so the loop point is a bar line; every voice decays inside
// its own beat, so the end meets the start without a click.
struct Song {
  float bpm;
  std::vector<std::vector<float>> chords;  // Hz of each bar's chord, root first
  std::vector<int> pattern;                // chord tone per eighth (-1 rest)
  float arpGain, bassGain, padGain;
  float drive;  // 0 calm .. 1 busy: adds a hi-hat on the off-beats
};

std::shared_ptr<AudioClip> RenderSong(const std::string& name, const Song& s) {
  const float beat = 60.0f / s.bpm, eighth = beat / 2;
  const float bar = beat * 4;
  const float total = bar * float(s.chords.size());
  Noise noise;
  return Render(name, total, [=](float t) mutable {
    const int barIndex = std::min(int(t / bar), int(s.chords.size()) - 1);
    const std::vector<float>& chord = s.chords[size_t(barIndex)];
    const float inBar = t - bar * float(barIndex);
    const int e = int(inBar / eighth);
    const float inEighth = inBar - eighth * float(e);
    float v = 0;
    int tone = s.pattern[size_t(e) % s.pattern.size()];
    if (tone >= 0) {
      float hz = chord[size_t(tone) % chord.size()] * (tone >= int(chord.size()) ? 2.0f : 1.0f) * 2;
      v += s.arpGain * Env(inEighth, 0.005f, 6.0f) * std::clamp((eighth - inEighth) / 0.01f, 0.0f, 1.0f) *
           Voice(kTwoPi * hz * inEighth);
    }
    // Bass on beats one and three.
    const float inHalf = std::fmod(inBar, beat * 2);
    v += s.bassGain * Env(inHalf, 0.01f, 2.5f) * std::clamp((beat * 2 - inHalf) / 0.02f, 0.0f, 1.0f) *
         std::sin(kTwoPi * chord[0] * 0.5f * inHalf);
    // Pad: the chord held through the bar, swelling in and out.
    float swell = std::sin(3.14159265f * inBar / bar);
    for (float hz : chord) v += s.padGain * swell * std::sin(kTwoPi * hz * t) / float(chord.size());
    if (s.drive > 0 && e % 2 == 1) v += s.drive * 0.12f * Env(inEighth, 0.001f, 60.0f) * noise.Next();
    return v;
  });
}

// Loudness. Every effect is brought to one peak so a mix can be set by the
// volumes alone; the music to one RMS, with a soft knee above its peaks so
// the loudest chord never clips.
constexpr float kEffectPeak = 0.89f;  // -1 dBFS
constexpr float kMusicRms = 0.2f;     // -14 dBFS in the clip; near -20 dBFS in the mix

std::shared_ptr<AudioClip> ToPeak(std::shared_ptr<AudioClip> c, float peak = kEffectPeak) {
  int top = 1;
  for (int16_t v : c->samples) top = std::max(top, std::abs(int(v)));
  const float k = peak * 32767.0f / float(top);
  for (int16_t& v : c->samples) v = int16_t(std::lround(std::clamp(float(v) * k, -32767.0f, 32767.0f)));
  return c;
}

std::shared_ptr<AudioClip> ToRms(std::shared_ptr<AudioClip> c, float rms) {
  double sum = 0;
  for (int16_t v : c->samples) sum += double(v) * v;
  const float now = float(std::sqrt(sum / double(std::max<size_t>(c->samples.size(), 1)))) / 32767.0f;
  const float k = now > 0 ? rms / now : 1.0f;
  for (int16_t& v : c->samples) {
    float x = float(v) / 32767.0f * k;
    // Soft knee above 0.7: tanh keeps it under 0.98 whatever the gain.
    if (std::fabs(x) > 0.7f) x = std::copysign(0.7f + 0.28f * std::tanh((std::fabs(x) - 0.7f) / 0.28f), x);
    v = int16_t(std::lround(x * 32767.0f));
  }
  return c;
}

// Filtered noise with an envelope: footsteps, cracks, sizzles.
std::shared_ptr<AudioClip> Burst(const std::string& name, float seconds, float attack, float decay, float smoothing,
                                 float toneHz, float toneMix, uint32_t seed) {
  return Render(name, seconds, [=, noise = Noise{seed}, lp = 0.0f](float t) mutable {
    lp += (noise.Next() - lp) * smoothing;
    const float tone = toneMix * std::sin(kTwoPi * toneHz * t) * std::exp(-decay * 0.5f * t);
    return Env(t, attack, decay) * ((1 - toneMix) * lp * 2.5f + tone);
  });
}

// A chord of inharmonic partials ringing down: metal.
std::shared_ptr<AudioClip> Ring(const std::string& name, float seconds, const std::vector<float>& hz, float decay) {
  return Render(name, seconds, [=](float t) {
    float v = 0;
    for (size_t i = 0; i < hz.size(); ++i)
      v += std::sin(kTwoPi * hz[i] * t) * std::exp(-decay * (1 + 0.5f * float(i)) * t) / float(hz.size());
    return Env(t, 0.002f, 0.0f) * v;
  });
}

std::shared_ptr<AudioClip> Mixed(const std::string& name, std::vector<std::shared_ptr<AudioClip>> parts,
                                 std::vector<float> offsets) {
  auto c = std::make_shared<AudioClip>();
  c->name = name;
  c->frequency = kSoundRate;
  size_t n = 0;
  for (size_t i = 0; i < parts.size(); ++i) n = std::max(n, size_t(offsets[i] * kSoundRate) + parts[i]->samples.size());
  std::vector<float> acc(n);
  for (size_t i = 0; i < parts.size(); ++i) {
    const size_t at = size_t(offsets[i] * kSoundRate);
    for (size_t k = 0; k < parts[i]->samples.size(); ++k) acc[at + k] += parts[i]->samples[k];
  }
  c->samples.resize(n);
  // Halved before the clamp, so two loud parts meeting are not clipped first.
  for (size_t k = 0; k < n; ++k) c->samples[k] = int16_t(std::clamp(acc[k] * 0.5f, -32767.0f, 32767.0f));
  return c;
}

std::shared_ptr<AudioClip> MakeEffect(const std::string& name) {
  if (name == "click") return Sweep(name, 0.05f, 1800, 900, 0.35f, 0.1f);
  if (name == "move") return Sweep(name, 0.035f, 1300, 1100, 0.35f, 0.0f);
  if (name == "buy") return Arpeggio(name, {784, 988, 1175, 1568}, 0.06f, 0.25f, 0.28f);
  if (name == "refuse") return Arpeggio(name, {220, 185}, 0.12f, 0.15f, 0.35f);
  if (name == "jump") return Sweep(name, 0.16f, 260, 620, 0.3f, 0.05f);
  if (name == "land") return Sweep(name, 0.12f, 140, 60, 0.45f, 0.5f);
  if (name == "hurt") return Sweep(name, 0.3f, 520, 150, 0.4f, 0.25f);
  if (name == "fall") return Sweep(name, 0.9f, 700, 90, 0.35f, 0.1f);
  // Grass is soft and dull, stone short and dry, metal rings.
  if (name == "stepGrass") return Burst(name, 0.12f, 0.008f, 38, 0.12f, 90, 0.25f, 11);
  if (name == "stepStone") return Burst(name, 0.08f, 0.002f, 60, 0.45f, 180, 0.3f, 12);
  if (name == "stepMetal")
    return Mixed(name, {Burst("", 0.06f, 0.001f, 80, 0.6f, 300, 0.2f, 13), Ring("", 0.25f, {1210, 1875, 2630}, 14)},
                 {0, 0});
  if (name == "pickup" || name == "coin") return Arpeggio(name, {1319, 1760}, 0.05f, 0.15f, 0.25f);
  if (name == "gem") return Arpeggio(name, {1568, 1976, 2349, 3136}, 0.04f, 0.25f, 0.25f);
  if (name == "smash")
    return Mixed(name,
                 {Burst("", 0.35f, 0.001f, 14, 0.55f, 70, 0.45f, 21), Burst("", 0.2f, 0.001f, 30, 0.9f, 0, 0, 22)},
                 {0, 0.02f});
  if (name == "unlock")
    return Mixed(name, {Ring("", 0.2f, {420, 690}, 25), Arpeggio("", {523, 784, 1047}, 0.08f, 0.3f, 0.3f)}, {0, 0.12f});
  if (name == "door" || name == "doorOpen")
    return Mixed(name, {Sweep("", 0.9f, 70, 110, 0.45f, 0.6f), Arpeggio("", {392, 523, 659, 784}, 0.09f, 0.4f, 0.3f)},
                 {0, 0.25f});
  // The ferry's motor: a low hum with a slow wobble, seamless as a loop
  // (whole cycles of every part in its one second).
  if (name == "ferry")
    return Render(name, 1.0f, [](float t) {
      return (0.6f * std::sin(kTwoPi * 55 * t) + 0.3f * std::sin(kTwoPi * 110 * t) +
              0.1f * std::sin(kTwoPi * 165 * t)) *
             (0.75f + 0.25f * std::sin(kTwoPi * 2 * t));
    });
  if (name == "charge") return Sweep(name, 0.45f, 300, 1400, 0.3f, 0.15f);
  if (name == "fire")
    return Mixed(name, {Sweep("", 0.18f, 900, 180, 0.4f, 0.35f), Burst("", 0.12f, 0.001f, 40, 0.7f, 80, 0.5f, 31)},
                 {0, 0});
  // A bullet in flight: a hiss looped on the bullet itself, so its passing
  // is heard come and go by distance alone.
  if (name == "whiz")
    return Render(name, 0.5f, [noise = Noise{41}, lp = 0.0f](float t) mutable {
      lp += (noise.Next() - lp) * 0.35f;
      return lp * 2 * (0.8f + 0.2f * std::sin(kTwoPi * 16 * t)) + 0.3f * std::sin(kTwoPi * 880 * t);
    });
  if (name == "impact") return Burst(name, 0.25f, 0.001f, 22, 0.5f, 140, 0.5f, 51);
  if (name == "lava")
    return Mixed(name, {Sweep("", 0.7f, 500, 80, 0.4f, 0.2f), Burst("", 1.1f, 0.02f, 3.5f, 0.8f, 0, 0, 61)},
                 {0, 0.15f});
  if (name == "win") return Arpeggio(name, {523, 659, 784, 1047, 784, 1047}, 0.12f, 0.6f, 0.3f);
  if (name == "lose") return Arpeggio(name, {392, 370, 349, 262}, 0.22f, 0.7f, 0.35f);
  if (name == "tick") return Sweep(name, 0.06f, 2400, 2000, 0.3f, 0.0f);
  return nullptr;
}

// Four bars of a song, then four more that start from its third chord, so
// the loop is eight bars long and its second half answers the first.
std::shared_ptr<AudioClip> Music(const std::string& name, Song s) {
  const size_t n = s.chords.size();
  for (size_t i = 0; i < n; ++i) s.chords.push_back(s.chords[(i + 2) % n]);
  return ToRms(RenderSong(name, s), kMusicRms);
}

std::shared_ptr<AudioClip> Make(const std::string& name) {
  if (auto fx = MakeEffect(name)) return ToPeak(fx);
  if (name == "menuMusic") {
    // C major, calm: C Am F G.
    return Music(
        name, {84,
               {{261.6f, 329.6f, 392.0f}, {220.0f, 261.6f, 329.6f}, {174.6f, 220.0f, 261.6f}, {196.0f, 246.9f, 293.7f}},
               {0, 1, 2, 1, 3, 1, 2, 1},
               0.16f,
               0.22f,
               0.05f,
               0.0f});
  }
  if (name == "levelMusic") {
    // A minor, driving: Am F C G at a quicker tempo with hats.
    return Music(
        name, {126,
               {{220.0f, 261.6f, 329.6f}, {174.6f, 220.0f, 261.6f}, {261.6f, 329.6f, 392.0f}, {196.0f, 246.9f, 293.7f}},
               {0, 2, 1, 3, 0, 2, 3, 1},
               0.15f,
               0.28f,
               0.04f,
               1.0f});
  }
  if (name == "resultMusic") {
    // F major, slow and open: F C Dm Bb.
    return Music(
        name, {72,
               {{174.6f, 220.0f, 261.6f}, {261.6f, 329.6f, 392.0f}, {293.7f, 349.2f, 440.0f}, {233.1f, 293.7f, 349.2f}},
               {0, -1, 1, -1, 2, -1, 3, 1},
               0.14f,
               0.2f,
               0.07f,
               0.0f});
  }
  return nullptr;
}

}  // namespace

std::shared_ptr<AudioClip> CampaignClip(const std::string& name) {
  // The first scene's music may be asked for from a thread preparing it
  // while the game starts: whoever asks second waits for the one clip.
  struct Made {
    std::once_flag once;
    std::shared_ptr<AudioClip> clip;
  };
  static std::mutex guard;
  static std::map<std::string, std::shared_ptr<Made>> made;
  std::shared_ptr<Made> entry;
  {
    std::lock_guard<std::mutex> lock(guard);
    std::shared_ptr<Made>& slot = made[name];
    if (!slot) slot = std::make_shared<Made>();
    entry = slot;
  }
  std::call_once(entry->once, [&] { entry->clip = Make(name); });
  return entry->clip;
}

}  // namespace bh::assets
