// Shader bodies (the version line is added per context; see GlProgram).
#pragma once

namespace bh::gl::shaders {

// Holds three vertex and fragment pairs: world, shadow and interface. Names passed between the
// stages of a pair must match. kWorldVS sends the vertex's light-space position and camera
// distance to kWorldFS, which applies alpha tests, then light, then fog. There, points outside the
// shadow map count as lit, and 0.002 is taken off the depth so a surface does not shadow itself.
// With ambient 0.3, direct 1 and sun 0.5, light is 0.3 + 0.7 * 0.5 = 0.65. Fog density 0.01 at
// distance 100 keeps exp(-1), about 37%, of the surface colour.
inline const char* kWorldVS = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec3 aNormal;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform vec3 uCameraPos;
out vec2 vUv;
out vec4 vColor;
out vec3 vNormal;
out vec4 vLightPos;
out float vDist;
void main() {
  vec4 w = uModel * vec4(aPos, 1.0);
  gl_Position = uViewProj * w;
  vUv = aUv;
  vColor = aColor;
  vNormal = mat3(uModel) * aNormal;
  vLightPos = uLightViewProj * w;
  vDist = length(w.xyz - uCameraPos);
}
)";

// uLit: 0 unlit, 1 lit. uLambert: faces take light by angle (meshes without
// their own shading). uShadow: 0 none, 1 hard, 2 soft (3 x 3 filtered taps).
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
out vec4 oColor;
float ShadowAt(vec3 p) {
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  float z = p.z - 0.002;
  if (uShadow == 1) return texture(uShadowMap, vec3(p.xy, z));
  float s = 0.0;
  for (int y = -1; y <= 1; ++y)
    for (int x = -1; x <= 1; ++x) s += texture(uShadowMap, vec3(p.xy + vec2(float(x), float(y)) * uShadowTexel * 1.5, z));
  return s / 9.0;
}
void main() {
  vec4 c = texture(uTex, vUv) * vColor * uColor;
  if (uCutout == 1 && c.a < 0.5) discard;
  // Opaque materials still skip texels with no coverage at all (the ground
  // around a plant); partly covered texels, like the holes of leaves, draw solid.
  if (uOpaque == 1) {
    if (c.a < 0.004) discard;
    c.a = 1.0;
  }
  vec3 rgb = c.rgb;
  if (uLit == 1) {
    vec3 n = normalize(vNormal);
    float ndl = dot(n, uLightDir);
    float direct = uLambert == 1 ? max(ndl, 0.0) : 1.0;
    float sun = 1.0;
    if (uShadow > 0) {
      // Faces turned away from the sun are in shade whatever the map says.
      sun = ndl > 0.0 ? ShadowAt(vLightPos.xyz / vLightPos.w * 0.5 + 0.5) : 0.0;
    }
    vec3 light = uAmbient + (vec3(1.0) - uAmbient) * direct * sun;
    rgb *= uLightColor * light;
  }
  if (uFog == 1) {
    float f = exp(-pow(uFogDensity * vDist, 2.0));
    rgb = mix(uFogColor, rgb, clamp(f, 0.0, 1.0));
  }
  oColor = vec4(rgb, c.a);
}
)";

// Applies the same uModel and uLightViewProj transform that kWorldVS uses for vLightPos. Both
// programs need the same matrices for a frame, or the depths compared in ShadowAt would not
// correspond.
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

// The cutout discard keeps holes in a texture from writing depth, so light passes through them.
// The colour output is a constant and carries no information.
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

// Positions are flat, with z fixed at 0, so uProj alone decides where they land. In kUiFS a glyph
// takes its colour from the vertex and only scales alpha: vertex alpha 0.8 with coverage 0.5 gives
// 0.4.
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

// uGlyphs: the texture is the grey glyph atlas and gives coverage only.
inline const char* kUiFS = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
uniform int uGlyphs;
out vec4 oColor;
void main() {
  if (uGlyphs == 1) oColor = vec4(vColor.rgb, vColor.a * texture(uTex, vUv).r);
  else oColor = texture(uTex, vUv) * vColor;
}
)";

}  // namespace bh::gl::shaders
