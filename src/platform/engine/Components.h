// The component kinds the behaviours touch, as plain state. Behaviours set it,
// tests read it, and the desktop renderer and audio backend draw and play it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Math.h"
#include "platform/engine/Behaviour.h"

namespace bh {

// ---- rendering ---------------------------------------------------------------

struct Texture {
  std::string name;
  int width = 0, height = 0;
  std::vector<Color32> pixels;  // row 0 is the bottom row
  bool nearestFilter = true;
  uint64_t version = 0;  // bumped when pixels change, so a GPU copy can refresh
};

struct Sprite {
  std::string name;
  std::shared_ptr<Texture> texture;
  Rect rect;  // in texture pixels; empty means the whole texture
  float pixelsPerUnit = 100.0f;
};

enum class MaterialKind { Opaque, Cutout, Transparent, Unlit };

struct Material {
  std::string name;
  std::shared_ptr<Texture> mainTexture;
  Color color = Color::white();
  MaterialKind kind = MaterialKind::Opaque;
  bool receivesShadows = false;
  bool fog = false;
  bool wireframe = false;  // drawn as the outline of its faces (the dig reticle)
  // Takes the light of the open sky and the carried lantern when the scene
  // gives them (RenderSettings::skyLight); the world's blocks do.
  bool skyLit = false;
};

class Mesh {
 public:
  std::string name;
  std::vector<Vector3> vertices;
  std::vector<int> triangles;  // three indices a triangle, clockwise seen from the front
  std::vector<Vector2> uv;
  std::vector<Color> colors;
  std::vector<Vector3> normals;
  Bounds bounds;
  uint64_t version = 0;  // bumped by every change so GPU buffers refresh only when rebuilt

  void Clear();
  void RecalculateBounds();
  // Per-vertex normals from the triangles: cross(b - a, c - a), averaged.
  void RecalculateNormals();
  void MarkChanged() { ++version; }
};

class MeshFilter : public Component {
 public:
  const char* KindName() const override { return "MeshFilter"; }
  std::shared_ptr<Mesh> mesh = std::make_shared<Mesh>();
};

class Renderer : public Component {
 public:
  const char* KindName() const override { return "Renderer"; }
  bool enabled = true;
  std::shared_ptr<Material> material = std::make_shared<Material>();
  bool castShadows = true;
  bool receiveShadows = true;
  // How much of the object is drawn, 0 to 1: a streamed chunk rises from 0
  // so it fades in instead of popping into view.
  float fade = 1.0f;
  // Drawn after the rest of the scene in a depth range of its own, in front
  // of everything, so nothing the camera stands against cuts it (the block
  // in the player's hand).
  bool overWorld = false;
};

class MeshRenderer : public Renderer {
 public:
  const char* KindName() const override { return "MeshRenderer"; }
};

// Simple solid shapes for objects that are not chunks (level boxes, models).
enum class PrimitiveShape { Cube, Sphere, Capsule, Cylinder, Plane, Quad };
void BuildPrimitive(Mesh& mesh, PrimitiveShape shape);

class Camera : public Component {
 public:
  const char* KindName() const override { return "Camera"; }
  // The first active camera marked main.
  static Camera* main();

  bool orthographic = false;
  float orthographicSize = 5.0f;  // half the view height in world units
  float fieldOfView = 60.0f;      // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  Color backgroundColor{0.49f, 0.68f, 0.92f, 1.0f};
  int depth = 0;
  bool isMain = true;  // tagged main camera

