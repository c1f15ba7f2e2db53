/*
 * Has the scene drawn into an offscreen target and turns it into the final picture through
 * fullscreen passes: occlusion from depth, bloom and flares from colour, then a composite to the
 * default framebuffer. Begin makes the targets for the current size, drops effects the driver has
 * no target for and binds the scene target; once it returns true, the caller draws the scene and
 * calls Finish with the camera matrices. active_ carries the reduced request from one to the
 * other, and ran_ reports on the frame. Composite and Glow compile shader variants on first use
 * and keep them.
 */
#include "platform/backends/gl/GlPostChain.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/backends/gl/GlPostShaders.h"

namespace bh::gl {

namespace {

// prev * cur^-1, worked in double: world coordinates of a big world are far
// from the origin, and the reprojection of a still camera must come out as
// the identity, not as a few pixels of float noise.
Mat4 Reprojection(const Mat4& prev, const Mat4& cur) {
  double inv[16];
  Mat4 r;
  // A matrix without an inverse gives back a default-constructed Mat4.
  if (!InvertInDouble(cur, inv)) return r;
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col) {
      double s = 0;
      // inv is stored by columns, so inv[col * 4 + k] is its row k, column col. The sum stays in
      // double, and only the finished element is narrowed to float.
      for (int k = 0; k < 4; ++k) s += double(prev.at(row, k)) * inv[col * 4 + k];
      r.at(row, col) = float(s);
    }
  return r;
}

}  // namespace

// The builds are chained, so the first failure skips the rest and leaves ok_ false, which makes
// Begin refuse each frame. Composite(0), the variant with no effects, is built here because Finish
// falls back on it without a null test. The vertex array holds no attributes, but core profile GL
// draws nothing without one bound.
GlPostChain::GlPostChain(Log& log) : log_(log) {
  using namespace shaders;
  const std::string viewPos = kViewPosLib, code = kSceneCodeLib;
  ok_ = occlusion_.Build("occlusion", kFullscreenVS, (viewPos + kOcclusionFS).c_str(), log) &&
        occlusionBlur_.Build("occlusion blur", kFullscreenVS, (viewPos + kOcclusionBlurLib + kOcclusionBlurFS).c_str(),
                             log) &&
        bright_.Build("bloom threshold", kFullscreenVS, (code + kBrightFS).c_str(), log) &&
        down_.Build("bloom down", kFullscreenVS, kDownFS, log) &&
        up_.Build("bloom up", kFullscreenVS, (std::string(kTentLib) + kUpFS).c_str(), log) && Composite(0);
  if (!ok_) log_.Error("renderer: camera effects are off (a shader did not build)");
  glGenVertexArrays(1, &vao_);
}

GlPostChain::~GlPostChain() {
  FreeAll();
  glDeleteVertexArrays(1, &vao_);
}

// Variant bits: 1 blur, 2 occlusion, 4 bloom, 8 occlusion taken from the glow's alpha. The tap
// count sits above them in the key: variant 5 with 8 taps is 5 | 128 = 133. Without blur the taps
// are left out, so that a changed sample setting does not compile the same shader again.
GlProgram* GlPostChain::Composite(int variant, int blurTaps) {
  const int key = variant | (variant & 1 ? blurTaps << 4 : 0);
  auto& slot = composite_[key];
  if (!slot) {
    std::string body;
    if (variant & 1) body += "#define USE_BLUR\n#define BLUR_TAPS " + std::to_string(blurTaps) + "\n";
    if (variant & 2) body += "#define USE_OCCLUSION\n";
    if (variant & 8) body += "#define OCCLUSION_IN_GLOW\n";
    if (variant & 4) body += "#define USE_BLOOM\n";
    body += shaders::kSceneCodeLib;
    body += shaders::kCompositeFS;
    auto p = std::make_unique<GlProgram>();
    // The slot stays empty on failure, so the next request for this variant tries to build it
    // again.
    if (!p->Build("composite", shaders::kFullscreenVS, body.c_str(), log_)) return nullptr;
    slot = std::move(p);
  }
  return slot.get();
}

