// The sandbox's sky over a day: where the sun (by night the moon) stands and
// what colours the sky, the light, the ambient light and the clouds take at a
// time of day. In full day everything is exactly the scene's own look, so a
// world with the day cycle off, or at the scene's hour, looks as it always did.
#pragma once

#include "platform/core/Math.h"

namespace bh::content {

// What the scene shows by day (its fixed sun and colours).
struct DayLook {
  Vector3 sunEuler{50, 160, 0};
  Color lightColor = Color::white();
  float intensity = 1.0f;
  Color zenith{0.23f, 0.43f, 0.80f, 1.0f};
  Color horizon{0.49f, 0.68f, 0.92f, 1.0f};
  Color ambient{0.4f, 0.4f, 0.45f, 1.0f};
};

struct SkyMoment {
  Vector3 lightEuler;      // the directional light's rotation
  bool moonlight = false;  // the light is the moon's
  Color lightColor;        // with the intensity folded in
  Color zenith, horizon, ambient;
  Color cloudLight = Color::white();
  float stars = 0.0f;
  float sunHeight = 0.0f;  // sine of the sun's elevation
};

// The sun climbs from the east at sunrise (0.25) over the zenith at noon
// (0.5) and sets at 0.75; the moon is opposite. Its angle moves in steps of
// a fifth of a degree, so the sun's shadows are drawn anew only a few times
// a minute instead of every frame.
SkyMoment SkyAt(double dayFraction, const DayLook& day);

}  // namespace bh::content
