#include "content/assets/SoundBank.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "world/BlockKinds.h"

namespace bh::assets {

namespace {

constexpr float kTwoPi = 6.28318530718f;

// xorshift noise so every build makes the same samples.
class Noise {
 public:
  explicit Noise(uint32_t seed) : s_(seed * 2654435761u + 1u) {}
  float Next() {
    s_ ^= s_ << 13;
    s_ ^= s_ >> 17;
    s_ ^= s_ << 5;
    return float(s_ & 0xffff) / 32767.5f - 1.0f;
  }

 private:
  uint32_t s_;
};

struct Recipe {
  float seconds;
  float lowPass;  // one-pole smoothing 0..1 (higher keeps more highs)
  float tone;     // Hz of a decaying body tone, 0 for none
  float toneMix;
  float attack;   // seconds
  float decay;    // exponential decay rate per second
  float crackle;  // chance per sample of a click (gravel, leaves)
};

Recipe RecipeFor(const std::string& stem) {
  if (stem == "stone") return {0.16f, 0.85f, 420.0f, 0.25f, 0.002f, 26.0f, 0.002f};
  if (stem == "soil") return {0.20f, 0.25f, 0.0f, 0.0f, 0.004f, 18.0f, 0.0f};
  if (stem == "grass") return {0.22f, 0.55f, 0.0f, 0.0f, 0.006f, 14.0f, 0.01f};
  if (stem == "wood") return {0.18f, 0.4f, 190.0f, 0.55f, 0.002f, 20.0f, 0.0f};
  if (stem == "leaves") return {0.25f, 0.9f, 0.0f, 0.0f, 0.02f, 12.0f, 0.02f};
  if (stem == "sand") return {0.24f, 0.7f, 0.0f, 0.0f, 0.01f, 11.0f, 0.004f};
  return {0.18f, 0.15f, 0.0f, 0.0f, 0.01f, 16.0f, 0.0f};  // cloth
}

// The wave as a template parameter, so the per-sample call inlines (the
// music loop alone is half a million samples, made at every start).
template <typename Wave>
std::shared_ptr<AudioClip> Render(const std::string& name, float seconds, Wave f) {
  auto clip = std::make_shared<AudioClip>();
  clip->name = name;
  clip->frequency = kSoundRate;
  clip->channels = 1;
  int n = int(seconds * kSoundRate);
  clip->samples.resize(size_t(n));
  for (int i = 0; i < n; ++i) {
    float v = std::clamp(f(i, float(i) / kSoundRate), -1.0f, 1.0f);
    clip->samples[size_t(i)] = int16_t(std::lround(v * 32000.0f));
  }
  return clip;
}

std::shared_ptr<AudioClip> MakeHit(const std::string& stem, int variant) {
  Recipe r = RecipeFor(stem);
  Noise noise(uint32_t(variant * 977 + int(stem.size()) * 131 + stem[0]));
  // Each variant is a little longer or shorter and pitched apart, so repeated
  // digging does not sound like one sample.
  float len = r.seconds * (0.9f + 0.07f * float(variant));
  float tone = r.tone * (1.0f + 0.06f * float(variant - 2));
  float smooth = 0;
  return Render(stem + std::to_string(variant), len, [&, smooth](int, float t) mutable {
    float env = std::min(1.0f, t / r.attack) * std::exp(-r.decay * t);
    float n = noise.Next();
    smooth += (n - smooth) * r.lowPass;
    float v = smooth * (1.0f - r.toneMix) + std::sin(kTwoPi * tone * t) * r.toneMix;
    if (r.crackle > 0 && noise.Next() > 1.0f - 2.0f * r.crackle) v += 0.8f * noise.Next();
    return 0.8f * env * v;
  });
}

std::shared_ptr<AudioClip> MakeThud(const std::string& name, float seconds, float startHz) {
  Noise noise(name.size() * 17u);
  float phase = 0, smooth = 0;
  return Render(name, seconds, [&, phase, smooth](int, float t) mutable {
    float hz = startHz * std::exp(-3.0f * t) + 40.0f;  // a falling body tone
    phase += kTwoPi * hz / kSoundRate;
    smooth += (noise.Next() - smooth) * 0.2f;
    float env = std::min(1.0f, t / 0.004f) * std::exp(-6.0f / seconds * t);
    return env * (0.75f * std::sin(phase) + 0.35f * smooth);
  });
}

}  // namespace

const std::vector<std::string>& SoundStems() {
  static const std::vector<std::string> stems{"stone", "soil", "grass", "wood", "leaves", "sand", "cloth"};
  return stems;
}

std::vector<std::string> DefaultBlockSoundStems(int count) {
  std::vector<std::string> out;
  for (int id = 1; id <= count; ++id) out.push_back(blocks::Kind(uint8_t(id)).soundStem);
  return out;
}

std::vector<std::shared_ptr<AudioClip>> MakeSoundClips() {
  std::vector<std::shared_ptr<AudioClip>> clips;
  for (const std::string& stem : SoundStems())
    for (int v = 1; v <= 4; ++v) clips.push_back(MakeHit(stem, v));
  clips.push_back(MakeThud("fallsmall", 0.25f, 160.0f));
  clips.push_back(MakeThud("fallbig", 0.5f, 120.0f));
  return clips;
}

std::shared_ptr<AudioClip> MakeMusicLoop() {
  // Four bars of a slow arpeggio at 80 beats a minute; every note fades out
  // before the next bar, so the end meets the start without a click.
  constexpr float kBeat = 0.75f;
  constexpr int kBeats = 16;
  const float roots[4] = {220.0f, 174.61f, 196.0f, 164.81f};  // A F G E
  const float steps[4] = {1.0f, 1.2599f, 1.4983f, 2.0f};
  return Render("music", kBeat * kBeats, [&](int, float t) {
    int beat = int(t / kBeat);
    float local = t - float(beat) * kBeat;
    float root = roots[(beat / 4) % 4];
    float hz = root * steps[beat % 4];
    float env =
        std::min(1.0f, local / 0.01f) * std::exp(-3.5f * local) * std::clamp((kBeat - local) / 0.02f, 0.0f, 1.0f);
    float pad = 0.12f * std::sin(kTwoPi * root * 0.5f * t) * (0.6f + 0.4f * std::sin(kTwoPi * t / (kBeat * 4)));
    // Pad fades at the loop's ends so the seam is silent.
    float total = kBeat * kBeats;
    float edge = std::clamp(std::min(t, total - t) / 0.05f, 0.0f, 1.0f);
    return 0.35f * env * (std::sin(kTwoPi * hz * t) + 0.3f * std::sin(kTwoPi * hz * 2 * t)) + pad * edge;
  });
}

}  // namespace bh::assets
