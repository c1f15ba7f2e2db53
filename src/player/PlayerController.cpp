#include "player/PlayerController.h"

#include "platform/services/SettingsService.h"
#include "player/PauseMenu.h"
#include "player/PlayerIO.h"
#include "player/SoundManager.h"
#include "world/World.h"

namespace bh {

namespace {
constexpr float kDiagonalFactor = 0.7071f;
}

void PlayerController::Start() {
  m_Transform = &transform();
  m_Controller = gameObject().GetComponent<CharacterController>();
  m_Speed = m_WalkSpeed;
  if (m_Controller) {
    // From the body's centre to its foot and one radius further: height 2 and radius 0.5 give 1.5.
    m_RayDistance = m_Controller->height * 0.5f + m_Controller->radius;
    m_SlideLimit = m_Controller->slopeLimit - 0.1f;
  }
  // Armed, so the very first press jumps.
  m_JumpTimer = m_AntiBunnyHopFactor;
}

bool PlayerController::MenuOpen() const {
  if (PauseMenu* menu = PauseMenu::pauseMenu.get(); menu && menu->paused) return true;
  if (PlayerIO* io = gameObject().GetComponent<PlayerIO>(); io && io->InventoryShown()) return true;
  return false;
}

void PlayerController::OnControllerHit(const ControllerColliderHit& hit) { m_ContactPoint = hit.point; }

bool PlayerController::CastGround(Vector3 origin, float maxDistance) {
  RaycastHit hit;
  if (!Physics::Raycast(origin, Vector3::down(), hit, maxDistance)) return false;
  // Written only on a hit, so after a miss the last known ground still decides the slope.
  m_Hit = hit;
  hitCollider_ = hit.collider;
  return true;
}

void PlayerController::FixedUpdate() {
  // Suspended whole: the body keeps its velocity and resumes with it.
  if (MenuOpen() || !controlsEnabled) return;
  if (!m_Transform || !m_Controller) return;
  InputState& in = GameInput();
  const float dt = Time::deltaTime();

  float h = in.GetAxis("Horizontal");
  float v = in.GetAxis("Vertical");
  float f = (h != 0.0f && v != 0.0f && m_LimitDiagonalSpeed) ? kDiagonalFactor : 1.0f;
  if (flying) {
    FlyStep(h, v, f, dt);
    Look();
    return;
  }
  Vector3 pos = m_Transform->position();

  if (m_Grounded) {
    if (!CastGround(pos, m_RayDistance)) CastGround(m_ContactPoint + Vector3::up(), Mathf::Infinity);
    // With no ground hit yet the normal is zero and the angle reads 0: no slope.
    bool sliding = Vector3::Angle(m_Hit.normal, Vector3::up()) > m_SlideLimit;

    if (m_Falling) {
      m_Falling = false;
      if (pos.y < m_FallStartLevel - m_FallingThreshold) OnFell(m_FallStartLevel - pos.y);
    }

    if (!m_ToggleRun) m_Speed = in.GetAction(InputAction::Run) ? m_RunSpeed : m_WalkSpeed;

    bool tagged = m_SlideOnTaggedObjects && hitCollider_ && hitCollider_->gameObject().CompareTag("Slide");
    if ((sliding && m_SlideWhenOverSlopeLimit) || tagged) {
      Vector3 n = m_Hit.normal;
      Vector3 d{n.x, -n.y, n.z};
      Vector3::OrthoNormalize(n, d);
      if (d.sqrMagnitude() < 0.5f) {
        // Level ground tagged "Slide": no downhill, so any direction along it.
        d = Vector3::Cross(n, Vector3::right()).normalized();
        if (d.sqrMagnitude() < 0.5f) d = Vector3::Cross(n, Vector3::forward()).normalized();
      }
      m_MoveDirection = d * m_SlideSpeed;
      m_PlayerControl = false;
    } else {
      m_MoveDirection = m_Transform->TransformDirection({h * f, -m_AntiBumpFactor, v * f}) * m_Speed;
      m_PlayerControl = true;
    }

    if (!in.GetButton("Jump")) {
      ++m_JumpTimer;
    } else if (m_JumpTimer >= m_AntiBunnyHopFactor) {
      m_MoveDirection.y = m_JumpSpeed;
      m_JumpTimer = 0;
    }
  } else {
    if (!m_Falling) {
      // Measured from take-off, not from the top of a jump.
      m_Falling = true;
      m_FallStartLevel = pos.y;
    }
    if (m_AirControl && m_PlayerControl) {
      Vector3 local{h * m_Speed * f, m_MoveDirection.y, v * m_Speed * f};
      m_MoveDirection = m_Transform->TransformDirection(local);
    }
  }

  m_MoveDirection.y -= m_Gravity * dt;
  int flags = m_Controller->Move(m_MoveDirection * dt);
  m_Grounded = (flags & CollidedBelow) != 0;
  Look();
}

void PlayerController::SetFlying(bool on) {
  if (on && !canFly) return;
  if (flying == on) return;
  flying = on;
  // Either way the body starts from rest: no jump carried into the air, no
  // climb carried into a fall. A fall after flying is measured from where
  // the flight ended.
  m_MoveDirection = Vector3{};
  m_Falling = false;
  if (m_Transform) m_FallStartLevel = m_Transform->position().y;
}

void PlayerController::FlyStep(float h, float v, float f, float dt) {
  InputState& in = GameInput();
  const float speed = in.GetAction(InputAction::Run) ? flyRunSpeed : flySpeed;
  const float climb = float(in.GetButton("Jump") ? 1 : 0) - float(in.GetAction(InputAction::Descend) ? 1 : 0);
  m_MoveDirection = m_Transform->TransformDirection({h * f, 0.0f, v * f}) * speed;
  m_MoveDirection.y = climb * flyClimbSpeed;
  int flags = m_Controller->Move(m_MoveDirection * dt);
  m_Grounded = (flags & CollidedBelow) != 0;
  // Sinking onto the ground ends the flight where the player stands.
  if (m_Grounded && climb < 0.0f) SetFlying(false);
}

void PlayerController::Look() {
  if (!cam) {
    GameLog().Info("No camera assigned to PlayerController!");
    return;
  }
  InputState& in = GameInput();
  // The player's sensitivity setting scales the scene's look speed.
  const float look =
      static_cast<float>(SettingsService::Of(gameObject().engine()).GetNumber(setting::kLookSensitivity, 1.0));
  float x = in.GetAxis("Mouse X") * mouseSens * look;
  float y = in.GetAxis("Mouse Y") * mouseSens * look;
  if (m_Transform) {
    Vector3 e = m_Transform->eulerAngles();
    // Yaw turns the whole body, so walking follows the view; pitch turns only the camera.
    m_Transform->SetEulerAngles({e.x, e.y + x, e.z});
  }
  PauseMenu* menu = PauseMenu::pauseMenu.get();
  if (menu && menu->invertMouse)
    angle += y;
  else
    angle -= y;
  // Stops at straight up and straight down, so the view can't tip over backwards.
  angle = Mathf::Clamp(angle, -90.0f, 90.0f);
  cam->SetLocalEulerAngles({angle, 0.0f, 0.0f});
}

void PlayerController::OnFell(float fallDistance) {
  if (fallDistance < 4.0f) return;
  float pitch = SharedRandom().Range(0.9f, 1.1f);
  if (fallDistance < 12.0f) {
    SoundManager::PlayAudio("fallsmall", 0.25f, pitch);
    return;
  }
  SoundManager::PlayAudio("fallbig", 0.25f, pitch);
  if (World* w = World::currentWorld.get()) w->SpawnLandParticles();
}

void PlayerController::Update() {
  // Written every frame, so it wins over any other pointer change.
  InputState& in = GameInput();
  // A press is a frame's event: read here, not in the physics steps, of
  // which a frame may have none or several.
  if (!MenuOpen() && controlsEnabled && in.GetActionDown(InputAction::Fly)) SetFlying(!flying);
  if (MenuOpen()) {
    in.cursorVisible = true;
    in.cursorLockState = CursorLockMode::None;
  } else {
    in.cursorVisible = false;
    in.cursorLockState = CursorLockMode::Locked;
  }
}

}  // namespace bh