// Variant bits: 1 adds the flares, 2 also smooths the occlusion. Returns null when the build
// fails, which Finish answers with a simpler variant or no bloom.
GlProgram* GlPostChain::Glow(int variant) {
  auto& slot = glow_[variant];
  if (!slot) {
    std::string body;
    if (variant & 1) body += "#define USE_FLARE\n";
    if (variant & 2) body += std::string("#define USE_OCCLUSION\n") + shaders::kViewPosLib + shaders::kOcclusionBlurLib;
    body += shaders::kTentLib;
    body += shaders::kGlowFS;
    auto p = std::make_unique<GlProgram>();
    if (!p->Build("glow", shaders::kFullscreenVS, body.c_str(), log_)) return nullptr;
    slot = std::move(p);
  }
  return slot.get();
}

void GlPostChain::Warn(const std::string& what) {
  // insert reports whether the text is new, so a problem met every frame is logged once.
  if (warned_.insert(what).second) log_.Error("renderer: " + what);
}

// Replaces whatever t held. On failure t is left empty and false is returned, so a caller needs no
// clean-up. Sizes are raised to at least 1, because the divided sizes of a tiny window can reach
// 0. The default framebuffer is bound afterwards.
bool GlPostChain::MakeTarget(Target& t, int w, int h, GLenum internal, GLenum format, GLenum type, GLuint depthTex) {
  FreeTarget(t);
  if (refuseFormats.count(internal)) return false;
  t.w = std::max(w, 1);
  t.h = std::max(h, 1);
  glGenTextures(1, &t.tex);
  glBindTexture(GL_TEXTURE_2D, t.tex);
  glTexImage2D(GL_TEXTURE_2D, 0, GLint(internal), t.w, t.h, 0, format, type, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glGenFramebuffers(1, &t.fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.tex, 0);
  // The depth texture is only attached, not owned: FreeTarget leaves it alone and FreeAll deletes
  // it.
  if (depthTex) glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depthTex, 0);
  bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  while (glGetError() != GL_NO_ERROR) {
    complete = false;  // an unknown format is an error on some drivers, not an incomplete target
  }
  if (!complete) FreeTarget(t);
  return complete;
}

void GlPostChain::FreeTarget(Target& t) {
  if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
  if (t.tex) glDeleteTextures(1, &t.tex);
  // Clearing the names makes a second call harmless.
  t = Target{};
}

void GlPostChain::FreeAll() {
  for (Target* t : {&scene_, &ao_, &aoBlur_, &glowT_}) FreeTarget(*t);
  for (Target& t : bloom_) FreeTarget(t);
  if (depthTex_) glDeleteTextures(1, &depthTex_);
  depthTex_ = 0;
  // Makes the next Begin that gets that far create the targets again.
  madeFor_ = false;
}

