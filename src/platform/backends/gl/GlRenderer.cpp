/*
 * Draws one frame of the engine's world and interface with OpenGL. Render refreshes the draw list,
 * finds the sun, then runs DrawCamera for each camera in depth order: shadow map, solid meshes,
 * sky, sprites and particles, transparent meshes, and last what lies over the world. The first
 * camera may go into the effects' target, which Finish turns into the screen picture before other
 * cameras and the interface are drawn. The passes share GL state and members such as sceneFbo_,
 * sceneCode_, shadowReady_ and skyBound_, so each relies on the ones before it to have set them
 * and to have put back depth mask, culling and blending.
 */
#include "platform/backends/gl/GlRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/backends/gl/GlPostShaders.h"
#include "platform/backends/gl/GlShaders.h"
#include "platform/backends/gl/PngWriter.h"
#include "platform/backends/gl/UiTree.h"
#include "platform/engine/Components.h"

namespace bh::gl {

namespace {

uint8_t ToByte(float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

void SetMat(GLint loc, const Mat4& m) { glUniformMatrix4fv(loc, 1, GL_FALSE, m.m); }

}  // namespace

GlRenderer::GlRenderer(Log& log) : log_(log) {
  const std::string sceneCode = shaders::kSceneCodeLib;
  // The chain stops at the first program that fails, and Render then draws nothing. The buffers
  // below are made either way, so the destructor can delete them without asking.
  ok_ = world_.Build("world", shaders::kWorldVS, (sceneCode + shaders::kWorldFS).c_str(), log) &&
        shadow_.Build("shadow", shaders::kShadowVS, shaders::kShadowFS, log) &&
        ui_.Build("ui", shaders::kUiVS, shaders::kUiFS, log) &&
        sky_.Build("sky", (std::string("#define ON_FAR_PLANE\n") + shaders::kFullscreenVS).c_str(),
                   (sceneCode + shaders::kSkyFS).c_str(), log);
  textures_ = std::make_unique<GlTextureCache>();
  font_ = std::make_unique<GlFont>(log);
  glGenVertexArrays(1, &dynVao_);
  glGenBuffers(1, &dynVbo_);
  // Attribute pointers are recorded in the bound vertex array along with the buffer bound at that
  // moment, so both must be bound before the layout is set.
  glBindVertexArray(dynVao_);
  glBindBuffer(GL_ARRAY_BUFFER, dynVbo_);
  SetupVertexLayout();
  // Stays without attributes: the sky's vertex shader makes its triangle from gl_VertexID, but a
  // core context still wants a vertex array bound to draw.
  glGenVertexArrays(1, &skyVao_);
  glGenVertexArrays(1, &uiVao_);
  glGenBuffers(1, &uiVbo_);
  glBindVertexArray(uiVao_);
  glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, x)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, u)));
  glEnableVertexAttribArray(2);
  // GL_TRUE scales the colour bytes from 0..255 to 0..1 for the shader.
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(UiVertex),
                        reinterpret_cast<void*>(offsetof(UiVertex, r)));
  glBindVertexArray(0);
  if (ok_) {
    // Sampler units are kept by the program, so setting them once is enough. The draw code must
    // keep to them: unit 0 for the image, unit 1 for the shadow map in the world or the glyphs in
    // the interface, unit 2 for the sky light.
    world_.Use();
    glUniform1i(world_.Uniform<"uTex">(), 0);
    glUniform1i(world_.Uniform<"uShadowMap">(), 1);
    glUniform1i(world_.Uniform<"uSkyMap">(), 2);
    shadow_.Use();
    glUniform1i(shadow_.Uniform<"uTex">(), 0);
    ui_.Use();
    glUniform1i(ui_.Uniform<"uTex">(), 0);
    glUniform1i(ui_.Uniform<"uGlyphTex">(), 1);
    log_.Info(std::string("renderer: ") + reinterpret_cast<const char*>(glGetString(GL_RENDERER)) + ", " +
              reinterpret_cast<const char*>(glGetString(GL_VERSION)));
  }
}

// A mesh without indices comes back as null, the same as one the cache has nothing for, so the
// caller has one case to test for "nothing to draw".
void* GlRenderer::Uploader::Upload(const std::shared_ptr<Mesh>& mesh) {
  GpuMesh* g = cache_.Get(mesh);
  return g && g->indexCount > 0 ? g : nullptr;
}

// Built on first use. Render calls this once an effect is asked for, and from then on offers the
// first camera's frame to the chain even with all effects off, because post_ is set.
GlPostChain& GlRenderer::postChain() {
  if (!post_) post_ = std::make_unique<GlPostChain>(log_);
  return *post_;
}

// Needs the GL context still current. The shadow and sky objects are made on demand, so their
// names may still be 0.
GlRenderer::~GlRenderer() {
  glDeleteVertexArrays(1, &dynVao_);
  glDeleteBuffers(1, &dynVbo_);
  glDeleteVertexArrays(1, &uiVao_);
  glDeleteVertexArrays(1, &skyVao_);
  glDeleteBuffers(1, &uiVbo_);
  if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
  if (shadowTex_) glDeleteTextures(1, &shadowTex_);
  if (skyTex_) glDeleteTextures(1, &skyTex_);
}

// The first directional light in the engine's order wins and the rest are ignored. With none,
// present stays false: materials are then drawn unlit, and there is no shadow pass and no sun
// disc. Negative bias and softness values are raised to 0 here, so later code need not check them.
GlRenderer::LightInfo GlRenderer::FindLight(Engine& engine) const {
  LightInfo info;
  for (Light* l : engine.ObjectsOfType<Light>()) {
    if (!l->directional) continue;
    info.present = true;
    info.rotation = l->transform().rotation();
    // The light shines along its forward axis; shading wants the opposite, the direction from a
    // surface to the light.
    info.toLight = -(info.rotation * Vector3::forward()).normalized();
    info.color = Vector3{l->color.r, l->color.g, l->color.b} * l->intensity;
    info.shadows = l->shadows;
    info.shadowBias = std::max(l->shadowBias, 0.0f);
    info.shadowNormalBias = std::max(l->shadowNormalBias, 0.0f);
    info.shadowSoftness = std::max(l->shadowSoftness, 0.0f);
    break;
  }
  return info;
}

