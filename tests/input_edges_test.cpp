/*
 * Feeds raw device events to the input system between frames and checks what a game reads back
 * after World::frame. Each test builds its own World and takes its Input system from it, so no
 * state passes from one test to the next. Keys, buttons, touches and sensor readings wait for the
 * next frame, which turns them into held states and one-frame edges; that is why the tests go
 * feed, frame, check. The screen size is different: it is set directly and read back with no frame
 * between.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/core/World.h"
#include "engine/input/Input.h"

namespace {

using rw::TouchPhase;
using rw::Vec2;

constexpr double kDt = 1.0 / 60;

TEST(InputEdges, DefaultsLookLikeAPhoneFlatOnATable) {
  rw::World w;
  auto& in = w.system<rw::Input>();
  EXPECT_EQ(in.screenWidth(), 1280);
  EXPECT_EQ(in.screenHeight(), 720);
  EXPECT_EQ(in.acceleration(), rw::Vec3(0, 0, -1));
  in.feedAccelerometer(rw::Vec3(0.5f, 0, -0.8f));
  EXPECT_EQ(in.acceleration(), rw::Vec3(0, 0, -1)) << "fed values wait for the next frame";
  w.frame(kDt);
  EXPECT_EQ(in.acceleration(), rw::Vec3(0.5f, 0, -0.8f));
}

TEST(InputEdges, KeyEdgesLastExactlyOneFrame) {
  rw::World w;
  auto& in = w.system<rw::Input>();
  // Key names match whatever their case: fed as "Space", read back as "space" and "SPACE".
  in.feedKey("Space", true);
  EXPECT_FALSE(in.keyHeld("space")) << "nothing changes between frames";
  w.frame(kDt);
  EXPECT_TRUE(in.keyPressed("space"));
  EXPECT_TRUE(in.keyHeld("SPACE"));
  EXPECT_TRUE(in.anyKeyPressed());
  in.feedKey("space", true);  // auto-repeat is not a new press
  w.frame(kDt);
  EXPECT_FALSE(in.keyPressed("space"));
  EXPECT_TRUE(in.keyHeld("space"));
  in.feedKey("space", false);
  w.frame(kDt);
  EXPECT_TRUE(in.keyReleased("space"));
  EXPECT_FALSE(in.keyHeld("space"));
  // The release edge lasts one frame too, just like the press.
  w.frame(kDt);
  EXPECT_FALSE(in.keyReleased("space"));
  EXPECT_FALSE(in.keyPressed("w"));
}

TEST(InputEdges, TapFedBetweenTwoFramesSpreadsOverTwo) {
  rw::World w;
  auto& in = w.system<rw::Input>();
  // Both halves of the tap are queued before any frame runs. Applied together they would leave the
  // key as it was and the press would be lost, so the first frame shows the press and the release
  // waits for the second.
  in.feedKey("left shift", true);
  in.feedKey("left shift", false);
  in.feedMouseButton(0, true);
  in.feedMouseButton(0, false);
  w.frame(kDt);
  EXPECT_TRUE(in.keyPressed("left shift"));
  EXPECT_TRUE(in.keyHeld("left shift"));
  EXPECT_TRUE(in.mousePressed(0));
  // No touch was fed, so the pointer press comes from mouse button 0.
  EXPECT_TRUE(in.pointerPressed());
  w.frame(kDt);
  EXPECT_TRUE(in.keyReleased("left shift"));
  EXPECT_FALSE(in.keyHeld("left shift"));
  EXPECT_TRUE(in.mouseReleased(0));
  EXPECT_FALSE(in.mouseHeld(0));
  EXPECT_FALSE(in.pointerPressed());
}

TEST(InputEdges, TouchPhasesRunBeganStationaryMovedEndedGone) {
  rw::World w;
  auto& in = w.system<rw::Input>();
  // The finger id is the feeder's number and the argument of touch() is a place in the list:
  // finger 3 is touch(0) here.
  in.feedTouch(3, Vec2(100, 50), TouchPhase::Began);
  w.frame(kDt);
  ASSERT_EQ(in.touchCount(), 1);
  EXPECT_EQ(in.touch(0).fingerId, 3);
  EXPECT_EQ(in.touch(0).phase, TouchPhase::Began);
  EXPECT_TRUE(in.pointerPressed());
  EXPECT_EQ(in.pointerPressPosition(), Vec2(100, 50));

  w.frame(kDt);
  EXPECT_EQ(in.touch(0).phase, TouchPhase::Stationary);
  EXPECT_FALSE(in.pointerPressed());

  // The delta runs from the position the last frame showed, not from the previous event: (120, 55)
  // - (100, 50) = (20, 5).
  in.feedTouch(3, Vec2(110, 50), TouchPhase::Moved);
  in.feedTouch(3, Vec2(120, 55), TouchPhase::Moved);  // several moves in one frame add up
  w.frame(kDt);
  EXPECT_EQ(in.touch(0).phase, TouchPhase::Moved);
  EXPECT_EQ(in.touch(0).deltaPosition, Vec2(20, 5));
  EXPECT_EQ(in.touch(0).position, Vec2(120, 55));

  in.feedTouch(3, Vec2(120, 55), TouchPhase::Moved);  // reported but not moved
  w.frame(kDt);
  EXPECT_EQ(in.touch(0).phase, TouchPhase::Stationary);
  EXPECT_EQ(in.touch(0).deltaPosition, Vec2(0, 0));

  in.feedTouch(3, Vec2(120, 55), TouchPhase::Ended);
  w.frame(kDt);
  ASSERT_EQ(in.touchCount(), 1);
  EXPECT_EQ(in.touch(0).phase, TouchPhase::Ended);
  // An ended touch stays in the list for one frame so that a game can see the lift, then it goes.
  w.frame(kDt);
  EXPECT_EQ(in.touchCount(), 0);
}

TEST(InputEdges, TouchBeganAndEndedBeforeAFrameShowsBoth) {
  rw::World w;
  auto& in = w.system<rw::Input>();
  in.feedTouch(0, Vec2(10, 10), TouchPhase::Began);
  in.feedTouch(1, Vec2(500, 10), TouchPhase::Began);
  // The lift has its own position, which must wait along with it: the first frame still shows (10,
  // 10), the second (12, 10).
  in.feedTouch(0, Vec2(12, 10), TouchPhase::Ended);
  w.frame(kDt);
  ASSERT_EQ(in.touchCount(), 2);
  EXPECT_EQ(in.touch(0).phase, TouchPhase::Began);
  EXPECT_EQ(in.touch(0).position, Vec2(10, 10));
  EXPECT_EQ(in.touch(1).phase, TouchPhase::Began);
  w.frame(kDt);
  ASSERT_NE(in.findTouch(0), nullptr);
  EXPECT_EQ(in.findTouch(0)->phase, TouchPhase::Ended);
  EXPECT_EQ(in.findTouch(0)->position, Vec2(12, 10));
  EXPECT_EQ(in.findTouch(1)->phase, TouchPhase::Stationary);
  w.frame(kDt);
  // With finger 0 gone, finger 1 drops from place 1 to place 0. A place in the list is not stable
  // across frames; findTouch looks up by finger id.
  ASSERT_EQ(in.touchCount(), 1);
  EXPECT_EQ(in.touch(0).fingerId, 1);

  // Fingers still down are canceled, not ended, and like ended ones they show that phase for one
  // frame.
  in.releaseAll();
  w.frame(kDt);
  EXPECT_EQ(in.touch(0).phase, TouchPhase::Canceled);
  w.frame(kDt);
  EXPECT_EQ(in.touchCount(), 0);
}

// A broken sensor, a driver or a script line can feed anything; the frame must only ever see
// values a device produces.
TEST(InputEdges, NonFiniteValuesAreDroppedAndWildOnesClamped) {
  constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  rw::World w;
  auto& in = w.system<rw::Input>();

  in.feedAccelerometer(rw::Vec3(0.2f, -0.3f, -0.9f));
  w.frame(kDt);
  // One bad component discards the whole reading; otherwise the zeros beside it would replace good
  // values.
  for (const rw::Vec3 bad : {rw::Vec3(kNan, 0, 0), rw::Vec3(0, kInf, 0), rw::Vec3(0, 0, -kInf)}) {
    in.feedAccelerometer(bad);
    w.frame(kDt);
    EXPECT_EQ(in.acceleration(), rw::Vec3(0.2f, -0.3f, -0.9f)) << "the last good reading stays";
  }
  // Finite values are clamped component by component, so the 3 passes unchanged beside two clamped
  // ones.
  in.feedAccelerometer(rw::Vec3(1e38f, -1e38f, 3));
  w.frame(kDt);
  EXPECT_EQ(in.acceleration(), rw::Vec3(rw::Input::kMaxG, -rw::Input::kMaxG, 3));

  in.feedMousePosition(Vec2(300, 200));
  w.frame(kDt);
  in.feedMousePosition(Vec2(kNan, 5));
  w.frame(kDt);
  EXPECT_EQ(in.mousePosition(), Vec2(300, 200));
  EXPECT_FALSE(in.mouseMoved());
  // Clamped to the 1280 by 720 screen with the far edge included: y becomes 720, not 719.
  in.feedMousePosition(Vec2(-1e38f, 1e9f));
  w.frame(kDt);
  EXPECT_EQ(in.mousePosition(), Vec2(0, 720));

  in.feedTouch(1, Vec2(kInf, 10), TouchPhase::Began);
  in.feedTouch(2, Vec2(5000, -40), TouchPhase::Began);
  w.frame(kDt);
  ASSERT_EQ(in.touchCount(), 1) << "a finger that began nowhere never began";
  EXPECT_EQ(in.touch(0).position, Vec2(1280, 0));
  in.feedTouch(2, Vec2(kNan, kNan), TouchPhase::Moved);
  w.frame(kDt);
  EXPECT_EQ(in.touch(0).phase, TouchPhase::Stationary);
  EXPECT_EQ(in.touch(0).position, Vec2(1280, 0));
  // Dropping this event whole would leave the finger down, so only its position is ignored and the
  // last good one stays, which makes the delta zero.
  in.feedTouch(2, Vec2(kNan, 0), TouchPhase::Ended);
  w.frame(kDt);
  EXPECT_EQ(in.touch(0).phase, TouchPhase::Ended) << "a lift with a bad position still lifts";
  EXPECT_EQ(in.touch(0).position, Vec2(1280, 0));
  EXPECT_EQ(in.touch(0).deltaPosition, Vec2(0, 0));

  in.feedKey("", true);
  w.frame(kDt);
  EXPECT_FALSE(in.anyKeyPressed());

  in.setScreenSize(-5, 1 << 30);
  EXPECT_EQ(in.screenSize(), Vec2(1, rw::Input::kMaxScreen));
  in.setScreenSize(1280, 720);
}

}  // namespace