// Returns true only when the scene target is bound and ready to be drawn into; on false the caller
// draws without the chain and must not call Finish.
bool GlPostChain::Begin(int w, int h, const PostRequest& request) {
  ran_ = PostRan{};
  if (!ok_ || !request.any()) return false;
  if (w != w_ || h != h_) {
    FreeAll();
    w_ = w;
    h_ = h;
  }
  // Set before the attempts and kept even when they fail, so a driver that lacks a format is not
  // asked again each frame, only after a resize. A changed occlusionDivisor likewise waits for the
  // next remake.
  if (!madeFor_) {
    madeFor_ = true;
    // MakeTarget takes any pending GL error as its own failure, so errors left by earlier code are
    // drained first.
    while (glGetError() != GL_NO_ERROR) {
    }
    glGenTextures(1, &depthTex_);
    glBindTexture(GL_TEXTURE_2D, depthTex_);
    // A texture rather than a renderbuffer, because the occlusion and motion blur passes sample
    // it.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, w, h, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    haveScene_ = MakeTarget(scene_, w, h, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, depthTex_);
    // Occlusion is soft and slow to change across the screen: a quarter of
    // the size on big screens, half on small ones, where a quarter would
    // leave too few texels for a block's corner.
    const int aoDiv = occlusionDivisor > 0 ? occlusionDivisor : w >= 1024 ? 4 : 2;
    haveOcclusion_ = MakeTarget(ao_, w / aoDiv, h / aoDiv, GL_R8, GL_RED, GL_UNSIGNED_BYTE, 0) &&
                     MakeTarget(aoBlur_, w / aoDiv, h / aoDiv, GL_R8, GL_RED, GL_UNSIGNED_BYTE, 0);
    // The glow goes far above white around the sun and fades smoothly: half
    // floats, on small targets only.
    haveBloom_ = true;
    // Each level halves the one before: 1920 wide gives 480, 240, 120 and so on. The first failure
    // ends the loop and turns bloom off as a whole.
    for (int i = 0; i < kBloomLevels && haveBloom_; ++i)
      haveBloom_ = MakeTarget(bloom_[i], (w / 4) >> i, (h / 4) >> i, GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, 0);
    haveBloom_ = haveBloom_ && MakeTarget(glowT_, w / 4, h / 4, GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, 0);
  }
  // A copy, so that effects can be struck off below without touching the caller's request.
  active_ = request;
  if (!haveScene_) {
    Warn("no colour target for the camera effects on this driver; they are off");
    return false;
  }
  if (active_.bloom && !haveBloom_) {
    Warn("no half-float colour targets on this driver; bloom is off");
    active_.bloom = false;
  }
  if (active_.occlusion && !haveOcclusion_) {
    Warn("no 8-bit red target on this driver; ambient occlusion is off");
    active_.occlusion = false;
  }
  // The effects just struck off may have been the only ones asked for.
  if (!active_.any()) return false;
  glBindFramebuffer(GL_FRAMEBUFFER, scene_.fbo);
  glViewport(0, 0, w_, h_);
  ran_.scene = true;
  return true;
}

void GlPostChain::Bind(int unit, GLuint tex) {
  glActiveTexture(GLenum(GL_TEXTURE0 + unit));
  glBindTexture(GL_TEXTURE_2D, tex);
}