  float aspect() const;
  // Screen pixels (origin bottom left) plus a depth in world units in front of the camera.
  Vector3 ScreenToWorldPoint(Vector3 screen) const;
  Vector3 WorldToScreenPoint(Vector3 world) const;
  Ray ScreenPointToRay(Vector3 screen) const;
  Ray ViewportPointToRay(Vector3 viewport) const;
};

enum class LightShadows { None, Hard, Soft };

class Light : public Component {
 public:
  const char* KindName() const override { return "Light"; }
  bool directional = true;
  Color color = Color::white();
  float intensity = 1.0f;
  LightShadows shadows = LightShadows::None;
  // How the sun's shadow map is read, as scene content. The bias keeps a face
  // from shadowing itself (acne) while staying far below a block's size, so a
  // shadow still starts at the foot of what casts it.
  float shadowBias = 0.02f;       // metres, plus as much again per unit of slope
  float shadowNormalBias = 1.5f;  // shadow texels along the face normal
  float shadowSoftness = 1.25f;   // texels between the filter taps of a soft edge
};

// How open each column of a block world is to the sky, for light that
// reaches only where nothing solid stands above. Per column (x, z), four
// heights: the lowest cell open to the sky in the column itself, and the
// lowest such cell among the columns within 1, 2 and 3 cells around it,
// so light spreads a few cells sideways under overhangs and into cave
// mouths. A cell at height y takes skyShare[k] of the sky's light for the
// first k whose height is at or below y (SkyLightMap::kShare), and none below
// all four.
struct SkyLightMap {
  int width = 0, depth = 0;    // columns along x and along z
  std::vector<uint16_t> open;  // 4 per column, column (x, z) at (z * width + x) * 4
  uint64_t version = 0;        // bumped whenever the heights change
  static constexpr float kShare[4] = {1.0f, 0.62f, 0.36f, 0.17f};
};

// Scene-wide rendering switches.
struct RenderSettings {
  bool fog = false;
  Color fogColor{0.7f, 0.8f, 0.9f, 1.0f};
  float fogDensity = 0.01f;
  Color ambientLight{0.4f, 0.4f, 0.45f, 1.0f};
  // The sky behind the scene. Off: the camera's plain background colour.
  // On: a gradient from the horizon (the fog colour while fog is on, else the
  // camera's background) up to skyZenith, with slowly drifting clouds when
  // clouds is on, and the sun's disc in the main directional light's direction.
  bool skyGradient = false;
  Color skyZenith{0.23f, 0.43f, 0.80f, 1.0f};
  bool clouds = false;
  bool sunDisc = true;
  // HDR to screen while a camera effect is on: the scene is scaled by this
  // before the highlights are rolled off.
  float exposure = 1.0f;
  // The night sky's stars, 0 (none) to 1, and the light on the clouds.
  float stars = 0.0f;
  Color cloudLight = Color::white();
  // Fog on every material while fog is on, not only on those that ask for it.
  bool fogEveryMaterial = false;
  // Light of the open sky for sky-lit materials: where the map says a cell
  // is closed, the sun and the ambient light fade to caveLight of their
  // strength. Null: everything takes the full light, as without a map.
  std::shared_ptr<const SkyLightMap> skyLight;
  float caveLight = 0.07f;
  // A soft light carried by the player, seen only where it outshines the
  // sky: full at its position, gone at lanternRange.
  bool lantern = false;
  Vector3 lanternPosition;
  Color lanternColor{1.0f, 0.78f, 0.5f, 1.0f};
  float lanternRange = 11.0f;
};
RenderSettings& GetRenderSettings();

// A picture of the next frame drawn, asked for by the game (the screenshot
// key) and written as a PNG by the renderer, which then calls `done` with
// whether it worked and the path.
struct FrameCapture {
  std::string path;
  bool withInterface = true;  // false: the scene alone, before the interface is drawn over it
  std::function<void(bool ok, const std::string& path)> done;
};
// Waiting for the next frame; the renderer takes them. Without a renderer
// they wait for ever, so askers drop theirs when nothing draws.
std::vector<FrameCapture>& GetFrameCaptures();

// What each camera effect draws, as scene content; the defaults are the
// game's own look. A switch reads only the block of the effect it names.
struct BloomSettings {
  float threshold = 1.0f;        // brightness where the glow starts (1 is white)
  float intensity = 0.9f;        // glow added back onto the picture
  float radius = 1.0f;           // spread of the glow, 1 about a twentieth of the screen
  float flareIntensity = 0.35f;  // ghosts and halo through the screen centre; 0 turns them off
  float flareDispersal = 0.32f;  // spacing of the ghosts along that line
  float haloWidth = 0.42f;       // radius of the halo ring, in screen heights
};
struct MotionBlurSettings {
  float shutter = 0.5f;   // share of the frame's camera motion that smears
  float maxBlur = 0.06f;  // longest smear, in screen widths
  int samples = 4;        // taps along the smear
};
// Strong enough that the inner corners of blocks read at a glance, even on
// faces in sunlight, where only the ambient share is taken.
struct OcclusionSettings {
  float radius = 1.2f;     // metres around a point searched for occluders
  float intensity = 2.0f;  // strength: 1 leaves no ambient in a fully closed point, 2 already in a half-closed corner
  float bias = 0.05f;      // metres; keeps flat faces from occluding themselves
  int samples = 8;
};

// A camera post effect (bloom, motion blur, ambient occlusion): a named
// switch on the camera's object ("bloom", "motionBlur", "ambientOcclusion").
class CameraEffect : public Component {
 public:
  const char* KindName() const override { return "CameraEffect"; }
  std::string effectName;
  bool enabled = true;
  BloomSettings bloom;
  MotionBlurSettings motionBlur;
  OcclusionSettings occlusion;
};

// A burst of particles. The system moves its particles itself (the renderer
// only draws what LiveParticles gives) and ends when they have died, after
// which it reads not alive.
class ParticleSystem : public Behaviour {
 public:
  const char* KindName() const override { return "ParticleSystem"; }
  void Awake() override {
    if (playOnAwake) Play();
  }
  void Update() override;
  float duration = 1.0f;
  float startLifetime = 1.0f;
  bool loop = false;
  bool playOnAwake = true;
  int burstCount = 20;
  float startSpeed = 2.0f;
  float gravityModifier = 1.0f;
  float startSize = 0.1f;