// Makes the depth texture and its framebuffer, again whenever shadowMapSize changes. A new size
// also differs from the one in shadowKey_, so ShadowPass redraws the map instead of keeping the
// empty one. Framebuffer 0 is left bound; the redraw ends by binding sceneFbo_ again.
void GlRenderer::EnsureShadowMap() {
  if (shadowFbo_ && shadowTexSize_ == shadowMapSize) return;
  if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
  if (shadowTex_) glDeleteTextures(1, &shadowTex_);
  shadowTexSize_ = shadowMapSize;
  glGenTextures(1, &shadowTex_);
  glBindTexture(GL_TEXTURE_2D, shadowTex_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, shadowTexSize_, shadowTexSize_, 0, GL_DEPTH_COMPONENT,
               GL_UNSIGNED_INT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // With comparison on, a shadow sampler returns the result of the depth test, not the depth, and
  // linear filtering then blends the results of neighbouring texels.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &shadowFbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
  // There is no colour attachment, so drawing and reading colour are switched off for this
  // framebuffer.
  GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    log_.Error("renderer: shadow map framebuffer incomplete; sun shadows are off");
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Fits an orthographic box along the sun's rays around focus and draws the casters' depth into it,
// unless the kept map still holds. With shadowDistance 100 the box is 100 wide and 400 deep, and a
// 2048 map has texels of 100 / 2048, about 0.049 units. DrawCamera calls it before clearing, since
// it changes framebuffer, viewport and depth state.
void GlRenderer::ShadowPass(const LightInfo& light, Vector3 focus) {
  EnsureShadowMap();
  const float half = shadowDistance * 0.5f, depth = shadowDistance * 4.0f;
  Vector3 fwd = -light.toLight;
  // Snap the focus to whole shadow texels so the edges do not crawl as the
  // view moves; along the sun's rays a coarser step serves, as it only slides
  // the depth range.
  Mat4 rotOnly = Mat4::View({0, 0, 0}, light.rotation);
  // Rounding is done in the light's own axes, where texels line up with x and y. With a texel of
  // 0.05, x = 3.07 becomes 61 texels, 3.05; the result is then turned back into world space.
  Vector3 ls = rotOnly.MulPoint(focus);
  float texel = 2.0f * half / float(shadowTexSize_);
  ls.x = std::floor(ls.x / texel) * texel;
  ls.y = std::floor(ls.y / texel) * texel;
  ls.z = std::floor(ls.z / 4.0f) * 4.0f;
  Vector3 snapped = light.rotation * ls;
  // The eye is moved back by half the depth, so the focus sits in the middle and casters up to 200
  // units behind it towards the sun (at distance 100) still fall inside the box.
  Mat4 view = Mat4::View(snapped - fwd * (depth * 0.5f), light.rotation);
  Mat4 lightViewProj = Mat4::Ortho(half, half, 0.0f, depth) * view;
  Frustum fr(lightViewProj);
  // The normal bias is counted in texels and turned into world units; the depth bias is in world
  // units and turned into a share of the box's depth, so 0.05 over 400 is 0.000125. Both are set
  // before the early return below, so changing them takes effect without drawing the map again.
  shadowNormalOffset_ = light.shadowNormalBias * texel;
  shadowDepthBias_ = light.shadowBias / depth;

  // Casters inside the light's box, and what they are: a dug block or a new
  // chunk draws the map again, a still world does not.
  std::vector<const Item*>& casters = casters_;
  casters.clear();
  uint64_t hash = 1469598103934665603ull;
  // The result depends on order as well as content: the same casters in another order give another
  // hash and cost one redraw, nothing worse.
  auto mix = [&](uint64_t v) { hash = (hash ^ v) * 1099511628211ull; };
  for (const Item* it : drawList_.items()) {
    // Leaves out what should throw no shadow: renderers that opt out, fully faded ones, wireframes
    // and transparent materials.
    if (!it->renderer->castShadows || it->renderer->fade <= 0.0f || it->material->wireframe ||
        it->material->kind == MaterialKind::Transparent)
      continue;
    if (!fr.Intersects(it->center, it->extents)) continue;
    casters.push_back(it);
    mix(reinterpret_cast<uintptr_t>(it->gpu));
    // The version is mixed in beside the address, so a mesh whose contents change in place still
    // counts as a change.
    mix(Gpu(*it).version);
    mix(reinterpret_cast<uintptr_t>(it->material->mainTexture.get()));
    for (int k : {12, 13, 14, 0, 5, 10}) {
      uint32_t bits;
      // The float's bits are hashed, since converting the value to an integer would lose a move of
      // less than one unit.
      std::memcpy(&bits, &it->model.m[k], sizeof bits);
      mix(bits);
    }
  }
  // The sun turning by less than a texel across the map's depth leaves every
  // shadow edge where it was.
  Vector3 right = light.rotation * Vector3::right();
  // The change in direction times the depth is how far a shadow edge can shift across the box: a
  // change of 0.0001 over 400 units is 0.04, still under a texel of 0.049. It is measured against
  // the sun for which the map was last drawn, not the last frame's, so a slow sun adds up and does
  // trigger a redraw.
  float turned = std::max((fwd - shadowKey_.forward).magnitude(), (right - shadowKey_.right).magnitude()) * depth;
  bool same = shadowKey_.valid && shadowKey_.x == ls.x && shadowKey_.y == ls.y && shadowKey_.z == ls.z &&
              turned < texel && shadowKey_.casters == hash && shadowKey_.size == shadowTexSize_ &&
              shadowKey_.distance == shadowDistance;
  // Set before the early return, because a kept map is as usable as a new one. shadowPass counts
  // both cases; shadowMapRendered counts just the redraw.
  shadowReady_ = true;
  stats_.shadowPass = true;
  if (same) return;
  shadowKey_ = {ls.x, ls.y, ls.z, fwd, right, hash, shadowTexSize_, shadowDistance, true};
  // Replaced together with the map. A kept map must be read with the matrix it was drawn with,
  // even if the sun has turned a little since.
  lightViewProj_ = lightViewProj;
  stats_.shadowMapRendered = true;

  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glViewport(0, 0, shadowTexSize_, shadowTexSize_);
  // Its own depth state: the map is kept over frames, so it cannot lean on
  // whatever the last frame left switched on.
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  // Both sides of a face cast, whatever the winding, so mirrored models need no special case here.
  // DrawCamera switches culling on again.
  glDisable(GL_CULL_FACE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  // Pushes the stored depth a little away from the light, more on steep faces, so that lit
  // surfaces do not shadow themselves through rounding.
  glPolygonOffset(1.5f, 2.0f);
  shadow_.Use();
  SetMat(shadow_.Uniform<"uLightViewProj">(), lightViewProj_);
  glActiveTexture(GL_TEXTURE0);
  for (const Item* it : casters) {
    SetMat(shadow_.Uniform<"uModel">(), it->model);
    // Cut-out materials need their texture here, so that holes in the image let light through in
    // the shadow too.
    bool cut = it->material->kind == MaterialKind::Cutout;
    glUniform1i(shadow_.Uniform<"uCutout">(), cut ? 1 : 0);
    glBindTexture(GL_TEXTURE_2D, textures_->Get(it->material->mainTexture));
    const GpuMesh& gpu = Gpu(*it);
    glBindVertexArray(gpu.vao);
    if (!skipDrawCalls) glDrawElements(GL_TRIANGLES, gpu.indexCount, gpu.indexType, nullptr);
    ++stats_.shadowDraws;
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
  // Back to the target Render chose for this camera; without this the camera's clear and its
  // meshes would go into the shadow map.
  glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
  glViewport(0, 0, width_, height_);
}

// Sends one material's state to the world program, which must be in use. shadowReady_, skyBound_
// and sceneCode_ have to be settled for the camera before the first call, since they decide which
// features the material may use.
void GlRenderer::SetMaterial(const Material& m, bool lambert, const LightInfo& light, bool receive) {
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, textures_->Get(m.mainTexture));
  glUniform4f(world_.Uniform<"uColor">(), m.color.r, m.color.g, m.color.b, m.color.a);
  glUniform1i(world_.Uniform<"uCutout">(), m.kind == MaterialKind::Cutout ? 1 : 0);
  glUniform1i(world_.Uniform<"uOpaque">(), m.kind == MaterialKind::Opaque ? 1 : 0);
  bool lit = light.present && m.kind != MaterialKind::Unlit && !m.wireframe;
  glUniform1i(world_.Uniform<"uLit">(), lit ? 1 : 0);
  glUniform1i(world_.Uniform<"uLambert">(), lambert ? 1 : 0);
  // 0 is no shadow, 1 hard, 2 soft. Light, renderer, material and a ready map must all agree
  // before it leaves 0.
  int shadowMode = 0;
  if (lit && receive && m.receivesShadows && shadowReady_)
    shadowMode = light.shadows == LightShadows::Soft ? 2 : light.shadows == LightShadows::Hard ? 1 : 0;
  glUniform1i(world_.Uniform<"uShadow">(), shadowMode);
  const RenderSettings& rs = GetRenderSettings();
  glUniform1i(world_.Uniform<"uFog">(), rs.fog && (m.fog || rs.fogEveryMaterial) ? 1 : 0);
  glUniform1i(world_.Uniform<"uSky">(), lit && m.skyLit && skyBound_ ? 1 : 0);
  // Blended colours need their alpha to blend; what lies behind them keeps
  // its code.
  glUniform1i(world_.Uniform<"uSceneCode">(), sceneCode_ && m.kind != MaterialKind::Transparent ? 1 : 0);
}

// In the effects' target alpha holds the scene code, not coverage. The separate factors blend rgb
// as usual but compute alpha as source * 0 + target * 1, so the code underneath survives. Each
// caller switches blending off again itself.
void GlRenderer::BlendOn() const {
  glEnable(GL_BLEND);
  if (sceneCode_)
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
  else
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

// Skips the uniform call when the value is already set. It holds just while the world program is
// in use and uFade is set nowhere else; DrawCamera clears worldFadeKnown_ at its start.
void GlRenderer::SetWorldFade(float fade) {
  if (worldFadeKnown_ && fade == worldFadeValue_) return;
  glUniform1f(world_.Uniform<"uFade">(), fade);
  worldFadeKnown_ = true;
  worldFadeValue_ = fade;
}

void GlRenderer::SetFrontFace(GLenum mode) {
  if (frontFace_ == mode) return;
  glFrontFace(mode);
  frontFace_ = mode;
}

// Draws one mesh with the material set last by SetMaterial, as triangles or as lines. The counters
// go up even when skipDrawCalls holds back the triangles, so the statistics stay comparable.
void GlRenderer::DrawItem(const Item& it, bool lines) {
  SetMat(world_.Uniform<"uModel">(), it.model);
  // A fade above 1 counts as fully visible.
  SetWorldFade(std::min(it.renderer->fade, 1.0f));
  SetFrontFace(it.model.Det3() < 0 ? GL_CCW : GL_CW);  // a mirrored object turns its winding over
  GpuMesh& gpu = Gpu(it);
  glBindVertexArray(gpu.vao);
  if (lines) {
    // The index buffer binding belongs to the vertex array. The line indices are put in for this
    // draw and the triangle indices put back after it, or the mesh's next triangle draw would read
    // line indices.
    meshes_.EnsureLines(gpu, *it.mesh);
    glBindVertexArray(gpu.vao);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.lineIbo);
    glDrawElements(GL_LINES, gpu.lineCount, GL_UNSIGNED_INT, nullptr);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ibo);
  } else if (!skipDrawCalls) {
    glDrawElements(GL_TRIANGLES, gpu.indexCount, gpu.indexType, nullptr);
  }
  ++stats_.drawCalls;
  ++stats_.meshesDrawn;
}

// Draws everything one camera sees into the bound target. The first camera clears the colour, may
// draw the shadow map and gets the sky; later ones clear depth alone, so their picture lies over
// what is there, and they reuse the shadow map of the first. proj_ and viewProj_ are left for
// Render to hand to the effects.
void GlRenderer::DrawCamera(Engine& engine, Camera& cam, bool first, const LightInfo& light) {
  Transform& ct = cam.transform();
  float aspect = height_ > 0 ? float(width_) / float(height_) : 1.0f;
  // Keeps the planes apart, so the projection does not divide by zero: near 0 and far 0 become
  // 0.001 and 0.011.
  float n = std::max(cam.nearClipPlane, 0.001f), f = std::max(cam.farClipPlane, n + 0.01f);
  Mat4 proj = cam.orthographic ? Mat4::Ortho(cam.orthographicSize * aspect, cam.orthographicSize, n, f)
                               : Mat4::Perspective(cam.fieldOfView, aspect, n, f);
  cameraPos_ = ct.position();
  proj_ = proj;
  viewProj_ = proj * Mat4::View(cameraPos_, ct.rotation());
  Frustum fr(viewProj_);

  const bool wantShadows = drawList_.Cull(fr, visible_, stats_.meshesCulled);
  if (first && light.present && light.shadows != LightShadows::None && wantShadows)
    ShadowPass(light, cameraPos_);  // around the eye, so turning the head keeps the map

  glViewport(0, 0, width_, height_);
  if (first) {
    const Color& bg = cam.backgroundColor;
    // Alpha 1 also fits the coded target: DecodeScene reads it as a plain colour with an ambient
    // share of 1.
    glClearColor(bg.r, bg.g, bg.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  } else {
    // glClear obeys the depth mask, so a pass that turns depth writes off has to turn them on
    // again before it ends.
    glClear(GL_DEPTH_BUFFER_BIT);
  }
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glDisable(GL_BLEND);

  world_.Use();
  // Within this pass every change of these goes through SetFrontFace and
  // SetWorldFade, so one that repeats the last is skipped; what other passes
  // left is not known.
  frontFace_ = 0;
  worldFadeKnown_ = false;
  SetMat(world_.Uniform<"uViewProj">(), viewProj_);
  SetMat(world_.Uniform<"uLightViewProj">(), lightViewProj_);
  glUniform3f(world_.Uniform<"uCameraPos">(), cameraPos_.x, cameraPos_.y, cameraPos_.z);
  glUniform3f(world_.Uniform<"uLightDir">(), light.toLight.x, light.toLight.y, light.toLight.z);
  glUniform3f(world_.Uniform<"uLightColor">(), light.color.x, light.color.y, light.color.z);
  const RenderSettings& rs = GetRenderSettings();
  glUniform3f(world_.Uniform<"uAmbient">(), rs.ambientLight.r, rs.ambientLight.g, rs.ambientLight.b);
  glUniform3f(world_.Uniform<"uFogColor">(), rs.fogColor.r, rs.fogColor.g, rs.fogColor.b);
  glUniform1f(world_.Uniform<"uFogDensity">(), rs.fogDensity);
  // The size is 0 until a shadow map has been made; the minimum of 1 avoids a division by zero.
  glUniform2f(world_.Uniform<"uShadowTexel">(), 1.0f / float(std::max(shadowTexSize_, 1)),
              1.0f / float(std::max(shadowTexSize_, 1)));
  glUniform1f(world_.Uniform<"uNormalOffset">(), shadowNormalOffset_);
  glUniform1f(world_.Uniform<"uShadowBias">(), shadowDepthBias_);
  glUniform1f(world_.Uniform<"uShadowSoftness">(), light.shadowSoftness);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, shadowReady_ ? shadowTex_ : 0);
  // Decided before any SetMaterial call, which lets a material use the sky light just when this
  // succeeded.
  skyBound_ = BindSkyLight(rs);
  if (skyBound_) {
    glUniform2i(world_.Uniform<"uSkySize">(), skyWidth_, skyDepth_);
    const float* share = SkyLightMap::kShare;
    glUniform4f(world_.Uniform<"uSkyShare">(), share[0], share[1], share[2], share[3]);
    glUniform1f(world_.Uniform<"uCaveLight">(), rs.caveLight);
    glUniform1i(world_.Uniform<"uLantern">(), rs.lantern ? 1 : 0);
    glUniform3f(world_.Uniform<"uLanternPos">(), rs.lanternPosition.x, rs.lanternPosition.y, rs.lanternPosition.z);
    glUniform3f(world_.Uniform<"uLanternColor">(), rs.lanternColor.r, rs.lanternColor.g, rs.lanternColor.b);
    glUniform1f(world_.Uniform<"uLanternRange">(), std::max(rs.lanternRange, 0.01f));
    glUniform1i(world_.Uniform<"uSkyAtEye">(), 0);
    glUniform3f(world_.Uniform<"uEye">(), cameraPos_.x, cameraPos_.y, cameraPos_.z);
  }

  // Opaque and cut-out first, grouped by material; transparent last, far to near.
  std::vector<const Item*>& solid = solid_;
  std::vector<const Item*>& blended = blended_;
  drawList_.Split(visible_, cameraPos_, solid, blended);
  // What is drawn over the world leaves both lists for a pass of its own.
  std::vector<const Item*>& over = overWorld_;
  over.clear();
  // Packs each list in place. kept never runs ahead of the reading position, so no unread entry is
  // overwritten and the order stays. Solid items enter over before blended ones, and are therefore
  // drawn first in its pass.
  for (std::vector<const Item*>* list : {&solid, &blended}) {
    size_t kept = 0;
    for (const Item* it : *list) {
      if (it->renderer->overWorld)
        over.push_back(it);
      else
        (*list)[kept++] = it;
    }
    list->resize(kept);
  }
  // Already grouped by material: the draw list is kept in that order.
  const Material* current = nullptr;
  bool currentLambert = false, currentReceive = false;
  for (const Item* it : solid) {
    bool receive = it->renderer->receiveShadows;
    const bool lambert = Gpu(*it).lambert;
    // Lambert comes from the mesh and shadow receiving from the renderer, so two neighbours with
    // one material can still need different uniforms.
    if (it->material != current || lambert != currentLambert || receive != currentReceive) {
      SetMaterial(*it->material, lambert, light, receive);
      current = it->material;
      currentLambert = lambert;
      currentReceive = receive;
    }
    DrawItem(*it, it->material->wireframe);
  }
  SetFrontFace(GL_CW);
  // The sky after the solid geometry and before anything blended over it:
  // the depth test leaves it only the pixels still open, where before it
  // shaded the whole screen and the terrain then covered most of it.
  if (first && !cam.orthographic) DrawSky(cam, proj, light, float(engine.time()));

  // Comes after the sky, so sprites blend over it, and before the transparent meshes. It
  // overwrites several material uniforms, which the SetMaterial call for each later item sets
  // again.
  DrawSpritesAndParticles(engine, cam);

  if (!blended.empty()) {
    BlendOn();
    // Transparent surfaces still test depth but do not write it, so one cannot cut away another
    // that is drawn after it. As they are sorted by distance and not by material, each sets its
    // material anew.
    glDepthMask(GL_FALSE);
    world_.Use();
    for (const Item* it : blended) {
      SetMaterial(*it->material, Gpu(*it).lambert, light, it->renderer->receiveShadows);
      DrawItem(*it, it->material->wireframe);
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    SetFrontFace(GL_CW);
  }

  if (!over.empty()) {
    // In front of the whole scene: its own sliver of the depth range, which
    // no world surface past the near plane reaches, and its own faces still
    // sorted among themselves.
    glDepthRange(0.0, 0.002);
    world_.Use();
    if (skyBound_) glUniform1i(world_.Uniform<"uSkyAtEye">(), 1);
    for (const Item* it : over) {
      SetMaterial(*it->material, Gpu(*it).lambert, light, it->renderer->receiveShadows);
      const bool blend = it->material->kind == MaterialKind::Transparent;
      if (blend) BlendOn();
      DrawItem(*it, it->material->wireframe);
      if (blend) glDisable(GL_BLEND);
    }
    // Back to the full range, or everything drawn later would be squeezed into the front sliver as
    // well.
    glDepthRange(0.0, 1.0);
    if (skyBound_) glUniform1i(world_.Uniform<"uSkyAtEye">(), 0);
    SetFrontFace(GL_CW);
  }
}

// Binds the sky light map to unit 2, uploading it just when the map, its version or its size
// changed. False means there is no usable map, and materials then go without it.
bool GlRenderer::BindSkyLight(const RenderSettings& rs) {
  const SkyLightMap* map = rs.skyLight.get();
  // The upload reads four 16-bit values per cell straight from open, so a 64 x 64 map must hold
  // exactly 16384 of them; any other length is refused rather than read past its end.
  if (!map || map->width <= 0 || map->depth <= 0 || map->open.size() != size_t(map->width) * size_t(map->depth) * 4)
    return false;
  if (!skyTex_) glGenTextures(1, &skyTex_);
  glActiveTexture(GL_TEXTURE2);
  glBindTexture(GL_TEXTURE_2D, skyTex_);
  if (map != skyMap_.get() || map->version != skyVersion_ || map->width != skyWidth_ || map->depth != skyDepth_) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
    if (map->width != skyWidth_ || map->depth != skyDepth_) {
      // Integer textures cannot be filtered; with a linear filter the texture would count as
      // incomplete.
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16UI, map->width, map->depth, 0, GL_RGBA_INTEGER, GL_UNSIGNED_SHORT,
                   map->open.data());
    } else {
      // The size is unchanged, so the existing storage is overwritten instead of being made again.
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, map->width, map->depth, GL_RGBA_INTEGER, GL_UNSIGNED_SHORT,
                      map->open.data());
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    skyMap_ = rs.skyLight;  // held, so a new map is never taken for this one
    skyVersion_ = map->version;
    skyWidth_ = map->width;
    skyDepth_ = map->depth;
  }
  glActiveTexture(GL_TEXTURE0);
  return true;
}

// Fills the pixels no solid geometry covered with sky, clouds, stars and sun in one full-screen
// triangle. It returns early when there is nothing beyond the plain background, which the clear
// has already painted; those returns come before any GL state is changed.
void GlRenderer::DrawSky(const Camera& cam, const Mat4& proj, const LightInfo& light, float time) {
  const RenderSettings& rs = GetRenderSettings();
  const bool sun = rs.sunDisc && light.present;
  if (!rs.skyGradient && !rs.clouds && !sun && rs.stars <= 0.0f) return;
  // Leaves out the camera's position: the sky is a matter of direction alone, and the inverse
  // takes screen corners back to world directions.
  Mat4 viewRot = proj * Mat4::View({0, 0, 0}, cam.transform().rotation());
  Mat4 invViewRot = Inverse(viewRot);
  // With the plain sky only the sun and its glow (about 16 degrees across)
  // need the pass: a sun behind the view costs nothing, one in view only the
  // pixels around it.
  bool scissor = false;
  if (!rs.skyGradient && !rs.clouds && rs.stars <= 0.0f) {
    Vector3 d = light.toLight;
    // The sun's direction in clip space, without translation as it is infinitely far away. cw is
    // its component along the view, so a value up to 0.05 means behind the camera or more than
    // about 87 degrees off its axis.
    float cx = viewRot.at(0, 0) * d.x + viewRot.at(0, 1) * d.y + viewRot.at(0, 2) * d.z;
    float cy = viewRot.at(1, 0) * d.x + viewRot.at(1, 1) * d.y + viewRot.at(1, 2) * d.z;
    float cw = viewRot.at(3, 0) * d.x + viewRot.at(3, 1) * d.y + viewRot.at(3, 2) * d.z;
    if (cw <= 0.05f) return;
    // Half the box in view units, with a margin of 1.4; dividing by cw widens it towards the
    // edges, where perspective stretches the disc. A sun dead ahead with a projection scale of 1
    // gives 0.401, so x runs from 0.299 to 0.701 of the screen: pixels 299 to 701 at a width of
    // 1000.
    const float reach = std::tan(16.0f * Mathf::Deg2Rad) * 1.4f / cw;
    float x0 = (cx / cw - reach * proj.at(0, 0)) * 0.5f + 0.5f, x1 = (cx / cw + reach * proj.at(0, 0)) * 0.5f + 0.5f;
    float y0 = (cy / cw - reach * proj.at(1, 1)) * 0.5f + 0.5f, y1 = (cy / cw + reach * proj.at(1, 1)) * 0.5f + 0.5f;
    if (x1 <= 0 || y1 <= 0 || x0 >= 1 || y0 >= 1) return;
    // Rounds outwards and clamps to the screen. The test above has dropped boxes wholly outside,
    // so the size given to glScissor is not negative.
    int px0 = std::max(int(x0 * float(width_)), 0), py0 = std::max(int(y0 * float(height_)), 0);
    int px1 = std::min(int(std::ceil(x1 * float(width_))), width_),
        py1 = std::min(int(std::ceil(y1 * float(height_))), height_);
    glEnable(GL_SCISSOR_TEST);
    glScissor(px0, py0, px1 - px0, py1 - py0);
    scissor = true;
  }
  // With the gradient the horizon takes the fog's colour, so far terrain
  // melts into the sky instead of ending on a line; without it the sky stays
  // the camera's plain colour.
  const Color& bg = cam.backgroundColor;
  Color horizon = rs.skyGradient && rs.fog ? rs.fogColor : bg;
  // On the far plane, where the depth is still the cleared 1: open sky only.
  glEnable(GL_DEPTH_TEST);
  // The triangle lies at depth exactly 1, equal to the cleared value; a strict "less" test would
  // reject every pixel.
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  // The shader's triangle runs counter-clockwise while the front face here is clockwise, so
  // culling would remove it.
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  sky_.Use();
  SetMat(sky_.Uniform<"uInvViewRot">(), invViewRot);
  glUniform3f(sky_.Uniform<"uHorizon">(), horizon.r, horizon.g, horizon.b);
  glUniform3f(sky_.Uniform<"uZenith">(), rs.skyZenith.r, rs.skyZenith.g, rs.skyZenith.b);
  glUniform1i(sky_.Uniform<"uGradient">(), rs.skyGradient ? 1 : 0);
  glUniform1i(sky_.Uniform<"uClouds">(), rs.clouds ? 1 : 0);
  // Keeps the number small enough for the shader's floats to drift smoothly; 100001.5 seconds
  // becomes 1.5.
  glUniform1f(sky_.Uniform<"uTime">(), std::fmod(time, 100000.0f));
  glUniform1i(sky_.Uniform<"uSun">(), sun ? 1 : 0);
  glUniform1i(sky_.Uniform<"uSceneCode">(), sceneCode_ ? 1 : 0);
  glUniform1f(sky_.Uniform<"uStars">(), std::clamp(rs.stars, 0.0f, 1.0f));
  glUniform3f(sky_.Uniform<"uCloudLight">(), rs.cloudLight.r, rs.cloudLight.g, rs.cloudLight.b);
  glUniform3f(sky_.Uniform<"uSunDir">(), light.toLight.x, light.toLight.y, light.toLight.z);
  Vector3 sc = light.color;
  // A negative light colour would darken the sky around the disc instead of lighting it.
  glUniform3f(sky_.Uniform<"uSunColor">(), std::max(sc.x, 0.0f), std::max(sc.y, 0.0f), std::max(sc.z, 0.0f));
  glBindVertexArray(skyVao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++stats_.drawCalls;
  // The scissor also limits glClear and every later draw, so it must not outlive this pass.
  if (scissor) glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
}

// Collects the enabled effects on the camera's object into one request. Two effects with the same
// name leave the settings of the later one, and unknown names are passed over.
PostRequest GlRenderer::EffectsOf(const Camera& cam) const {
  PostRequest r;
  for (CameraEffect* e : cam.gameObject().GetComponents<CameraEffect>()) {
    if (!e->enabled) continue;
    if (e->effectName == "bloom") {
      r.bloom = true;
      r.bloomSettings = e->bloom;
    } else if (e->effectName == "motionBlur") {
      r.motionBlur = true;
      r.motionBlurSettings = e->motionBlur;
    } else if (e->effectName == "ambientOcclusion") {
      r.occlusion = true;
      r.occlusionSettings = e->occlusion;
    }
  }
  // Filled in even with no effect on, but PostRequest::any does not look at it: exposure alone
  // does not start the chain.
  r.exposure = GetRenderSettings().exposure;
  return r;
}

// Uploads the triangles and draws them with the world program, whose uniforms the caller has set.
// glBufferData gives the buffer new storage on each call, so the driver need not wait for an
// earlier draw that still reads the old contents.
void GlRenderer::DrawDynamic(const std::vector<Vertex>& verts, GLuint texture, bool blend) {
  if (verts.empty()) return;
  glBindVertexArray(dynVao_);
  glBindBuffer(GL_ARRAY_BUFFER, dynVbo_);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(verts.size() * sizeof(Vertex)), verts.data(), GL_STREAM_DRAW);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture);
  if (blend) BlendOn();
  glDrawArrays(GL_TRIANGLES, 0, GLsizei(verts.size()));
  if (blend) glDisable(GL_BLEND);
  ++stats_.drawCalls;
}

