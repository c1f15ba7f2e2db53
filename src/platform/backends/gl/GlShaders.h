// Shader bodies (the version line is added per context; see GlProgram).
#pragma once

namespace bh::gl::shaders {

inline const char* kWorldVS = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec3 aNormal;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform vec3 uCameraPos;
uniform vec3 uLightDir;
uniform float uNormalOffset;
out vec2 vUv;
out vec4 vColor;
out vec3 vNormal;
out vec4 vLightPos;
out float vDist;
out vec3 vWorld;
void main() {
  vec4 w = uModel * vec4(aPos, 1.0);
  vWorld = w.xyz;
  gl_Position = uViewProj * w;
  vUv = aUv;
  vColor = aColor;
  vNormal = mat3(uModel) * aNormal;
  // The shadow map is read a little off the face, along its normal and more
  // so the more the face turns from the sun: that, not a large depth bias, is
  // what keeps grazing faces free of acne without lifting shadows off their
  // casters.
  vec3 n = normalize(vNormal + vec3(1e-6));
  float ndl = clamp(dot(n, uLightDir), 0.0, 1.0);
  vLightPos = uLightViewProj * (w + vec4(n * uNormalOffset * (1.0 - ndl * 0.5), 0.0));
  vDist = length(w.xyz - uCameraPos);
}
)";

// uLit: 0 unlit, 1 lit. uLambert: faces take light by angle (meshes without
// their own shading). uShadow: 0 none, 1 hard, 2 soft (four filtered taps).
// uSceneCode: while the camera effects run, solid colours go into their
// target coded (kSceneCodeLib): brighter than white kept, and the share of
// the colour that is ambient light, so occlusion darkens that part only.
// uFade below 1 dithers the object away, so a chunk fading in needs no sorting.
// uSky: the material takes the open sky's light from uSkyMap (SkyLightMap:
// per column the lowest open cell of itself and of its surroundings within
// 1, 2 and 3 cells) and the lantern where it outshines that; 0 leaves the
// light exactly as it was without them. uSkyAtEye: the sky's share is read
// at the eye (uEye), for what is drawn over the world in the player's hand.
inline const char* kWorldFS = R"(
in vec2 vUv;
in vec4 vColor;
in vec3 vNormal;
in vec4 vLightPos;
in float vDist;
uniform sampler2D uTex;
uniform highp sampler2DShadow uShadowMap;
uniform vec4 uColor;
uniform int uCutout;
uniform int uOpaque;
uniform int uLit;
uniform int uLambert;
uniform int uShadow;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform int uFog;
uniform vec3 uFogColor;
uniform float uFogDensity;
uniform vec2 uShadowTexel;
uniform float uShadowBias;
uniform float uShadowSoftness;
uniform int uSceneCode;
uniform float uFade;
uniform int uSky;
uniform highp usampler2D uSkyMap;
uniform ivec2 uSkySize;
uniform vec4 uSkyShare;
uniform float uCaveLight;
uniform int uLantern;
uniform vec3 uLanternPos;
uniform vec3 uLanternColor;
uniform float uLanternRange;
uniform int uSkyAtEye;
uniform vec3 uEye;
in vec3 vWorld;
out vec4 oColor;
const float kBayer[16] = float[16](0.0, 8.0, 2.0, 10.0, 12.0, 4.0, 14.0, 6.0, 3.0, 11.0, 1.0, 9.0, 15.0, 7.0, 13.0, 5.0);
// A software rasteriser shades a group of pixels together and runs both
// sides of every if for all of them; a loop it leaves as soon as no pixel of
// the group is still in it. So the taps sit in a loop that the points outside
// the map (farther than the shadows reach) and the faces turned from the sun
// leave before the first tap, where an if would have paid for all four.
float ShadowAt(vec3 p, float ndl) {
  bool inside = ndl > 0.0 && p.x > 0.0 && p.x < 1.0 && p.y > 0.0 && p.y < 1.0 && p.z < 1.0;
  // Slope-scaled: steeper to the sun, more bias; capped so it never reaches
  // the size of a block.
  float slope = sqrt(max(1.0 - ndl * ndl, 0.0)) / max(ndl, 0.05);
  float z = p.z - uShadowBias * (1.0 + min(slope, 4.0));
  // Soft: four taps, each already a filtered 2 x 2 comparison, spread over
  // about three texels: as soft as nine single taps at under half the cost.
  // The map has one level, so the taps name it and need no derivatives.
  int taps = uShadow == 1 ? 1 : 4;
  vec2 step = uShadowTexel * uShadowSoftness * 0.75;
  float s = 0.0;
  for (int i = 0; i < taps; ++i) {
    if (!inside) break;
    vec2 o = taps == 1 ? vec2(0.0) : vec2(i == 0 || i == 2 ? -step.x : step.x, i < 2 ? -step.y : step.y);
    s += textureLod(uShadowMap, vec3(p.xy + o, z), 0.0);
  }
  if (!inside) return 1.0;
  return taps == 1 ? s : s * 0.25;
}
float Luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
// How much of the sky column c lets through at height y: softened over half
// a cell either side of where each ring of columns opens. Outside the map
// the sky is open.
float OpenAt(ivec2 c, float y) {
  if (c.x < 0 || c.y < 0 || c.x >= uSkySize.x || c.y >= uSkySize.y) return 1.0;
  vec4 h = vec4(texelFetch(uSkyMap, c, 0));
  vec4 open = smoothstep(vec4(-0.5), vec4(0.5), vec4(y) - h) * uSkyShare;
  return max(max(open.x, open.y), max(open.z, open.w));
}
// A point's cell is (floor x, floor z + 1) and a column's centre
// (x + 0.5, z - 0.5): the four columns around the point, blended by distance.
float SkyShareAt(vec3 p) {
  vec2 g = vec2(p.x - 0.5, p.z + 0.5);
  vec2 b = floor(g), f = g - b;
  ivec2 c = ivec2(b);
  float a0 = OpenAt(c, p.y), a1 = OpenAt(c + ivec2(1, 0), p.y);
  float a2 = OpenAt(c + ivec2(0, 1), p.y), a3 = OpenAt(c + ivec2(1, 1), p.y);
  return mix(mix(a0, a1, f.x), mix(a2, a3, f.x), f.y);
}
void main() {
  if (uFade < 1.0) {
    int i = int(mod(gl_FragCoord.x, 4.0)) + 4 * int(mod(gl_FragCoord.y, 4.0));
    if (uFade * 16.0 <= kBayer[i] + 0.5) discard;
  }
  vec4 c = texture(uTex, vUv) * vColor * uColor;
  if (uCutout == 1 && c.a < 0.5) discard;
  // Opaque materials still skip texels with no coverage at all (the ground
  // around a plant); partly covered texels, like the holes of leaves, draw solid.
  if (uOpaque == 1) {
    if (c.a < 0.004) discard;
    c.a = 1.0;
  }
  vec3 rgb = c.rgb;
  vec3 ambientPart = vec3(0.0);
  if (uLit == 1) {
    vec3 n = normalize(vNormal);
    float ndl = dot(n, uLightDir);
    float direct = uLambert == 1 ? max(ndl, 0.0) : 1.0;
    float sun = 1.0;
    if (uShadow > 0) {
      // Faces turned away from the sun are in shade whatever the map says;
      // faces at a grazing angle pass into it smoothly.
      sun = ndl > 0.0 ? ShadowAt(vLightPos.xyz / vLightPos.w * 0.5 + 0.5, ndl) * smoothstep(0.0, 0.12, ndl) : 0.0;
    }
    vec3 light = uAmbient + (vec3(1.0) - uAmbient) * direct * sun;
    if (uSky == 1) {
      // Read half a cell in front of the face: the air it looks into; what
      // the player holds takes the light where the player stands.
      float dim = mix(uCaveLight, 1.0, SkyShareAt(uSkyAtEye == 1 ? uEye : vWorld + n * 0.5));
      vec3 lit = uLightColor * light * dim;
      if (uLantern == 1) {
        vec3 toLantern = uLanternPos - vWorld;
        float reach = clamp(1.0 - length(toLantern) / uLanternRange, 0.0, 1.0);
        float facing = 0.55 + 0.45 * max(dot(n, normalize(toLantern + vec3(1e-5))), 0.0);
        lit = max(lit, uLanternColor * (reach * reach * facing));
      }
      ambientPart = rgb * uLightColor * uAmbient * dim;
      rgb *= lit;
    } else {
      ambientPart = rgb * uLightColor * uAmbient;
      rgb *= uLightColor * light;
    }
  }
  float f = 1.0;
  if (uFog == 1) {
    f = clamp(exp(-pow(uFogDensity * vDist, 2.0)), 0.0, 1.0);
    rgb = mix(uFogColor, rgb, f);
  }
  if (uSceneCode == 1)
    oColor = EncodeScene(rgb, f * Luma(ambientPart) / max(Luma(rgb), 1e-4));
  else
    oColor = vec4(rgb, c.a);
}
)";

