// Shader bodies of the camera effects and the sky (the version line is added
// per context; see GlProgram). Everything here stays inside what OpenGL ES 3.0
// and WebGL 2 run: no texelFetch offsets beyond the core set, no
// textureGather, no integer targets, loops with constant bounds.
#pragma once

namespace bh::gl::shaders {

// The scene target of the camera effects is 8 bits a channel: far cheaper
// than half floats for a software rasteriser to write and read, and still
// able to carry light brighter than white (the sun, glowing things) and the
// ambient share occlusion takes from. Alpha from 128/255 up is a plain colour
// whose ambient share runs from 0 there to 1 at 255; below it the colour was
// divided by its brightest channel m and alpha holds 0.5 / m (so up to about
// 127 times white). Only solid colours are written this way; blended colours
// mix into the stored rgb and leave alpha as it was, which is exact over a
// plain colour. Filtering mixes codes, so only fetch whole texels where the
// brightness must be exact.
inline const char* kSceneCodeLib = R"(
vec4 EncodeScene(vec3 c, float share) {
  float m = max(c.r, max(c.g, c.b));
  if (m <= 1.0) return vec4(c, (128.0 + 127.0 * clamp(share, 0.0, 1.0)) / 255.0);
  return vec4(c / m, clamp(0.5 / m, 1.0 / 255.0, 127.0 / 255.0));
}
// rgb: the colour; a: its ambient share.
vec4 DecodeScene(vec4 e) {
  if (e.a > 127.5 / 255.0) return vec4(e.rgb, (e.a * 255.0 - 128.0) / 127.0);
  return vec4(e.rgb * (0.5 / max(e.a, 1.0 / 255.0)), 0.0);
}
)";

// One triangle that covers the screen; vUv runs 0..1 over the viewport.
// With ON_FAR_PLANE it lies at depth 1: the sky's, so that, drawn after the
// solid geometry with the depth test, only the pixels nothing covers pay for
// its clouds and sun.
inline const char* kFullscreenVS = R"(
out vec2 vUv;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  vUv = p;
#ifdef ON_FAR_PLANE
  gl_Position = vec4(p * 2.0 - 1.0, 1.0, 1.0);
#else
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
#endif
}
)";

// The sky behind everything: a plain colour or a gradient from the horizon
// up to the zenith, stars at night, drifting clouds, and the sun's disc (at
// night the light is the moon, and the disc is the moon's). uInvViewRot turns a
// clip-space point into a world direction (the camera's rotation only, so big
// world coordinates cost no precision). The disc is brighter than white, so
// bloom and flares have something to work on; drawn straight to the screen it
// just clips to white. uSceneCode: drawn into the effects' target
// (kSceneCodeLib).
inline const char* kSkyFS = R"(
in vec2 vUv;
uniform mat4 uInvViewRot;
uniform vec3 uHorizon;
uniform vec3 uZenith;
uniform int uGradient;
uniform int uClouds;
uniform float uTime;
uniform int uSun;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform int uSceneCode;
uniform float uStars;
uniform vec3 uCloudLight;
out vec4 oColor;
float Hash(vec2 p) {
  p = fract(p * vec2(123.34, 456.21));
  p += dot(p, p + 45.32);
  return fract(p.x * p.y);
}
float Noise(vec2 p) {
  vec2 i = floor(p), f = fract(p);
  vec2 u = f * f * (3.0 - 2.0 * f);
  return mix(mix(Hash(i), Hash(i + vec2(1.0, 0.0)), u.x), mix(Hash(i + vec2(0.0, 1.0)), Hash(i + vec2(1.0, 1.0)), u.x), u.y);
}
float Fbm(vec2 p) {
  float s = 0.0, a = 0.5;
  for (int i = 0; i < 4; ++i) {
    s += a * Noise(p);
    p = p * 2.03 + vec2(17.1, 9.2);
    a *= 0.5;
  }
  return s;
}
void main() {
  vec4 p = uInvViewRot * vec4(vUv * 2.0 - 1.0, 1.0, 1.0);
  vec3 dir = normalize(p.xyz / p.w);
  vec3 sky = uHorizon;
  if (uGradient == 1) sky = mix(uHorizon, uZenith, pow(clamp(dir.y, 0.0, 1.0), 0.55));
  if (uStars > 0.0 && dir.y > 0.0) {
    // One star in a few hundred cells of a grid on the sky, each a soft
    // point of its own brightness, fading into the haze at the horizon.
    vec3 g = dir * 160.0;
    vec3 cell = floor(g);
    float h = Hash(cell.xy + cell.z * 17.31);
    if (h > 0.993) {
      vec3 centre = cell + 0.5 + (vec3(Hash(cell.yz), Hash(cell.zx), Hash(cell.xy + 3.7)) - 0.5) * 0.6;
      float d = length(g - centre);
      float star = smoothstep(0.4, 0.0, d) * (0.5 + 0.8 * fract(h * 997.0));
      sky += vec3(star) * uStars * smoothstep(0.0, 0.2, dir.y);
    }
  }
  if (uClouds == 1 && dir.y > 0.015) {
    // A layer of cloud a few hundred metres up, seen through the view ray,
    // drifting slowly with the wind; thinned towards the horizon, where its
    // pattern would crowd into noise.
    vec2 q = dir.xz / dir.y * 1.6 + vec2(uTime * 0.012, uTime * 0.004);
    float d = smoothstep(0.48, 0.78, Fbm(q));
    d *= smoothstep(0.015, 0.25, dir.y);
    vec3 lit = mix(vec3(0.78, 0.8, 0.86), vec3(1.0), clamp(dir.y * 2.0, 0.0, 1.0)) * uCloudLight;
    sky = mix(sky, lit, d * 0.85);
  }
  if (uSun == 1) {
    float c = dot(dir, uSunDir);
    // A disc of about two degrees with a soft rim, and a faint glow around it.
    float disc = smoothstep(0.99935, 0.99955, c);
    float glow = pow(max(c, 0.0), 600.0) * 0.35 + pow(max(c, 0.0), 120.0) * 0.05;
    sky += uSunColor * (disc * 7.0 + glow);
  }
  oColor = uSceneCode == 1 ? EncodeScene(sky, 0.0) : vec4(sky, 0.0);
}
)";