  void Play();
  void Stop();
  // Advanced every frame by Update.
  void Simulate(float dt);
  bool IsAlive() const;
  bool isEmitting() const { return emitting_; }
  bool isPlaying() const { return playing_; }
  float elapsed() const { return elapsed_; }

  // One particle where it is now, in world space. tile: the lower-left
  // corner (0 or 0.5 on each axis) of the quarter of the texture it shows.
  struct Particle {
    Vector3 position;
    float size = 0;
    Vector2 tile;
  };
  // The particles alive at the system's time. Every particle of a burst
  // leaves its origin at once, in a direction and at a speed drawn from the
  // burst's own seed (its position and count), so two bursts side by side
  // differ and the same burst is the same on every run; it falls with
  // gravity, shrinks away over the last fifth of its life and dies at its
  // end. A looping system spreads its particles evenly over one lifetime.
  void LiveParticles(std::vector<Particle>& out) const;

 private:
  bool playing_ = false;
  bool emitting_ = false;
  bool started_ = false;
  float elapsed_ = 0;
  float emitEnd_ = 0;  // when emission ended (duration reached or Stop)
};

// ---- audio -----------------------------------------------------------------

struct AudioClip {
  std::string name;
  int frequency = 44100;
  int channels = 1;
  std::vector<int16_t> samples;  // interleaved
  float length() const { return frequency > 0 ? float(samples.size() / std::max(channels, 1)) / frequency : 0.0f; }
  float lengthOverride = -1;  // clips without samples (tests) may set a length
  float Length() const { return lengthOverride >= 0 ? lengthOverride : length(); }
  // A clip made by code can be made when it is first played instead of
  // before the first frame: this fills `samples` (and may set `frequency`
  // and `channels`) and is run once, on the main thread, by EnsureSamples.
  std::function<void(AudioClip&)> synthesise;
  void EnsureSamples() {
    if (!synthesise) return;
    auto make = std::move(synthesise);
    synthesise = nullptr;
    make(*this);
  }
};

class AudioSource : public Behaviour {
 public:
  const char* KindName() const override { return "AudioSource"; }
  void Awake() override {
    if (playOnAwake) Play();
  }
  void Update() override;
  std::shared_ptr<AudioClip> clip;
  float volume = 1.0f;
  float pitch = 1.0f;
  bool loop = false;
  bool bypassReverbZones = false;
  bool playOnAwake = false;
  bool mute = false;
  // Music follows the player's music volume; every other source is an effect.
  bool music = false;
  // A sound in the world: heard from where its object stands, relative to
  // the main camera (louder near, panned to its side). Otherwise it plays
  // straight into both ears, as interface sounds and music do.
  bool spatial = false;
  float minDistance = 4.0f;   // full volume up to here
  float maxDistance = 60.0f;  // no quieter beyond here

