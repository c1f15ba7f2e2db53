// The camera effects, run after the scene of the main camera: the scene goes
// into an 8-bit colour target with a depth texture, light brighter than white
// and the ambient share coded into it (kSceneCodeLib);
// ambient occlusion (quarter size) takes light off the ambient part only; bloom (a chain from a
// quarter of the size down) and lens flares, made together into one glow at
// a quarter of the size, are added; camera motion blur
// smears along the camera's own motion between frames; then the picture is
// tone mapped to the screen. The interface is drawn afterwards, so it is never
// blurred. A target the driver cannot make costs that effect only, with one
// log line; without any scene target the frame is drawn straight to the
// screen as if no effect were on.
#pragma once

#include <epoxy/gl.h>

#include <map>
#include <memory>
#include <set>
#include <string>

#include "platform/backends/gl/GlMath.h"
#include "platform/backends/gl/GlProgram.h"
#include "platform/core/Log.h"
#include "platform/engine/Components.h"

namespace bh::gl {

// What the main camera asks of the chain this frame.
struct PostRequest {
  bool bloom = false, motionBlur = false, occlusion = false;
  BloomSettings bloomSettings;
  MotionBlurSettings motionBlurSettings;
  OcclusionSettings occlusionSettings;
  float exposure = 1.0f;
  bool any() const { return bloom || motionBlur || occlusion; }
};

// Which passes really ran in the last frame (tests and the benchmark read it).
struct PostRan {
  bool scene = false, occlusion = false, bloom = false, flare = false, motionBlur = false;
  // The blur reprojected the picture: not when the camera stood still, which
  // smears nothing.
  bool smeared = false;
};

class GlPostChain {
 public:
  explicit GlPostChain(Log& log);
  ~GlPostChain();
  GlPostChain(const GlPostChain&) = delete;
  GlPostChain& operator=(const GlPostChain&) = delete;

  // Makes the targets for a w x h screen and binds the scene target. False
  // when the scene target cannot be had: draw to the screen instead.
  bool Begin(int w, int h, const PostRequest& request);
  // While the scene pass runs, solid colours go into it coded.
  GLuint sceneFramebuffer() const { return scene_.fbo; }
  // proj: the camera's projection; viewProj and prevViewProj: this frame's
  // and the last frame's, with prevValid false on the first frame of a view.
  // Draws into framebuffer 0.
  void Finish(const Mat4& proj, bool orthographic, const Mat4& viewProj, const Mat4& prevViewProj, bool prevValid);
  const PostRan& ran() const { return ran_; }

  // Tests: formats this driver is to be treated as lacking, and a fixed
  // occlusion size (a divisor of the screen; 0 picks by the screen's width).
  std::set<GLenum> refuseFormats;
  int occlusionDivisor = 0;

 private:
  struct Target {
    GLuint fbo = 0, tex = 0;
    int w = 0, h = 0;
  };
  bool MakeTarget(Target& t, int w, int h, GLenum internal, GLenum format, GLenum type, GLuint depthTex);
  void FreeTarget(Target& t);
  void FreeAll();
  void Draw(Target* into);
  void Bind(int unit, GLuint tex);
  void Warn(const std::string& what);

  Log& log_;
  bool ok_ = false;
  GlProgram occlusion_, occlusionBlur_, bright_, down_, up_;
  // The last step up for each set of flares (1) and occlusion smoothed into
  // alpha (2), built when first asked for.
  std::map<int, std::unique_ptr<GlProgram>> glow_;
  GlProgram* Glow(int variant);
  // The composite pass for each set of effects, built when first asked for.
  // Keyed by effect bits and blur taps.
  std::map<int, std::unique_ptr<GlProgram>> composite_;
  GlProgram* Composite(int variant, int blurTaps = 2);
  GLuint vao_ = 0;
  int w_ = 0, h_ = 0;
  GLuint depthTex_ = 0;
  Target scene_, ao_, aoBlur_;
  Target glowT_;  // bloom and flares, ready to add
  static constexpr int kBloomLevels = 5;
  Target bloom_[kBloomLevels];
  // What the driver gave us at this size; a refused target stays refused.
  bool haveScene_ = false, haveOcclusion_ = false, haveBloom_ = false;
  bool madeFor_ = false;
  std::set<std::string> warned_;
  PostRequest active_;
  PostRan ran_;
};

}  // namespace bh::gl