// Depth to view-space position; shared by occlusion and motion blur. Depth
// samplers are highp: OpenGL ES reads a plain sampler at low precision, which
// loses the depth of anything but the nearest blocks.
// uProj: (p00, p11, A, B) of our perspective, depth d in 0..1 gives
// z = B / (A - (2d - 1)).
inline const char* kViewPosLib = R"(
uniform highp sampler2D uDepth;
uniform vec4 uProj;
vec3 ViewPos(vec2 uv) {
  float d = texture(uDepth, uv).r * 2.0 - 1.0;
  float z = uProj.w / (uProj.z - d);
  vec2 ndc = uv * 2.0 - 1.0;
  return vec3(ndc.x * z / uProj.x, ndc.y * z / uProj.y, z);
}
)";

// Ambient occlusion at reduced size from depth alone: the face normal comes
// from the neighbouring depths (the nearer side, so edges do not smear), then
// a hemisphere of samples around the point, turned per pixel, counts what
// stands in front. 1 is open, 0 fully closed.
inline const char* kOcclusionFS = R"(
in vec2 vUv;
uniform vec2 uTexel;
uniform float uRadius;
uniform float uIntensity;
uniform float uBias;
uniform int uSamples;
out vec4 oColor;
vec3 Kernel(int i) {
  // Points spread through a unit hemisphere (z up), denser near the centre.
  float fi = float(i);
  float a = fi * 2.39996;
  float r = sqrt((fi + 0.5) / 16.0);
  float s = mix(0.2, 1.0, (fi + 0.5) / 16.0);
  return vec3(cos(a) * r, sin(a) * r, sqrt(max(1.0 - r * r, 0.0))) * s;
}
void main() {
  float raw = texture(uDepth, vUv).r;
  if (raw >= 1.0) {
    oColor = vec4(1.0);
    return;
  }
  vec3 p = ViewPos(vUv);
  vec3 l = ViewPos(vUv - vec2(uTexel.x, 0.0)), r = ViewPos(vUv + vec2(uTexel.x, 0.0));
  vec3 b = ViewPos(vUv - vec2(0.0, uTexel.y)), t = ViewPos(vUv + vec2(0.0, uTexel.y));
  vec3 dx = abs(r.z - p.z) < abs(p.z - l.z) ? r - p : p - l;
  vec3 dy = abs(t.z - p.z) < abs(p.z - b.z) ? t - p : p - b;
  vec3 n = normalize(cross(dy, dx));
  if (dot(n, p) > 0.0) n = -n;
  float noise = fract(52.9829189 * fract(dot(gl_FragCoord.xy, vec2(0.06711056, 0.00583715))));
  float ang = noise * 6.2831853;
  vec3 rv = vec3(cos(ang), sin(ang), 0.0);
  vec3 tg = normalize(rv - n * dot(rv, n) + vec3(1e-4, 0.0, 0.0));
  vec3 bt = cross(n, tg);
  float occ = 0.0;
  for (int i = 0; i < 16; ++i) {
    if (i >= uSamples) break;
    vec3 k = Kernel(i);
    vec3 s = p + (tg * k.x + bt * k.y + n * k.z) * uRadius;
    if (s.z <= 0.01) continue;
    vec2 suv = vec2(s.x * uProj.x / s.z, s.y * uProj.y / s.z) * 0.5 + 0.5;
    if (suv.x < 0.0 || suv.x > 1.0 || suv.y < 0.0 || suv.y > 1.0) continue;
    float sceneZ = ViewPos(suv).z;
    float range = smoothstep(0.0, 1.0, uRadius / max(abs(p.z - sceneZ), 1e-4));
    occ += (sceneZ < s.z - uBias ? 1.0 : 0.0) * range;
  }
  float n_ = float(min(uSamples, 16));
  float ao = 1.0 - clamp(occ / max(n_, 1.0) * uIntensity * 1.6, 0.0, 1.0);
  oColor = vec4(ao, ao, ao, 1.0);
}
)";

