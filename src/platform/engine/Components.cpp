/*
 * Holds the working parts of several engine components: mesh building, conversion between screen
 * and world, particle and sound timing, and interface layout. Screen size and frame time come from
 * the engine that owns the object. Particle systems and audio sources keep clocks that their
 * Update moves on; particles are computed from that clock on request, while sound calls also queue
 * commands carrying the settings of the moment. Meshes are filled first and have their normals and
 * bounds derived afterwards.
 */
#include "platform/engine/Components.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Engine.h"

namespace bh {

// ---- Mesh --------------------------------------------------------------------

void Mesh::Clear() {
  vertices.clear();
  triangles.clear();
  uv.clear();
  colors.clear();
  normals.clear();
  bounds = Bounds();
  MarkChanged();
}

void Mesh::RecalculateBounds() {
  if (vertices.empty()) {
    bounds = Bounds();
    return;
  }
  // Starting from the first vertex and not from zero keeps a mesh far from the origin from getting
  // a box stretched to reach it.
  Vector3 mn = vertices[0], mx = vertices[0];
  for (const Vector3& v : vertices) {
    mn = {std::min(mn.x, v.x), std::min(mn.y, v.y), std::min(mn.z, v.z)};
    mx = {std::max(mx.x, v.x), std::max(mx.y, v.y), std::max(mx.z, v.z)};
  }
  bounds = Bounds::FromMinMax(mn, mx);
  MarkChanged();
}

void Mesh::RecalculateNormals() {
  normals.assign(vertices.size(), Vector3{});
  // Indices left over after the last full triple are ignored: 8 indices give two triangles.
  // Triangles that name a missing vertex are skipped below.
  for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
    int a = triangles[t], b = triangles[t + 1], c = triangles[t + 2];
    if (a < 0 || b < 0 || c < 0 || size_t(a) >= vertices.size() || size_t(b) >= vertices.size() ||
        size_t(c) >= vertices.size())
      continue;
    // The cross product is left at its full length, twice the triangle's area, so larger triangles
    // weigh more at a shared vertex. Only the finished sums are normalized.
    Vector3 n = Vector3::Cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
    normals[a] += n;
    normals[b] += n;
    normals[c] += n;
  }
  for (auto& n : normals) n = n.normalized();
  MarkChanged();
}

