// The campaign character's motor: walks on the "Horizontal" and "Vertical"
// axes along the level's own axes (the camera looks down +z), jumps on
// "Jump", falls under gravity and rides the moving platform under its feet.
// It rests while the level's game-over panel is shown, and it never takes
// the pointer, so the panel's buttons stay usable. It plays the steps (by
// the floor's sound), the jump and landing sounds and raises dust on a hard
// landing.
//
// Running (Shift) draws on a stamina meter as large as the "STAMINA" upgrade
// counter: it drains while the character runs, refills while it does not
// (fastest standing still), and once empty the character walks until a
// quarter of it is back.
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
  float jumpedAt = -10;  // level time of the last take-off
  float landingSpeed = 0;
  float clock = 0;
  // Stamina, in the upgrade's own units ("STAMINA" 100 runs four seconds).
  float staminaMax = 100;
  float stamina = 100;
  float drainPerSecond = 25;
  float refillWalking = 12;
  float refillStanding = 30;
  bool winded = false;  // emptied: no running until a quarter is back
  bool running = false;

  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  bool Resting() const;
  // Where the feet are.
  Vector3 Feet() const;

 private:
  void Step(float dt, float speed);
  Ref<CharacterController> body_;
  bool jumpQueued_ = false;
  float stride_ = 0;  // metres walked since the last step sound
  unsigned steps_ = 0;
};

}  // namespace bh::content
