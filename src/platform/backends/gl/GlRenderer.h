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
  // Made, and its programs built, the first time a camera asks for an
  // effect (or this is called): most screens have none.
  GlPostChain& postChain();

  int shadowMapSize = 2048;
  // Benchmarks only: everything but the draw calls themselves, to time the
  // renderer's own share of a frame apart from the driver's.
  bool skipDrawCalls = false;
  float shadowDistance = 80.0f;  // metres across the square around the eye that casts and takes sun shadows

 private:
  struct Item {
    Mat4 model;
    GpuMesh* gpu;
    Mesh* mesh;
    Material* material;
    Renderer* renderer;
    Vector3 center, extents;
    float sortKey;
  };
  // A local pose as raw bits: an unchanged transform compares equal, and any
  // write that changes a bit (even -0 for 0) counts as a move.
  struct Pose {
    float v[10];
    static Pose Of(const Transform& t);
    bool operator==(const Pose& o) const;
  };
  // One transform on the parent chain of something drawn, listed parents
  // first: each frame every one is compared once, and a move reaches all
  // below it through `moved`, so siblings under one parent (the chunks
  // under the world) share its check.
  struct Link {
    const Transform* transform;
    std::weak_ptr<const int> life;
    int parent;  // index in links_, -1 at the top
    Pose pose;
    bool fresh;  // not seen last frame: counts as moved once
    bool moved;
  };
  // What a drawn object was last frame, so an unchanged one costs a few
  // compares: its components (with their lives), the mesh and its version,
  // and its transform's place in links_.
  struct Tracked {
    GameObject* object = nullptr;
    MeshFilter* filter = nullptr;
    Renderer* renderer = nullptr;
    std::weak_ptr<const int> filterLife, rendererLife;
    std::weak_ptr<Mesh> mesh;
    uint64_t meshVersion = ~uint64_t(0);
    int link = -1;
    Item item{};
    bool drawn = false;
    bool placed = false;  // item's matrix and bounds are for the pose of the last frame it was drawn
  };
  // Pointer to index for a rescan: open addressing in one array that is
  // kept between rescans, so looking hundreds of objects up allocates
  // nothing. Holds at most half its slots.
  class PointerIndex {
   public:
    void Reset(size_t count);  // empty, with room for count keys before it grows
    void Put(const void* key, int value);
    int Get(const void* key) const;  // -1 when absent

   private:
    struct Slot {
      const void* key = nullptr;
      int value = -1;
    };
    size_t Home(const void* key) const;
    std::vector<Slot> slots_;
    size_t mask_ = 0, count_ = 0;
  };
  void Rescan(Engine& engine);
  void Refresh(Tracked& t);
  struct LightInfo {
    bool present = false;
    Vector3 toLight{0, 1, 0};
    Vector3 color{1, 1, 1};
    LightShadows shadows = LightShadows::None;
    Quaternion rotation;
    float shadowBias = 0, shadowNormalBias = 0, shadowSoftness = 1;
  };
  void Collect(Engine& engine);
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
  // The draw list, in material order: pointers into tracked_, rebuilt only
  // when what is drawn or its order changed.
  std::vector<const Item*> items_;
  std::vector<const Item*> visible_, solid_, blended_, casters_;
  std::vector<Tracked> tracked_;
  std::vector<Link> links_;
  // The rescan's own: the lists before it, and where things were in them.
  std::vector<Tracked> trackedBefore_;
  std::vector<Link> linksBefore_;
  PointerIndex oldByObject_, oldLinkOf_, linkOf_;
  uint64_t trackedStructure_ = ~uint64_t(0);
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