inline const char* kShadowVS = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
uniform mat4 uModel;
uniform mat4 uLightViewProj;
out vec2 vUv;
void main() {
  gl_Position = uLightViewProj * uModel * vec4(aPos, 1.0);
  vUv = aUv;
}
)";

inline const char* kShadowFS = R"(
in vec2 vUv;
uniform sampler2D uTex;
uniform int uCutout;
out vec4 oColor;
void main() {
  if (uCutout == 1 && texture(uTex, vUv).a < 0.5) discard;
  oColor = vec4(1.0);
}
)";

inline const char* kUiVS = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uProj;
out vec2 vUv;
out vec4 vColor;
void main() {
  gl_Position = uProj * vec4(aPos, 0.0, 1.0);
  vUv = aUv;
  vColor = aColor;
}
)";

// uGlyphs: the quad reads the grey glyph atlas, which gives coverage only.
// The atlas has a unit of its own, so text and plain panels draw with the
// same textures bound and a software driver builds one program for both.
inline const char* kUiFS = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
uniform sampler2D uGlyphTex;
uniform int uGlyphs;
out vec4 oColor;
void main() {
  if (uGlyphs == 1) oColor = vec4(vColor.rgb, vColor.a * texture(uGlyphTex, vUv).r);
  else oColor = texture(uTex, vUv) * vColor;
}
)";

}  // namespace bh::gl::shaders