// Smooths the occlusion's per-pixel noise over 4 x 4 texels with four
// bilinear taps, each weighted by how near its depth is to the pixel's, so
// it does not bleed across edges. Needs kViewPosLib; run as a pass of its own
// (kOcclusionBlurFS) or inside the glow pass, when both are the same size.
inline const char* kOcclusionBlurLib = R"(
uniform sampler2D uOcclusionRaw;
uniform vec2 uOcclusionTexel;
float BlurredOcclusion(vec2 uv0) {
  float z0 = ViewPos(uv0).z;
  float s = 0.0, wsum = 0.0;
  for (int i = 0; i < 4; ++i) {
    vec2 o = vec2(i == 0 || i == 2 ? -1.0 : 1.0, i < 2 ? -1.0 : 1.0);
    vec2 uv = uv0 + o * uOcclusionTexel;
    float w = 1.0 / (1.0 + abs(ViewPos(uv).z - z0) * 4.0);
    s += texture(uOcclusionRaw, uv).r * w;
    wsum += w;
  }
  return s / max(wsum, 1e-4);
}
)";

inline const char* kOcclusionBlurFS = R"(
in vec2 vUv;
out vec4 oColor;
void main() {
  float ao = BlurredOcclusion(vUv);
  oColor = vec4(ao, ao, ao, 1.0);
}
)";

// The bright part of the picture at a quarter of the size: four bilinear
// taps (a 4 x 4 box, one target texel) through a soft threshold, so the glow
// grows in instead of switching on.
inline const char* kBrightFS = R"(
in vec2 vUv;
uniform sampler2D uSource;
uniform vec2 uTexel;
uniform float uThreshold;
out vec4 oColor;
void main() {
  // Filtered taps of the coded scene: exact inside a bright area, a little
  // short of it on its rim, which a glow does not show.
  vec3 c = DecodeScene(texture(uSource, vUv + uTexel * vec2(-1.0, -1.0))).rgb +
           DecodeScene(texture(uSource, vUv + uTexel * vec2(1.0, -1.0))).rgb +
           DecodeScene(texture(uSource, vUv + uTexel * vec2(-1.0, 1.0))).rgb +
           DecodeScene(texture(uSource, vUv + uTexel * vec2(1.0, 1.0))).rgb;
  c *= 0.25;
  float br = max(c.r, max(c.g, c.b));
  float knee = uThreshold * 0.25;
  float soft = clamp(br - uThreshold + knee, 0.0, 2.0 * knee);
  soft = soft * soft / (4.0 * knee + 1e-4);
  float w = max(soft, br - uThreshold) / max(br, 1e-4);
  oColor = vec4(c * w, 1.0);
}
)";

