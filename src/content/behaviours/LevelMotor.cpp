#include "content/behaviours/LevelMotor.h"

#include <cmath>

namespace bh::content {

void LevelMotor::Start() { body_ = gameObject().GetComponent<CharacterController>(); }

bool LevelMotor::Resting() const { return restWhileShown && restWhileShown->activeInHierarchy(); }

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
  Vector3 wish{in.GetAxis("Horizontal"), 0, in.GetAxis("Vertical")};
  if (wish.sqrMagnitude() > 1.0f) wish = wish.normalized();
  float speed = in.GetAction(InputAction::Run) ? runSpeed : walkSpeed;
  velocity.x = wish.x * speed;
  velocity.z = wish.z * speed;
  if (grounded) {
    // A small push down keeps the body on the floor over seams.
    velocity.y = -1.0f;
    if (jumpQueued_) velocity.y = jumpSpeed;
  } else {
    velocity.y -= gravity * dt;
  }
  jumpQueued_ = false;
  body_->Move(velocity * dt);
  grounded = body_->isGrounded();
  if (grounded && velocity.y > 0) grounded = false;
  if (model && wish.sqrMagnitude() > 0.01f) {
    // The model faces -z at rest, so face the walk by turning from there.
    float yaw = std::atan2(-wish.x, -wish.z) * 57.29578f;
    model->SetLocalEulerAngles({0, yaw, 0});
  }
}

}  // namespace bh::content