// Draws particles as quads facing the camera and sprites as quads in their own plane, both unlit
// and without fog. Vertices are already in world space, so the model matrix is the identity.
// Particles are cut out and write depth, so they need no sorting; sprites are blended and do.
void GlRenderer::DrawSpritesAndParticles(Engine& engine, const Camera& cam) {
  Transform& ct = cam.transform();
  Vector3 right = ct.right(), up = ct.up();
  Mat4 identity;
  world_.Use();
  SetMat(world_.Uniform<"uModel">(), identity);
  // These still hold the values of the last mesh's material, so each one that matters here is set
  // again.
  glUniform1i(world_.Uniform<"uLit">(), 0);
  glUniform1i(world_.Uniform<"uShadow">(), 0);
  glUniform1i(world_.Uniform<"uFog">(), 0);
  glUniform1i(world_.Uniform<"uOpaque">(), 0);
  glUniform1i(world_.Uniform<"uSceneCode">(), 0);
  SetWorldFade(1.0f);
  // A sprite may be seen from behind, or be mirrored by a negative scale.
  glDisable(GL_CULL_FACE);
  // Appends two triangles to dyn_, with ax and ay reaching from the centre to the edges. A quad is
  // therefore twice as wide as ax is long, and the caller empties dyn_ first.
  auto quad = [&](Vector3 c, Vector3 ax, Vector3 ay, float u0, float v0, float u1, float v1, Color col) {
    uint8_t r = ToByte(col.r), g = ToByte(col.g), b = ToByte(col.b), a = ToByte(col.a);
    Vector3 p00 = c - ax - ay, p10 = c + ax - ay, p11 = c + ax + ay, p01 = c - ax + ay;
    Vertex v[6] = {
        {p00.x, p00.y, p00.z, u0, v0, r, g, b, a, 0, 0, -1}, {p01.x, p01.y, p01.z, u0, v1, r, g, b, a, 0, 0, -1},
        {p11.x, p11.y, p11.z, u1, v1, r, g, b, a, 0, 0, -1}, {p00.x, p00.y, p00.z, u0, v0, r, g, b, a, 0, 0, -1},
        {p11.x, p11.y, p11.z, u1, v1, r, g, b, a, 0, 0, -1}, {p10.x, p10.y, p10.z, u1, v0, r, g, b, a, 0, 0, -1}};
    dyn_.insert(dyn_.end(), v, v + 6);
  };

  // Particle bursts, where their systems have moved them.
  glUniform1i(world_.Uniform<"uCutout">(), 1);
  glUniform4f(world_.Uniform<"uColor">(), 1, 1, 1, 1);
  for (ParticleSystem* ps : engine.ObjectsOfType<ParticleSystem>()) {
    if (!ps->isPlaying() || ps->gameObject().destroyRequested()) continue;
    ps->LiveParticles(particles_);
    dyn_.clear();
    for (const ParticleSystem::Particle& p : particles_) {
      // Each particle shows a piece half the texture wide and high, starting at its tile: tile
      // (0.5, 0) covers u 0.5 to 1 and v 0 to 0.5. size is half the quad's edge.
      quad(p.position, right * p.size, up * p.size, p.tile.x, p.tile.y, p.tile.x + 0.5f, p.tile.y + 0.5f,
           Color::white());
      ++stats_.particlesDrawn;
    }
    GLuint tex = textures_->white();
    if (auto* r = ps->gameObject().GetComponent<Renderer>(); r && r->material)
      tex = textures_->Get(r->material->mainTexture);
    DrawDynamic(dyn_, tex, false);
  }

  // Sprites in the world, lying in their object's x-y plane.
  std::vector<SpriteRenderer*>& sprites = sprites_;
  sprites.clear();
  for (SpriteRenderer* s : engine.ObjectsOfType<SpriteRenderer>())
    if (s->enabled && s->sprite && s->sprite->texture) sprites.push_back(s);
  // Lower sortingOrder is painted first, and within one order the farther sprite. Depth is not
  // written for sprites, so this order alone decides which lies on top; the stable sort keeps ties
  // from flickering between frames.
  std::stable_sort(sprites.begin(), sprites.end(), [&](SpriteRenderer* a, SpriteRenderer* b) {
    if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
    return (a->transform().position() - cameraPos_).sqrMagnitude() >
           (b->transform().position() - cameraPos_).sqrMagnitude();
  });
  glUniform1i(world_.Uniform<"uCutout">(), 0);
  glDepthMask(GL_FALSE);
  for (SpriteRenderer* s : sprites) {
    const Sprite& sp = *s->sprite;
    const Texture& tex = *sp.texture;
    // A sprite without a proper rectangle shows the whole texture.
    Rect r = sp.rect.width > 0 && sp.rect.height > 0 ? sp.rect : Rect{0, 0, float(tex.width), float(tex.height)};
    float tw = float(std::max(tex.width, 1)), th = float(std::max(tex.height, 1));
    Transform& t = s->transform();
    Vector3 sc = t.lossyScale();
    float ppu = sp.pixelsPerUnit > 0 ? sp.pixelsPerUnit : 100.0f;
    // Pixels become world units: 64 pixels at 32 per unit and scale 1 give a half width of 1, a
    // sprite 2 units wide.
    Vector3 ax = t.rotation() * Vector3{r.width / ppu * 0.5f * sc.x, 0, 0};
    Vector3 ay = t.rotation() * Vector3{0, r.height / ppu * 0.5f * sc.y, 0};
    dyn_.clear();
    quad(t.position(), ax, ay, r.x / tw, r.y / th, (r.x + r.width) / tw, (r.y + r.height) / th, s->color);
    // One draw per sprite, since merging them by texture would break the painting order.
    DrawDynamic(dyn_, textures_->Get(sp.texture), true);
  }
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
}