namespace {
void AddQuad(Mesh& m, Vector3 a, Vector3 b, Vector3 c, Vector3 d) {
  // a b c d go clockwise seen from the front.
  int base = static_cast<int>(m.vertices.size());
  // base was taken before this insert, so the indices refer to the new corners: with 4 vertices
  // present, the next quad uses 4 5 6 and 4 6 7. Quads share no vertices, which keeps the normals
  // of a cube's faces flat.
  m.vertices.insert(m.vertices.end(), {a, b, c, d});
  m.uv.insert(m.uv.end(), {Vector2{0, 0}, Vector2{0, 1}, Vector2{1, 1}, Vector2{1, 0}});
  m.triangles.insert(m.triangles.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}
}  // namespace

void BuildPrimitive(Mesh& m, PrimitiveShape shape) {
  m.Clear();
  const float h = 0.5f;
  switch (shape) {
    case PrimitiveShape::Quad:
      AddQuad(m, {-h, -h, 0}, {-h, h, 0}, {h, h, 0}, {h, -h, 0});
      break;
    case PrimitiveShape::Plane:
      // Ten units square and facing up: the edges (0, 0, 10) and (10, 0, 10) have a cross product
      // along +y.
      AddQuad(m, {-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5});
      break;
    case PrimitiveShape::Cube:
    default: {
      // Every face seen from outside: front (-z), back (+z), left, right, top, bottom.
      AddQuad(m, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {h, -h, -h});
      AddQuad(m, {h, -h, h}, {h, h, h}, {-h, h, h}, {-h, -h, h});
      AddQuad(m, {-h, -h, h}, {-h, h, h}, {-h, h, -h}, {-h, -h, -h});
      AddQuad(m, {h, -h, -h}, {h, h, -h}, {h, h, h}, {h, -h, h});
      AddQuad(m, {-h, h, -h}, {-h, h, h}, {h, h, h}, {h, h, -h});
      AddQuad(m, {-h, -h, h}, {-h, -h, -h}, {h, -h, -h}, {h, -h, h});
      if (shape != PrimitiveShape::Cube) {
        // Rounded shapes are drawn as their bounding box scaled by the object;
        // the renderer may refine them. Mark the intent in the name.
        m.name = shape == PrimitiveShape::Sphere ? "Sphere" : shape == PrimitiveShape::Capsule ? "Capsule" : "Cylinder";
      }
      break;
    }
  }
  // Clear leaves the name alone, so a name set earlier survives here; only the rounded shapes
  // overwrite it.
  if (m.name.empty())
    m.name = shape == PrimitiveShape::Cube ? "Cube" : shape == PrimitiveShape::Quad ? "Quad" : "Plane";
  // These steps read the finished vertex and triangle lists, so they must follow every AddQuad.
  m.colors.assign(m.vertices.size(), Color::white());
  m.RecalculateNormals();
  m.RecalculateBounds();
}

// ---- Camera ------------------------------------------------------------------

Camera* Camera::main() {
  if (!Engine::HasCurrent()) return nullptr;
  for (Camera* c : Engine::Current().FindObjectsOfType<Camera>())
    if (c->isMain) return c;
  return nullptr;
}

float Camera::aspect() const {
  const Screen& s = gameObject().engine().screen;
  // A screen without height counts as square, which avoids a division by zero.
  return s.height > 0 ? float(s.width) / float(s.height) : 1.0f;
}

namespace {
// Camera-space direction (perspective) or offset (orthographic) of a screen point.
Vector3 ScreenToCameraSpace(const Camera& cam, Vector3 screen) {
  const Screen& s = cam.gameObject().engine().screen;
  // Pixels become -1 to 1 across the screen: x = 600 on a width of 800 gives 0.5. A screen without
  // size maps to the centre.
  float nx = s.width > 0 ? 2.0f * screen.x / float(s.width) - 1.0f : 0.0f;
  float ny = s.height > 0 ? 2.0f * screen.y / float(s.height) - 1.0f : 0.0f;
  if (cam.orthographic) return {nx * cam.orthographicSize * cam.aspect(), ny * cam.orthographicSize, screen.z};
  // t is half the view's height at depth 1, so 90 degrees gives t = 1. Scaling by screen.z then
  // puts the point at that depth, and a depth of 0 collapses onto the camera.
  float t = std::tan(cam.fieldOfView * 0.5f * Mathf::Deg2Rad);
  return Vector3{nx * t * cam.aspect(), ny * t, 1.0f} * screen.z;
}
}  // namespace

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
  const Transform& t = transform();
  return t.position() + t.rotation() * ScreenToCameraSpace(*this, screen);
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
  const Transform& t = transform();
  // Takes off the camera's position first and its rotation second, the reverse of
  // ScreenToWorldPoint.
  Vector3 local = t.rotation().Inverse() * (world - t.position());
  const Screen& s = gameObject().engine().screen;
  float nx, ny;
  if (orthographic) {
    nx = local.x / (orthographicSize * aspect());
    ny = local.y / orthographicSize;
  } else {
    float tn = std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad);
    // Keeps the division finite for points level with the camera. Negative depths pass through and
    // mirror x and y, so callers must look at the sign of the returned z, which is the unadjusted
    // depth.
    float z = std::fabs(local.z) < 1e-6f ? 1e-6f : local.z;
    nx = local.x / (z * tn * aspect());
    ny = local.y / (z * tn);
  }
  return {(nx + 1.0f) * 0.5f * float(s.width), (ny + 1.0f) * 0.5f * float(s.height), local.z};
}

Ray Camera::ScreenPointToRay(Vector3 screen) const {
  const Transform& t = transform();
  if (orthographic) {
    // Orthographic rays all run along the camera's forward direction and differ only in where they
    // start on the near plane.
    Vector3 p = ScreenToCameraSpace(*this, {screen.x, screen.y, nearClipPlane});
    return Ray(t.position() + t.rotation() * p, t.forward());
  }
  // d has a depth of exactly 1, so d * nearClipPlane lies on the near plane. The z passed in by
  // the caller is not used.
  Vector3 d = ScreenToCameraSpace(*this, {screen.x, screen.y, 1.0f});
  return Ray(t.position() + t.rotation() * (d * nearClipPlane), t.rotation() * d);
}

Ray Camera::ViewportPointToRay(Vector3 vp) const {
  const Screen& s = gameObject().engine().screen;
  return ScreenPointToRay({vp.x * float(s.width), vp.y * float(s.height), vp.z});
}

RenderSettings& GetRenderSettings() {
  static RenderSettings settings;
  return settings;
}

std::vector<FrameCapture>& GetFrameCaptures() {
  static std::vector<FrameCapture> captures;
  return captures;
}

// ---- ParticleSystem --------------------------------------------------------------

void ParticleSystem::Play() {
  playing_ = true;
  emitting_ = true;
  started_ = true;
  // emitEnd_ needs no reset, as it is read only once emission has ended.
  elapsed_ = 0;
}

void ParticleSystem::Stop() {
  // Particles already out live on; the system dies one lifetime after the
  // stop. The loop setting stays as the scene gave it, so a replay loops.
  if (!emitting_) return;
  emitting_ = false;
  // Stopped at 2 s with a lifetime of 1.5 s, the system goes on playing until 3.5 s.
  emitEnd_ = elapsed_;
}

