/*
 * Runs the moving, collectable and locking parts of a course, each from its own clock, countdown
 * or poll. A platform's place is computed from its clock rather than summed up, and its last step
 * is kept for whoever stands on it. Crates do not report to the door lock: it counts those still
 * present every frame and swaps the gate for the doorway when none is left.
 */
#include "content/behaviours/LevelPieces.h"

#include <algorithm>
#include <cmath>

#include "content/behaviours/CampaignAudio.h"

namespace bh::content {

// ---- MovingPlatform ------------------------------------------------------------

void MovingPlatform::Start() {
  clock_ = phase;
  transform().SetPosition(PositionAt(clock_));
}

// With the defaults a cycle lasts 8 seconds. At t = 2.5 the platform is 1.5 seconds into the way
// out, so halfway; at 6.5 it is halfway back, and 10.5 wraps to 2.5.
Vector3 MovingPlatform::PositionAt(float t) const {
  const float cycle = CycleSeconds();
  if (cycle <= 0) return from;
  t = std::fmod(t, cycle);
  // fmod keeps the sign, so a negative phase such as -1 becomes 7 in a cycle of 8.
  if (t < 0) t += cycle;
  // Wait at `from`, travel, wait at `to`, travel back; eased at both ends.
  auto ease = [](float k) { return k * k * (3 - 2 * k); };
  if (t < waitSeconds) return from;
  t -= waitSeconds;
  if (t < travelSeconds) return Vector3::Lerp(from, to, ease(t / travelSeconds));
  t -= travelSeconds;
  if (t < waitSeconds) return to;
  t -= waitSeconds;
  return Vector3::Lerp(to, from, ease(std::min(1.0f, t / travelSeconds)));
}

void MovingPlatform::FixedUpdate() {
  const Vector3 before = transform().position();
  clock_ += Time::deltaTime();
  transform().SetPosition(PositionAt(clock_));
  // Zero during a wait, so a rider is carried only while the platform travels.
  lastStep = transform().position() - before;
}

MovingPlatform* MovingPlatform::Under(Vector3 feet) {
  for (MovingPlatform* p : Engine::Current().FindObjectsOfType<MovingPlatform>()) {
    auto* box = p->gameObject().GetComponent<BoxCollider>();
    if (!box) continue;
    Bounds b = box->bounds();
    // Feet up to 0.3 past an edge still count, since a body can stand there with its centre
    // outside the box. The first platform that fits is returned.
    if (feet.x >= b.min().x - 0.3f && feet.x <= b.max().x + 0.3f && feet.z >= b.min().z - 0.3f &&
        feet.z <= b.max().z + 0.3f && std::fabs(feet.y - b.max().y) < 0.25f)
      return p;
  }
  return nullptr;
}

// ---- Lifetime --------------------------------------------------------------------

void Lifetime::Update() {
  seconds -= Time::deltaTime();
  if (seconds <= 0) Engine::Current().Destroy(gameObject());
}

// ---- Pickup ----------------------------------------------------------------------

void Pickup::Start() {
  // Settle on whatever floor lies below (drops are thrown out of a crate);
  // over a pit it stays where it appeared.
  RaycastHit hit;
  Vector3 p = transform().position();
  // The ray starts 0.5 above the object, so a floor level with it is still found, and reaches 3.5
  // below it.
  if (Physics::Raycast(p + Vector3{0, 0.5f, 0}, Vector3::down(), hit, 4.0f)) p.y = hit.point.y + 0.45f;
  baseY_ = p.y;
  transform().SetPosition(p);
}

void Pickup::Update() {
  clock_ += Time::deltaTime();
  Vector3 p = transform().position();
  // The bob is added to the fixed baseY_; adding it to the current height would build up from
  // frame to frame.
  p.y = baseY_ + 0.12f * std::sin(clock_ * 3.0f);
  transform().SetPosition(p);
  transform().SetEulerAngles({0, clock_ * 120.0f, 0});
}

void Pickup::OnTriggerEnter(Collider& other) {
  if (taken || !other.gameObject().CompareTag("Player")) return;
  taken = true;
  PreferenceStore& prefs = Engine::Current().prefs();
  // Summed in 64 bits and capped: 2147483645 plus 5 stays at 2147483647 instead of overflowing to
  // a negative balance.
  const long long sum = (long long)prefs.GetInt("MONEY", 0) + gold;
  prefs.SetInt("MONEY", int(std::min<long long>(sum, 2147483647LL)));
  prefs.Save();
  CampaignAudio::Play("pickup");
  Engine::Current().Destroy(gameObject());
}

// ---- DoorLock --------------------------------------------------------------------

int DoorLock::CratesLeft() const {
  int n = 0;
  // A smashed crate can still exist after its removal was requested, so it counts as gone from
  // that moment.
  for (const Ref<GameObject>& c : crates)
    if (c && !c->destroyRequested()) ++n;
  return n;
}

void DoorLock::Start() {
  open = false;
  if (doorway) doorway->SetActive(false);
  if (gate) gate->SetActive(true);
  // Sets the label at once, and opens the door here when the level has no crates.
  Update();
}

void DoorLock::Update() {
  const int left = CratesLeft();
  const int total = int(crates.size());
  if (!open && left == 0) {
    open = true;
    if (gate) gate->SetActive(false);
    if (doorway) doorway->SetActive(true);
    CampaignAudio::Play("door");
  }
  if (label)
    label->text = open ? "Door open - go!" : "Crates " + std::to_string(total - left) + " / " + std::to_string(total);
}

}  // namespace bh::content
