#include "content/behaviours/LevelMotor.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "content/assets/GameAssets.h"
#include "content/behaviours/CampaignAudio.h"
#include "content/behaviours/LevelPieces.h"
#include "level/ParticleAutoDestroy.h"

namespace bh::content {

void LevelMotor::Start() {
  body_ = gameObject().GetComponent<CharacterController>();
  staminaMax = float(std::max(1, Prefs().GetInt("STAMINA", 100)));
  stamina = staminaMax;
}

void LevelMotor::Step(float dt, float speed) {
  // One step sound every stride's length, from the floor under the feet.
  stride_ += speed * dt;
  const float strideLength = running ? 1.9f : 1.5f;
  if (stride_ < strideLength) return;
  stride_ = 0;
  std::string clip = "stepGrass";
  RaycastHit hit;
  if (Physics::Raycast(Feet() + Vector3{0, 0.3f, 0}, Vector3::down(), hit, 0.8f) && hit.collider)
    if (auto* floor = hit.collider->gameObject().GetComponent<FloorSound>()) clip = floor->clip;
  // Each step a little apart in pitch; not from the shared generator, whose
  // draws decide when the towers fire.
  ++steps_;
  const float wobble = float((steps_ * 2654435761u) >> 16 & 0xff) / 255.0f;
  CampaignAudio::PlayAt(clip, Feet(), running ? 0.55f : 0.4f, 0.92f + 0.16f * wobble);
}

bool LevelMotor::Resting() const { return restWhileShown && restWhileShown->activeInHierarchy(); }

Vector3 LevelMotor::Feet() const {
  Vector3 p = transform().position();
  if (body_) p = p + body_->center - Vector3{0, body_->height / 2, 0};
  return p;
}

void LevelMotor::Update() {
  // Presses are seen per frame; the fixed step may run zero or two times.
  if (GameInput().GetButtonDown("Jump")) jumpQueued_ = true;
}

void LevelMotor::FixedUpdate() {
  if (!body_) return;
  if (Resting()) {
    jumpQueued_ = false;
    return;
  }
  const InputState& in = GameInput();
  const float dt = Time::deltaTime();
  clock += dt;
  Vector3 wish{in.GetAxis("Horizontal"), 0, in.GetAxis("Vertical")};
  if (wish.sqrMagnitude() > 1.0f) wish = wish.normalized();
  const bool moving = wish.sqrMagnitude() > 0.01f;
  const bool wantsRun = in.GetAction(InputAction::Run) && moving;
  if (winded && stamina >= 0.25f * staminaMax) winded = false;
  running = wantsRun && !winded && stamina > 0;
  if (running) {
    stamina = std::max(0.0f, stamina - drainPerSecond * dt);
    if (stamina <= 0) winded = true;
  } else {
    stamina = std::min(staminaMax, stamina + (moving ? refillWalking : refillStanding) * dt);
  }
  float speed = running ? runSpeed : walkSpeed;
  velocity.x = wish.x * speed;
  velocity.z = wish.z * speed;
  Vector3 carry;
  const bool wasGrounded = grounded;
  if (grounded) {
    if (MovingPlatform* p = MovingPlatform::Under(Feet())) carry = p->lastStep;
    // A small push down keeps the body on the floor over seams.
    velocity.y = -1.0f;
    if (jumpQueued_) {
      velocity.y = jumpSpeed;
      jumpedAt = clock;
      CampaignAudio::Play("jump", 0.6f);
    }
  } else {
    velocity.y -= gravity * dt;
  }
  jumpQueued_ = false;
  const float fallSpeed = -velocity.y;
  // Wind pushes whether on the ground or in the air.
  const Vector3 wind = WindZone::At(transform().position());
  body_->Move(velocity * dt + carry + wind * dt);
  grounded = body_->isGrounded();
  if (grounded && velocity.y > 0) grounded = false;
  if (grounded && !wasGrounded) {
    landedAt = clock;
    landingSpeed = fallSpeed;
    if (fallSpeed > 4.0f) {
      CampaignAudio::Play("land", std::min(1.0f, fallSpeed / 10.0f));
      // A puff of dust where the feet came down.
      Engine& e = Engine::Current();
      e.BeginConstruction();
      GameObject& dust = e.CreateObject("LandingDust");
      dust.transform().SetPosition(Feet() + Vector3{0, 0.1f, 0});
      ParticleSystem& ps = assets::BuildBlockBurst(dust);
      ps.burstCount = 14;
      ps.startSpeed = 1.6f;
      ps.startLifetime = 0.45f;
      ps.gravityModifier = 0.2f;
      if (!assets::Assets().particleTextures.empty())
        dust.GetComponent<Renderer>()->material->mainTexture = assets::Assets().particleTextures[0];
      dust.AddComponent<ParticleAutoDestroy>();
      e.EndConstruction();
    }
  }
  if (moving) facing = wish.normalized();
  if (grounded && moving) Step(dt, speed);
}

}  // namespace bh::content
