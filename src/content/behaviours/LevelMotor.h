// The campaign character's motor: walks on the "Horizontal" and "Vertical"
// axes along the level's own axes (the camera looks down +z), jumps on
// "Jump", falls under gravity. It rests while the level's game-over panel is
// shown, and it never takes the pointer, so the panel's buttons stay usable.
#pragma once

#include "platform/Engine.h"
#include "platform/Physics.h"

namespace bh::content {

class LevelMotor : public Behaviour {
 public:
  const char* KindName() const override { return "LevelMotor"; }
  float walkSpeed = 6.0f;
  float runSpeed = 9.0f;
  float jumpSpeed = 8.0f;
  float gravity = 20.0f;
  // The game-over panel; while it is shown the character stands still.
  Ref<GameObject> restWhileShown;
  // The model child, turned to face where the character walks.
  Ref<Transform> model;
  Vector3 velocity;
  bool grounded = false;

  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  bool Resting() const;

 private:
  Ref<CharacterController> body_;
  bool jumpQueued_ = false;
};

}  // namespace bh::content
