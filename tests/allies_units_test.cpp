// Allies, spawners, route movement and the direction indicators in a small hand-built mission
// (the enemy units' fixture): what each does in play, and the faults they must not have.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/ext/SplineFollower.h"
#include "engine/input/Input.h"
#include "engine/ui/Overlay.h"
#include "engine/ui/Widgets.h"
#include "game/units/AlliesScript.h"
#include "game/units/CustomEnemySpawning.h"
#include "game/units/DirCorrectionScript.h"
#include "game/units/DirForPlayer.h"
#include "game/units/EnemiesSpawning.h"
#include "game/units/ExplodingProjectile.h"
#include "game/units/LooatPlayer.h"
#include "game/units/LookAtEnemyArrow.h"
#include "game/units/MovementScript.h"
#include "game/units/ObjectMovement.h"
#include "game/units/SelfDestroy.h"
#include "game/units/enemycar.h"
#include "tests/units_fixture.h"

namespace {

using unitstest::UnitsWorld;
using GameState = GameManager::GameState;

// Shared base of the tests below, including the two parameterized ones. It adds armed allies,
// straight routes and route travellers to the common mission, and can list the bullets in flight.
// GoogleTest makes a new fixture object for each test, so bullet_ starts out null every time.
class Allies : public UnitsWorld {
 protected:
  // A real ally with one muzzle and an allied bullet template (an inactive scene object).
  AlliesScript* ally(rw::Vec3 pos, bool protect = false) {
    // The qualified name reaches the base's helper, which this one hides. A plain ally(pos) would
    // call this function again through its default argument.
    rw::Object* a = UnitsWorld::ally(pos);
    auto* s = a->getComponent<AlliesScript>();
    s->ProtectMe = protect;
    rw::Object* muzzle = w.createObject("Muzzle", a);
    muzzle->transform().setLocalPosition(rw::Vec3(0, 1, 1));
    s->firePivot = {muzzle->weak()};
    s->AlliesBullet = bulletTemplate()->weak();
    return s;
  }
  rw::Object* bulletTemplate() {
    // Made on first use and then shared, so several allies in one test fire copies of a single
    // template.
    if (!bullet_) {
      bullet_ = w.createObject("AllyBullet");
      bullet_->tag = "bullet";
      bullet_->addComponent<ExplodingProjectile>();
      bullet_->setActive(false);
    }
    return bullet_;
  }
  // A route of waypoints along +Z, `spacing` metres apart, starting at the origin.
  rw::Object* route(int points, float spacing) {
    rw::Object* r = w.createObject("Route");
    // Point i lies at z = i x spacing: route(4, 10) gives 0, 10, 20 and 30 m. The points are
    // children in travel order, which is how MovementScript walks them.
    for (int i = 0; i < points; ++i)
      w.createObject("P" + std::to_string(i), r)
          ->transform()
          .setPosition(rw::Vec3(0, 1, i * spacing));
    return r;
  }
  // `o` travels `r` at 5 m/s with short halts.
  MovementScript* traveller(rw::Object* o, rw::Object* r, bool isAlly) {
    auto* path = o->addComponent<rw::SplineFollower>();
    // WayPointsparent is left empty on purpose of the lookup in onStart: it takes the follower's
    // path, so the halt points and the travelled route are the same object.
    path->path = r->weak();
    path->speed = 5;
    auto* m = o->addComponent<MovementScript>();
    // Has to be set before onStart runs, since that is where an enemy is told from an ally and
    // counted as on its way.
    m->IsAlly = isAlly;
    // Equal bounds turn the random halt into a fixed 0.5 s, so a test can work out where a unit is
    // at a given time.
    m->MinStayValue = m->MaxStayValue = 0.5f;
    return m;
  }

  // Allied bullets in flight (the template itself is an inactive object).
  std::vector<rw::Object*> shots() {
    std::vector<rw::Object*> v;
    for (rw::Object* o : named("AllyBullet"))
      if (o->activeSelf()) v.push_back(o);
    return v;
  }

