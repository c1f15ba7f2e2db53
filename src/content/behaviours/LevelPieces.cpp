/*
 * Runs the moving and reacting parts of a course, with motion worked out from elapsed time that
 * the parts keep themselves. Player contact arrives in two ways: trigger events start plates,
 * pickups and flags, while crumbling tiles poll the motor's feet against the top of their
 * collider. LevelMotor pulls from here in its fixed step, taking lastStep from the platform
 * underfoot and the summed wind at its position. Checkpoints works the other way and writes into
 * the player's motor and health.
 */
#include "content/behaviours/LevelPieces.h"

#include <algorithm>
#include <cmath>

#include "content/behaviours/CampaignAudio.h"
#include "content/behaviours/LevelFeedback.h"
#include "content/behaviours/LevelMotor.h"

namespace bh::content {

// ---- MovingPlatform ------------------------------------------------------------

void MovingPlatform::Start() {
  clock_ = phase;
  transform().SetPosition(PositionAt(clock_));
}

// Folds any time, negative ones too, into one cycle and then peels off the phases in turn. With 3
// s of travel and 1 s of waiting the cycle is 8 s: t = 2.5 leaves 1.5 s of travel, which is
// halfway, and t = -1 becomes 7, which is 2 s into the way back.
Vector3 MovingPlatform::PositionAt(float t) const {
  const float cycle = CycleSeconds();
  // A cycle of zero length would make the fmod below yield NaN, so such a platform stays at its
  // start.
  if (cycle <= 0) return from;
  t = std::fmod(t, cycle);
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
  // Taken from the real change of position, so a rider who adds it moves exactly as far as the
  // platform did.
  lastStep = transform().position() - before;
  // The motor labours while the platform travels and idles at either end.
  if (motor) {
    const float speed = lastStep.magnitude() / std::max(Time::deltaTime(), 1e-4f);
    // Both values level off at 3 units per second: volume runs from 0.12 to 0.57 and pitch from
    // 0.85 to 1.10.
    motor->volume = 0.12f + 0.45f * std::min(1.0f, speed / 3.0f);
    motor->pitch = 0.85f + 0.25f * std::min(1.0f, speed / 3.0f);
  }
}

MovingPlatform* MovingPlatform::Under(Vector3 feet) {
  for (MovingPlatform* p : Engine::Current().FindObjectsOfType<MovingPlatform>()) {
    auto* box = p->gameObject().GetComponent<BoxCollider>();
    if (!box) continue;
    Bounds b = box->bounds();
    // The feet may overhang an edge by 0.3 and be up to 0.25 above or below the top. The first
    // platform that fits is returned.
    if (feet.x >= b.min().x - 0.3f && feet.x <= b.max().x + 0.3f && feet.z >= b.min().z - 0.3f &&
        feet.z <= b.max().z + 0.3f && std::fabs(feet.y - b.max().y) < 0.25f)
      return p;
  }
  return nullptr;
}

// ---- BulletFlight ----------------------------------------------------------------

void BulletFlight::Start() {
  if (auto* body = gameObject().GetComponent<Rigidbody>()) body->velocity = {};
  // The full scale must be stored before the Update call below, which multiplies by it to show the
  // shot small from the start.
  if (look) lookScale_ = look->localScale;
  CampaignAudio::PlayAt("charge", transform().position(), 0.7f);
  Update();
}

void BulletFlight::Update() {
  if (flying) return;
  clock_ += Time::deltaTime();
  const float k = std::min(1.0f, clock_ / std::max(chargeSeconds, 1e-3f));
  // Grows from 35% to full size with a flicker of 15% either way; halfway through the charge the
  // size before flicker is 67.5%.
  if (look) look->localScale = lookScale_ * (0.35f + 0.65f * k) * (1 + 0.15f * std::sin(clock_ * 40.0f));
  if (k < 1) return;
  flying = true;
  // Drops whatever flicker the last charging frame left in the scale.
  if (look) look->localScale = lookScale_;
  if (auto* body = gameObject().GetComponent<Rigidbody>()) body->velocity = velocity;
  CampaignAudio::PlayAt("fire", transform().position(), 0.9f);
  CampaignAudio::LoopOn(gameObject(), "whiz", 0.45f, 2.5f);
}

// ---- CrumbleTile ------------------------------------------------------------------

void CrumbleTile::Start() { home_ = transform().position(); }

void CrumbleTile::Update() {
  clock_ += Time::deltaTime();
  auto* box = gameObject().GetComponent<BoxCollider>();
  GameObject* look = transform().children().empty() ? nullptr : &transform().children().front()->gameObject();
  switch (state) {
    case State::Whole: {
      GameObject* player = Engine::Current().FindWithTag("Player");
      auto* motor = player ? player->GetComponent<LevelMotor>() : nullptr;
      // An airborne player does not set the tile off, even when passing close above it.
      if (!box || !motor || !motor->grounded) return;
      const Bounds b = box->bounds();
      const Vector3 f = motor->Feet();
      if (f.x < b.min().x || f.x > b.max().x || f.z < b.min().z || f.z > b.max().z || std::fabs(f.y - b.max().y) > 0.3f)
        return;
      state = State::Shaking;
      // The clock restarts on entering Shaking and Gone, so their durations count from that
      // moment.
      clock_ = 0;
      CampaignAudio::PlayAt("stepStone", home_, 1.0f, 0.6f);
      return;
    }
    case State::Shaking:
      if (look) {
        // The sideways x shake and the sinking both grow with k, reaching 0.05 and 0.08 as the
        // tile gives way.
        const float k = clock_ / shakeSeconds;
        look->transform().localPosition = {0.05f * k * std::sin(clock_ * 70), -0.08f * k,
                                           0.05f * std::cos(clock_ * 53)};
      }
      if (clock_ < shakeSeconds) return;
      state = State::Gone;
      clock_ = 0;
      if (box) box->enabled = false;
      if (look) look->SetActive(false);
      CampaignAudio::PlayAt("smash", home_, 0.8f, 0.7f);
      return;
    case State::Gone:
      if (clock_ < goneSeconds) return;
      // The clock needs no reset here: Whole does not read it and zeroes it at the next step.
      state = State::Whole;
      if (box) box->enabled = true;
      if (look) {
        look->transform().localPosition = {};
        look->SetActive(true);
      }
      return;
  }
}

// ---- SwitchPlate -------------------------------------------------------------------

void SwitchPlate::OnTriggerEnter(Collider& other) {
  if (pressed || !other.gameObject().CompareTag("Player")) return;
  pressed = true;
  if (gate) {
    // Noted before the gate moves, because Update measures the sinking from this height. The
    // colliders go off at once, so the way is free while the bars are still visible.
    gateHome_ = gate->transform().position();
    for (Collider* c : gate->GetComponents<Collider>()) c->enabled = false;
  }
  CampaignAudio::PlayAt("unlock", transform().position());
  if (gate) CampaignAudio::PlayAt("doorOpen", gateHome_);
}

void SwitchPlate::Update() {
  if (!pressed) return;
  // Runs from 0 to 1 in 1.2 s. The plate is fully down after a quarter of that, while the gate
  // follows the square and has dropped 0.8 of its 3.2 units at half time.
  sink_ = std::min(1.0f, sink_ + Time::deltaTime() / 1.2f);
  if (!transform().children().empty())
    transform().children().front()->localPosition = {0, -0.08f * std::min(1.0f, sink_ * 4), 0};
  if (gate && gate->activeSelf()) {
    gate->transform().SetPosition(gateHome_ - Vector3{0, 3.2f * sink_ * sink_, 0});
    if (sink_ >= 1) gate->SetActive(false);
  }
}

// ---- WindZone ----------------------------------------------------------------------

float WindZone::Gust() const { return 0.675f + 0.325f * std::sin(clock_ * 1.4f); }

void WindZone::Update() {
  const float dt = Time::deltaTime();
  clock_ += dt;
  // The streaks fly with the wind and come round again at the far side.
  const Vector3 c = transform().position();
  const float speed = force.magnitude() * 4 * Gust();
  // A zero force has no direction to normalize; the stand-by axis does no harm because the speed
  // is then zero as well.
  const Vector3 dir = force.magnitude() > 0 ? force.normalized() : Vector3{1, 0, 0};
  for (Ref<Transform>& t : streaks) {
    if (!t) continue;
    Vector3 p = t->position() + dir * (speed * dt);
    const float half = size.x / 2;
    // Shifting by the full width keeps the overshoot: in a zone 10 wide centred on 0, a streak at
    // 5.2 reappears at -4.8.
    if (p.x > c.x + half) p.x -= size.x;
    if (p.x < c.x - half) p.x += size.x;
    t->SetPosition(p);
  }
}

// Overlapping zones add up, each with its own gust. The test uses world axes and ignores a zone's
// rotation; the result is a velocity, which the motor multiplies by its time step.
Vector3 WindZone::At(Vector3 p) {
  Vector3 sum;
  for (WindZone* w : Engine::Current().FindObjectsOfType<WindZone>()) {
    const Vector3 d = p - w->transform().position();
    if (std::fabs(d.x) <= w->size.x / 2 && std::fabs(d.y) <= w->size.y / 2 && std::fabs(d.z) <= w->size.z / 2)
      sum = sum + w->force * w->Gust();
  }
  return sum;
}

// ---- Lifetime --------------------------------------------------------------------

void Lifetime::Update() {
  // The field itself is the countdown, so changing it while the object lives lengthens or shortens
  // what remains.
  seconds -= Time::deltaTime();
  if (seconds <= 0) Engine::Current().Destroy(gameObject());
}

// ---- Pickup ----------------------------------------------------------------------

void Pickup::Start() {
  // Settle on whatever floor lies below (drops are thrown out of a crate);
  // over a pit it stays where it appeared.
  RaycastHit hit;
  Vector3 p = transform().position();
  // The ray starts 0.5 above the drop and is 4 long, so it finds floors down to 3.5 below.
  if (Physics::Raycast(p + Vector3{0, 0.5f, 0}, Vector3::down(), hit, 4.0f)) p.y = hit.point.y + 0.45f;
  baseY_ = p.y;
  transform().SetPosition(p);
}

void Pickup::Update() {
  clock_ += Time::deltaTime();
  Vector3 p = transform().position();
  // Computed from the resting height rather than added to the current one, so the bobbing cannot
  // drift.
  p.y = baseY_ + 0.12f * std::sin(clock_ * 3.0f);
  transform().SetPosition(p);
  transform().SetEulerAngles({0, clock_ * 120.0f, 0});
}

void Pickup::OnTriggerEnter(Collider& other) {
  // The flag keeps a second trigger event from paying out the same gold again.
  if (taken || !other.gameObject().CompareTag("Player")) return;
  taken = true;
  PreferenceStore& prefs = Engine::Current().prefs();
  // Added in 64 bits and capped at the largest int: 2147483640 plus 20 stores 2147483647 instead
  // of overflowing.
  const long long sum = (long long)prefs.GetInt("MONEY", 0) + gold;
  prefs.SetInt("MONEY", int(std::min<long long>(sum, 2147483647LL)));
  prefs.Save();
  // Gems ring higher than coins; both throw a few sparks.
  CampaignAudio::PlayAt(gold >= 20 ? "gem" : "coin", transform().position(), 0.9f);
  if (sparks.build) Engine::Current().Instantiate(sparks, transform().position(), Quaternion::identity());
  Engine::Current().Destroy(gameObject());
}

// ---- Checkpoints -----------------------------------------------------------------

void Checkpoints::Reach(Vector3 where) {
  // The flag touched last becomes the restart point, wherever it lies along the course.
  reached = true;
  restart = where;
  ++reachedCount;
}

// On false nothing has been changed, so the caller can still choose another way to retry.
bool Checkpoints::Respawn() {
  if (!reached) return false;
  GameObject* player = Engine::Current().FindWithTag("Player");
  if (!player) return false;
  player->transform().SetPosition(restart + Vector3{0, 1.05f, 0});
  if (auto* motor = player->GetComponent<LevelMotor>()) {
    // Clearing the velocity keeps the speed of the fall from carrying over into the new attempt.
    motor->velocity = {};
    motor->stamina = motor->staminaMax;
    motor->winded = false;
  }
  if (auto* hit = player->GetComponent<HitReaction>()) {
    hit->hit = false;
    hit->health = hit->maxHealth;
    // A moment to look round before a tower can hurt again.
    hit->invulnerableLeft = 1.5f;
  }
  if (tryAgainPanel) tryAgainPanel->SetActive(false);
  CampaignAudio::Play("jump");
  return true;
}

void CheckpointFlag::OnTriggerEnter(Collider& other) {
  // A flag with no Checkpoints attached stays unreached, and a reached one does not move the
  // restart point again.
  if (reached || !other.gameObject().CompareTag("Player") || !checkpoints) return;
  reached = true;
  checkpoints->Reach(transform().position());
  CampaignAudio::PlayAt("unlock", transform().position(), 0.7f);
  if (banner)
    if (auto* r = banner->GetComponent<MeshRenderer>(); r && r->material) {
      // Its own material: the grey may be shared with the other banners.
      r->material = std::make_shared<Material>(*r->material);
      r->material->color = {0.3f, 1.0f, 0.5f, 1};
    }
}

// ---- DoorLock --------------------------------------------------------------------

int DoorLock::CratesLeft() const {
  int n = 0;
  // A crate counts as smashed as soon as its destruction is requested, without waiting for the
  // object to go.
  for (const Ref<GameObject>& c : crates)
    if (c && !c->destroyRequested()) ++n;
  return n;
}

void DoorLock::Start() {
  open = false;
  if (gate) gateHome_ = gate->transform().position();
  if (doorway) doorway->SetActive(false);
  if (gate) gate->SetActive(true);
  // Sets the label at once, and a door with no crates finds none left and opens here.
  Update();
}

void DoorLock::Update() {
  const int left = CratesLeft();
  const int total = int(crates.size());
  clock_ += Time::deltaTime();
  if (!open && left == 0) {
    open = true;
    openedAt = clock_;
    // The gate stops blocking at once; its bars, left behind, sink into the
    // floor.
    if (gate) {
      if (!gate->transform().children().empty()) {
        Transform* look = gate->transform().children().front();
        // Detached before the gate is deactivated, since a child would vanish along with its
        // parent.
        look->SetParent(nullptr);
        bars = &look->gameObject();
      }
      gate->SetActive(false);
    }
    if (doorway) doorway->SetActive(true);
    const Vector3 at = gate ? gateHome_ : transform().position();
    CampaignAudio::PlayAt("unlock", at);
    CampaignAudio::PlayAt("doorOpen", at, 0.8f);
  }
  if (open && bars && bars->activeSelf()) {
    // The bars take 1.1 s and speed up as they go: after 0.55 s they are down 0.775 of 3.1 units.
    const float k = std::min(1.0f, (clock_ - openedAt) / 1.1f);
    bars->transform().SetPosition(gateHome_ - Vector3{0, 3.1f * k * k, 0});
    if (k >= 1) bars->SetActive(false);
  }
  if (label)
    label->text = open ? "Door open - go!" : "Crates " + std::to_string(total - left) + " / " + std::to_string(total);
}

}  // namespace bh::content
