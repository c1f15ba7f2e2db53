/*
 * Parses small input scripts from text and plays them through an InputMapper into an InputState,
 * as a game loop would. Parse turns lines into timed events and logs those it cannot read; Apply
 * then hands the mapper what is due at the given time. The script remembers how far it has played,
 * so the times passed to Apply go forward.
 */
#include <gtest/gtest.h>

#include "platform/input/InputScript.h"

namespace bh::sdl {
namespace {

// Line numbers in the log count comments and blank lines too, so they match the text as written.
// Of the twelve lines one is a comment, one is blank and four are bad, which leaves six events.
// The 1.0 line stands before the 0.5 ones to show that time decides the order.
TEST(InputScriptTest, RunsEventsInTimeOrderAndSkipsBadLinesWithTheirNumber) {
  Log log;
  InputScript s = InputScript::Parse(
      "# a comment\n"
      "\n"
      "1.0 key W up\n"
      "0.5 key W down\n"
      "0.5 axis Horizontal -1\n"
      "0.7 button Jump down\n"
      "0.8 key Nope down\n"
      "0.9 mouse 5 down\n"
      "oops\n"
      "1.2 axis Horizontal off\n"
      "1.3 touch 2 down 10 20\n"
      "1.3 touch 99999999999 down 10 20\n",
      log);
  EXPECT_TRUE(log.ContainsError("input script: line 7 not understood: 0.8 key Nope down"));
  EXPECT_TRUE(log.ContainsError("input script: line 8 not understood: 0.9 mouse 5 down"));
  EXPECT_TRUE(log.ContainsError("input script: line 9 not understood: oops"));
  EXPECT_TRUE(log.ContainsError("input script: line 12 not understood: 1.3 touch 99999999999 down 10 20"));
  ASSERT_EQ(s.events().size(), 6u);

  InputMapper m;
  InputState in;
  auto frameAt = [&](double t) {
    s.Apply(t, m);
    m.Flush(in);
    in.BeginFrame();
  };
  frameAt(0.4);
  EXPECT_EQ(in.GetAxis("Vertical"), 0);
  // An event is due as soon as the frame's time equals its own.
  frameAt(0.5);
  EXPECT_EQ(in.GetAxis("Vertical"), 1);
  EXPECT_EQ(in.GetAxis("Horizontal"), -1);
  frameAt(0.75);
  EXPECT_TRUE(in.GetButtonDown("Jump"));
  frameAt(1.0);
  EXPECT_EQ(in.GetAxis("Vertical"), 0);
  // A scripted axis holds its value from frame to frame until its "off" line at 1.2.
  EXPECT_EQ(in.GetAxis("Horizontal"), -1);
  frameAt(1.25);
  EXPECT_EQ(in.GetAxis("Horizontal"), 0);
  frameAt(1.3);
  ASSERT_EQ(in.touchCount(), 1);
  EXPECT_EQ(in.GetTouch(0).fingerId, 2);
  EXPECT_EQ(in.GetTouch(0).position, (Vector2{10, 20}));
  EXPECT_TRUE(s.finished());
}

TEST(InputScriptTest, ClickPressesAndReleasesWhereItPoints) {
  Log log;
  InputScript s = InputScript::Parse("0.1 click 30 40\n", log);
  // One click line becomes three events.
  ASSERT_EQ(s.events().size(), 3u);
  InputMapper m;
  m.emulateTouchWithMouse = false;
  InputState in;
  s.Apply(0.1, m);
  m.Flush(in);
  in.BeginFrame();
  EXPECT_TRUE(in.GetMouseButtonDown(0));
  EXPECT_EQ(in.mousePosition().x, 30);
  EXPECT_EQ(in.mousePosition().y, 40);
  // The release shows in the following frame, so the game sees the press first.
  s.Apply(0.2, m);
  m.Flush(in);
  in.BeginFrame();
  EXPECT_TRUE(in.GetMouseButtonUp(0));
}

// Five lines are good and four are refused. Among those is "nan", which number parsers such as
// strtod accept, so it needs a check of its own.
TEST(InputScriptTest, PadLinesDriveAScriptedGamepad) {
  Log log;
  InputScript s = InputScript::Parse(
      "0.1 pad axis LeftY 1\n"
      "0.1 pad button A down\n"
      "0.2 pad button A up\n"
      "0.2 pad axis TriggerRight 1\n"
      "0.3 pad unplug\n"
      "0.4 pad button Nope down\n"
      "0.4 pad axis LeftY nan\n"
      "0.4 pad axis Sideways 1\n"
      "0.4 pad wiggle\n",
      log);
  EXPECT_TRUE(log.ContainsError("input script: line 6 not understood: 0.4 pad button Nope down"));
  EXPECT_TRUE(log.ContainsError("input script: line 7 not understood: 0.4 pad axis LeftY nan"));
  EXPECT_TRUE(log.ContainsError("input script: line 8 not understood: 0.4 pad axis Sideways 1"));
  EXPECT_TRUE(log.ContainsError("input script: line 9 not understood: 0.4 pad wiggle"));
  EXPECT_EQ(s.events().size(), 5u);
  InputMapper m;
  InputState in;
  auto frameAt = [&](double t) {
    s.Apply(t, m);
    m.Flush(in);
    in.BeginFrame();
  };
  frameAt(0.1);
  EXPECT_EQ(in.GetAxis("Vertical"), 1);
  EXPECT_TRUE(in.GetButtonDown("Jump"));
  // A is released and the trigger pulled at the same time; both show in this one frame.
  frameAt(0.2);
  EXPECT_TRUE(in.GetMouseButtonDown(0));
  EXPECT_FALSE(in.GetButton("Jump"));
  // The script does not set the stick or the trigger back to 0, so it is the unplugging that has
  // to let go of them.
  frameAt(0.3);
  EXPECT_EQ(in.GetAxis("Vertical"), 0) << "unplugged";
  EXPECT_FALSE(in.GetMouseButton(0));
  EXPECT_EQ(m.pad.connected(), 0);
}

// A failed load tells the caller by returning false and the user by a log line with the path.
TEST(InputScriptTest, AMissingFileIsReported) {
  Log log;
  InputScript s;
  EXPECT_FALSE(InputScript::Load("/nonexistent/script.txt", log, s));
  EXPECT_TRUE(log.ContainsError("input script: cannot read /nonexistent/script.txt"));
}

}  // namespace
}  // namespace bh::sdl
