/*
 * Drives the player's motor through a simulated block world and compares its velocity, position
 * and flags with values worked out from its speeds, gravity and frame time. A case starts the rig,
 * often lets the body settle on the ground, sets input and steps the engine. What one frame leaves
 * in fields such as m_Grounded, m_Falling or m_JumpTimer decides what the next may do, so the
 * order of input changes and steps matters. The worked numbers in the comments assume a step of
 * 0.02 s.
 */
#include <gtest/gtest.h>

#include "platform/services/SettingsService.h"
#include "support/SandboxRig.h"

namespace bh {
namespace {

using test::Playground;
using test::SandboxRig;

class PlayerControllerTest : public ::testing::Test {
 protected:
  // Stands the player on the ground and lets the body settle.
  void StandOnGround(Vector3 at = {24.5f, SandboxRig::kGroundTop, 24.5f}) {
    rig.Start(at);
    // Half a second is enough for the body to come to rest, so that no leftover fall adds to the
    // motion a test measures.
    rig.engine.RunFor(0.5, SandboxRig::kDt);
    ASSERT_TRUE(rig.motor->m_Grounded) << "the body should rest on the ground";
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) rig.engine.Step(SandboxRig::kDt);
  }
  // Axes, buttons and keys set here hold over all later frames, so a test must set them back
  // itself.
  InputState& in() { return rig.engine.input; }
  SandboxRig rig{Playground()};
};

TEST_F(PlayerControllerTest, StartSetsSpeedRayLengthSlopeLimitAndArmsTheJump) {
  // Set before Start because the motor derives its own values from them: the slide limit is the
  // slope limit less 0.1, and m_JumpTimer begins at the full factor of 3. The ray reaches half the
  // body's height plus its radius, 1 + 0.4 = 1.4.
  rig.body->slopeLimit = 50.0f;
  rig.motor->m_AntiBunnyHopFactor = 3;
  rig.Start({24.5f, 30.0f, 24.5f});
  rig.engine.Step(SandboxRig::kDt);
  EXPECT_FLOAT_EQ(rig.motor->m_Speed, 6.0f);
  EXPECT_FLOAT_EQ(rig.motor->m_RayDistance, 2.0f * 0.5f + 0.4f);
  EXPECT_FLOAT_EQ(rig.motor->m_SlideLimit, 49.9f);
  EXPECT_EQ(rig.motor->m_JumpTimer, 3);
  EXPECT_EQ(rig.motor->m_Transform.get(), &rig.player->transform());
  EXPECT_EQ(rig.motor->m_Controller.get(), rig.body);
}

TEST_F(PlayerControllerTest, WalksAtWalkSpeedWithAntiBumpAndRunsWithShift) {
  StandOnGround();
  in().SetAxis("Vertical", 1.0f);
  Vector3 start = rig.player->transform().position();
  rig.engine.RunFor(1.0, SandboxRig::kDt);
  Vector3 moved = rig.player->transform().position() - start;
  EXPECT_NEAR(moved.z, 6.0f, 0.15f);
  EXPECT_NEAR(moved.x, 0.0f, 1e-3f);
  EXPECT_NEAR(moved.y, 0.0f, 0.05f) << "anti-bump keeps the body on flat ground";
  EXPECT_TRUE(rig.motor->m_Grounded);
  // -m_AntiBumpFactor x m_Speed, then one step of gravity.
  EXPECT_NEAR(rig.motor->m_MoveDirection.y, -0.75f * 6.0f - 20.0f * SandboxRig::kDt, 1e-4f);

  in().SetKey(KeyCode::LeftShift, true);
  start = rig.player->transform().position();
  rig.engine.RunFor(1.0, SandboxRig::kDt);
  EXPECT_NEAR((rig.player->transform().position() - start).z, 11.0f, 0.3f);
  // The downward push grows with the speed: walking gave -4.5 - 0.4 = -4.9 above, running gives
  // -8.25 - 0.4 = -8.65.
  EXPECT_NEAR(rig.motor->m_MoveDirection.y, -0.75f * 11.0f - 20.0f * SandboxRig::kDt, 1e-4f);
}

TEST_F(PlayerControllerTest, ToggleRunIgnoresShift) {
  rig.motor->m_ToggleRun = true;
  StandOnGround();
  in().SetKey(KeyCode::LeftShift, true);
  in().SetAxis("Vertical", 1.0f);
  Frames(1);
  EXPECT_FLOAT_EQ(rig.motor->m_Speed, 6.0f);
  EXPECT_NEAR(rig.motor->m_MoveDirection.z, 6.0f, 1e-4f);
}

TEST_F(PlayerControllerTest, DiagonalInputIsScaledOnlyWhenBothAxesMove) {
  struct Case {
    float h, v;
    bool limit;
    float x, z;
  } cases[] = {
      {1, 1, true, 0.7071f * 6, 0.7071f * 6},
      {-1, 1, true, -0.7071f * 6, 0.7071f * 6},
      {0, 1, true, 0, 6},
      {1, 0, true, 6, 0},
      {1, 1, false, 6, 6},
  };
  StandOnGround();
  // With the limit on, two active axes are each scaled by 0.7071, so 6 becomes 4.24 per axis and
  // the total stays 6; without it the total is about 8.49. A single axis keeps its full 6 even
  // with the limit on.
  for (const Case& c : cases) {
    rig.motor->m_LimitDiagonalSpeed = c.limit;
    in().SetAxis("Horizontal", c.h);
    in().SetAxis("Vertical", c.v);
    Frames(1);
    ASSERT_TRUE(rig.motor->m_Grounded);
    EXPECT_NEAR(rig.motor->m_MoveDirection.x, c.x, 1e-3f) << c.h << "," << c.v << " limit " << c.limit;
    EXPECT_NEAR(rig.motor->m_MoveDirection.z, c.z, 1e-3f) << c.h << "," << c.v << " limit " << c.limit;
  }
}

TEST_F(PlayerControllerTest, WalkingFollowsTheBodysYaw) {
  StandOnGround();
  // A yaw of 90 degrees turns forward from +z to +x, so the forward axis must now show up in x.
  rig.player->transform().SetEulerAngles({0, 90, 0});
  in().SetAxis("Vertical", 1.0f);
  Frames(1);
  EXPECT_NEAR(rig.motor->m_MoveDirection.x, 6.0f, 1e-3f);
  EXPECT_NEAR(rig.motor->m_MoveDirection.z, 0.0f, 1e-3f);
}

TEST_F(PlayerControllerTest, HoldingJumpGivesOneJumpAndReleasingReArmsIt) {
  StandOnGround();
  float ground = rig.player->transform().position().y;
  // Counts changes from not rising to rising, so the many frames of one ascent count once. On the
  // ground the anti-bump push keeps the vertical velocity below zero, which separates one jump
  // from the next.
  auto countTakeOffs = [&](int frames) {
    int takeOffs = 0;
    bool wasRising = false;
    for (int i = 0; i < frames; ++i) {
      Frames(1);
      bool rising = rig.motor->m_MoveDirection.y > 0.0f;
      if (rising && !wasRising) ++takeOffs;
      wasRising = rising;
    }
    return takeOffs;
  };
  in().SetButton("Jump", true);
  EXPECT_EQ(countTakeOffs(150), 1) << "three seconds of holding: one jump";
  EXPECT_TRUE(rig.motor->m_Grounded);
  EXPECT_NEAR(rig.player->transform().position().y, ground, 0.05f);
  EXPECT_EQ(rig.motor->m_JumpTimer, 0) << "the timer does not count while the button is held";

  in().SetButton("Jump", false);
  Frames(1);  // one grounded step without the button re-arms a factor of 1
  in().SetButton("Jump", true);
  EXPECT_EQ(countTakeOffs(5), 1);
  // The first airborne step starts the fall where the take-off step left the
  // body, not at the top of the jump.
  EXPECT_TRUE(rig.motor->m_Falling);
  // (8 - 0.4) x 0.02 = 0.152 above the ground, the height gained in the take-off step alone.
  EXPECT_NEAR(rig.motor->m_FallStartLevel, ground + (8.0f - 20.0f * SandboxRig::kDt) * SandboxRig::kDt, 1e-3f);
}

TEST_F(PlayerControllerTest, JumpRisesToTheHeightOfTheJumpSpeed) {
  StandOnGround();
  float ground = rig.player->transform().position().y;
  in().SetButton("Jump", true);
  float top = ground;
  // The rise lasts 8 / 20 = 0.4 s, about 20 steps, so 60 steps run well past the top. The button
  // stays down, but holding it gives no second jump.
  for (int i = 0; i < 60; ++i) {
    Frames(1);
    top = std::max(top, rig.player->transform().position().y);
  }
  // v^2 / 2g = 64 / 40, less a little for the discrete steps.
  EXPECT_NEAR(top - ground, 1.6f, 0.12f);
}

// Landing from a fall that started this far above the resting height.
struct FallCase {
  float height;
  int small, big, bursts;
};

TEST_F(PlayerControllerTest, FallsPlayTheRightClipsAndParticles) {
  // Drops of 9 and 10 land silently, although OnFell by itself plays the small clip from 4 on, as
  // the next test shows: the motor passes on only longer falls. 11 gets the small clip, 12 and 16
  // the big one with a burst.
  const FallCase cases[] = {{9.0f, 0, 0, 0}, {10.0f, 0, 0, 0}, {11.0f, 1, 0, 0}, {12.0f, 0, 1, 1}, {16.0f, 0, 1, 1}};
  StandOnGround({10.5f, SandboxRig::kGroundTop, 10.5f});
  const float rest = rig.player->transform().position().y;
  for (const FallCase& c : cases) {
    rig.engine.RunFor(1.0, SandboxRig::kDt);  // earlier sounds end
    int small0 = rig.SoundsPlayed("fallsmall"), big0 = rig.SoundsPlayed("fallbig"), bursts0 = rig.Bursts();
    rig.player->transform().SetPosition({10.5f, rest + c.height, 10.5f});
    // Moving the transform by hand leaves the state of the last landing in place. Once it is
    // cleared, the next step sees an airborne body that is not yet falling and records the new
    // height as the start of the fall, so the distance matches the case.
    rig.motor->m_Grounded = false;
    rig.motor->m_Falling = false;
    rig.motor->m_MoveDirection = {};
    Frames(1);
    EXPECT_FLOAT_EQ(rig.motor->m_FallStartLevel, rest + c.height);
    // Waits for both flags: m_Grounded tells that the body has touched down, the cleared m_Falling
    // that the motor has dealt with the landing, so the counts below are final. The longest drop,
    // 16, takes about sqrt(32 / 20) = 1.26 s, well inside the 5 s limit.
    ASSERT_TRUE(test::RunUntil(
        rig.engine, [&] { return rig.motor->m_Grounded && !rig.motor->m_Falling; }, 5.0, SandboxRig::kDt));
    EXPECT_NEAR(rig.player->transform().position().y, rest, 1e-3f);
    EXPECT_EQ(rig.SoundsPlayed("fallsmall") - small0, c.small) << "fall of " << c.height;
    EXPECT_EQ(rig.SoundsPlayed("fallbig") - big0, c.big) << "fall of " << c.height;
    EXPECT_EQ(rig.Bursts() - bursts0, c.bursts) << "fall of " << c.height;
  }
}

TEST_F(PlayerControllerTest, OnFellPicksTheClipByDistance) {
  rig.Start({24.5f, SandboxRig::kGroundTop, 24.5f}, false);
  const struct {
    float d;
    int small, big, bursts;
  } cases[] = {{3.99f, 0, 0, 0}, {4.0f, 1, 0, 0}, {11.99f, 1, 0, 0}, {12.0f, 0, 1, 1}, {40.0f, 0, 1, 1}};
  for (const auto& c : cases) {
    int s0 = rig.SoundsPlayed("fallsmall"), b0 = rig.SoundsPlayed("fallbig"), p0 = rig.Bursts();
    rig.motor->OnFell(c.d);
    EXPECT_EQ(rig.SoundsPlayed("fallsmall") - s0, c.small) << c.d;
    EXPECT_EQ(rig.SoundsPlayed("fallbig") - b0, c.big) << c.d;
    EXPECT_EQ(rig.Bursts() - p0, c.bursts) << c.d;
  }
  // Volume 0.25 and a pitch from 0.9 to 1.1.
  for (Transform* t : rig.sounds->transform().children()) {
    auto* s = t->gameObject().GetComponent<AudioSource>();
    EXPECT_FLOAT_EQ(s->volume, 0.25f);
    EXPECT_GE(s->pitch, 0.9f);
    EXPECT_LE(s->pitch, 1.1f);
  }
}

TEST_F(PlayerControllerTest, PitchIsClampedAndInvertedLookTurnsTheOtherWay) {
  StandOnGround();
  // Sets both axes on each call, so the previous turn does not carry on into this frame.
  auto look = [&](float mouseX, float mouseY) {
    in().SetAxis("Mouse X", mouseX);
    in().SetAxis("Mouse Y", mouseY);
    Frames(1);
  };
  look(0, 1);  // up: the view tilts up, angle goes negative
  EXPECT_FLOAT_EQ(rig.motor->angle, -7.0f);
  EXPECT_GT(rig.camera->transform().forward().y, 0.1f);
  look(0, 100);
  EXPECT_FLOAT_EQ(rig.motor->angle, -90.0f);
  EXPECT_NEAR(rig.camera->transform().forward().y, 1.0f, 1e-3f);
  look(0, -100);
  EXPECT_FLOAT_EQ(rig.motor->angle, 90.0f);
  EXPECT_NEAR(rig.camera->transform().forward().y, -1.0f, 1e-3f);

  look(0, 100);
  // The clamped angle is what the motor keeps: from -90 it moves by 12 x 7 = 84 to -6 at once,
  // instead of first working off the -700 asked for above.
  look(0, -12.0f);  // from the top limit back down
  EXPECT_FLOAT_EQ(rig.motor->angle, -6.0f);

  rig.menu->ToggleInvertMouse();
  look(0, 1);  // the same upward input now turns the camera down
  // -6 + 7 = 1: inversion flips the sign of the pitch change, and the clamp then stops it at the
  // opposite limit.
  EXPECT_FLOAT_EQ(rig.motor->angle, 1.0f);
  look(0, 100);
  EXPECT_FLOAT_EQ(rig.motor->angle, 90.0f);
  EXPECT_LT(rig.camera->transform().forward().y, -0.99f);

  // Yaw turns the body only, about the vertical axis; the camera keeps no yaw of its own.
  look(2, 0);
  Vector3 e = rig.player->transform().eulerAngles();
  EXPECT_NEAR(e.y, 14.0f, 1e-3f);
  EXPECT_NEAR(e.x, 0.0f, 1e-3f);
  EXPECT_NEAR(rig.camera->transform().localEulerAngles().y, 0.0f, 1e-3f);
}

// The sensitivity setting multiplies the scene's mouseSens (7 here) for yaw
// and pitch alike; invert stays the pause menu's.
TEST_F(PlayerControllerTest, LookSensitivityMultipliesTheScenesLookSpeed) {
  StandOnGround();
  auto& settings = SettingsService::Writable(rig.engine);
  const struct {
    const char* sensitivity;
    float degrees;
  } cases[] = {{"1", 7.0f}, {"2.5", 17.5f}, {"0.5", 3.5f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sensitivity);
    ASSERT_EQ(settings.Change(setting::kLookSensitivity, c.sensitivity), "");
    // Angles add up over the cases, to 7, 24.5 and then 28 degrees, so each turn is measured as a
    // difference; the sum stays clear of the 90 degree pitch limit.
    const float yaw = rig.player->transform().eulerAngles().y;
    const float pitch = rig.motor->angle;
    in().SetAxis("Mouse X", 1);
    in().SetAxis("Mouse Y", -1);
    Frames(1);
    EXPECT_NEAR(rig.player->transform().eulerAngles().y - yaw, c.degrees, 1e-3f);
    EXPECT_NEAR(rig.motor->angle - pitch, c.degrees, 1e-3f);
  }
}

TEST_F(PlayerControllerTest, RunFollowsItsBinding) {
  StandOnGround();
  // Replaces the default key while the motor is already running, so the change must take effect
  // without a new start.
  in().bindings.Set(InputAction::Run, InputControl::Key(KeyCode::LeftControl));
  in().SetAxis("Vertical", 1.0f);
  in().SetKey(KeyCode::LeftShift, true);
  Vector3 start = rig.player->transform().position();
  rig.engine.RunFor(1.0, SandboxRig::kDt);
  EXPECT_NEAR((rig.player->transform().position() - start).z, 6.0f, 0.15f) << "Shift no longer runs";
  in().SetKey(KeyCode::LeftControl, true);
  start = rig.player->transform().position();
  rig.engine.RunFor(1.0, SandboxRig::kDt);
  EXPECT_NEAR((rig.player->transform().position() - start).z, 11.0f, 0.3f);
}

TEST_F(PlayerControllerTest, MissingCameraLogsEveryStepButMovementGoesOn) {
  StandOnGround();
  rig.motor->cam = nullptr;
  in().SetAxis("Vertical", 1.0f);
  in().SetAxis("Mouse X", 5.0f);
  float z = rig.player->transform().position().z;
  Frames(3);
  // One line for each step. Without a camera the whole look is skipped, so the yaw stays 0 despite
  // the mouse input, while three steps of walking cover about 0.36.
  EXPECT_EQ(rig.engine.log.Count("No camera assigned to PlayerController!"), 3);
  EXPECT_GT(rig.player->transform().position().z, z + 0.3f);
  EXPECT_NEAR(rig.player->transform().eulerAngles().y, 0.0f, 1e-3f);
}

TEST_F(PlayerControllerTest, PausingMidJumpFreezesTheBodyUntilResume) {
  StandOnGround();
  in().SetButton("Jump", true);
  Frames(8);
  in().SetButton("Jump", false);
  ASSERT_FALSE(rig.motor->m_Grounded);
  rig.Tap(KeyCode::Escape);
  ASSERT_TRUE(rig.menu->paused);
  // Read after the tap, since the body may still move in its frames; the comparison is to cover
  // paused time only.
  Vector3 frozenAt = rig.player->transform().position();
  Vector3 velocity = rig.motor->m_MoveDirection;
  rig.engine.RunFor(2.0, SandboxRig::kDt);
  EXPECT_EQ(rig.player->transform().position(), frozenAt) << "no gravity, no move while paused";
  EXPECT_EQ(rig.motor->m_MoveDirection, velocity);
  rig.menu->UnPauseGame();
  Frames(1);
  EXPECT_NEAR(rig.player->transform().position().y,
              frozenAt.y + (velocity.y - 20.0f * SandboxRig::kDt) * SandboxRig::kDt, 1e-4f)
      << "resumes with the velocity it had";
}

TEST_F(PlayerControllerTest, InventoryAndDisabledControlsSuspendTheMotor) {
  StandOnGround();
  in().SetAxis("Vertical", 1.0f);
  rig.io->inventory->SetActive(true);
  // Forward input is held through the whole test, so standing still can only come from the open
  // inventory or the disabled controls, and the last ten frames move without a new press.
  Vector3 at = rig.player->transform().position();
  Frames(10);
  EXPECT_EQ(rig.player->transform().position(), at);
  rig.io->CloseInventory();
  rig.motor->controlsEnabled = false;
  Frames(10);
  EXPECT_EQ(rig.player->transform().position(), at);
  rig.motor->controlsEnabled = true;
  Frames(10);
  EXPECT_GT(rig.player->transform().position().z, at.z + 0.5f);
}

TEST_F(PlayerControllerTest, FirstStepIsAirborneAndStartsAFallAtTheSpawnHeight) {
  rig.Start({24.5f, 40.0f, 24.5f});
  float spawn = rig.player->transform().position().y;
  Frames(1);
  EXPECT_TRUE(rig.motor->m_Falling);
  EXPECT_FLOAT_EQ(rig.motor->m_FallStartLevel, spawn);
  // One step of gravity from rest, -0.4: an airborne start gets no anti-bump push.
  EXPECT_NEAR(rig.motor->m_MoveDirection.y, -20.0f * SandboxRig::kDt, 1e-5f);
}

TEST_F(PlayerControllerTest, AirControlSteersOnlyWhenSet) {
  for (bool air : {false, true}) {
    // A fresh rig for each setting, so both jumps start from the same rest. The take-off step has
    // no sideways input, so any x speed after it must come from steering in the air.
    SandboxRig r{Playground()};
    r.motor->m_AirControl = air;
    r.Start({24.5f, SandboxRig::kGroundTop, 24.5f});
    r.engine.RunFor(0.5, SandboxRig::kDt);
    r.engine.input.SetButton("Jump", true);
    r.engine.Step(SandboxRig::kDt);  // take off standing still
    r.engine.input.SetButton("Jump", false);
    r.engine.input.SetAxis("Horizontal", 1.0f);
    r.engine.Step(SandboxRig::kDt);
    EXPECT_NEAR(r.motor->m_MoveDirection.x, air ? 6.0f : 0.0f, 1e-3f) << "air control " << air;
  }
}

// Flying: the fly key toggles it, Jump climbs, the descend key sinks, the
// body hovers in between, walls still stop it, and sinking onto the ground
// lands. Its press is bound like every other action.
TEST_F(PlayerControllerTest, FlyingClimbsHoversSinksIsBlockedByWallsAndLands) {
  StandOnGround();
  // A wall to the player's right (+x), from the ground up to y = 40.
  for (int y = 17; y < 40; ++y)
    for (int z = 18; z < 31; ++z) rig.world->PlaceBlock(26, y, z, 3);
  // Rebuilds the chunks the wall runs through so that the body can collide with it. A chunk that
  // does not exist yet is skipped here and left to MakeChunks.
  for (int cy : {1, 2})
    if (Chunk* c = rig.ChunkAt(1, cy, 1)) c->Regenerate();
  rig.MakeChunks();  // the wall's upper part stands in a chunk that was all air
  rig.Tap(KeyCode::F);
  ASSERT_TRUE(rig.motor->flying);

  const float ground = rig.Feet();
  in().SetButton("Jump", true);
  rig.engine.RunFor(1.0, SandboxRig::kDt);
  in().SetButton("Jump", false);
  EXPECT_NEAR(rig.Feet() - ground, rig.motor->flyClimbSpeed * 1.0f, 0.2f) << "Jump climbs at the climb speed";

  const Vector3 hover = rig.player->transform().position();
  rig.engine.RunFor(1.0, SandboxRig::kDt);
  EXPECT_EQ(rig.player->transform().position(), hover) << "no gravity while flying";

  in().SetAxis("Horizontal", 1.0f);
  rig.engine.RunFor(1.0, SandboxRig::kDt);
  in().SetAxis("Horizontal", 0.0f);
  const float side = rig.player->transform().position().x;
  // The wall's face is at x = 26, so a radius of 0.4 stops the centre, which started at 24.5, near
  // 25.6.
  EXPECT_LT(side, 26.0f - rig.body->radius + 0.02f) << "the wall stops the body";
  EXPECT_GT(side, 25.0f) << "it flew up to the wall";
  EXPECT_TRUE(rig.motor->flying);

  in().SetKey(KeyCode::LeftControl, true);
  // Twice the time of the climb, so that the body reaches the ground before the key is released.
  rig.engine.RunFor(2.0, SandboxRig::kDt);
  in().SetKey(KeyCode::LeftControl, false);
  EXPECT_NEAR(rig.Feet(), ground, 0.05f) << "sank back to the ground";
  EXPECT_FALSE(rig.motor->flying) << "touching down ends the flight";
  EXPECT_TRUE(rig.sounds->transform().children().empty()) << "a landing from flight is no fall";
  // Walking again: the walker's own anti-bump velocity.
  in().SetAxis("Vertical", 1.0f);
  Frames(2);
  EXPECT_NEAR(rig.motor->m_MoveDirection.y, -0.75f * 6.0f - 20.0f * SandboxRig::kDt, 1e-4f);
}

TEST_F(PlayerControllerTest, FlyKeyFollowsItsBindingAndLeavingFlightFalls) {
  in().bindings.Set(InputAction::Fly, InputControl::Key(KeyCode::G));
  StandOnGround();
  rig.Tap(KeyCode::F);
  EXPECT_FALSE(rig.motor->flying) << "F is no longer the fly key";
  rig.Tap(KeyCode::G);
  ASSERT_TRUE(rig.motor->flying);
  in().SetButton("Jump", true);
  rig.engine.RunFor(1.0, SandboxRig::kDt);
  in().SetButton("Jump", false);
  const float high = rig.Feet();
  rig.Tap(KeyCode::G);
  EXPECT_FALSE(rig.motor->flying);
  Frames(5);
  EXPECT_LT(rig.Feet(), high - 0.05f) << "gravity again";
  // m_FallStartLevel is a height of the body's centre, while Feet gives its lower end, hence the
  // added half height.
  EXPECT_FLOAT_EQ(rig.motor->m_FallStartLevel, high + rig.body->height * 0.5f)
      << "the fall counts from where the flight ended";

  // The pause menu holds the key back, as it holds back the motor.
  rig.engine.RunFor(2.0, SandboxRig::kDt);
  rig.Tap(KeyCode::Escape);
  ASSERT_TRUE(rig.menu->paused);
  rig.Tap(KeyCode::G);
  EXPECT_FALSE(rig.motor->flying);
  // Changed while paused, so that the press after resuming is decided by canFly alone, with the
  // menu no longer in the way.
  rig.motor->canFly = false;
  rig.menu->UnPauseGame();
  rig.Tap(KeyCode::G);
  EXPECT_FALSE(rig.motor->flying) << "a motor that may not fly stays on its feet";
}

TEST_F(PlayerControllerTest, PointerIsFreeWhileAMenuIsOpenAndLockedOtherwise) {
  StandOnGround();
  EXPECT_FALSE(in().cursorVisible);
  EXPECT_EQ(in().cursorLockState, CursorLockMode::Locked);
  rig.Tap(KeyCode::Escape);
  EXPECT_TRUE(in().cursorVisible);
  EXPECT_EQ(in().cursorLockState, CursorLockMode::None);
  // Closes the menu first, so that the inventory alone has to free the pointer.
  rig.Tap(KeyCode::Escape);
  rig.io->inventory->SetActive(true);
  Frames(1);
  EXPECT_TRUE(in().cursorVisible);
  EXPECT_EQ(in().cursorLockState, CursorLockMode::None);
  rig.io->CloseInventory();
  // Any other change of the pointer is overridden within a frame.
  in().cursorVisible = true;
  Frames(1);
  EXPECT_FALSE(in().cursorVisible);
  EXPECT_EQ(in().cursorLockState, CursorLockMode::Locked);
}

}  // namespace
}  // namespace bh

