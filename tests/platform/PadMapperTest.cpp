/*
 * Feeds button and axis events into a PadMapper and checks the keys, mouse buttons, movement, look
 * and wheel notches that each flush gives back. Events only change the mapper's state; Flush then
 * turns that state into the input of one frame, so each call in a test stands for the next frame
 * and the order of calls matters. Held controls show up again in later flushes, while short
 * presses and bumper steps are used up by the flush that reports them.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/input/PadMapper.h"

namespace bh {
namespace {

// Drops the flag that tells whether the pad was used, for tests that look only at the mapped
// input. It still advances the mapper by a frame, so calling it twice is not the same as reading
// one result twice.
VirtualInput Flush(PadMapper& pad) {
  bool used = false;
  return pad.Flush(used);
}

TEST(PadMapperTest, ButtonsHoldTheKeysAndButtonsTheGameReads) {
  struct Case {
    PadButton button;
    std::set<KeyCode> keys;
    std::set<std::string> buttons;
    std::set<int> mouse;
  } cases[] = {
      {PadButton::A, {KeyCode::Return}, {"Jump"}, {}},
      {PadButton::B, {KeyCode::Escape}, {}, {}},
      {PadButton::Start, {KeyCode::Escape}, {}, {}},
      {PadButton::Back, {KeyCode::E}, {}, {}},
      {PadButton::X, {}, {}, {2}},
      {PadButton::LeftStick, {KeyCode::LeftShift}, {}, {}},
      {PadButton::DpadUp, {KeyCode::UpArrow}, {}, {}},
      {PadButton::DpadDown, {KeyCode::DownArrow}, {}, {}},
      {PadButton::DpadLeft, {KeyCode::LeftArrow}, {}, {}},
      {PadButton::DpadRight, {KeyCode::RightArrow}, {}, {}},
      {PadButton::Guide, {}, {}, {}},
  };
  // Each case gets a fresh mapper, so nothing held in one row can leak into the next. All three
  // sets are compared, so a button that also set something outside its row would fail, and Guide
  // must give nothing.
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.button));
    PadMapper pad;
    pad.Button(3, c.button, true);
    VirtualInput held = Flush(pad);
    EXPECT_EQ(held.keys, c.keys);
    EXPECT_EQ(held.buttons, c.buttons);
    EXPECT_EQ(held.mouseButtons, c.mouse);
    EXPECT_EQ(Flush(pad).keys, c.keys) << "still held next frame";
    pad.Button(3, c.button, false);
    VirtualInput released = Flush(pad);
    EXPECT_TRUE(released.keys.empty() && released.buttons.empty() && released.mouseButtons.empty());
  }
}

// Press and release both arrive before the first flush. The mapper has to remember the press, or
// the jump would be lost; the second flush shows that it is remembered once only.
TEST(PadMapperTest, APressShorterThanAFrameIsSeenForOneFrame) {
  PadMapper pad;
  pad.Button(1, PadButton::A, true);
  pad.Button(1, PadButton::A, false);
  EXPECT_EQ(Flush(pad).buttons.count("Jump"), 1u);
  EXPECT_EQ(Flush(pad).buttons.count("Jump"), 0u);
}

// The 0.6 row fixes the dead zone at about 0.2: (0.6 - 0.2) / (1 - 0.2) = 0.5. The resting row has
// length 0.18, just inside it. A full diagonal gives 1 on both axes, not 0.7071.
TEST(PadMapperTest, LeftStickMovesWithADeadZoneAndFullDiagonals) {
  struct Case {
    float x, y;
    float h, v;
  } cases[] = {
      {0.0f, 0.0f, 0, 0},       {0.15f, -0.1f, 0, 0},  // resting off centre: nothing
      {0.0f, 1.0f, 0, 1},                              // pushed away walks forward
      {0.0f, -1.0f, 0, -1},                            // pulled back
      {-1.0f, 0.0f, -1, 0},                            // left
      {0.6f, 0.0f, 0.5f, 0},                           // the travel past the dead zone is stretched to 0..1
      {0.7071f, 0.7071f, 1, 1}, {0.98f, 0.2f, 1, 0},   // near an axis: straight along it, at full speed
      {-0.2f, 0.98f, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
    PadMapper pad;
    pad.Axis(0, PadAxis::LeftX, c.x);
    pad.Axis(0, PadAxis::LeftY, c.y);
    VirtualInput in = Flush(pad);
    EXPECT_NEAR(in.move.x, c.h, 0.01f);
    EXPECT_NEAR(in.move.y, c.v, 0.01f);
  }
}

TEST(PadMapperTest, RightStickLooksFinelyNearTheCentreAndFastAtTheRim) {
  PadMapper pad;
  // Sets both axes each time, so the deflection from the previous call does not remain on the
  // other axis.
  auto look = [&](float x, float y) {
    pad.Axis(0, PadAxis::RightX, x);
    pad.Axis(0, PadAxis::RightY, y);
    return Flush(pad).look;
  };
  EXPECT_EQ(look(0.15f, 0.1f).magnitude(), 0.0f) << "inside the dead zone";
  Vector2 full = look(1, 0);
  EXPECT_NEAR(full.x, PadMapper::kLookPerFrame, 1e-4f);
  EXPECT_EQ(full.y, 0.0f);
  // With a dead zone of 0.2, 0.6 is half of the remaining travel, and 0.5 squared gives the 0.25.
  Vector2 half = look(0, -0.6f);  // half the travel past the dead zone: a quarter of the speed
  EXPECT_NEAR(half.y, -PadMapper::kLookPerFrame * 0.25f, 1e-4f);
  // Every frame the stick is held turns again: look is a rate, not a position.
  EXPECT_NEAR(look(1, 0).x, PadMapper::kLookPerFrame, 1e-4f);
  // No axis event comes before this flush, so the turn must come from the stored stick position.
  EXPECT_NEAR(Flush(pad).look.x, PadMapper::kLookPerFrame, 1e-4f);
}

// Pressing and letting go have different thresholds: 0.45 does not press but 0.4 keeps an earlier
// press. A value hovering around a single threshold would otherwise toggle the button from frame
// to frame.
TEST(PadMapperTest, TriggersDigAndPlaceWithoutFlutter) {
  PadMapper pad;
  auto mouse = [&] { return Flush(pad).mouseButtons; };
  pad.Axis(0, PadAxis::TriggerRight, 0.45f);
  EXPECT_TRUE(mouse().empty()) << "a resting finger does not dig";
  pad.Axis(0, PadAxis::TriggerRight, 0.6f);
  EXPECT_EQ(mouse(), std::set<int>{0});
  pad.Axis(0, PadAxis::TriggerRight, 0.4f);
  EXPECT_EQ(mouse(), std::set<int>{0}) << "held until well released";
  pad.Axis(0, PadAxis::TriggerRight, 0.2f);
  EXPECT_TRUE(mouse().empty());
  // A full pull and release between two frames still digs once.
  pad.Axis(0, PadAxis::TriggerLeft, 1.0f);
  pad.Axis(0, PadAxis::TriggerLeft, 0.0f);
  EXPECT_EQ(mouse(), std::set<int>{1});
  EXPECT_TRUE(mouse().empty());
}

TEST(PadMapperTest, BumpersStepTheHotbarOncePerPress) {
  PadMapper pad;
  pad.Button(0, PadButton::RightShoulder, true);
  EXPECT_EQ(Flush(pad).wheelNotches, 1.0f);
  EXPECT_EQ(Flush(pad).wheelNotches, 0.0f) << "holding does not repeat";
  // The right press was already reported, so letting go adds no step. The two left presses then
  // wait in the mapper and come out over two flushes instead of as -2 in one.
  pad.Button(0, PadButton::RightShoulder, false);
  pad.Button(0, PadButton::LeftShoulder, true);
  pad.Button(0, PadButton::LeftShoulder, false);
  pad.Button(0, PadButton::LeftShoulder, true);
  EXPECT_EQ(Flush(pad).wheelNotches, -1.0f) << "two quick presses, two steps, one a frame";
  EXPECT_EQ(Flush(pad).wheelNotches, -1.0f);
  EXPECT_EQ(Flush(pad).wheelNotches, 0.0f);
}

// State is kept per pad id and merged on flush. Removing pad 7 must clear its stick and its button
// without touching what pad 8 holds.
TEST(PadMapperTest, UnpluggingOrLosingFocusLetsGoOfEverything) {
  PadMapper pad;
  pad.Button(7, PadButton::A, true);
  pad.Axis(7, PadAxis::LeftY, 1);
  pad.Button(8, PadButton::B, true);
  ASSERT_EQ(pad.connected(), 2);
  Flush(pad);
  pad.Disconnect(7);
  VirtualInput in = Flush(pad);
  EXPECT_EQ(in.move.y, 0.0f);
  EXPECT_EQ(in.buttons.count("Jump"), 0u);
  EXPECT_EQ(in.keys, std::set<KeyCode>{KeyCode::Escape}) << "the other pad still holds B";
  pad.ReleaseAll();
  EXPECT_TRUE(Flush(pad).keys.empty());
}

// The flag starts as true to prove that Flush writes false rather than leaving it alone.
TEST(PadMapperTest, OnlyRealUseCountsAsTheLastDevice) {
  PadMapper pad;
  bool used = true;
  pad.Flush(used);
  EXPECT_FALSE(used);
  pad.Axis(0, PadAxis::LeftX, 0.1f);  // a worn stick drifting at rest
  pad.Flush(used);
  EXPECT_FALSE(used);
  pad.Axis(0, PadAxis::LeftX, 0.9f);
  pad.Flush(used);
  EXPECT_TRUE(used);
  pad.Button(0, PadButton::Y, true);
  pad.Flush(used);
  EXPECT_TRUE(used);
  // The left stick is still at 0.9 and Y is still down here, so a false result also shows that the
  // flag follows new input since the last flush, not controls merely held.
  pad.Axis(0, PadAxis::RightX, std::nanf(""));
  pad.Flush(used);
  EXPECT_FALSE(used) << "a broken reading is ignored";
}

}  // namespace
}  // namespace bh