void ParticleSystem::Update() { Simulate(gameObject().engine().deltaTime()); }

void ParticleSystem::Simulate(float dt) {
  if (!playing_) return;
  elapsed_ += dt;
  if (emitting_ && !loop && elapsed_ >= duration) {
    emitting_ = false;
    // Uses duration and not elapsed_, so a long frame does not extend the system's life: with
    // duration 1 and lifetime 0.5, one step to 1.7 ends emission and playback together.
    emitEnd_ = duration;
  }
  if (!emitting_ && elapsed_ >= emitEnd_ + startLifetime) playing_ = false;
}

bool ParticleSystem::IsAlive() const { return playing_ && (emitting_ || elapsed_ < emitEnd_ + startLifetime); }

namespace {
uint32_t MixBits(uint32_t h) {
  // Unsigned arithmetic wraps by definition, and the mixing relies on it.
  h ^= h >> 16;
  h *= 0x7feb352dU;
  h ^= h >> 15;
  h *= 0x846ca68bU;
  h ^= h >> 16;
  return h;
}
float Rand01(uint32_t& s) {
  s = MixBits(s + 0x9e3779b9U);
  // 24 bits fit a float exactly, so the result stays below 1.
  return float(s & 0xffffff) / float(0x1000000);
}
}  // namespace

void ParticleSystem::LiveParticles(std::vector<Particle>& out) const {
  out.clear();
  if (!playing_) return;
  const Vector3 origin = transform().position();
  // Nothing is stored per particle. The seed comes from the position in sixteenths of a unit and
  // the burst size, so repeated calls at the same place rebuild the same particles at their
  // current age.
  const uint32_t seed =
      MixBits(uint32_t(std::lround(origin.x * 16)) * 73856093u ^ uint32_t(std::lround(origin.y * 16)) * 19349663u ^
              uint32_t(std::lround(origin.z * 16)) * 83492791u ^ uint32_t(burstCount));
  // The floor keeps a zero lifetime out of the divisions and fmod below.
  const float life = std::max(startLifetime, 1e-3f);
  for (int i = 0; i < burstCount; ++i) {
    uint32_t s = seed + uint32_t(i) * 2654435761u;
    // Braced values are evaluated left to right, so the draws have a fixed order; adding or moving
    // one changes every later value of the particle. y is at least 0.4, so particles start
    // upwards.
    Vector3 dir{Rand01(s) * 2 - 1, Rand01(s) * 0.8f + 0.4f, Rand01(s) * 2 - 1};
    float speed = startSpeed * (0.5f + 0.5f * Rand01(s));
    float t = elapsed_;
    // Looping spreads the ages evenly: with life 2 and 4 particles, an elapsed time of 1.2 gives
    // ages 1.2, 1.7, 0.2 and 0.7. Without looping they all share one age, as a single burst.
    if (loop) t = std::fmod(t + life * float(i) / float(std::max(burstCount, 1)), life);
    if (t >= life) continue;
    Vector3 v = dir.normalized() * speed;
    Particle p;
    p.position = origin + v * t + Vector3{0, -9.81f * gravityModifier, 0} * (0.5f * t * t);
    // Full size until the last fifth of life, then shrinking to nothing: at 0.9 of a life of 1 the
    // factor is 0.5.
    p.size = startSize * (t > life * 0.8f ? (life - t) / (life * 0.2f) : 1.0f);
    float u0 = Rand01(s) < 0.5f ? 0.0f : 0.5f, v0 = Rand01(s) < 0.5f ? 0.0f : 0.5f;
    p.tile = {u0, v0};
    out.push_back(p);
  }
}

// ---- AudioSource ---------------------------------------------------------------

void AudioSource::Update() { Advance(gameObject().engine().deltaTime()); }

void AudioSource::Play() {
  // Without a clip nothing changes and no command is queued.
  if (!clip) return;
  clip->EnsureSamples();
  playing_ = true;
  paused_ = false;
  position_ = 0;
  ++playCount_;
  commands_.push_back({Command::Kind::Play, clip, volume, pitch});
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale) {
  if (!oneShot) return;
  oneShot->EnsureSamples();
  // A 2 s clip at pitch 2 lasts 1 s. The floor avoids dividing by a zero pitch. The time is fixed
  // here, so later pitch changes do not alter it and Advance subtracts plain dt.
  float p = std::max(std::fabs(pitch), 0.01f);
  oneShots_.push_back({oneShot->Length() / p});
  ++oneShotCount_;
  commands_.push_back({Command::Kind::PlayOneShot, oneShot, volume * volumeScale, pitch});
}

void AudioSource::Pause() {
  // Advance returns early while this is set, so the main clip and the one-shots both hold their
  // place.
  paused_ = true;
  commands_.push_back({Command::Kind::Pause, clip, volume, pitch});
}