  rw::Object* bullet_ = nullptr;
};

// [SECTION] Allies

TEST_F(Allies, AProtectedAllyDiesOnceStopsAndGoes) {
  AlliesScript* a = nullptr;
  EnemyTankAI* tank = nullptr;
  build([&] {
    a = ally(rw::Vec3(0, 1, 40), true);
    tank = unit("Tank", "tank", rw::Vec3(0, 1, 60));
  });
  EXPECT_EQ(values->TotalAllies, 1) << "registered at creation";
  play();
  // Set by hand after play begins, so the fall to 0 below can come from this one death.
  gm->TotalAllies = gm->GrandTotalAllies = 1;
  a->TotalHealth = 20;
  a->EnemyBulletHitToPlayer(15);
  EXPECT_EQ(a->TotalHealth, 13) << "15 x 0.5 = 7.5, truncated to 7";
  seconds(1.5);
  ASSERT_FALSE(a->TargetedObjects.empty()) << "the tank 20 m away is found by the scan";
  // Counting these hits alone, at 7 each, health goes from 13 to 6 and then to -1. The second of
  // the three kills, and the third meets a dead ally.
  a->EnemyBulletHitToPlayer(15);
  a->EnemyBulletHitToPlayer(15);
  a->EnemyBulletHitToPlayer(15);  // bullets after death change nothing
  EXPECT_FALSE(a->IsAlive);
  EXPECT_EQ(gm->TotalAllies, 0) << "lowered once";
  EXPECT_EQ(a->object().tag, "Untagged");
  EXPECT_TRUE(a->TargetedObjects.empty());
  // Taken after death as the baseline. A living ally fires at most 1.4 s apart, so 3 s without a
  // new bullet covers at least two volleys.
  const size_t fired = shots().size();
  seconds(3);
  EXPECT_EQ(shots().size(), fired) << "a dead ally neither scans nor fires";
  EXPECT_TRUE(a->TargetedObjects.empty());
  // Together with the 3 s above this makes 4.1 s since death, just past the removal at 4 s.
  seconds(1.1);
  EXPECT_TRUE(named("Ally").empty()) << "removed 4 s after death";
  (void)tank;
}

TEST_F(Allies, ScanRadiiAndAutoFiredBullets) {
  AlliesScript* a = nullptr;
  EnemyTankAI* tank = nullptr;
  build([&] {
    a = ally(rw::Vec3(0, 1, 0));
    // 58 m lies between the two scan radii, so the same tank is missed by the periodic scan and
    // found by the forced one.
    tank = unit("Tank", "tank", rw::Vec3(0, 1, 58));
  });
  play();
  seconds(2);
  EXPECT_TRUE(a->TargetedObjects.empty()) << "58 m is beyond the periodic scan's 55";
  a->ReScan();
  ASSERT_EQ(a->TargetedObjects.size(), 1u) << "the forced scan reaches 60";
  // Now well inside both radii, so later periodic scans keep it as a target.
  tank->transform().setPosition(rw::Vec3(0, 1, 40));
  seconds(2.5);  // at least one volley (delays of 0.8 to 1.4 s)
  const std::vector<rw::Object*> flying = shots();
  // Must stop the test here: with no bullets the loop below would have nothing to check.
  ASSERT_FALSE(flying.empty());
  for (rw::Object* s : flying) {
    EXPECT_TRUE(s->getComponent<ExplodingProjectile>()->IsAutoFired);
    // A forward z above 0.9 means within about 26 degrees of +Z, where the tank stands.
    EXPECT_GT(s->transform().forward().z, 0.9f) << "aimed at the tank";
    // The ally stands at z = 0 and its muzzle 1 m ahead, which gives the expected 1.
    EXPECT_NEAR(s->transform().position().z, 1, 1e-3) << "from the muzzle";
  }
}

TEST_F(Allies, AWreckInTheListIsDroppedAndNeverShot) {
  AlliesScript* a = nullptr;
  EnemyTankAI* tower = nullptr;
  EnemyTankAI* tank = nullptr;
  build([&] {
    a = ally(rw::Vec3(0, 1, 0));
    // The tower stands on +Z and the tank on -Z, so the direction of a bullet tells which of them
    // it was meant for.
    tower = unit("WatchTower", "watchtower", rw::Vec3(0, 1, 20));
    tank = unit("Tank", "tank", rw::Vec3(0, 1, -30));
  });
  play();
  // The list is filled by hand with the tower in front, so the wreck is the first target when the
  // next update looks.
  a->TargetedObjects = {tower->object().weak(), tank->object().weak()};
  tower->isDestroyed = true;  // a wreck that keeps its collider
  // One frame is enough: the ally drops the wreck in its update and does not wait for the next
  // periodic scan.
  frames(1);
  ASSERT_EQ(a->TargetedObjects.size(), 1u);
  EXPECT_EQ(a->TargetedObjects[0].get(), &tank->object()) << "rescanned without the wreck";
  seconds(2);
  for (rw::Object* s : shots()) EXPECT_LT(s->transform().forward().z, -0.9f);
}

// [SECTION] Route movement

TEST_F(Allies, FourWaypointsHaltThreeTimesThenTheRouteEnds) {
  // The car carries neither an enemy nor an ally component, so finishedUnit() stays false and the
  // route's end has no effect on the mission. What is left to see is the movement itself.
  rw::Object* car = nullptr;
  MovementScript* m = nullptr;
  build([&] {
    rw::Object* r = route(4, 10);
    car = w.createObject("Convoy");
    m = traveller(car, r, false);
  });
  play();
  auto* path = car->getComponent<rw::SplineFollower>();
  int halts = 0;
  bool wasPaused = false;
  // 900 frames, or 15 s at 60 a second. The trip needs about 6 s for 30 m at 5 m/s and 1.5 s of
  // halts.
  for (int i = 0; i < 60 * 15; ++i) {
    frames(1);
    // Counts the change from running to paused, so a halt lasting many frames counts once.
    if (path->isPaused() && !wasPaused) ++halts;
    wasPaused = path->isPaused();
  }
  // Points 1, 2 and 3 each pause the route. Point 0 is the start, and at point 3 the pause comes
  // one update before the stop.
  EXPECT_EQ(halts, 3);
  EXPECT_EQ(m->Stoppoints, 4);
  EXPECT_FALSE(path->isPlaying()) << "stopped at the end";
  // A halt begins 1 to 2 m before its point, so the car ends between 28 and 30 m.
  EXPECT_NEAR(car->transform().position().z, 30, 2);
}

TEST_F(Allies, PauseHoldsTheRouteAndADestroyedUnitStaysStopped) {
  EnemyTankAI* tank = nullptr;
  MovementScript* m = nullptr;
  build([&] {
    rw::Object* r = route(3, 20);
    tank = unit("Tank", "tank", rw::Vec3(0, 1, 0));
    m = traveller(&tank->object(), r, false);
  });
  play();
  // At 5 m/s the tank is about 5 m along, well short of the first halt, so the pause catches it
  // moving.
  seconds(1);
  gm->CurrentGameState = GameState::GamePause;
  frames(1);  // the route may take this frame's step before it hears
  const float z = tank->transform().position().z;
  seconds(1);
  EXPECT_FLOAT_EQ(tank->transform().position().z, z) << "paused with the mission";
  gm->CurrentGameState = GameState::GamePlay;
  // The halt begins 1 to 2 m before the 20 m point, after 3.6 to 3.8 s of travel, and lasts 0.5 s.
  // With the 1 s from before the pause, 4 s of travel time falls inside it.
  seconds(3);  // into the halt at waypoint 1 (20 m), with its resume pending
  ASSERT_TRUE(tank->getComponent<rw::SplineFollower>()->isPaused());
  tank->isDestroyed = true;
  // The next update sees the destroyed unit, sets oneTime and cancels the pending resume.
  frames(1);
  EXPECT_TRUE(m->oneTime);
  const float at = tank->transform().position().z;
  // Four times the length of the halt, so a resume left pending would have shown as movement.
  seconds(2);
  EXPECT_FLOAT_EQ(tank->transform().position().z, at) << "the pending resume does not restart it";
}

// The mission controller counts the enemy units still on their way down a route: the
// defence's target line shows it. A destroyed unit, one removed from the scene and one at
// the end of its route leave the count; allies and units without a route never enter it.
TEST_F(Allies, EnemiesOnTheWayLeaveTheCountWhenStoppedRemovedOrThrough) {
  // Set before the world is built, because the level is read when the components start.
  Handoff::SelectedLevel = 16;
  EnemyTankAI *stopped = nullptr, *removed = nullptr, *through = nullptr;
  build([&] {
    // At 5 m/s this lane takes about 40 s, so tanks A and B are still travelling when the test
    // removes them from the count.
    rw::Object* lane = route(2, 200);
    stopped = unit("Tank A", "tank", rw::Vec3(0, 1, 0));
    removed = unit("Tank B", "tank", rw::Vec3(0, 1, 0));
    traveller(&stopped->object(), lane, false);
    traveller(&removed->object(), lane, false);
    // Tank C gets a lane of its own, 3 m long, so it alone reaches an end during the test.
    through = unit("Tank C", "tank", rw::Vec3(0, 1, 0));
    traveller(&through->object(), route(2, 3), false);
    traveller(UnitsWorld::ally(rw::Vec3(0, 1, 0)), lane, true);
    // With no follower and no waypoints this unit finds no route in onStart and never enters the
    // count.
    unit("Tank D", "tank", rw::Vec3(5, 1, 0))->object().addComponent<MovementScript>();
  });
  play();
  frames(1);
  // Tanks A, B and C. The ally is passed over for its IsAlly flag and Tank D for its missing
  // route.
  EXPECT_EQ(gm->EnemiesOnTheWay, 3);
  // The two leave by different ways: A through the finished check in onUpdate, B through
  // onDestroy. Both end in finishWay(), taking the count from 3 to 1.
  stopped->isDestroyed = true;
  w.destroy(&removed->object());
  frames(1);
  EXPECT_EQ(gm->EnemiesOnTheWay, 1);
  seconds(3);  // Tank C reaches the end of its short lane: the defence is lost
  EXPECT_TRUE(gm->isGameOver);
  // The enemy's route end lowers the count before it reports the arrival, so none is left on its
  // way when the defence is lost.
  EXPECT_EQ(gm->EnemiesOnTheWay, 0);
}

// One row of the table below: the level and the kind of unit that arrives, then the outcome
// expected of the mission controller.
struct RouteEndCase {
  int level;
  // isAlly chooses both the component on the unit and the traveller's IsAlly flag. protect matters
  // for an ally alone.
  bool isAlly, protect;
  bool gameOver, button;
  int alliesToBringHome;  // at the start; 0 after the end, however long the ally stands there
};

class RouteEnd : public Allies, public ::testing::WithParamInterface<RouteEndCase> {};

TEST_P(RouteEnd, OutcomeByLevelOncePerUnit) {
  const RouteEndCase& c = GetParam();
  // Must come before build(), as the mission and the traveller take their level from it at the
  // start.
  Handoff::SelectedLevel = c.level;
  rw::Object* button = nullptr;
  build([&] {
    button = w.createObject("GameCompleteButton");
    gm->GameCompleteButton = button->weak();
    // Two points 3 m apart: the shortest kind of route that still counts as travelled, since
    // routeEnd() turns away fewer than two.
    rw::Object* r = route(2, 3);
    rw::Object* u = w.createObject("Unit");
    if (c.isAlly)
      u->addComponent<AlliesScript>()->ProtectMe = c.protect;
    else
      u->addComponent<EnemyTankAI>();
    traveller(u, r, c.isAlly);
  });
  play();
  // Switched off once play has begun, so finding it active later means the route's end showed it.
  button->setActive(false);
  // Read before the unit can arrive, to separate the level's starting demand from what the arrival
  // takes off it.
  EXPECT_EQ(gm->MinimumAlliesReachTarget, c.alliesToBringHome);
  // The frames after the arrival matter: routeEnd() is called in each of them and must act in the
  // first alone.
  seconds(6);  // the end within 2 s, then frames at the end
  EXPECT_EQ(gm->isGameOver, c.gameOver);
  EXPECT_EQ(button->activeSelf(), c.button);
  EXPECT_EQ(gm->MinimumAlliesReachTarget, 0) << "an ally standing at the end counts once";
}

// An enemy's arrival loses level 16, an ally's does not. An ally's arrival shows the button at 11,
// 12 and 15, while an enemy at 15 changes nothing. At 17 a protected ally takes the demand from 1
// to 0, and at 3 an arrival has no effect.
INSTANTIATE_TEST_SUITE_P(Levels, RouteEnd,
                         ::testing::Values(RouteEndCase{16, false, false, true, false, 0},
                                           RouteEndCase{16, true, false, false, false, 0},
                                           RouteEndCase{11, true, false, false, true, 0},
                                           RouteEndCase{12, true, false, false, true, 0},
                                           RouteEndCase{15, true, false, false, true, 0},
                                           RouteEndCase{15, false, false, false, false, 0},
                                           // Level 17 asks two home; one protected ally can
                                           // bring only itself.
                                           RouteEndCase{17, true, true, false, false, 1},
                                           RouteEndCase{17, true, false, false, false, 0},
                                           RouteEndCase{3, true, true, false, false, 0}));

// An escort's complete button waits for an ally that travelled its route to the end: an ally
// on a route of one point is not "there" at the start, a dead one never arrives.
struct ArrivalCase {
  // Number of waypoints. One point puts the ally at the end of its route from the first update.
  int points;
  // killed ends the ally before it can travel; button is whether the complete button should show.
  bool killed, button;
};

class EscortArrival : public Allies, public ::testing::WithParamInterface<ArrivalCase> {};

TEST_P(EscortArrival, ButtonOnlyForAnAllyThatArrived) {
  const ArrivalCase& c = GetParam();
  // Level 11 shows the button for an ally's arrival, as the table above checks, so a button that
  // stays hidden is due to the ally.
  Handoff::SelectedLevel = 11;
  rw::Object* button = nullptr;
  AlliesScript* a = nullptr;
  build([&] {
    button = w.createObject("GameCompleteButton");
    gm->GameCompleteButton = button->weak();
    a = ally(rw::Vec3(0, 1, 0), true);
    // With one point, Stoppoints is 1 and so is the child count. routeEnd() is then reached at
    // once and turns the ally away for having fewer than two points.
    traveller(&a->object(), route(c.points, 3), true);
  });
  play();
  button->setActive(false);
  // Far more than its health, so it dies at the start. finishedUnit() then stops the traveller
  // before routeEnd() is reached.
  if (c.killed) a->EnemyBulletHitToPlayer(1000);
  // Ample for a 3 m route at 5 m/s, which takes well under a second.
  seconds(4);
  EXPECT_EQ(button->activeSelf(), c.button);
}

// The first row has a living ally but no route to travel, the second a route but a dead ally. The
// third has both and is the one that shows the button.
INSTANTIATE_TEST_SUITE_P(Routes, EscortArrival,
                         ::testing::Values(ArrivalCase{1, false, false},
                                           ArrivalCase{2, true, false},
                                           ArrivalCase{2, false, true}));

// Level 17 with three protected allies standing still: two to bring home. Once fewer than two
// are left alive, the mission is lost (it could neither complete nor fail before).
TEST_F(Allies, Level17FailsOnceTooFewAlliesAreLeftToComeHome) {
  Handoff::SelectedLevel = 17;
  std::vector<AlliesScript*> a;
  build([&] {
    // Without a MovementScript they cannot arrive, so the outcome depends on how many stay alive.
    for (int i = 0; i < 3; ++i) a.push_back(ally(rw::Vec3(i * 10.f, 1, 0), true));
  });
  play();
  EXPECT_EQ(gm->MinimumAlliesReachTarget, 2);
  EXPECT_EQ(gm->AlliesOnTheWay, 3);
  a[0]->EnemyBulletHitToPlayer(1000);
  frames(2);
  EXPECT_FALSE(gm->isGameOver) << "two left for two places";
  // One ally is left for two places, so the demand can no longer be met and the mission ends.
  a[1]->EnemyBulletHitToPlayer(1000);
  frames(2);
  EXPECT_EQ(gm->TotalAllies, 1);
  EXPECT_TRUE(gm->isGameOver);
}

// [SECTION] Spawners

TEST_F(Allies, TankSpawnerPlaysOnlyInPlayAndNeedsALane) {
  EnemiesSpawning* s = nullptr;
  build([&] {
    rw::Object* tank = w.createObject("TankTemplate");
    tank->addComponent<rw::BoxCollider>();
    tank->addComponent<EnemyTankAI>();
    // Inactive, so the template takes no part in the mission itself; the spawner makes copies of
    // it.
    tank->setActive(false);
    s = w.createObject("Spawner")->addComponent<EnemiesSpawning>();
    s->EnemyTank = tank->weak();
    s->SpawnPoints = {route(3, 10)->weak()};
    s->targetTag = "tank";
    // No lanes: spawns nothing, and says so once.
    w.createObject("EmptySpawner")->addComponent<EnemiesSpawning>()->EnemyTank = tank->weak();
  });
  // Copies keep the template's name, so a MovementScript, which the template lacks, tells a
  // spawned tank apart.
  auto spawned = [&] {
    std::vector<rw::Object*> v;
    for (rw::Object* o : named("TankTemplate"))
      if (o->getComponent<MovementScript>()) v.push_back(o);
    return v;
  };
  // Longer than the 4 s a first wait can last, so an empty list shows that the wait has not begun.
  seconds(5);
  EXPECT_TRUE(spawned().empty()) << "nothing before play";
  play();
  // The wait drawn for the first tank, in seconds. The steps below are measured from it, so the
  // random value does not matter.
  const float first = s->NewTankTime;
  EXPECT_GE(first, 1);
  EXPECT_LE(first, 4);
  // Stops 0.1 s short of the spawn. The pause then adds 5 s that must not count, and the last 0.2
  // s of play go past the mark by 0.1 s.
  seconds(first - 0.1);
  gm->CurrentGameState = GameState::GamePause;
  seconds(5);
  EXPECT_TRUE(spawned().empty()) << "time in pause does not count";
  gm->CurrentGameState = GameState::GamePlay;
  seconds(0.2);
  // Exactly one, because the next wait is at least 9 s.
  ASSERT_EQ(spawned().size(), 1u);
  rw::Object* tank = spawned()[0];
  auto* ai = tank->getComponent<EnemyTankAI>();
  EXPECT_TRUE(ai->IsFire);
  EXPECT_EQ(ai->currentWeapon, EnemyTankAI::Weapon::Rocket);
  EXPECT_EQ(tank->tag, "tank");
  EXPECT_FLOAT_EQ(tank->getComponent<rw::SplineFollower>()->speed, 3);
  // Once the first tank is out a new wait is drawn, from 9 to 13 s and not from the opening 1 to 4
  // s.
  EXPECT_GE(s->NewTankTime, 9);
  EXPECT_LE(s->NewTankTime, 13);
}

TEST_F(Allies, CustomSpawnerKeepsOneUnitUntilItsTotal) {
  CustomEnemySpawning* s = nullptr;
  build([&] {
    rw::Object* tmpl = w.createObject("Guard");
    tmpl->addComponent<rw::BoxCollider>();
    tmpl->addComponent<EnemyTankAI>();
    tmpl->setActive(false);
    s = w.createObject("Spawner")->addComponent<CustomEnemySpawning>();
    s->EnemyTemplate = tmpl->weak();
    s->WayPointOrPointToSpawn = w.createObject("Gate")->weak();
    // Set to a known delay so the timings below can bracket it.
    s->TimeDelayToSpawn = 2;
    // No spawn point: nothing, no fault.
    w.createObject("Broken")->addComponent<CustomEnemySpawning>()->EnemyTemplate = tmpl->weak();
  });
  // play() is not called in this test, and the first unit appears within 1 s, sooner than
  // TimeDelayToSpawn. The delay applies to replacements.
  seconds(1);
  ASSERT_EQ(s->EnemiesCounter, 1);
  rw::Object* first = s->CurrentObject.get();
  ASSERT_NE(first, nullptr);
  EXPECT_FLOAT_EQ(first->transform().localScale().x, 1.5f);
  EXPECT_TRUE(first->getComponent<EnemyTankAI>()->IsFire);
  // More than twice the delay, so a spawner that ignored the living unit would have made another.
  seconds(5);
  EXPECT_EQ(s->EnemiesCounter, 1) << "one living unit at a time";
  w.destroy(first);
  // 1.9 s is just short of the 2 s delay and the 0.2 s below goes just past it, so the replacement
  // is pinned to that moment.
  seconds(1.9);
  EXPECT_EQ(s->EnemiesCounter, 1);
  seconds(0.2);
  EXPECT_EQ(s->EnemiesCounter, 2) << "TimeDelayToSpawn after the first is gone";
  // Marked as destroyed but left in the scene, so the spawner sees its place as free. The count
  // still stays at 2, because the total has been reached.
  s->CurrentObject->getComponent<EnemyTankAI>()->isDestroyed = true;  // a wreck counts as gone
  seconds(5);
  EXPECT_EQ(s->EnemiesCounter, 2) << "none after the total";
}

// [SECTION] Indicators

TEST_F(Allies, EnemyArrowHidesInPauseAndGoesWithItsTarget) {
  LookAtEnemyArrow* arrow = nullptr;
  EnemyTankAI* heli = nullptr;
  build([&] {
    heli = unit("Enemy Heli", "enemyheli", rw::Vec3(0, 30, -300));  // behind the camera
    rw::Object* a = w.createObject("Arrow");
    // The first child, which onStart takes as the visible arrow.
    w.createObject("Visible", a);
    arrow = a->addComponent<LookAtEnemyArrow>();
    arrow->TargetObject = heli->object().weak();
  });
  play();
  frames(2);
  rw::Object* visible = arrow->childObject.get();
  ASSERT_NE(visible, nullptr);
  EXPECT_TRUE(visible->activeSelf()) << "off screen: shown";
  // The player's height of 10 m plus the 0.5 m of kAbovePlayer.
  EXPECT_NEAR(arrow->transform().position().y, 10.5f, 1e-3);
  // The helicopter is at z = -300, so an arrow aimed at it looks along -Z.
  EXPECT_LT(arrow->transform().forward().z, -0.9f) << "points at the helicopter";
  gm->CurrentGameState = GameState::GamePause;
  frames(2);
  EXPECT_FALSE(visible->activeSelf()) << "hidden in pause";
  // In pause the child is switched off, while the arrow's own object has to survive for the
  // resume.
  EXPECT_FALSE(arrow->object().destroying()) << "but kept";
  gm->CurrentGameState = GameState::GamePlay;
  heli->transform().setPosition(rw::Vec3(0, 12, 40));  // in front of the camera
  // One frame is enough, since onLateUpdate compares the view with the arrow's state in every
  // frame of play.
  frames(1);
  EXPECT_FALSE(visible->activeSelf()) << "on screen: hidden";
  // A weak handle, because the object is removed in the next step and a plain pointer could not be
  // tested afterwards.
  const auto arrowObject = arrow->object().weak();
  heli->isDestroyed = true;
  frames(1);
  EXPECT_FALSE(arrowObject.get()) << "removed in the frame its target is destroyed";
}

// An arrow whose target is not a unit, or none at all, has nothing to point at: it goes.
TEST_F(Allies, EnemyArrowWithoutAUnitGoes) {
  std::vector<rw::Weak<rw::Object>> arrows;
  build([&] {
    rw::Object* rock = w.createObject("Rock");
    // The cast gives both entries the same pointer type; a bare nullptr would keep the list's type
    // from being deduced.
    for (rw::Object* target : {rock, static_cast<rw::Object*>(nullptr)}) {
      rw::Object* a = w.createObject("Arrow");
      w.createObject("Visible", a);
      if (target)
        a->addComponent<LookAtEnemyArrow>()->TargetObject = target->weak();
      else
        a->addComponent<LookAtEnemyArrow>();
      arrows.push_back(a->weak());
    }
  });
  // Needed for the removal: outside play onLateUpdate returns before it looks at the target.
  play();
  frames(2);
  for (const auto& a : arrows) EXPECT_FALSE(a.get());
}

// The screen-edge markers the indicators draw beside their 3D arrows: one per off-screen thing,
// at the edge toward it, none once it is in view, none under a modal panel.
struct EdgeMarks {
  std::vector<rw::OverlayCommand> arrows, labels;
};
// Picks the marker arrows and the labels out of the overlay's draw commands, so a test can check
// what is drawn without comparing pixels.
EdgeMarks edgeMarks() {
  EdgeMarks m;
  for (const rw::OverlayCommand& c : rw::overlay().commands()) {
    // rfind with start position 0 can match at the front alone, which makes this a test for the
    // prefix. The two digits after it give the direction.
    if (c.kind == rw::OverlayCommand::Kind::Texture && c.texture.rfind("Markers/EdgeArrow", 0) == 0)
      m.arrows.push_back(c);
    if (c.kind == rw::OverlayCommand::Kind::Label) m.labels.push_back(c);
  }
  return m;
}

TEST_F(Allies, ScreenEdgeMarkersPointOffScreenAndHideUnderPanels) {
  EnemyTankAI* heli = nullptr;
  rw::Object* pickup = nullptr;
  rw::Object* panel = nullptr;
  build([&] {
    heli = unit("Enemy Heli", "enemyheli", rw::Vec3(300, 12, 40));  // far right of the view
    rw::Object* a = w.createObject("Arrow");
    w.createObject("Visible", a);
    a->addComponent<LookAtEnemyArrow>()->TargetObject = heli->object().weak();
    rw::Object* start = w.createObject("Start");
    start->transform().setPosition(rw::Vec3(0, 10, 0));
    // The one start position, which serves as home for level 1, set below.
    gm->PlayerPosition = {start->weak()};
    rw::Object* r = w.createObject("ReturnArrow", player);
    w.createObject("Arrow", r)->setActive(false);
    r->addComponent<DirCorrectionScript>();
    rw::Object* pickups = w.createObject("Pickups");
    pickup = w.createObject("Crate", pickups);
    pickup->transform().setPosition(rw::Vec3(-300, 10, 40));  // far left
    rw::Object* d = w.createObject("Pointer", player);
    w.createObject("Arrow", d);
    d->addComponent<DirForPlayer>()->ParentObj = pickups->weak();
    // Created hidden and switched on later, to check that the markers give way to a modal panel.
    panel = w.createObject("Pause");
    panel->addComponent<rw::ModalPanel>();
    panel->setActive(false);
  });
  gm->CurrentLvl = 1;
  play();
  // Gives the indicators time to find their targets and draw before the commands are read.
  frames(2);
  const rw::Vec2 size = rw::overlay().screenSize();
  EdgeMarks m = edgeMarks();
  ASSERT_EQ(m.arrows.size(), 2u) << "the helicopter and the pickup; home is in view";
  const auto centreX = [](const rw::OverlayCommand& c) { return c.rect.x + c.rect.w / 2; };
  // Sorted by screen position, so the test does not rely on which indicator draws first.
  const auto& right = centreX(m.arrows[0]) > centreX(m.arrows[1]) ? m.arrows[0] : m.arrows[1];
  const auto& left = centreX(m.arrows[0]) > centreX(m.arrows[1]) ? m.arrows[1] : m.arrows[0];
  EXPECT_GT(centreX(right), size.x * 0.85f) << "at the right edge, toward the helicopter";
  // 00 points right and 08 left. The values between 08 and 16 point down, as the check further on
  // uses.
  EXPECT_EQ(right.texture, "Markers/EdgeArrow00") << "pointing right";
  EXPECT_LT(centreX(left), size.x * 0.15f);
  EXPECT_EQ(left.texture, "Markers/EdgeArrow08") << "pointing left";
  // Red above 0.9 with green below 0.5 fits kEnemyMarker, whose red is 1 and green 0.27.
  EXPECT_GT(right.tint.r, 0.9f) << "enemies in red";
  EXPECT_LT(right.tint.g, 0.5f);
  for (const auto& c : m.arrows) {
    EXPECT_GE(c.rect.x, 0);
    EXPECT_LE(c.rect.x + c.rect.w, size.x) << "inside the screen";
  }

  // Home behind the player, 1600 m away: a labelled marker. Everything behind, the helicopter
  // high above included, shows in the lower half pointing down ("turn round").
  player->transform().setPosition(rw::Vec3(0, 10, 1600));
  // 20 m behind the player on z, so the camera looks along +Z with home, the crate and the
  // helicopter all at its back.
  camera->transform().setPosition(rw::Vec3(0, 12, 1580));
  // High up as well as behind, the case in which a marker could wrongly land in the upper half.
  heli->transform().setPosition(rw::Vec3(300, 400, 40));
  frames(2);
  m = edgeMarks();
  // The helicopter, the crate and now home, which at 1600 m is beyond the 1500 m limit.
  ASSERT_EQ(m.arrows.size(), 3u);
  for (const auto& c : m.arrows) {
    // Compares the marker's centre with the middle of the screen; y grows downward, and one pixel
    // is allowed for rounding.
    EXPECT_GE(c.rect.y + c.rect.h / 2, size.y / 2 - 1) << c.texture << " not in the upper half";
    // The last two characters of the texture name are the direction number.
    const int dir = std::stoi(c.texture.substr(c.texture.size() - 2));
    // The helicopter stands at x = 300, to the right of the others, so a centre this far right is
    // taken as its marker.
    if (centreX(c) > size.x * 0.6f) {
      EXPECT_TRUE(dir > 8 && dir < 16) << "the helicopter: down";
    }
  }
  bool home = false;
  for (const auto& l : m.labels) home = home || (l.text == "RETURN" && l.style.backing);
  EXPECT_TRUE(home) << "the return marker is labelled, on a backing";

  panel->setActive(true);
  frames(2);
  m = edgeMarks();
  EXPECT_TRUE(m.arrows.empty() && m.labels.empty()) << "nothing over a modal panel";
  panel->setActive(false);

  // 60 m ahead of the camera at z = 1580, with the crate 80 m ahead, so both come into view while
  // home stays behind.
  heli->transform().setPosition(rw::Vec3(0, 12, 1640));  // ahead of the camera
  pickup->transform().setPosition(rw::Vec3(0, 10, 1660));
  frames(2);
  m = edgeMarks();
  EXPECT_EQ(m.arrows.size(), 1u) << "only home: the helicopter and the pickup are in view";
}

TEST_F(Allies, ReturnArrowBeyond1500mOfTheLevelsStart) {
  DirCorrectionScript* ret = nullptr;
  build([&] {
    rw::Object* start = w.createObject("Start");
    // At the player's height and on the same x, so the distance is simply the player's z.
    start->transform().setPosition(rw::Vec3(0, 10, 0));
    gm->PlayerPosition = {start->weak()};
    rw::Object* r = w.createObject("ReturnArrow", player);
    w.createObject("Arrow", r)->setActive(false);
    ret = r->addComponent<DirCorrectionScript>();
  });
  play();
  // Not set by the test: the script has found the child by itself.
  rw::Object* arrow = ret->ChildArrow.get();
  ASSERT_NE(arrow, nullptr);
  player->transform().setPosition(rw::Vec3(0, 10, 1501));
  frames(1);
  EXPECT_TRUE(arrow->activeSelf()) << "1501 m";
  EXPECT_LT(arrow->transform().forward().z, -0.9f) << "points home";
  // The limit itself still counts as near; 1501 m shows the arrow and 1500 m hides it.
  player->transform().setPosition(rw::Vec3(0, 10, 1500));
  frames(1);
  EXPECT_FALSE(arrow->activeSelf()) << "1500 m";
  // Far beyond the limit, so the pause alone can be what hides the arrow.
  player->transform().setPosition(rw::Vec3(0, 10, 2000));
  gm->CurrentGameState = GameState::GamePause;
  frames(1);
  EXPECT_FALSE(arrow->activeSelf()) << "outside play";
}

TEST_F(Allies, ReturnArrowWithoutAStartForTheLevelStaysHidden) {
  // There is one start position, for level 1. Level 0 lies below the list, 2 just past its end and
  // 21 far past it.
  for (int level : {0, 2, 21}) {
    // Adds the level to a failure message, which would otherwise not tell the three passes apart.
    SCOPED_TRACE(level);
    DirCorrectionScript* ret = nullptr;
    build([&] {
      gm->PlayerPosition = {w.createObject("Start")->weak()};
      rw::Object* r = w.createObject("ReturnArrow");
      // Left active here, so finding it hidden later shows that the script switched it off.
      w.createObject("Arrow", r);
      ret = r->addComponent<DirCorrectionScript>();
    });
    gm->CurrentLvl = level;
    play();
    // Well beyond 1500 m, so distance would show the arrow if a start were found.
    player->transform().setPosition(rw::Vec3(0, 10, 5000));
    frames(2);
    EXPECT_FALSE(ret->ChildArrow->activeSelf());
    // Removed before the next pass builds its own, and the frame after it lets the removal take
    // effect.
    w.destroy(&ret->object());
    frames(1);
  }
}

TEST_F(Allies, PickupPointerTakesTheFirstOfEqualsAndCollects) {
  DirForPlayer* dir = nullptr;
  rw::Object* pickups = nullptr;
  build([&] {
    pickups = w.createObject("Pickups");
    // A and B lie 10 m to either side of the player, so the child order has to decide.
    w.createObject("A", pickups)->transform().setPosition(rw::Vec3(10, 10, 0));
    w.createObject("B", pickups)->transform().setPosition(rw::Vec3(-10, 10, 0));
    rw::Object* d = w.createObject("Pointer", player);
    w.createObject("Arrow", d);
    dir = d->addComponent<DirForPlayer>();
    dir->ParentObj = pickups->weak();
  });
  frames(2);
  ASSERT_NE(dir->targetObject.get(), nullptr);
  EXPECT_EQ(dir->targetObject->name, "A") << "equal distances: first child";
  // Puts the player 1 m from A and 19 m from B, so just A is within the 2 m.
  player->transform().setPosition(rw::Vec3(9, 10, 0));
  frames(2);
  EXPECT_EQ(pickups->childCount(), 1u) << "collected within 2 m";
  // 1 m from B along z, so the last crate is collected and the pointer has nothing left to show.
  player->transform().setPosition(rw::Vec3(-10, 10, 1));
  frames(3);
  EXPECT_EQ(pickups->childCount(), 0u);
  EXPECT_FALSE(dir->object().activeSelf()) << "all collected";
}

TEST_F(Allies, CratesComeWithin25mAndTurretsFaceThePlayer) {
  rw::Object* far = nullptr;
  rw::Object* near = nullptr;
  rw::Object* turret = nullptr;
  build([&] {
    far = w.createObject("Far");
    // 26 m and 25 m lie on either side of kPullRange. pull() turns away distances above 25, so
    // exactly 25 still moves.
    far->transform().setPosition(rw::Vec3(26, 10, 0));
    far->addComponent<LooatPlayer>()->IsSupplies = true;
    near = w.createObject("Near");
    near->transform().setPosition(rw::Vec3(-25, 10, 0));
    near->addComponent<LooatPlayer>()->IsSupplies = true;
    turret = w.createObject("Turret");
    turret->transform().setPosition(rw::Vec3(0, 0, 50));
    auto* l = turret->addComponent<LooatPlayer>();
    l->IsTurret = l->IsSupplies = true;  // the turret role wins
  });
  // play() is not called, as LooatPlayer works in every mission state.
  frames(3);
  EXPECT_FLOAT_EQ(far->transform().position().x, 26) << "26 m stays put";
  EXPECT_GT(near->transform().position().x, -25) << "25 m flies in";
  // The turret stands at z = 50 and the player near z = 0, so facing it means looking along -Z.
  EXPECT_LT(turret->transform().forward().z, -0.99f) << "turned toward the player";
  EXPECT_FLOAT_EQ(turret->transform().position().z, 50) << "a turret is not drawn in";
  // The player is 10 m higher. Aiming at its real height would tilt the turret by about 0.2;
  // face() keeps the turret's own height instead.
  EXPECT_NEAR(turret->transform().forward().y, 0, 1e-5) << "about the vertical only";
}

// On an enemy unit the facing gives way: a wreck holds still, and a soldier fighting an ally out
// of the player's reach faces the ally.
TEST_F(Allies, WrecksAndUnitsFightingAlliesDoNotTurnToThePlayer) {
  EnemyTankAI* wreck = nullptr;
  EnemyTankAI* soldier = nullptr;
  AlliesScript* friendAtWest = nullptr;
  build([&] {
    wreck = unit("Turret", "turret", rw::Vec3(0, 0, 50));
    wreck->object().addComponent<LooatPlayer>()->IsTurret = true;
    soldier = unit("Soldier", "enemy", rw::Vec3(0, 0, 200));
    soldier->object().addComponent<LooatPlayer>()->IsSoldier = true;
    soldier->IsFire = true;
    firepoint(soldier, rw::Vec3(0, 1, 0.5f));
    // West of the soldier on the same z, so facing the ally gives a forward x near -1 and facing
    // the player a forward z near -1.
    friendAtWest = ally(rw::Vec3(-30, 1, 200));
  });
  play();
  // At 200 m against a reach of 100 m, busy() is true as long as the first ally in the list is
  // alive.
  soldier->FiringDistanceFromPlayer = 100;  // the player, 200 m off, is out of reach
  wreck->isDestroyed = true;
  const rw::Quat held = wreck->transform().rotation();
  seconds(3);
  EXPECT_EQ(wreck->transform().rotation(), held) << "a wreck does not track the player";
  // The ally has to be in the list, or busy() would be false and the soldier would turn to the
  // player.
  ASSERT_FALSE(soldier->AlliesObjects.empty());
  EXPECT_LT(soldier->transform().forward().x, -0.9f) << "faces the ally it fights";
  friendAtWest->EnemyBulletHitToPlayer(10000);
  // Covers the 4 s until the dead ally is removed and leaves time to turn back.
  seconds(5.5);  // the dead ally is gone
  EXPECT_LT(soldier->transform().forward().z, -0.9f) << "then the player again";
}

// [SECTION] Small movers

TEST_F(Allies, EnemyCarWithoutATargetHoldsFireAndTurnsAtAFrameRate) {
  enemycar* car = nullptr;
  rw::Object* gun = nullptr;
  build([&] {
    rw::Object* c = w.createObject("Car");
    car = c->addComponent<enemycar>();
    gun = w.createObject("Gun", c);
    rw::Object* muzzle = w.createObject("Muzzle", gun);
    car->cargun = gun->weak();
    // Pivot and muzzle are the same object here, so fireray() aims it, adds the spread and resets
    // it in a single shot.
    car->firingposition = car->firingpositionmain = muzzle->weak();
    car->bullet = bulletTemplate()->weak();
    rw::Object* at = w.createObject("AttackPoint");
    car->attackpoint = at->weak();
  });
  // The car and its attack point start at the same place, so it arrives at once and spends this
  // time in the firing state.
  seconds(3);
  EXPECT_EQ(car->state, enemycar::CurrentState::firing) << "at its attack point";
  EXPECT_TRUE(shots().empty()) << "nothing tagged Enemy: no shot";
  // Long after the start the turn step still follows the frame, not the clock.
  seconds(60);
  rw::Object* enemy = w.createObject("Target");
  enemy->tag = "Enemy";
  // Straight behind the gun, so the full turn is 180 degrees and one frame can show no more than
  // one step of it.
  enemy->transform().setPosition(rw::Vec3(0, 0, -40));
  frames(1);
  // The forward z is the cosine of the angle turned from +Z. The clamp keeps rounding just above 1
  // from making acos return NaN.
  const float turned = glm::degrees(std::acos(std::clamp(gun->transform().forward().z, -1.f, 1.f)));
  // 120 degrees per second over 60 frames is 2 degrees in one frame.
  EXPECT_NEAR(turned, enemycar::kGunTurnRate / 60, 0.5f);
  // The timer did not run without a target, so the first shot comes just over 1 s after the target
  // appears.
  seconds(1.1);
  EXPECT_FALSE(shots().empty()) << "fires once there is a target";
  // 100 - 70 leaves 30: below the smoke limit of 40, yet still alive. The next 30 bring it to
  // exactly 0, which counts as dead.
  car->bulethit(rw::Vec3(0), 70);
  EXPECT_FALSE(car->dead);
  car->bulethit(rw::Vec3(0), 30);
  EXPECT_TRUE(car->dead);
  EXPECT_TRUE(car->object().destroying());
}

// A drag slides the object along world x by 1 cm a pixel, by finger or mouse; it stops when the
// pointer lets go.
TEST_F(Allies, DragSlidesTheObjectSidewaysByTouchOrMouse) {
  rw::Object* slider = nullptr;
  build([&] {
    slider = w.createObject("Slider");
    // The component sits on another object than the one it moves, which it reaches through its
    // player field.
    w.createObject("Mover")->addComponent<ObjectMovement>()->player = slider->weak();
  });
  rw::Input& in = w.system<rw::Input>();
  // The press stores x = 100 as the start and moves nothing.
  in.feedTouch(1, rw::Vec2(100, 300), rw::TouchPhase::Began);
  frames(1);
  in.feedTouch(1, rw::Vec2(150, 300), rw::TouchPhase::Moved);
  frames(1);
  EXPECT_NEAR(slider->transform().position().x, 0.5f, 1e-4) << "50 px";
  in.feedTouch(1, rw::Vec2(150, 300), rw::TouchPhase::Ended);
  // Several frames, since a step left in currentValue after the release would be added again in
  // each.
  frames(3);
  EXPECT_NEAR(slider->transform().position().x, 0.5f, 1e-4) << "still once let go";

  // With the finger gone the mouse is read. Its press stores x = 400, so the gap from the finger's
  // last 150 does not count as travel.
  in.feedMousePosition(rw::Vec2(400, 300));
  in.feedMouseButton(0, true);
  frames(1);
  // (300 - 400) x 0.01 = -1 m, which takes the object from 0.5 to -0.5.
  in.feedMousePosition(rw::Vec2(300, 300));
  frames(1);
  in.feedMouseButton(0, false);
  frames(2);
  EXPECT_NEAR(slider->transform().position().x, -0.5f, 1e-4) << "100 px back with the mouse";
}

TEST_F(Allies, SelfDestroyWithoutADelayWaitsThreeSeconds) {
  rw::Object* o = nullptr;
  build([&] {
    o = w.createObject("Temp");
    o->addComponent<SelfDestroy>();
  });
  // Still valid to ask after the object has been removed, unlike the plain pointer.
  const auto temp = o->weak();
  // 2.9 s and then 3.1 s bracket the default delay of 3 s.
  seconds(2.9);
  EXPECT_TRUE(temp.get());
  seconds(0.2);
  EXPECT_FALSE(temp.get());
}

}  // namespace