// Collects the whole interface into one vertex array in painting order, then uploads it once and
// draws it in batches. Nothing is depth tested: what VisitUi reaches later lies on top.
void GlRenderer::DrawUi(Engine& engine) {
  uiVerts_.clear();
  std::vector<UiBatch>& batches = uiBatches_;
  batches.clear();
  // Closes the vertices added since before into a batch. Just the last batch can be extended, so
  // elements are not reordered; its vertices end where the new ones begin. Two plain images and
  // then a text give one batch of 12 vertices and a glyph batch starting at vertex 12.
  auto push = [&](GLuint tex, bool glyphs, size_t before) {
    size_t count = uiVerts_.size() - before;
    if (count == 0) return;
    if (!batches.empty() && batches.back().tex == tex && batches.back().glyphs == glyphs) {
      batches.back().count += count;
    } else {
      batches.push_back({tex, glyphs, before, count});
    }
    stats_.uiQuads += int(count / 6);
  };
  VisitUi(engine, [&](GameObject& o) {
    auto* rt = o.GetComponent<RectTransform>();
    if (!rt) return;
    if (auto* img = o.GetComponent<Image>(); img && img->enabled && img->color.a > 0) {
      Rect r = rt->ScreenRect();
      float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
      GLuint tex = textures_->white();
      if (img->sprite && img->sprite->texture) {
        const Texture& t = *img->sprite->texture;
        tex = textures_->Get(img->sprite->texture);
        const Rect& sr = img->sprite->rect;
        // An empty sprite rectangle keeps the full 0..1 range, and the size check avoids dividing
        // by zero.
        if (sr.width > 0 && sr.height > 0 && t.width > 0 && t.height > 0) {
          u0 = sr.x / float(t.width);
          v0 = sr.y / float(t.height);
          u1 = (sr.x + sr.width) / float(t.width);
          v1 = (sr.y + sr.height) / float(t.height);
        }
      }
      uint8_t cr = ToByte(img->color.r), cg = ToByte(img->color.g), cb = ToByte(img->color.b),
              ca = ToByte(img->color.a);
      float x0 = r.x, y0 = r.y, x1 = r.x + r.width, y1 = r.y + r.height;
      size_t before = uiVerts_.size();
      UiVertex q[6] = {{x0, y0, u0, v0, cr, cg, cb, ca}, {x0, y1, u0, v1, cr, cg, cb, ca},
                       {x1, y1, u1, v1, cr, cg, cb, ca}, {x0, y0, u0, v0, cr, cg, cb, ca},
                       {x1, y1, u1, v1, cr, cg, cb, ca}, {x1, y0, u1, v0, cr, cg, cb, ca}};
      uiVerts_.insert(uiVerts_.end(), q, q + 6);
      push(tex, false, before);
    }
    if (auto* text = o.GetComponent<Text>(); text && text->enabled && !text->text.empty() && text->color.a > 0) {
      float scale = 1.0f;
      if (auto* scaler = o.GetComponentInParent<CanvasScaler>())
        scale = scaler->scaleFactor * engine.screen.interfaceScale;
      size_t before = uiVerts_.size();
      font_->Layout(text->text, float(text->fontSize) * scale, rt->ScreenRect(), text->alignment, text->color,
                    uiVerts_);
      const Color& c = text->color;
      // A dark text is a shadow under another one: it needs no panel.
      const bool shadow = 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b < 0.15f;
      if (engine.screen.highContrast && !shadow && uiVerts_.size() > before) {
        // A solid panel behind the glyphs, a little larger than they are, so
        // the text reads the same on any picture; the text itself in full.
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (size_t i = before; i < uiVerts_.size(); ++i) {
          x0 = std::min(x0, uiVerts_[i].x), y0 = std::min(y0, uiVerts_[i].y);
          x1 = std::max(x1, uiVerts_[i].x), y1 = std::max(y1, uiVerts_[i].y);
        }
        // The margin grows with the text: 20 pixels give 3.6, while 8 pixels would give 1.44 and
        // get the minimum of 2.
        const float pad = std::max(2.0f, float(text->fontSize) * scale * 0.18f);
        x0 -= pad, y0 -= pad, x1 += pad, y1 += pad;
        // The panel has to come before the glyphs in the array to lie beneath them, so they are
        // taken out, the panel takes their place, and they are added again at full alpha.
        std::vector<UiVertex> glyphs(uiVerts_.begin() + std::ptrdiff_t(before), uiVerts_.end());
        for (UiVertex& g : glyphs) g.a = 255;
        uiVerts_.resize(before);
        const uint8_t k = 8, a = 255;
        UiVertex q[6] = {{x0, y0, 0, 0, k, k, k, a}, {x0, y1, 0, 1, k, k, k, a}, {x1, y1, 1, 1, k, k, k, a},
                         {x0, y0, 0, 0, k, k, k, a}, {x1, y1, 1, 1, k, k, k, a}, {x1, y0, 1, 0, k, k, k, a}};
        uiVerts_.insert(uiVerts_.end(), q, q + 6);
        // Called before the glyphs return, because push counts every vertex up to the end of the
        // array. before then moves on, so the glyph batch does not include the panel.
        push(textures_->white(), false, before);
        before = uiVerts_.size();
        uiVerts_.insert(uiVerts_.end(), glyphs.begin(), glyphs.end());
      }
      push(font_->texture(), true, before);
    }
  });
  if (uiVerts_.empty()) return;
  // Has to follow the last Layout of the frame and precede the first draw that reads the font's
  // texture.
  font_->Flush();
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  ui_.Use();
  SetMat(ui_.Uniform<"uProj">(), Mat4::Pixels(float(std::max(width_, 1)), float(std::max(height_, 1))));
  glBindVertexArray(uiVao_);
  glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(uiVerts_.size() * sizeof(UiVertex)), uiVerts_.data(), GL_STREAM_DRAW);
  glActiveTexture(GL_TEXTURE1);
  // The font's texture stays on unit 1 for all batches; a batch picks between it and the image on
  // unit 0 through uGlyphs, so text between panels costs no change of program.
  glBindTexture(GL_TEXTURE_2D, font_->texture());
  glActiveTexture(GL_TEXTURE0);
  for (const UiBatch& b : batches) {
    // Text keeps the white on the image unit: the panels use it most.
    glBindTexture(GL_TEXTURE_2D, b.glyphs ? textures_->white() : b.tex);
    glUniform1i(ui_.Uniform<"uGlyphs">(), b.glyphs ? 1 : 0);
    glDrawArrays(GL_TRIANGLES, GLint(b.first), GLsizei(b.count));
    ++stats_.drawCalls;
  }
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
}