// One step down the bloom chain: a 4 x 4 box through four bilinear taps.
inline const char* kDownFS = R"(
in vec2 vUv;
uniform sampler2D uSource;
uniform vec2 uTexel;
out vec4 oColor;
void main() {
  vec3 c = texture(uSource, vUv + uTexel * vec2(-1.0, -1.0)).rgb + texture(uSource, vUv + uTexel * vec2(1.0, -1.0)).rgb +
           texture(uSource, vUv + uTexel * vec2(-1.0, 1.0)).rgb + texture(uSource, vUv + uTexel * vec2(1.0, 1.0)).rgb;
  oColor = vec4(c * 0.25, 1.0);
}
)";

// A 3 x 3 tent of a bloom level around uv, d apart; shared by the steps up.
inline const char* kTentLib = R"(
vec3 Tent(sampler2D src, vec2 uv, vec2 d) {
  vec3 c = texture(src, uv).rgb * 4.0;
  c += (texture(src, uv + vec2(-d.x, 0.0)).rgb + texture(src, uv + vec2(d.x, 0.0)).rgb +
        texture(src, uv + vec2(0.0, -d.y)).rgb + texture(src, uv + vec2(0.0, d.y)).rgb) * 2.0;
  c += texture(src, uv + vec2(-d.x, -d.y)).rgb + texture(src, uv + vec2(d.x, -d.y)).rgb +
       texture(src, uv + vec2(-d.x, d.y)).rgb + texture(src, uv + vec2(d.x, d.y)).rgb;
  return c / 16.0;
}
)";

// One step up: the tent of the smaller level, added onto the larger one by
// blending, so the glow keeps both the tight and the wide halo.
inline const char* kUpFS = R"(
in vec2 vUv;
uniform sampler2D uSource;
uniform vec2 uTexel;
uniform float uRadius;
out vec4 oColor;
void main() {
  oColor = vec4(Tent(uSource, vUv, uTexel * uRadius), 1.0);
}
)";

// The last step up the bloom chain, with the lens flares, into the one glow
// texture the composite adds: the largest level plus a 3 x 3 tent of the one
// below (kTentLib), scaled by the bloom's intensity. With USE_FLARE the flares come from
// that level below too: ghosts are copies of the bright image mirrored and
// scaled through the screen centre, each tinted as a lens coating would; the
// halo is a ring around the centre lit on the side facing the source.
// Whatever is not bright casts nothing, so no source, no flare. With
// USE_OCCLUSION the pass also smooths the occlusion (kOcclusionBlurLib) into
// alpha, which saves the composite a fetch and the chain a pass.
inline const char* kGlowFS = R"(
in vec2 vUv;
uniform sampler2D uLevel;
uniform sampler2D uSource;
uniform vec2 uTexel;
uniform float uRadius;
uniform float uBloomIntensity;
uniform float uFlareIntensity;
uniform float uDispersal;
uniform float uHalo;
uniform float uAspect;
out vec4 oColor;
vec3 Bright(vec2 uv) {
  if (uv.x < 0.0 || uv.x > 1.0 || uv.y < 0.0 || uv.y > 1.0) return vec3(0.0);
  // Fade out at the borders, so a source leaving the screen fades its flare.
  vec2 e = smoothstep(vec2(0.0), vec2(0.08), uv) * smoothstep(vec2(0.0), vec2(0.08), 1.0 - uv);
  return texture(uSource, uv).rgb * e.x * e.y;
}
void main() {
  vec3 glow = (texelFetch(uLevel, ivec2(gl_FragCoord.xy), 0).rgb + Tent(uSource, vUv, uTexel * uRadius)) * uBloomIntensity;
#ifdef USE_FLARE
  vec2 c = vUv - 0.5;
  vec3 acc = vec3(0.0);
  // Scale of each ghost against its source, seen through the centre (negative
  // is the far side), and its tint.
  const float kScale[5] = float[5](-1.0, -0.55, -1.9, 0.5, -3.2);
  const vec3 kTint[5] = vec3[5](vec3(0.9, 0.6, 1.0), vec3(0.5, 0.8, 1.0), vec3(1.0, 0.85, 0.5), vec3(0.6, 1.0, 0.7), vec3(0.7, 0.7, 1.0));
  for (int i = 0; i < 5; ++i) {
    float s = kScale[i] * (uDispersal / 0.32);
    acc += Bright(0.5 + c / s) * kTint[i] * 0.22;
  }
  // The halo: a ring of radius uHalo (in screen heights) lit by what lies
  // beyond it, inwards towards the centre.
  vec2 ca = vec2(c.x * uAspect, c.y);
  float len = length(ca);
  if (len > 1e-4) {
    vec2 dir = ca / len;
    vec2 src = vec2(dir.x / uAspect, dir.y) * (len - uHalo);
    float ring = 1.0 - smoothstep(0.0, 0.06, abs(len - uHalo));
    acc += Bright(0.5 - src) * vec3(1.0, 0.9, 0.8) * ring * 0.12;
  }
  glow += acc * uFlareIntensity;
#endif
#ifdef USE_OCCLUSION
  oColor = vec4(glow, BlurredOcclusion(vUv));
#else
  oColor = vec4(glow, 1.0);
#endif
}
)";

