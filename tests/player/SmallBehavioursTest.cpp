/*
 * Steps an engine by hand and checks four small components by what they leave behind: a camera's
 * yaw, a follower's local position, an object's lifetime and a canvas's scale factor. Each test
 * builds its own Engine, so no clock or object carries over between cases. Objects, components and
 * fields are set up first, and frames are run after that to let the components act. Where a canvas
 * has to be found, creation is also wrapped in BeginConstruction and EndConstruction, because that
 * search runs at creation and not in a later frame.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/Components.h"
#include "platform/engine/Engine.h"
#include "player/CameraSpin.h"
#include "player/DestroyWithDelay.h"
#include "player/FollowTransform.h"
#include "player/UIScaleCorrection.h"

namespace bh {
namespace {

// One degree in ten seconds means a default speed of 0.1 degrees per second, scaled by frame time.
TEST(CameraSpinTest, DefaultSpeedTurnsOneDegreeInTenSecondsAtAnyFrameRate) {
  for (float dt : {1.0f / 60.0f, 1.0f / 24.0f, 0.1f}) {
    Engine engine;
    GameObject& cam = engine.CreateObject("cam");
    cam.transform().SetLocalEulerAngles({10.0f, 0.0f, 0.0f});
    cam.AddComponent<CameraSpin>();
    engine.Step(dt);  // Start; the first Update runs in this frame too
    // t0 is the time at which the first step began. That step already turned the camera, so only
    // the rest is run: at dt 0.1 that is 9.9 s, for 10 s in all.
    double t0 = engine.time() - dt;
    engine.RunFor(10.0 - (engine.time() - t0), dt);
    Vector3 e = cam.transform().localEulerAngles();
    EXPECT_NEAR(e.y, 1.0f, 0.01f) << "dt " << dt;
    EXPECT_NEAR(e.x, 10.0f, 0.01f);
    // Moves the angle into a range around zero, so a roll read back as 359.99 counts as -0.01 and
    // passes.
    EXPECT_NEAR(std::fmod(e.z + 180.0f, 360.0f) - 180.0f, 0.0f, 0.01f);
  }
}

// Reading the angle back from the rotation each frame lost a little of every
// small step at some yaws; over a minute that was several percent of the turn.
TEST(CameraSpinTest, TheTurnDoesNotDriftAtAnyYawOrFrameRate) {
  for (float startYaw : {0.0f, 89.0f, 135.0f, 271.0f}) {
    for (float dt : {1.0f / 240.0f, 1.0f / 60.0f}) {
      Engine engine;
      GameObject& cam = engine.CreateObject("cam");
      cam.transform().SetLocalEulerAngles({35.0f, startYaw, 0.0f});
      cam.AddComponent<CameraSpin>().spinSpeed = 0.5f;
      // Rounded because the float dt makes the quotient inexact, and plain truncation could lose a
      // frame. The expected turn below uses this same count.
      const int frames = int(std::lround(60.0 / dt));
      for (int i = 0; i < frames; ++i) engine.Step(dt);
      const Vector3 e = cam.transform().localEulerAngles();
      // Adding 720 keeps the operand positive even if the yaw reads back negative: from 271 to -59
      // gives 390, which wraps to the expected 30.
      const float turned = std::fmod(e.y - startYaw + 720.0f, 360.0f);
      EXPECT_NEAR(turned, 0.5f * float(frames) * dt, 0.01f) << "yaw " << startYaw << ", dt " << dt;
      EXPECT_NEAR(e.x, 35.0f, 0.01f);
    }
  }
}

TEST(FollowTransformTest, CopiesWorldPositionIntoLocalPosition) {
  Engine engine;
  GameObject& target = engine.CreateObject("target");
  target.transform().SetPosition({1, 2, 3});
  GameObject& parent = engine.CreateObject("parent");
  parent.transform().SetPosition({10, 0, 0});
  GameObject& follower = engine.CreateObject("follower");
  follower.transform().SetParent(&parent.transform(), false);
  auto& f = follower.AddComponent<FollowTransform>();
  f.obj = &target.transform();
  engine.Step(0.02f);
  // The target's world position lands unchanged in the local one, so the parent's x of 10 is added
  // on top: 1 becomes 11.
  EXPECT_EQ(follower.transform().localPosition, (Vector3{1, 2, 3}));
  EXPECT_EQ(follower.transform().position(), (Vector3{11, 2, 3}));  // offset by the parent

  // Without a target the component must leave the position alone, so the value set by hand
  // survives the frame.
  f.obj = nullptr;
  follower.transform().localPosition = {5, 5, 5};
  engine.Step(0.02f);
  EXPECT_EQ(follower.transform().localPosition, (Vector3{5, 5, 5}));
}

TEST(DestroyWithDelayTest, DelayCountsFromTheFirstFrame) {
  Engine engine;
  GameObject& now = engine.CreateObject("now");
  now.AddComponent<DestroyWithDelay>();
  // A Ref tests false once its object is gone, so the check never touches the destroyed object.
  Ref<GameObject> nowRef(&now);
  engine.Step(0.1f);
  EXPECT_FALSE(nowRef) << "delay 0 removes the object at its first frame";

  // Made inactive, it has not started: two seconds later the clock has not run.
  GameObject& later = engine.CreateObject("later");
  later.SetActive(false);
  later.AddComponent<DestroyWithDelay>().delay = 1.0f;
  Ref<GameObject> laterRef(&later);
  engine.RunFor(2.0, 0.1f);
  ASSERT_TRUE(laterRef);
  later.SetActive(true);  // its next frame is its start; one second on it goes
  // The two runs ask for 1.05 s together, which puts the one-second delay between the two checks.
  engine.RunFor(0.95, 0.1f);
  EXPECT_TRUE(laterRef);
  engine.RunFor(0.1, 0.1f);
  EXPECT_FALSE(laterRef);
}

// The expected factor is the shorter side divided by the dividend: 720 / 1000 = 0.72 whichever
// side is the width.
TEST(UIScaleCorrectionTest, ScalesByTheShorterSideInEitherOrientation) {
  struct Case {
    int w, h;
    float dividend, expected;
  } cases[] = {{720, 1280, 1000, 0.72f},  {1280, 720, 1000, 0.72f}, {1080, 1920, 1000, 1.08f},
               {1920, 1080, 1000, 1.08f}, {720, 1280, 720, 1.0f},   {800, 800, 1000, 0.8f}};
  for (const Case& c : cases) {
    Engine engine;
    engine.screen = {c.w, c.h};
    engine.BeginConstruction();
    auto& scaler = engine.CreateObject("Canvas").AddComponent<CanvasScaler>();
    auto& fix = engine.CreateObject("fix").AddComponent<UIScaleCorrection>();
    fix.dividend = c.dividend;
    engine.EndConstruction();
    // The canvas is already found when construction ends; the scale is checked only after a frame.
    EXPECT_EQ(fix.canvas.get(), &scaler);
    engine.Step(0.02f);
    EXPECT_FLOAT_EQ(scaler.scaleFactor, c.expected) << c.w << "x" << c.h;
  }
}

// The dividend is left at its default, which must be 1000 for a shorter side of 720 to give 0.72.
TEST(UIScaleCorrectionTest, RotatingThePhoneKeepsTheScale) {
  Engine engine;
  engine.screen = {720, 1280};
  engine.BeginConstruction();
  auto& scaler = engine.CreateObject("Canvas").AddComponent<CanvasScaler>();
  engine.CreateObject("fix").AddComponent<UIScaleCorrection>();
  engine.EndConstruction();
  engine.Step(0.02f);
  EXPECT_FLOAT_EQ(scaler.scaleFactor, 0.72f);
  engine.screen = {1280, 720};
  engine.Step(0.02f);
  EXPECT_FLOAT_EQ(scaler.scaleFactor, 0.72f);
}

TEST(UIScaleCorrectionTest, WithoutAScalerNothingHappens) {
  Engine engine;
  auto& fix = engine.CreateObject("fix").AddComponent<UIScaleCorrection>();
  engine.Step(0.02f);
  EXPECT_FALSE(fix.canvas);
  // A scaler made later is not picked up: the search runs once, at creation.
  auto& scaler = engine.CreateObject("Canvas").AddComponent<CanvasScaler>();
  engine.Step(0.02f);
  // 1.0 is the scaler's untouched starting factor.
  EXPECT_FLOAT_EQ(scaler.scaleFactor, 1.0f);
}

}  // namespace
}  // namespace bh