// Null means the default framebuffer at full window size. The three vertices come without buffers,
// so vao_ must be bound and the program and its textures set before the call.
void GlPostChain::Draw(Target* into) {
  glBindFramebuffer(GL_FRAMEBUFFER, into ? into->fbo : 0);
  glViewport(0, 0, into ? into->w : w_, into ? into->h : h_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
}

// Call only after Begin returned true for this frame. The fullscreen passes need depth test,
// culling, blending and depth writes off; at the end depth test and depth writes are turned on
// again, while culling and blending stay off.
void GlPostChain::Finish(const Mat4& proj, bool orthographic, const Mat4& viewProj, const Mat4& prevViewProj,
                         bool prevValid) {
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glDepthMask(GL_FALSE);
  glBindVertexArray(vao_);
  // The occlusion pass and whichever pass smooths its result get the same four numbers, so both
  // see depth alike.
  const float projParams[4] = {proj.at(0, 0), proj.at(1, 1), proj.at(2, 2), -proj.at(2, 3)};

  // Occlusion needs the perspective depth it reconstructs positions from.
  const bool occlusion = active_.occlusion && !orthographic;
  // The last step up of the bloom and the flares share one pass, which makes
  // the one glow the composite reads; with the occlusion the same size, that
  // pass smooths it into alpha as well.
  const bool flare = active_.bloom && active_.bloomSettings.flareIntensity > 0;
  GlProgram* glow = nullptr;
  bool occlusionInGlow = false;
  if (active_.bloom) {
    // If the combined shader does not build, Glow returns null, the separate occlusion blur runs
    // and the plain glow is tried instead.
    if (occlusion && ao_.w == glowT_.w && ao_.h == glowT_.h) glow = Glow((flare ? 1 : 0) | 2);
    occlusionInGlow = glow != nullptr;
    if (!glow) glow = Glow(flare ? 1 : 0);
  }
  // False also when bloom was asked for but neither glow shader built; the composite is then made
  // without it.
  const bool bloom = glow != nullptr;

  if (occlusion) {
    const OcclusionSettings& o = active_.occlusionSettings;
    occlusion_.Use();
    glUniform1i(occlusion_.Uniform<"uDepth">(), 0);
    glUniform4fv(occlusion_.Uniform<"uProj">(), 1, projParams);
    glUniform2f(occlusion_.Uniform<"uTexel">(), 1.0f / float(ao_.w), 1.0f / float(ao_.h));
    glUniform1f(occlusion_.Uniform<"uRadius">(), std::max(o.radius, 0.01f));
    glUniform1f(occlusion_.Uniform<"uIntensity">(), std::max(o.intensity, 0.0f));
    glUniform1f(occlusion_.Uniform<"uBias">(), std::max(o.bias, 0.0f));
    glUniform1i(occlusion_.Uniform<"uSamples">(), std::clamp(o.samples, 1, 16));
    Bind(0, depthTex_);
    Draw(&ao_);
    // Depth is still bound to unit 0 from the pass above, so only the raw occlusion needs binding.
    if (!occlusionInGlow) {
      occlusionBlur_.Use();
      glUniform1i(occlusionBlur_.Uniform<"uDepth">(), 0);
      glUniform1i(occlusionBlur_.Uniform<"uOcclusionRaw">(), 1);
      glUniform4fv(occlusionBlur_.Uniform<"uProj">(), 1, projParams);
      glUniform2f(occlusionBlur_.Uniform<"uOcclusionTexel">(), 1.0f / float(ao_.w), 1.0f / float(ao_.h));
      Bind(1, ao_.tex);
      Draw(&aoBlur_);
    }
    ran_.occlusion = true;
  }

  if (bloom) {
    const BloomSettings& b = active_.bloomSettings;
    bright_.Use();
    glUniform1i(bright_.Uniform<"uSource">(), 0);
    glUniform2f(bright_.Uniform<"uTexel">(), 1.0f / float(w_), 1.0f / float(h_));
    glUniform1f(bright_.Uniform<"uThreshold">(), std::max(b.threshold, 0.0f));
    Bind(0, scene_.tex);
    Draw(&bloom_[0]);
    down_.Use();
    glUniform1i(down_.Uniform<"uSource">(), 0);
    // Each level is drawn from the one above it, so the order must run from large to small.
    for (int i = 1; i < kBloomLevels; ++i) {
      glUniform2f(down_.Uniform<"uTexel">(), 1.0f / float(bloom_[i - 1].w), 1.0f / float(bloom_[i - 1].h));
      Bind(0, bloom_[i - 1].tex);
      Draw(&bloom_[i]);
    }
    up_.Use();
    glUniform1i(up_.Uniform<"uSource">(), 0);
    const float radius = std::clamp(b.radius, 0.1f, 4.0f);
    glUniform1f(up_.Uniform<"uRadius">(), radius);
    // Additive blending keeps what the way down left in each level and adds the wider glow of the
    // smaller level to it.
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    // Ends after adding level 2 into level 1. The last step, level 1 onto level 0, belongs to the
    // glow pass, which reads both and writes glowT_.
    for (int i = kBloomLevels - 1; i >= 2; --i) {
      glUniform2f(up_.Uniform<"uTexel">(), 1.0f / float(bloom_[i].w), 1.0f / float(bloom_[i].h));
      Bind(0, bloom_[i].tex);
      Draw(&bloom_[i - 1]);
    }
    glDisable(GL_BLEND);
    glow->Use();
    glUniform1i(glow->Uniform<"uLevel">(), 0);
    glUniform1i(glow->Uniform<"uSource">(), 1);
    // The texel size is that of level 1, the smaller texture on unit 1 that is being enlarged.
    glUniform2f(glow->Uniform<"uTexel">(), 1.0f / float(bloom_[1].w), 1.0f / float(bloom_[1].h));
    glUniform1f(glow->Uniform<"uRadius">(), radius);
    glUniform1f(glow->Uniform<"uBloomIntensity">(), std::max(b.intensity, 0.0f) * 0.25f);
    if (flare) {
      glUniform1f(glow->Uniform<"uFlareIntensity">(), b.flareIntensity);
      glUniform1f(glow->Uniform<"uDispersal">(), std::max(b.flareDispersal, 0.01f));
      glUniform1f(glow->Uniform<"uHalo">(), b.haloWidth);
      glUniform1f(glow->Uniform<"uAspect">(), float(w_) / float(std::max(h_, 1)));
    }
    if (occlusionInGlow) {
      glUniform1i(glow->Uniform<"uDepth">(), 2);
      glUniform1i(glow->Uniform<"uOcclusionRaw">(), 3);
      glUniform4fv(glow->Uniform<"uProj">(), 1, projParams);
      glUniform2f(glow->Uniform<"uOcclusionTexel">(), 1.0f / float(ao_.w), 1.0f / float(ao_.h));
      Bind(2, depthTex_);
      Bind(3, ao_.tex);
    }
    Bind(0, bloom_[0].tex);
    Bind(1, bloom_[1].tex);
    Draw(&glowT_);
    for (int unit = 3; unit >= 1; --unit) Bind(unit, 0);
    ran_.bloom = true;
    ran_.flare = flare;
  }

  // A camera that has not moved since the last frame smears nothing: the
  // reprojection is the identity, every pixel's path shorter than half a
  // pixel, so the composite without the blur gives the same picture without
  // reading the depth and reprojecting every pixel.
  const bool still = !prevValid || std::memcmp(viewProj.m, prevViewProj.m, sizeof viewProj.m) == 0;
  // The comparison is bit for bit, so the smallest camera change turns the blur on. Without a
  // valid previous frame there is nothing to reproject to, and the frame counts as still.
  const bool blur = active_.motionBlur && !still;
  const MotionBlurSettings& m = active_.motionBlurSettings;
  GlProgram* chosen = Composite((blur ? 1 : 0) | (occlusion ? 2 : 0) | (bloom ? 4 : 0) | (occlusionInGlow ? 8 : 0),
                                std::clamp(m.samples, 2, 16));
  // Composite(0) cannot be null here: the constructor built it, or ok_ would be false and Begin
  // would have refused the frame.
  GlProgram& composite = chosen ? *chosen : *Composite(0);
  composite.Use();
  glUniform1i(composite.Uniform<"uScene">(), 0);
  glUniform1i(composite.Uniform<"uOcclusion">(), 1);
  glUniform1i(composite.Uniform<"uGlow">(), 2);
  glUniform1i(composite.Uniform<"uDepth">(), 3);
  glUniform1f(composite.Uniform<"uExposure">(), active_.exposure);
  if (blur) {
    Mat4 reproject = prevValid ? Reprojection(prevViewProj, viewProj) : Mat4{};
    glUniformMatrix4fv(composite.Uniform<"uReproject">(), 1, GL_FALSE, reproject.m);
    glUniform1f(composite.Uniform<"uShutter">(), std::max(m.shutter, 0.0f));
    glUniform1f(composite.Uniform<"uMaxBlur">(), std::max(m.maxBlur, 0.0f));
    glUniform2f(composite.Uniform<"uPixel">(), 1.0f / float(w_), 1.0f / float(h_));
    glUniform2i(composite.Uniform<"uSize">(), w_, h_);
  }
  Bind(0, scene_.tex);
  // When the glow carries the smoothed occlusion in its alpha, aoBlur_ was not drawn this frame
  // and must not be read.
  Bind(1, occlusion && !occlusionInGlow ? aoBlur_.tex : 0);
  Bind(2, bloom ? glowT_.tex : 0);
  Bind(3, blur ? depthTex_ : 0);
  Draw(nullptr);
  // motionBlur tells that the effect was on, smeared that this frame's camera movement called for
  // it; a still camera gives true and false.
  ran_.motionBlur = active_.motionBlur;
  ran_.smeared = blur;

  // These textures are drawn into again next frame, and one still bound for sampling while it is a
  // target risks a feedback loop. Counting down leaves unit 0 active.
  for (int unit = 3; unit >= 0; --unit) Bind(unit, 0);
  glBindVertexArray(0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, w_, h_);
  // Depth writes must be back on before the next clear, since glClear skips the depth buffer while
  // the mask is off.
  glDepthMask(GL_TRUE);
  glEnable(GL_DEPTH_TEST);
}

}  // namespace bh::gl
