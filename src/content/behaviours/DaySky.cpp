#include "content/behaviours/DaySky.h"

#include <algorithm>
#include <cmath>

namespace bh::content {

namespace {

float Smooth(float e0, float e1, float x) {
  float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

Color Mix(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1.0f};
}
Color Scale(Color c, float k) { return {c.r * k, c.g * k, c.b * k, 1.0f}; }

struct Palette {
  Color zenith, horizon, ambient, light, clouds;
};

// The sun on the horizon, just under it (where the moon takes over the light,
// in the moon's own colour, so nothing jumps), and deep night.
const Palette kSunset{{0.27f, 0.33f, 0.56f, 1},
                      {0.95f, 0.58f, 0.36f, 1},
                      {0.42f, 0.38f, 0.42f, 1},
                      {1.0f, 0.64f, 0.42f, 1},
                      {1.0f, 0.74f, 0.62f, 1}};
const Palette kTwilight{{0.07f, 0.09f, 0.22f, 1},
                        {0.27f, 0.22f, 0.33f, 1},
                        {0.5f, 0.5f, 0.58f, 1},
                        {0.3f, 0.34f, 0.5f, 1},
                        {0.32f, 0.3f, 0.4f, 1}};
const Palette kNight{{0.012f, 0.02f, 0.06f, 1},
                     {0.04f, 0.055f, 0.11f, 1},
                     {0.55f, 0.57f, 0.66f, 1},
                     {0.26f, 0.31f, 0.48f, 1},
                     {0.1f, 0.11f, 0.16f, 1}};
constexpr float kSunsetBelow = 0.3f;   // sun height under which the day's colours turn
constexpr float kMoonFrom = -0.08f;    // sun height under which the moon lights the world
constexpr float kNightBelow = -0.26f;  // and under which it is deep night

Palette Blend(const Palette& a, const Palette& b, float t) {
  return {Mix(a.zenith, b.zenith, t), Mix(a.horizon, b.horizon, t), Mix(a.ambient, b.ambient, t),
          Mix(a.light, b.light, t), Mix(a.clouds, b.clouds, t)};
}

}  // namespace

SkyMoment SkyAt(double dayFraction, const DayLook& day) {
  double t = dayFraction - std::floor(dayFraction);
  // Fifths of a degree, counted as whole steps so the scene's hour lands on
  // the scene's angle exactly.
  const long steps = std::lround((t - 0.25) * 360.0 * 5.0);
  const float pitch = float(double(steps) / 5.0);
  const float sunHeight = float(std::sin(double(steps) / 5.0 * 3.14159265358979323846 / 180.0));

  SkyMoment m;
  m.sunHeight = sunHeight;
  const Palette dayPalette{day.zenith, day.horizon, day.ambient, Scale(day.lightColor, day.intensity), Color::white()};
  Palette p;
  if (sunHeight >= kSunsetBelow)
    p = dayPalette;
  else if (sunHeight >= 0.0f)
    p = Blend(kSunset, dayPalette, Smooth(0.0f, kSunsetBelow, sunHeight));
  else if (sunHeight >= kMoonFrom)
    p = Blend(kTwilight, kSunset, Smooth(kMoonFrom, 0.0f, sunHeight));
  else
    p = Blend(kNight, kTwilight, Smooth(kNightBelow, kMoonFrom, sunHeight));
  m.zenith = p.zenith;
  m.horizon = p.horizon;
  m.ambient = p.ambient;
  m.lightColor = p.light;
  m.cloudLight = p.clouds;
  m.moonlight = sunHeight < kMoonFrom;
  m.lightEuler = {m.moonlight ? pitch + 180.0f : pitch, day.sunEuler.y, day.sunEuler.z};
  m.stars = 1.0f - Smooth(kNightBelow, 0.02f, sunHeight);
  return m;
}

}  // namespace bh::content
