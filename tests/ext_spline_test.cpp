/*
 * Runs path followers over small waypoint paths and checks where they are after a known time. The
 * fixture builds a path as an object with one child per waypoint, and a follower whose end events
 * add to a shared counter. Tests then step the world in frames of 1/60 s and compare positions
 * worked out from speed and time. They cover straight and smooth paths, the loop modes, pausing
 * and stopping, and changing the path at run time.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/World.h"
#include "engine/ext/SplineFollower.h"
#include "engine/math/MathUtil.h"
#include "tests/near.h"
#include "tests/process_state.h"

namespace {

using rw::Vec3;
constexpr float kNear = 1e-3f;  // metres
constexpr double kFrame = 1.0 / 60;

class SplineTest : public rwtest::WorldTest {
 protected:
  // Waypoints are children of the path object, created in list order, which is the order the
  // follower visits them.
  rw::Object* makePath(const std::vector<Vec3>& points, bool smooth = true) {
    rw::Object* p = world.createObject("Path");
    p->addComponent<rw::SplinePath>()->smooth = smooth;
    for (Vec3 v : points) world.createObject("Point", p)->transform().setPosition(v);
    return p;
  }
  // A follower set up before its first enable, as a scene would.
  rw::SplineFollower* makeFollower(rw::Object* path, rw::PathLoop loop, float speed = 10) {
    rw::Object* o = world.createObject("Truck");
    // Keeping the object inactive holds back the start until path, loop type and speed are set;
    // activating it at the end begins the run.
    o->setActive(false);
    auto* f = o->addComponent<rw::SplineFollower>();
    f->path = path;
    f->loopType = loop;
    f->speed = speed;
    f->onPathEnd = [this] { ++ends; };
    o->setActive(true);
    return f;
  }
  void run(double seconds) {
    for (int i = 0, n = static_cast<int>(seconds / kFrame + 0.5); i < n; ++i) world.frame(kFrame);
  }
  Vec3 pos(const rw::SplineFollower* f) { return f->transform().position(); }

  rw::World world;
  // Shared by every follower from makeFollower, so a test with a second follower must silence the
  // first and reset this.
  int ends = 0;
};

TEST_F(SplineTest, ReachesTheEndOnceAtConstantSpeed) {
  rw::Object* path = makePath({{0, 0, 0}, {0, 0, 10}, {0, 0, 20}});
  rw::SplineFollower* f = makeFollower(path, rw::PathLoop::None);
  // One second at 10 m/s is half of the 20 m path, which is exactly the middle waypoint.
  run(1);
  EXPECT_TRUE(f->isPlaying());
  rwtest::expectNear(pos(f), {0, 0, 10}, kNear);
  EXPECT_EQ(f->waypointIndex(), 1);
  EXPECT_NEAR(f->progress(), 0.5f, 1e-4f);
  rwtest::expectNear(f->transform().forward(), {0, 0, 1}, kNear);
  // By now 2.5 s would cover 25 m of a 20 m path, so the follower must hold at the end and not run
  // past it.
  run(1.5);
  rwtest::expectNear(pos(f), {0, 0, 20}, kNear);
  EXPECT_TRUE(f->reachedEnd());
  EXPECT_FALSE(f->isPlaying());
  EXPECT_FLOAT_EQ(f->progress(), 1);
  EXPECT_EQ(f->waypointIndex(), 2);
  // A further second at the end must not raise the end event again.
  run(1);
  EXPECT_EQ(ends, 1);
  f->play();  // again, from the start
  // One frame covers about 0.17 m, so a z below 1 shows that the run began again at the first
  // waypoint.
  run(kFrame);
  EXPECT_FALSE(f->reachedEnd());
  EXPECT_LT(pos(f).z, 1);
}

TEST_F(SplineTest, SmoothCurvePassesThroughEveryWaypoint) {
  const std::vector<Vec3> pts = {{0, 0, 0}, {10, 0, 10}, {12, 0, 30}, {40, 5, 32}};
  for (bool smooth : {true, false}) {
    SCOPED_TRACE(smooth);
    // Speed 0 keeps the follower still; the curve is read through pointAt instead.
    rw::SplineFollower* f = makeFollower(makePath(pts, smooth), rw::PathLoop::None, 0);
    run(kFrame);  // starts the run: samples the path
    float nearest[4] = {1e9f, 1e9f, 1e9f, 1e9f};
    // Samples lie 1 cm apart, so a curve through a waypoint has one within about half a
    // centimetre, inside the 0.01 limit.
    for (float d = 0; d <= f->pathLength(); d += 0.01f)
      for (int i = 0; i < 4; ++i)
        nearest[i] = std::min(nearest[i], glm::length(f->pointAt(d) - pts[i]));
    for (float n : nearest) EXPECT_LT(n, 0.01f);
    // The straight segments are the shortest way through the points in order, so a smooth curve
    // must be longer and a straight path equal.
    float chord = 0;
    for (size_t i = 1; i < pts.size(); ++i) chord += glm::length(pts[i] - pts[i - 1]);
    if (smooth)
      EXPECT_GT(f->pathLength(), chord);
    else
      EXPECT_NEAR(f->pathLength(), chord, 1e-3f);
  }
}

TEST_F(SplineTest, PingPongReversesAndLoopGoesRound) {
  rw::SplineFollower* pp = makeFollower(makePath({{0, 0, 0}, {0, 0, 10}}), rw::PathLoop::PingPong);
  // 15 m on a 10 m path is 10 out and 5 back. The next second adds 5 to the start and 5 out again,
  // so the place is the same but the facing and the event count differ.
  run(1.5);
  rwtest::expectNear(pos(pp), {0, 0, 5}, kNear);
  rwtest::expectNear(pp->transform().forward(), {0, 0, -1}, kNear);  // faces the way back
  EXPECT_EQ(ends, 1);
  EXPECT_TRUE(pp->isPlaying());
  run(1);
  rwtest::expectNear(pos(pp), {0, 0, 5}, kNear);
  rwtest::expectNear(pp->transform().forward(), {0, 0, 1}, kNear);
  EXPECT_EQ(ends, 2);
  EXPECT_FALSE(pp->reachedEnd());

  // Stops the first follower from adding its own turns to the counter.
  pp->setEnabled(false);
  ends = 0;
  // A closed 10 x 10 square of straight lines: 40 m round.
  rw::SplineFollower* loop = makeFollower(
      makePath({{0, 0, 0}, {0, 0, 10}, {10, 0, 10}, {10, 0, 0}}, false), rw::PathLoop::Loop);
  // 25 m is two full sides and half of the third, from (10, 0, 10) down to (10, 0, 5).
  run(2.5);
  rwtest::expectNear(pos(loop), {10, 0, 5}, kNear);
  EXPECT_NEAR(loop->pathLength(), 40, 1e-3f);
  run(1);
  rwtest::expectNear(pos(loop), {5, 0, 0}, kNear);  // the closing side, back toward the start
  // This completes the 40 m lap, which counts as one end event.
  run(0.5);
  EXPECT_EQ(ends, 1);
  rwtest::expectNear(pos(loop), {0, 0, 0}, kNear);
}

TEST_F(SplineTest, PauseStopAndTimeScaleHoldTheFollower) {
  rw::SplineFollower* f = makeFollower(makePath({{0, 0, 0}, {0, 0, 100}}), rw::PathLoop::None);
  run(1);
  f->pause();
  EXPECT_FALSE(f->isPlaying());
  run(1);
  rwtest::expectNear(pos(f), {0, 0, 10}, kNear);
  // The paused second is not made up: after resuming, one more second leads to 20 m and not 30.
  f->resume();
  run(1);
  rwtest::expectNear(pos(f), {0, 0, 20}, kNear);
  world.time().setTimeScale(0);
  run(1);
  rwtest::expectNear(pos(f), {0, 0, 20}, kNear);
  world.time().setTimeScale(1);
  f->stop();
  run(1);
  rwtest::expectNear(pos(f), {0, 0, 20}, kNear);
  EXPECT_FALSE(f->isPlaying());
  f->setEnabled(false);
  f->setEnabled(true);  // start on enable after a stop: a new run from the start
  run(kFrame);
  EXPECT_LT(pos(f).z, 1);
}

TEST_F(SplineTest, MoveToPathTravelsToTheStartAndSetPathRestarts) {
  rw::Object* path = makePath({{0, 0, 10}, {0, 0, 20}});
  rw::Object* o = world.createObject("Tank");
  o->transform().setPosition({0, 0, -10});
  auto* f = o->addComponent<rw::SplineFollower>();  // starts on enable with no path: waits
  f->speed = 10;
  f->moveToPath = true;
  f->setPath(path);  // a spawner hands it the route after the copy is made
  // From z = -10 at 10 m/s the start at z = 10 is 20 m away, so the approach takes two seconds and
  // the path itself the third.
  run(1);
  rwtest::expectNear(pos(f), {0, 0, 0}, kNear);  // on its way to the start
  run(1);
  rwtest::expectNear(pos(f), {0, 0, 10}, kNear);
  run(1);
  rwtest::expectNear(pos(f), {0, 0, 20}, kNear);
  EXPECT_TRUE(f->reachedEnd());

  // Without the approach the follower jumps to the first waypoint of the new path, so one second
  // later it is 10 m along it.
  f->moveToPath = false;
  f->setPath(makePath({{50, 0, 0}, {50, 0, 100}}));
  run(1);
  rwtest::expectNear(pos(f), {50, 0, 10}, kNear);

  // This object has no SplinePath and no waypoints, so the follower must not count as playing.
  rw::SplineFollower* lost = makeFollower(world.createObject("Empty"), rw::PathLoop::None);
  run(kFrame);  // warns: nothing to follow
  EXPECT_FALSE(lost->isPlaying());
}

}  // namespace
