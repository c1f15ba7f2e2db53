// Draws the engine's scene state each frame with OpenGL 3.3 core (shaders kept
// to what OpenGL ES 3.0 also runs): meshes with their materials (opaque,
// cut-out, transparent, unlit, wireframe), the sun's shadow map where a
// light asks for shadows, fog, the sky with its sun, world-space sprites,
// particle bursts, the main camera's effects (GlPostChain), then the interface
// canvases on top. Needs a current GL context when made and used.
#pragma once

#include <epoxy/gl.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/backends/gl/GlFont.h"
#include "platform/backends/gl/GlMath.h"
#include "platform/backends/gl/GlMeshCache.h"
#include "platform/backends/gl/GlPostChain.h"
#include "platform/backends/gl/GlProgram.h"
#include "platform/backends/gl/GlTextureCache.h"
#include "platform/engine/DrawList.h"
#include "platform/engine/Engine.h"

namespace bh::gl {

struct FrameStats {
  int drawCalls = 0;
  int meshesDrawn = 0;
  int meshesCulled = 0;
  int shadowDraws = 0;
  bool shadowMapRendered = false;  // false when the sun and view kept still and the last map served
  int particlesDrawn = 0;
  int uiQuads = 0;
  bool shadowPass = false;
};

class GlRenderer : public FrameListener {
 public:
  explicit GlRenderer(Log& log);
  ~GlRenderer() override;
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  bool ok() const { return ok_; }
  void OnFrameEnd(Engine& engine) override { Render(engine); }
  void Render(Engine& engine);

  // The frame just drawn, bottom row first, as the engine's textures are.
  std::vector<Color32> ReadPixels(int& width, int& height) const;
  // Writes the frame just drawn as a PNG; false (and a log line) on failure.
  bool SaveScreenshot(const std::string& path) const;

  const FrameStats& stats() const { return stats_; }
  GlMeshCache& meshCache() { return meshes_; }
  GlFont& font() { return *font_; }
  // Made, and its programs built, the first time a camera asks for an
  // effect (or this is called): most screens have none.
  GlPostChain& postChain();

  int shadowMapSize = 2048;
  // Benchmarks only: everything but the draw calls themselves, to time the
  // renderer's own share of a frame apart from the driver's.
  bool skipDrawCalls = false;
  float shadowDistance = 80.0f;  // metres across the square around the eye that casts and takes sun shadows

 private:
  using Item = render::DrawItem;
  // Meshes reach the GPU through the cache; the draw list holds the
  // cache's GpuMesh for each item.
  class Uploader : public render::MeshUploader {
   public:
    explicit Uploader(GlMeshCache& cache) : cache_(cache) {}
    void* Upload(const std::shared_ptr<Mesh>& mesh) override;

   private:
    GlMeshCache& cache_;
  };
  static GpuMesh& Gpu(const Item& it) { return *static_cast<GpuMesh*>(it.gpu); }
  struct LightInfo {
    bool present = false;
    Vector3 toLight{0, 1, 0};
    Vector3 color{1, 1, 1};
    LightShadows shadows = LightShadows::None;
    Quaternion rotation;
    float shadowBias = 0, shadowNormalBias = 0, shadowSoftness = 1;
  };
  LightInfo FindLight(Engine& engine) const;
  void ShadowPass(const LightInfo& light, Vector3 focus);
  void DrawCamera(Engine& engine, Camera& cam, bool first, const LightInfo& light);
  void DrawItem(const Item& it, bool lines);
  void SetWorldFade(float fade);
  void SetFrontFace(GLenum mode);
  void SetMaterial(const Material& m, bool lambert, const LightInfo& light, bool receive);
  void DrawSpritesAndParticles(Engine& engine, const Camera& cam);
  void DrawDynamic(const std::vector<Vertex>& verts, GLuint texture, bool blend);
  void DrawUi(Engine& engine);
  void DrawSky(const Camera& cam, const Mat4& proj, const LightInfo& light, float time);
  void EnsureShadowMap();
  // The sky light map of the render settings on its texture unit (2), sent
  // again only when the map or its version changed; false without one.
  bool BindSkyLight(const RenderSettings& rs);
  // Pictures asked for this frame (GetFrameCaptures), with or without the
  // interface drawn over the scene.
  void TakeCaptures(bool withInterface);
  PostRequest EffectsOf(const Camera& cam) const;
  void BlendOn() const;

  Log& log_;
  bool ok_ = false;
  GlProgram world_, shadow_, ui_, sky_;
  // The last front face and world fade set in the camera pass being drawn.
  GLenum frontFace_ = 0;
  bool worldFadeKnown_ = false;
  float worldFadeValue_ = 0;
  GlMeshCache meshes_;
  std::unique_ptr<GlPostChain> post_;
  std::unique_ptr<GlTextureCache> textures_;
  std::unique_ptr<GlFont> font_;
  GLuint dynVao_ = 0, dynVbo_ = 0, uiVao_ = 0, uiVbo_ = 0, skyVao_ = 0;
  GLuint shadowFbo_ = 0, shadowTex_ = 0;
  GLuint skyTex_ = 0;
  std::shared_ptr<const SkyLightMap> skyMap_;
  uint64_t skyVersion_ = 0;
  int skyWidth_ = 0, skyDepth_ = 0;
  bool skyBound_ = false;
  int shadowTexSize_ = 0;
  Mat4 lightViewProj_;
  bool shadowReady_ = false;
  // What the shadow map was last drawn for; while it holds, the map is reused.
  struct ShadowKey {
    float x = 0, y = 0, z = 0;
    Vector3 forward, right;  // the sun's axes
    uint64_t casters = 0;
    int size = 0;
    float distance = 0;
    bool valid = false;
  } shadowKey_;
  float shadowNormalOffset_ = 0, shadowDepthBias_ = 0;
  GLuint sceneFbo_ = 0;     // where the scene of the camera being drawn goes
  bool sceneCode_ = false;  // drawing into the effects' target: solid colours go coded
  Mat4 proj_;
  // The main camera's last view-projection, for motion blur.
  const Camera* prevCamera_ = nullptr;
  Mat4 prevViewProj_;
  bool prevValid_ = false;
  Mat4 viewProj_;
  Vector3 cameraPos_;
  Uploader uploader_{meshes_};
  render::DrawList drawList_{uploader_};
  // A camera's share of the draw list, kept so a frame allocates nothing.
  std::vector<const Item*> visible_, solid_, blended_, casters_, overWorld_;
  std::vector<Vertex> dyn_;
  std::vector<ParticleSystem::Particle> particles_;
  std::vector<UiVertex> uiVerts_;
  struct UiBatch {
    GLuint tex;
    bool glyphs;
    size_t first, count;
  };
  // Kept between frames so a frame allocates nothing.
  std::vector<UiBatch> uiBatches_;
  std::vector<Camera*> cameras_;
  std::vector<SpriteRenderer*> sprites_;
  FrameStats stats_;
  long frames_ = 0;
  int width_ = 0, height_ = 0;
};

}  // namespace bh::gl
