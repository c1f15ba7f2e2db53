// The campaign character's motor: walks on the "Horizontal" and "Vertical"
// axes along the level's own axes (the camera looks down +z), jumps on
// "Jump", falls under gravity and rides the moving platform under its feet.
// It rests while the level's game-over panel is shown, and it never takes
// the pointer, so the panel's buttons stay usable. It plays the jump and
// landing sounds and raises dust on a hard landing.
#pragma once

#include "platform/engine/Engine.h"
#include "platform/physics/Physics.h"

namespace bh::content {

class LevelMotor : public Behaviour {
 public:
  const char* KindName() const override { return "LevelMotor"; }
  float walkSpeed = 5.0f;
  float runSpeed = 7.5f;
  float jumpSpeed = 8.0f;
  float gravity = 20.0f;
  // The game-over panel; while it is shown the character stands still.
  Ref<GameObject> restWhileShown;
  Vector3 velocity;
  bool grounded = false;
  // The direction the character last walked in (x, z), for the rig.
  Vector3 facing{0, 0, 1};
  // Level time of the last landing and its downward speed, for the rig.
  float landedAt = -10;
  float landingSpeed = 0;
  float clock = 0;

  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  bool Resting() const;
  // Where the feet are.
  Vector3 Feet() const;

 private:
  Ref<CharacterController> body_;
  bool jumpQueued_ = false;
};

}  // namespace bh::content