// Draws the frame from start to end. The draw list and the light are shared by all cameras, so
// they are brought up to date before the first one.
void GlRenderer::Render(Engine& engine) {
  if (!ok_) return;
  stats_ = FrameStats{};
  // A size of at least 1 keeps the aspect ratio and the targets valid while the window has no
  // area.
  width_ = std::max(engine.screen.width, 1);
  height_ = std::max(engine.screen.height, 1);
  // Cleared once per frame and not per camera, so later cameras can use the map the first one
  // made.
  shadowReady_ = false;
  drawList_.Update(engine);
  LightInfo light = FindLight(engine);

  std::vector<Camera*>& cams = cameras_;
  cams.clear();
  for (Camera* c : engine.ObjectsOfType<Camera>())
    if (!c->gameObject().destroyRequested()) cams.push_back(c);
  // (Sorting takes a buffer from the heap even for one camera.)
  if (cams.size() > 1)
    std::stable_sort(cams.begin(), cams.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
  glViewport(0, 0, width_, height_);
  if (cams.empty()) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  for (size_t i = 0; i < cams.size(); ++i) {
    // Only the first camera's picture goes through its effects; cameras
    // drawn over it (depth only cleared) and the interface stay sharp.
    const PostRequest request = i == 0 ? EffectsOf(*cams[0]) : PostRequest{};
    // When Begin returns false, the camera draws straight into framebuffer 0 with uncoded colours.
    const bool post = i == 0 && (post_ || request.any()) && postChain().Begin(width_, height_, request);
    // Set before DrawCamera, because ShadowPass returns to sceneFbo_ and both materials and
    // blending depend on sceneCode_.
    sceneFbo_ = post ? post_->sceneFramebuffer() : 0;
    sceneCode_ = post;
    DrawCamera(engine, *cams[i], i == 0, light);
    if (post)
      post_->Finish(proj_, cams[0]->orthographic, viewProj_, prevViewProj_, prevValid_ && prevCamera_ == cams[0]);
    // Stored after Finish, which still needs the last frame's matrix. If another camera comes
    // first in the next frame, the comparison with prevCamera_ fails and the blur gets no false
    // motion from the jump.
    if (i == 0) {
      prevCamera_ = cams[0];
      prevViewProj_ = viewProj_;
      prevValid_ = true;
    }
    // Whatever is drawn after the first camera goes to the screen in plain colours.
    sceneFbo_ = 0;
    sceneCode_ = false;
  }
  // After a frame without a camera the stored matrix no longer belongs to the previous picture.
  if (cams.empty()) prevValid_ = false;
  // Captures read the framebuffer as it stands, so those without the interface are taken before it
  // is drawn and the others after.
  TakeCaptures(false);
  DrawUi(engine);
  TakeCaptures(true);
  glBindVertexArray(0);
  // About every two seconds at 60 frames a second.
  if (++frames_ % 120 == 0) {
    meshes_.CollectGarbage();
    textures_->CollectGarbage();
  }
}

// Reads the bound framebuffer at the size of the last Render. GL counts rows from the bottom, so
// the first pixel is the lower left one.
std::vector<Color32> GlRenderer::ReadPixels(int& w, int& h) const {
  w = width_;
  h = height_;
  std::vector<Color32> px(size_t(w) * size_t(h));
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  return px;
}

// Serves the waiting captures of one kind and leaves the other kind in the list for the other
// call.
void GlRenderer::TakeCaptures(bool withInterface) {
  std::vector<FrameCapture>& pending = GetFrameCaptures();
  for (size_t i = 0; i < pending.size();) {
    if (pending[i].withInterface != withInterface) {
      ++i;
      continue;
    }
    // Moved out and erased before the callback runs, so a callback that asks for another capture
    // can change the list without harm to c. i stays put, because the next entry has slid into its
    // place.
    FrameCapture c = std::move(pending[i]);
    pending.erase(pending.begin() + std::ptrdiff_t(i));
    const bool ok = SaveScreenshot(c.path);
    // The callback hears of a failed write too, through ok.
    if (c.done) c.done(ok, c.path);
  }
}

bool GlRenderer::SaveScreenshot(const std::string& path) const {
  int w = 0, h = 0;
  std::vector<Color32> px = ReadPixels(w, h);
  for (auto& p : px) p.a = 255;  // the picture, not the framebuffer's alpha
  std::string error;
  if (!WritePng(path, w, h, px, error)) {
    log_.Error("screenshot: " + error);
    return false;
  }
  return true;
}

}  // namespace bh::gl