// Puts the chain together in one full-screen pass, built once for each set
// of effects that is on (USE_BLUR with BLUR_TAPS, USE_OCCLUSION with
// OCCLUSION_IN_GLOW when the glow pass smoothed it, USE_BLOOM), so a software rasteriser never walks code that is
// switched off. Camera motion blur: the pixel's point is found again in the previous frame (depth and the two frames'
// view-projections, folded into one reprojection on the CPU) and the scene is averaged along that path, more samples
// the longer it is; a still camera gives a path shorter than half a pixel and one sample. Then ambient occlusion takes
// its share off the ambient part (the scene pass left that share in its code), the glow (bloom and flares) is added,
// and the result is tone mapped.
inline const char* kCompositeFS = R"(
in vec2 vUv;
uniform sampler2D uScene;
uniform sampler2D uOcclusion;
uniform sampler2D uGlow;
uniform highp sampler2D uDepth;
uniform float uExposure;
uniform mat4 uReproject;
uniform float uShutter;
uniform float uMaxBlur;
uniform vec2 uPixel;
uniform ivec2 uSize;
out vec4 oColor;
void main() {
  // The scene and depth are read texel for texel: the pass runs at their
  // size, and an unfiltered fetch costs a software rasteriser a quarter of a
  // filtered one.
  ivec2 px = ivec2(gl_FragCoord.xy);
  vec4 s = DecodeScene(texelFetch(uScene, px, 0));
  vec3 c = s.rgb;
#ifdef USE_BLUR
  float d = texelFetch(uDepth, px, 0).r * 2.0 - 1.0;
  vec4 prev = uReproject * vec4(vUv * 2.0 - 1.0, d, 1.0);
  vec2 prevUv = prev.xy / max(prev.w, 1e-5) * 0.5 + 0.5;
  vec2 v = (vUv - prevUv) * uShutter;
  float len = length(v);
  if (len > uMaxBlur) v *= uMaxBlur / len;
  if (length(v / uPixel) > 0.5) {
    // A fixed number of taps (BLUR_TAPS, from the effect's samples) lets the
    // compiler unroll the loop; the centre tap is the one read above. Taps
    // land on whole texels, clamped to the picture's edge.
    for (int i = 0; i < BLUR_TAPS; ++i) {
      if (i != BLUR_TAPS / 2) {
        vec2 uv = vUv + v * (float(i) / float(BLUR_TAPS - 1) - 0.5);
        c += DecodeScene(texelFetch(uScene, clamp(ivec2(uv * vec2(uSize)), ivec2(0), uSize - 1), 0)).rgb;
      }
    }
    c /= float(BLUR_TAPS);
  }
#endif
#ifdef USE_BLOOM
  vec4 glow = texture(uGlow, vUv);
#endif
#ifdef USE_OCCLUSION
#ifdef OCCLUSION_IN_GLOW
  float ao = glow.a;
#else
  float ao = texture(uOcclusion, vUv).r;
#endif
  c *= 1.0 - s.a * (1.0 - ao);
#endif
#ifdef USE_BLOOM
  c += glow.rgb;
#endif
  // The tone map leaves everything up to 0.8 as it is, so the picture
  // matches the modes without effects, and rolls brighter values off
  // smoothly towards white.
  c *= uExposure;
  vec3 over = max(c - 0.8, 0.0);
  oColor = vec4(min(c, 0.8) + over / (1.0 + 5.0 * over), 1.0);
}
)";

}  // namespace bh::gl::shaders