void AudioSource::UnPause() {
  paused_ = false;
  commands_.push_back({Command::Kind::UnPause, clip, volume, pitch});
}

void AudioSource::Stop() {
  playing_ = false;
  paused_ = false;
  position_ = 0;
  oneShots_.clear();
  commands_.push_back({Command::Kind::Stop, clip, volume, pitch});
}

void AudioSource::Seek(float seconds) {
  if (!playing_ || !clip) return;
  const float len = clip->Length();
  // A looping clip wraps and others clamp: 23 s into a 10 s clip becomes 3 or 10. Negative times
  // become 0.
  position_ = loop && len > 0 ? std::fmod(std::max(0.0f, seconds), len) : std::clamp(seconds, 0.0f, len);
  commands_.push_back({Command::Kind::Seek, clip, volume, pitch, position_});
}

// A paused source reports false although playing_ stays set for UnPause to carry on from.
bool AudioSource::isPlaying() const { return !paused_ && (playing_ || !oneShots_.empty()); }

void AudioSource::Advance(float dt) {
  if (paused_) return;
  if (playing_ && clip) {
    // The sign of pitch is dropped, so the position moves forward even at a negative pitch.
    position_ += dt * std::fabs(pitch);
    float len = clip->Length();
    if (position_ >= len) {
      // fmod keeps the overshoot, so a loop does not lose time at the seam; the length test keeps
      // an empty clip from dividing by zero.
      if (loop && len > 0)
        position_ = std::fmod(position_, len);
      else
        playing_ = false;
    }
  }
  for (auto& s : oneShots_) s.remaining -= dt;
  oneShots_.erase(std::remove_if(oneShots_.begin(), oneShots_.end(), [](const OneShot& s) { return s.remaining <= 0; }),
                  oneShots_.end());
}

// ---- UI ----------------------------------------------------------------------

Vector2 RectTransform::anchoredPosition() const {
  const Vector3& lp = transform().localPosition;
  return {lp.x, lp.y};
}

void RectTransform::SetAnchoredPosition(Vector2 p) {
  Vector3& lp = transform().localPosition;
  // Only x and y belong to the layout, so the depth is kept.
  lp = {p.x, p.y, lp.z};
}

Rect RectTransform::ScreenRect() const {
  const Screen& s = gameObject().engine().screen;
  float scale = 1.0f;
  if (auto* scaler = gameObject().GetComponentInParent<CanvasScaler>()) scale = scaler->scaleFactor * s.interfaceScale;
  // The parent's rectangle is worked out recursively up the hierarchy; without a parent
  // RectTransform the whole screen is used.
  Rect parentRect{0, 0, float(s.width), float(s.height)};
  if (Transform* p = transform().parent())
    if (auto* prt = p->gameObject().GetComponent<RectTransform>()) parentRect = prt->ScreenRect();
  Vector2 amin{parentRect.x + anchorMin.x * parentRect.width, parentRect.y + anchorMin.y * parentRect.height};
  Vector2 amax{parentRect.x + anchorMax.x * parentRect.width, parentRect.y + anchorMax.y * parentRect.height};
  // sizeDelta adds to the gap between the anchors. With a parent 800 wide, both anchors at 0.5,
  // sizeDelta 100 and scale 2, the width is 200; an offset of 10 and pivot 0.5 then put the pivot
  // at 420 and the left edge at 320.
  Vector2 size{(amax.x - amin.x) + sizeDelta.x * scale, (amax.y - amin.y) + sizeDelta.y * scale};
  Vector2 offset = anchoredPosition();
  Vector2 pivotPos{amin.x + (amax.x - amin.x) * pivot.x + offset.x * scale,
                   amin.y + (amax.y - amin.y) * pivot.y + offset.y * scale};
  return {pivotPos.x - size.x * pivot.x, pivotPos.y - size.y * pivot.y, size.x, size.y};
}

Bounds SpriteRenderer::bounds() const {
  Vector3 p = transform().position();
  Vector3 sc = transform().lossyScale();
  float w = 1, h = 1;
  if (sprite) {
    // A sprite without a rectangle size takes the whole texture's, or 0 without a texture. 128
    // pixels at 100 per unit make 1.28 units before scaling.
    float pw = sprite->rect.width > 0 ? sprite->rect.width : float(sprite->texture ? sprite->texture->width : 0);
    float ph = sprite->rect.height > 0 ? sprite->rect.height : float(sprite->texture ? sprite->texture->height : 0);
    w = pw / sprite->pixelsPerUnit;
    h = ph / sprite->pixelsPerUnit;
  }
  // fabs keeps the size positive for sprites mirrored by a negative scale.
  return Bounds(p, {w * std::fabs(sc.x), h * std::fabs(sc.y), 0.0f});
}

}  // namespace bh
