/*
 * Checks how CameraControls keeps an orthographic camera inside a map and drags it by touch.
 * MakeCamera builds the camera and leaves the scene under construction, a test may then change
 * fields, and Open ends construction and runs the first frame, in which the limits are worked out.
 * Finger sets the touch that the next engine step reads. Two of the tests build a fresh Engine for
 * each row instead, so no position or touch carries over.
 */
#include <gtest/gtest.h>

#include "campaign/CameraControls.h"
#include "support/TestSupport.h"

namespace bh {
namespace {

class MapCameraTest : public ::testing::Test {
 protected:
  // The camera as a map scene sets it up; bounds as the authoring view
  // leaves them (the sizeX..sizeY rectangle) unless a test says otherwise.
  CameraControls& MakeCamera(Vector3 at, float orthoSize = 5.0f) {
    // Construction stays open past the return, so a test can still change bounds, sizeX or sizeY
    // before Open() lets the components start.
    engine.BeginConstruction();
    auto& obj = engine.CreateObject("cam");
    obj.transform().SetPosition(at);
    auto& camera = obj.AddComponent<Camera>();
    camera.orthographic = true;
    camera.orthographicSize = orthoSize;
    auto& c = obj.AddComponent<CameraControls>();
    // Despite the names, sizeX holds the minimum corner and sizeY the maximum corner.
    c.bounds = Bounds::FromMinMax({c.sizeX.x, c.sizeX.y, 0}, {c.sizeY.x, c.sizeY.y, 0});
    controls = &c;
    return c;
  }
  void Open() {
    engine.EndConstruction();
    engine.Step(0.02f);
  }
  Vector3 Pos() const { return controls->transform().position(); }
  void Finger(TouchPhase phase, Vector2 delta) {
    Touch t;
    t.phase = phase;
    t.deltaPosition = delta;
    engine.input.SetTouches({t});
  }

