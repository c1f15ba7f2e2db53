// First-person motor of the sandbox player: walk, run, slide, jump, fall and
// look, once per physics step; frees or locks the pointer once per frame.
#pragma once

#include "platform/engine/Components.h"
#include "platform/engine/Engine.h"
#include "platform/physics/Physics.h"

namespace bh {

class PlayerController : public Behaviour {
 public:
  const char* KindName() const override { return "PlayerController"; }
  float m_WalkSpeed = 6.0f;
  float m_RunSpeed = 11.0f;
  bool m_LimitDiagonalSpeed = true;
  bool m_ToggleRun = false;
  float m_JumpSpeed = 8.0f;
  float m_Gravity = 20.0f;
  float m_FallingThreshold = 10.0f;
  bool m_SlideWhenOverSlopeLimit = false;
  bool m_SlideOnTaggedObjects = false;
  float m_SlideSpeed = 12.0f;
  bool m_AirControl = false;
  float m_AntiBumpFactor = 0.75f;
  int m_AntiBunnyHopFactor = 1;
  float mouseSens = 7.0f;
  Ref<Transform> cam;
  float angle = 0.0f;
  Vector3 m_MoveDirection;
  bool m_Grounded = false;
  Ref<CharacterController> m_Controller;
  Ref<Transform> m_Transform;
  float m_Speed = 0.0f;
  RaycastHit m_Hit;
  float m_FallStartLevel = 0.0f;
  bool m_Falling = false;
  float m_SlideLimit = 0.0f;
  float m_RayDistance = 0.0f;
  Vector3 m_ContactPoint;
  bool m_PlayerControl = false;
  int m_JumpTimer = 0;
  bool controlsEnabled = true;

  // Flying, toggled by the fly action: no gravity, Jump climbs, the descend
  // action sinks, walls and floors still stop the body. Coming down onto
  // the ground lands. While it is off, the motor is exactly the walker above.
  bool canFly = true;
  bool flying = false;
  float flySpeed = 10.0f;
  float flyRunSpeed = 18.0f;
  float flyClimbSpeed = 7.0f;
  void SetFlying(bool on);

  void Start() override;
  void FixedUpdate() override;
  void Update() override;
  void OnControllerHit(const ControllerColliderHit& hit) override;

  void Look();
  void OnFell(float fallDistance);

  // Pause menu open or inventory panel shown: the motor rests, the pointer is free.
  bool MenuOpen() const;

 private:
  bool CastGround(Vector3 origin, float maxDistance);
  void FlyStep(float h, float v, float f, float dt);
  // m_Hit keeps a plain collider pointer; this tells whether it still lives.
  Ref<Collider> hitCollider_;
};

}  // namespace bh