  void Play();
  void PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale = 1.0f);
  void Pause();
  void UnPause();
  void Stop();
  // Moves the playing clip to `seconds` in (wrapped round a looping clip).
  void Seek(float seconds);
  bool isPlaying() const;
  float time() const { return position_; }

  // Advanced every frame; backends mirror the commands.
  void Advance(float dt);
  struct Command {
    enum class Kind { Play, PlayOneShot, Pause, UnPause, Stop, Seek } kind;
    std::shared_ptr<AudioClip> clip;
    float volume;
    float pitch;
    float seconds = 0;  // Seek: where to
  };
  std::vector<Command> TakeCommands() { return std::exchange(commands_, {}); }
  int playCount() const { return playCount_; }
  int oneShotCount() const { return oneShotCount_; }

 private:
  std::vector<Command> commands_;
  bool playing_ = false;
  bool paused_ = false;
  float position_ = 0;
  struct OneShot {
    float remaining;
  };
  std::vector<OneShot> oneShots_;
  int playCount_ = 0;
  int oneShotCount_ = 0;
};

// ---- user interface --------------------------------------------------------

// Where a widget sits on its canvas, in reference pixels: anchors in 0..1 of
// the parent rect, an offset and a size, pivot in 0..1.
class RectTransform : public Component {
 public:
  const char* KindName() const override { return "RectTransform"; }
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  // The offset from the anchors is the object's own local x and y: behaviours
  // that slide a widget through its transform (the hotbar's selection frame)
  // move what is laid out, drawn and hit, and the two can never disagree.
  Vector2 anchoredPosition() const;
  void SetAnchoredPosition(Vector2 p);
  Vector2 sizeDelta{100, 30};
  Vector2 pivot{0.5f, 0.5f};
  // The rect in screen pixels (origin bottom left), through the canvas scale.
  Rect ScreenRect() const;
};

class Canvas : public Component {
 public:
  const char* KindName() const override { return "Canvas"; }
  int sortingOrder = 0;
};

class CanvasScaler : public Component {
 public:
  const char* KindName() const override { return "CanvasScaler"; }
  float scaleFactor = 1.0f;
};

enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};

class Text : public Component {
 public:
  const char* KindName() const override { return "Text"; }
  std::string text;
  Color color = Color::white();
  int fontSize = 24;
  TextAnchor alignment = TextAnchor::MiddleCenter;
  bool enabled = true;
};

class Image : public Component {
 public:
  const char* KindName() const override { return "Image"; }
  std::shared_ptr<Sprite> sprite;
  Color color = Color::white();
  bool enabled = true;
  bool raycastTarget = true;
};

class SpriteRenderer : public Component {
 public:
  const char* KindName() const override { return "SpriteRenderer"; }
  std::shared_ptr<Sprite> sprite;
  Color color = Color::white();
  bool enabled = true;
  int sortingOrder = 0;
  // World-space bounds of the drawn sprite (flat in z).
  Bounds bounds() const;
};

class Button : public Component {
 public:
  const char* KindName() const override { return "Button"; }
  std::function<void()> onClick;
  bool interactable = true;
  void Click() {
    if (interactable && onClick) onClick();
  }
};

}  // namespace bh
