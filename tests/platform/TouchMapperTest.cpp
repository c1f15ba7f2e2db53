#include <gtest/gtest.h>

#include "platform/input/Input.h"
#include "platform/input/TouchMapper.h"

namespace bh {
namespace {

// A 1000 x 600 screen laid out as the sandbox lays it out: the stick at the
// bottom left, look on the right, a jump button inside the look half and a
// hotbar slot inside the stick's area.
class TouchMapperTest : public ::testing::Test {
 protected:
  TouchMapperTest() {
    layout.active = true;
    layout.stick = true;
    layout.stickArea = {0, 0, 450, 600};
    layout.stickRest = {150, 150};
    layout.stickRadius = 100;
    layout.look = true;
    layout.lookArea = {450, 0, 550, 600};
    layout.lookPerPixel = 0.1f;
    layout.buttons = {{{850, 50, 100, 100}, "Jump", KeyCode::None, -1},
                      {{700, 50, 100, 100}, "", KeyCode::None, 0},
                      {{300, 0, 60, 60}, "", KeyCode::Alpha3, -1}};
  }
  // One frame with these fingers; the phases are the input mapper's.
  VirtualInput Frame(const std::vector<Touch>& fingers) { return touch.Map(fingers, layout, readout); }

  TouchLayout layout;
  TouchReadout readout;
  TouchMapper touch;
};

TEST_F(TouchMapperTest, MovingLookingAndDiggingAtOnce) {
  Frame({{1, {150, 150}, {}, TouchPhase::Began},
         {2, {600, 300}, {}, TouchPhase::Began},
         {3, {750, 100}, {}, TouchPhase::Began}});
  VirtualInput in = Frame({{1, {150, 250}, {0, 100}, TouchPhase::Moved},
                           {2, {630, 290}, {30, -10}, TouchPhase::Moved},
                           {3, {750, 100}, {}, TouchPhase::Stationary}});
  EXPECT_NEAR(in.move.x, 0.0f, 1e-4f);
  EXPECT_NEAR(in.move.y, 1.0f, 1e-4f) << "the knob pushed to the rim walks forward";
  EXPECT_NEAR(in.look.x, 3.0f, 1e-4f);
  EXPECT_NEAR(in.look.y, -1.0f, 1e-4f);
  EXPECT_EQ(in.mouseButtons, std::set<int>{0});
  EXPECT_TRUE(touch.Owns(1) && touch.Owns(2) && touch.Owns(3)) << "none of them is the pointer";
  EXPECT_TRUE(readout.stickHeld);
  EXPECT_TRUE(readout.lookHeld);
  EXPECT_EQ(readout.buttonsHeld, (std::vector<bool>{false, true, false}));

  // The look finger stands still: no more turning, the others keep going.
  in = Frame({{1, {150, 250}, {}, TouchPhase::Stationary},
              {2, {630, 290}, {}, TouchPhase::Stationary},
              {3, {750, 100}, {}, TouchPhase::Ended}});
  EXPECT_EQ(in.look.magnitude(), 0.0f);
  EXPECT_NEAR(in.move.y, 1.0f, 1e-4f);
  EXPECT_TRUE(in.mouseButtons.empty()) << "the lifted finger lets go of its button";
  in = Frame({{1, {150, 250}, {}, TouchPhase::Ended}});
  EXPECT_EQ(in.move.magnitude(), 0.0f);
  EXPECT_FALSE(readout.stickHeld);
  Frame({});
  EXPECT_FALSE(touch.Owns(1) || touch.Owns(2) || touch.Owns(3));
}

TEST_F(TouchMapperTest, TheStickBaseStaysOnItsRestOrComesToTheThumb) {
  // On the drawn base: the base stays, the offset is the push.
  Frame({{1, {170, 150}, {}, TouchPhase::Began}});
  EXPECT_EQ(readout.stickBase.x, 150.0f);
  EXPECT_NEAR(readout.stickValue.x, 0.2f, 1e-4f);
  Frame({{1, {170, 150}, {}, TouchPhase::Ended}});
  Frame({});
  // Elsewhere in the area the base starts under the thumb: no jump at the start.
  VirtualInput in = Frame({{4, {350, 450}, {}, TouchPhase::Began}});
  EXPECT_EQ(readout.stickBase.x, 350.0f);
  EXPECT_EQ(in.move.magnitude(), 0.0f);
  // Past the rim the base follows, so turning back is quick.
  in = Frame({{4, {350, 650}, {0, 200}, TouchPhase::Moved}});
  EXPECT_NEAR(readout.stickBase.y, 550.0f, 1e-3f);
  EXPECT_NEAR(in.move.y, 1.0f, 1e-4f);
  in = Frame({{4, {350, 500}, {0, -150}, TouchPhase::Moved}});
  const float dead = TouchMapper::kStickDeadZone;
  EXPECT_NEAR(in.move.y, -(0.5f - dead) / (1 - dead), 1e-3f) << "half way back, past the dead zone";
  // A second thumb in the stick's area while the first holds it is no stick.
  in = Frame({{4, {350, 500}, {}, TouchPhase::Stationary}, {5, {100, 400}, {}, TouchPhase::Began}});
  EXPECT_TRUE(touch.Owns(4));
  EXPECT_FALSE(touch.Owns(5));
}

TEST_F(TouchMapperTest, ButtonsComeBeforeTheAreasUnderThem) {
  VirtualInput in = Frame({{1, {320, 20}, {}, TouchPhase::Began}, {2, {900, 100}, {}, TouchPhase::Began}});
  EXPECT_EQ(in.keys, std::set<KeyCode>{KeyCode::Alpha3}) << "the hotbar slot, not the stick";
  EXPECT_EQ(in.buttons, std::set<std::string>{"Jump"}) << "the jump button, not look";
  EXPECT_EQ(in.move.magnitude(), 0.0f);
  EXPECT_FALSE(readout.stickHeld);
  // A finger that slides off its button keeps it until it lifts.
  in = Frame({{1, {320, 20}, {}, TouchPhase::Stationary}, {2, {600, 300}, {-300, 200}, TouchPhase::Moved}});
  EXPECT_EQ(in.buttons, std::set<std::string>{"Jump"});
  EXPECT_EQ(in.look.magnitude(), 0.0f);
}

TEST_F(TouchMapperTest, AMenuOverTheControlsLetsGoAndKeepsTheirFingersOutOfIt) {
  Frame({{1, {150, 150}, {}, TouchPhase::Began}});
  Frame({{1, {150, 240}, {0, 90}, TouchPhase::Moved}});
  layout.active = false;
  VirtualInput in = Frame({{1, {150, 240}, {}, TouchPhase::Stationary}, {2, {500, 300}, {}, TouchPhase::Began}});
  EXPECT_EQ(in.move.magnitude(), 0.0f);
  EXPECT_TRUE(touch.Owns(1)) << "the thumb that held the stick does not press the menu";
  EXPECT_FALSE(touch.Owns(2)) << "a new finger is the menu's pointer";
  layout.active = true;
  in = Frame({{1, {150, 260}, {0, 20}, TouchPhase::Moved}, {2, {500, 300}, {}, TouchPhase::Ended}});
  EXPECT_EQ(in.move.magnitude(), 0.0f) << "the old thumb needs to come down again";
  EXPECT_EQ(in.look.magnitude(), 0.0f);
  in = Frame({{1, {150, 260}, {}, TouchPhase::Ended}});
  Frame({});
  EXPECT_FALSE(touch.Owns(1));
  in = Frame({{1, {150, 150}, {}, TouchPhase::Began}});
  EXPECT_TRUE(readout.stickHeld) << "a new touch takes the stick again";
}

TEST(StickToAxesTest, SnapsNearAxesAndFillsTheSquareBetween) {
  struct Case {
    Vector2 stick, axes;
  } cases[] = {
      {{0, 0}, {0, 0}},
      {{0.1f, 0}, {0, 0}},
      {{0, 1}, {0, 1}},
      {{0.3f, 0.954f}, {0, 1}},
      {{-0.7071f, -0.7071f}, {-1, -1}},
      {{0.5f, 0.866f}, {0.577f, 1}},  // 60 degrees
      {{2, 0}, {1, 0}},               // past the rim: still full
  };
  for (const Case& c : cases) {
    Vector2 out = StickToAxes(c.stick, 0.2f);
    EXPECT_NEAR(out.x, c.axes.x, 2e-3f) << c.stick.x << ", " << c.stick.y;
    EXPECT_NEAR(out.y, c.axes.y, 2e-3f) << c.stick.x << ", " << c.stick.y;
  }
}

}  // namespace
}  // namespace bh
