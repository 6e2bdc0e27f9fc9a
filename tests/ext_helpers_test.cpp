/*
 * Exercises small engine helpers: the radar marker list, an agent that drives on the ground plane,
 * a following camera and the device memory figure. The first three build a world by hand, set
 * fields on a component, step fixed frames of 1/60 s and read the transforms or the list back. The
 * steps inside a test build on each other, so the expected positions depend on the ones before.
 * The memory test changes a process-wide setting and puts it back.
 */
#include <gtest/gtest.h>

#include "engine/core/Device.h"
#include "engine/core/World.h"
#include "engine/ext/CameraRig.h"
#include "engine/ext/NavAgent.h"
#include "engine/ext/RadarMarker.h"
#include "engine/math/MathUtil.h"
#include "tests/near.h"

namespace {

using rw::Vec3;
constexpr float kNear = 1e-3f;  // metres
constexpr double kFrame = 1.0 / 60;

// The added half rounds to the nearest whole frame: 1 s gives 60.5, cut to 60. Without it a
// quotient just under 60 would lose a frame and shift the expected positions.
void run(rw::World& w, double seconds) {
  for (int i = 0, n = static_cast<int>(seconds / kFrame + 0.5); i < n; ++i) w.frame(kFrame);
}

TEST(Radar, ShownEnabledMarkersAreListedWithWorldPositions) {
  rw::World w;
  // The list is static and takes no world, so a marker left over from another test would show up
  // here.
  EXPECT_TRUE(rw::RadarMarker::visibleMarkers().empty());
  rw::Object* base = w.createObject("Base");
  base->transform().setPosition({100, 0, 0});
  rw::Object* tank = w.createObject("Tank", base);
  tank->transform().setLocalPosition({0, 0, 5});
  auto* a = tank->addComponent<rw::RadarMarker>();
  a->markerSize = 15;
  auto* b = w.createObject("Boat")->addComponent<rw::RadarMarker>();

  auto list = rw::RadarMarker::visibleMarkers();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].marker, a);
  // The parent's x of 100 and the child's local z of 5 combine, so the list must report world and
  // not local positions.
  rwtest::expectNear(list[0].position, {100, 0, 5}, kNear);
  EXPECT_EQ(list[0].size, 15);

  a->hide();
  EXPECT_FALSE(a->isShown());
  ASSERT_EQ(rw::RadarMarker::visibleMarkers().size(), 1u);
  EXPECT_EQ(rw::RadarMarker::visibleMarkers()[0].marker, b);
  a->show();
  b->markerSize = 0;  // a wreck: sized away
  ASSERT_EQ(rw::RadarMarker::visibleMarkers().size(), 1u);
  // Only the parent is switched off; the marker sits on its child and must vanish with it. The
  // boat is already out with size 0.
  base->setActive(false);
  EXPECT_TRUE(rw::RadarMarker::visibleMarkers().empty());
  base->setActive(true);
  a->setEnabled(false);
  EXPECT_TRUE(rw::RadarMarker::visibleMarkers().empty());
  a->setEnabled(true);
  w.destroy(tank);
  w.frame(kFrame);
  EXPECT_TRUE(rw::RadarMarker::visibleMarkers().empty());
}

TEST(NavAgent, DrivesStraightOnTheGroundPlaneAndStops) {
  rw::World w;
  rw::Object* car = w.createObject("Car");
  car->transform().setPosition({0, 3, 0});
  auto* agent = car->addComponent<rw::NavAgent>();
  agent->speed = 5;
  agent->angularSpeed = 1000;
  agent->setDestination({0, 50, 10});  // height ignored
  // Height is left out: counting the 47 m of climb would give about 48 instead of 10.
  EXPECT_FLOAT_EQ(agent->remainingDistance(), 10);
  run(w, 1);
  rwtest::expectNear(car->transform().position(), {0, 3, 5}, kNear);
  EXPECT_NEAR(agent->remainingDistance(), 5, 1e-3f);
  rwtest::expectNear(agent->velocity(), {0, 0, 5}, kNear);
  rwtest::expectNear(car->transform().forward(), {0, 0, 1}, kNear);

  agent->isStopped = true;
  run(w, 1);
  rwtest::expectNear(car->transform().position(), {0, 3, 5}, kNear);
  agent->isStopped = false;
  w.time().setTimeScale(0);
  run(w, 1);
  rwtest::expectNear(car->transform().position(), {0, 3, 5}, kNear);
  w.time().setTimeScale(1);
  // The last 5 m take 1 s at speed 5, so the agent has a spare second in which it could overshoot
  // or drift.
  run(w, 2);
  EXPECT_EQ(car->transform().position(), (Vec3{0, 3, 10}));  // exactly there, no creeping
  EXPECT_EQ(agent->remainingDistance(), 0);

  agent->stoppingDistance = 2;
  // The 18 m to the stopping point take 3.6 s, well inside the 10 s run. The remaining distance
  // still counts to the destination itself, so it ends at 2 and not 0.
  agent->setDestination({-20, 0, 10});
  run(w, 10);
  rwtest::expectNear(car->transform().position(), {-18, 3, 10}, kNear);
  rwtest::expectNear(car->transform().forward(), {-1, 0, 0}, kNear);
  EXPECT_NEAR(agent->remainingDistance(), 2, 1e-3f);
}

TEST(CameraRig, PlacesItselfThenFollowsWithDamping) {
  rw::World w;
  rw::Object* heli = w.createObject("Heli");
  heli->transform().setPosition({0, 10, 0});
  heli->transform().setEulerAngles({10, 90, 20});  // heading +X, pitched and rolled
  rw::Object* cam = w.createObject("Camera");
  auto* rig = cam->addComponent<rw::CameraRig>();
  rig->target = heli;
  // With a heading of 90 degrees the 10 m behind turn from -Z to -X; added to the helicopter at
  // height 10 this gives (-10, 12, 0).
  rig->offset = {0, 2, -10};
  w.frame(kFrame);
  // Behind along the heading only, looking at the target.
  rwtest::expectNear(cam->transform().position(), {-10, 12, 0}, kNear);
  rwtest::expectNear(cam->transform().forward(), glm::normalize(Vec3(10, -2, 0)), kNear);

  heli->transform().setPosition({100, 10, 0});
  w.frame(kFrame);
  // The new goal is x = 100 - 10 = 90. After one frame the camera must be strictly between the old
  // and new place: moving, but not jumping.
  const float x = cam->transform().position().x;
  EXPECT_GT(x, -10);
  EXPECT_LT(x, 90);
  run(w, 3);
  rwtest::expectNear(cam->transform().position(), {90, 12, 0}, 0.01f);

  // Zero damping arrives within one frame, and the world-space offset is added unturned although
  // the heading is still 90 degrees.
  rig->positionDamping = 0;
  rig->offsetSpace = rw::RigOffsetSpace::World;
  heli->transform().setPosition({0, 0, 0});
  w.frame(kFrame);
  rwtest::expectNear(cam->transform().position(), {0, 2, -10}, kNear);
}

TEST(Device, MemoryIsReadAndCanPlayASmallDevice) {
  const int real = rw::Device::systemMemorySize();
  EXPECT_GT(real, 64);  // MB, from /proc/meminfo
  rw::Device::setSystemMemorySize(1024);
  EXPECT_EQ(rw::Device::systemMemorySize(), 1024);
  // Zero removes the override, so the real figure comes back.
  rw::Device::setSystemMemorySize(0);
  EXPECT_EQ(rw::Device::systemMemorySize(), real);
  EXPECT_EQ(rw::Device::version(), "1.0.0");
}

}  // namespace