  Engine engine;  // 1280 x 720
  CameraControls* controls = nullptr;
};

TEST_F(MapCameraTest, LimitsOnA16By9ScreenKeepTheViewInsideTheMap) {
  // Half the view is 5 high and 5 * 1280 / 720 = 8.8889 wide. On a 30 by 20 map that leaves 15 -
  // 8.8889 = 6.1111 for x and 10 - 5 = 5 for y on either side of the centre.
  auto& c = MakeCamera({100, -100, -10});
  Open();
  EXPECT_EQ(engine.FindWithTag("MainCamera"), &c.gameObject());
  EXPECT_NEAR(c.horzExtent, 8.8889f, 1e-3f);
  EXPECT_FLOAT_EQ(c.vertExtent, 5.0f);
  EXPECT_FLOAT_EQ(c.mapX, 30.0f);
  EXPECT_FLOAT_EQ(c.mapY, 20.0f);
  EXPECT_NEAR(c.minX, -6.1111f, 1e-3f);
  EXPECT_NEAR(c.maxX, 6.1111f, 1e-3f);
  EXPECT_FLOAT_EQ(c.minY, -5.0f);
  EXPECT_FLOAT_EQ(c.maxY, 5.0f);
  EXPECT_NEAR(Pos().x, 6.1111f, 1e-3f);
  EXPECT_FLOAT_EQ(Pos().y, -5.0f);
  EXPECT_FLOAT_EQ(Pos().z, -10.0f);
}

TEST_F(MapCameraTest, StartPositionAppliesUnlessZeroAndBoundsComeFromTheSceneBox) {
  struct Case {
    Vector3 defaultPosition;
    // The map's size comes from this box but its centre from sizeX and sizeY, and afterwards
    // bounds holds that rectangle. A centre of (10, 10) gives x from 10 - 6.1111 = 3.8889 to
    // 16.1111.
    Bounds sceneBounds;
    Vector2 sizeX, sizeY;
    Vector3 expected;
    float minX, maxX, minY, maxY;
  };
  Bounds rect = Bounds::FromMinMax({-15, -10, 0}, {15, 10, 0});
  std::vector<Case> cases = {
      {{3, 2, 7}, rect, {-15, -10}, {15, 10}, {3, 2, -10}, -6.1111f, 6.1111f, -5, 5},
      {{0, 0, 0}, rect, {-15, -10}, {15, 10}, {1, 1, -10}, -6.1111f, 6.1111f, -5, 5},
      // An off-centre rectangle shifts the limits by its centre.
      {{0, 0, 0}, rect, {-5, 0}, {25, 20}, {3.8889f, 5, -10}, 3.8889f, 16.1111f, 5, 15},
      // A box stored with size zero: the limits come from the view alone.
      {{0, 0, 0}, Bounds(), {-15, -10}, {15, 10}, {8.8889f, 5, -10}, 8.8889f, -8.8889f, 5, -5},
  };
  for (const Case& k : cases) {
    Engine e;
    e.BeginConstruction();
    auto& obj = e.CreateObject("cam");
    obj.transform().SetPosition({1, 1, -10});
    obj.AddComponent<Camera>().orthographic = true;
    auto& c = obj.AddComponent<CameraControls>();
    c.defaultPosition = k.defaultPosition;
    c.bounds = k.sceneBounds;
    c.sizeX = k.sizeX;
    c.sizeY = k.sizeY;
    e.EndConstruction();
    e.Step(0.02f);
    Vector3 p = obj.transform().position();
    EXPECT_NEAR(p.x, k.expected.x, 1e-3f);
    EXPECT_NEAR(p.y, k.expected.y, 1e-3f);
    // The z of defaultPosition is ignored: the first row asks for 7 and the camera keeps -10.
    EXPECT_FLOAT_EQ(p.z, -10.0f);
    EXPECT_NEAR(c.minX, k.minX, 1e-3f);
    EXPECT_NEAR(c.maxX, k.maxX, 1e-3f);
    EXPECT_NEAR(c.minY, k.minY, 1e-3f);
    EXPECT_NEAR(c.maxY, k.maxY, 1e-3f);
    EXPECT_EQ(c.bounds.min(), (Vector3{k.sizeX.x, k.sizeX.y, 0}));
    EXPECT_EQ(c.bounds.max(), (Vector3{k.sizeY.x, k.sizeY.y, 0}));
  }
}

TEST_F(MapCameraTest, ViewWiderThanTheMapTestsTheMinimumFirst) {
  auto& c = MakeCamera({0, 0, -10});
  c.bounds = Bounds({0, 0, 0}, {10, 20, 0});  // 10 wide, the view is 17.8
  Open();
  ASSERT_GT(c.minX, c.maxX);
  struct Case {
    float x, expected;
  };
  // The limits are 3.8889 and -3.8889, the wrong way round. The maximum is tested only when the
  // position is not below the minimum, so 0 goes to 3.8889, while a camera already at 3.8889 is
  // sent to -3.8889.
  for (Case k : {Case{-100, c.minX}, Case{0, c.minX}, Case{c.minX, c.maxX}, Case{100, c.maxX}}) {
    c.transform().SetPosition({k.x, 0, -10});
    engine.Step(0.02f);
    EXPECT_FLOAT_EQ(Pos().x, k.expected) << "from " << k.x;
  }
}

TEST_F(MapCameraTest, DragFollowsTheFingerOnTheChosenAxesOnlyWhileMoving) {
  struct Case {
    DragAxes axes;
    Vector2 expected;  // after one frame of 0.02 s with a (10, 5) pixel move
  };
  for (Case k : {Case{DragAxes::XY, {-20, -10}}, Case{DragAxes::X, {-20, 0}}, Case{DragAxes::y, {0, -10}}}) {
    Engine e;
    auto& obj = e.CreateObject("cam");
    obj.AddComponent<Camera>().orthographic = true;
    auto& c = obj.AddComponent<CameraControls>();
    // The wide map keeps the limits far beyond the 20 units moved here, so clamping can't disguise
    // a wrong drag.
    c.bounds = Bounds({0, 0, 0}, {200, 200, 0});
    c.sizeX = {-100, -100};
    c.sizeY = {100, 100};
    c.dragAxes = k.axes;
    e.Step(0.02f);
    Touch t;
    t.phase = TouchPhase::Moved;
    t.deltaPosition = {10, 5};
    e.input.SetTouches({t});
    // The camera goes against the finger, two units per pixel in this frame: 10 pixels give -20
    // and 5 give -10. An axis left out of dragAxes stays at 0.
    e.Step(0.02f);
    EXPECT_NEAR(obj.transform().position().x, k.expected.x, 1e-4f);
    EXPECT_NEAR(obj.transform().position().y, k.expected.y, 1e-4f);
  }
}

TEST_F(MapCameraTest, StillNewOrLiftedFingerDoesNotMoveTheCamera) {
  auto& c = MakeCamera({0, 0, -10});
  c.bounds = Bounds({0, 0, 0}, {200, 200, 0});
  c.sizeX = {-100, -100};
  c.sizeY = {100, 100};
  Open();
  Finger(TouchPhase::Moved, {10, 0});
  engine.Step(0.02f);
  Vector3 after = Pos();
  // Without a real move first, the comparisons below would also hold for a camera that can't be
  // dragged.
  ASSERT_NE(after.x, 0.0f);
  for (TouchPhase phase : {TouchPhase::Stationary, TouchPhase::Began, TouchPhase::Ended, TouchPhase::Canceled}) {
    // The delta is not zero, so the phase alone has to hold the camera still.
    Finger(phase, {10, 10});
    engine.Step(0.02f);
    EXPECT_EQ(Pos(), after);
  }
  engine.input.SetTouches({});
  engine.Step(0.02f);
  EXPECT_EQ(Pos(), after);
  EXPECT_EQ(c.moveDir, (Vector3{10, 0, 0}));  // left from the last real move
}

}  // namespace
}  // namespace bh