namespace bh {
namespace {

// Level ground tagged "Slide" has no downhill; the body still slides, along
// the surface, at the slide speed and without input control.
TEST(PlayerControllerSlideTest, TaggedLevelGroundSlidesAlongTheSurface) {
  for (bool slideOnTagged : {false, true}) {
    SandboxRig rig{Playground()};
    GameObject& ice = rig.engine.CreateObject("Ice");
    ice.tag = "Slide";
    auto& box = ice.AddComponent<BoxCollider>();
    // Reaches from 20 to 28 in x and z, so a body starting in the middle has 4 to slide. At speed
    // 12 the 0.3 s run and the extra step cover at most 3.84, and it is still on the box when
    // measured.
    box.size = {8, 1, 8};
    ice.transform().SetPosition({24.0f, 17.5f, 24.0f});  // top at 18
    rig.motor->m_SlideOnTaggedObjects = slideOnTagged;
    rig.Start({24.0f, 18.0f, 24.0f});
    rig.engine.RunFor(0.3, SandboxRig::kDt);
    ASSERT_TRUE(rig.motor->m_Grounded);
    // Pushes forward in both cases: walking turns it into a z speed of 6, while the slide ignores
    // it and keeps its own speed of 12.
    rig.engine.input.SetAxis("Vertical", 1.0f);
    rig.engine.Step(SandboxRig::kDt);
    Vector3 v = rig.motor->m_MoveDirection;
    if (slideOnTagged) {
      EXPECT_FALSE(rig.motor->m_PlayerControl);
      EXPECT_NEAR(Vector3(v.x, 0, v.z).magnitude(), 12.0f, 1e-3f);
      EXPECT_NEAR(v.y, -20.0f * SandboxRig::kDt, 1e-4f) << "along the surface, then gravity";
    } else {
      EXPECT_TRUE(rig.motor->m_PlayerControl);
      EXPECT_NEAR(v.z, 6.0f, 1e-3f);
    }
  }
}

}  // namespace
}  // namespace bh
