// When enemy units fire and what each volley spawns: the paced volleys of ground units, the
// bursts of flying units in their fire cone, and the volleys at allies.
#include <gtest/gtest.h>

#include <set>

#include "engine/math/MathUtil.h"
#include "game/units/EnemyAircraftMovement.h"
#include "game/units/EnemyRocket.h"
#include "tests/units_fixture.h"

namespace {

using unitstest::kFrame;
using unitstest::UnitsWorld;

// Fire is judged from outside: the tests log when projectiles appear in the world instead of
// asking the unit, so a measured time is exact only to one frame.
class EnemyFire : public UnitsWorld {
 protected:
  // Runs `secondsToRun` and returns the game time of every new object named `name`.
  std::vector<double> spawnTimes(const std::string& name, double secondsToRun) {
    std::vector<double> times;
    // Adding 0.5 rounds to the nearest whole frame, so a product that lands just under an integer
    // loses no frame: 5.5 s gives 330 frames.
    const int n = static_cast<int>(secondsToRun * 60 + 0.5);
    for (int i = 0; i < n; ++i) {
      frames(1);
      w.forEachObject([&](rw::Object& o) {
        const rw::HandleId id = o.handleId();
        // A slot can be reused once its object is gone, so the key packs the generation above the
        // slot index and a newcomer in an old slot still counts as new. The name is tested first,
        // so other objects do not enter the set. Projectiles of that name already alive at the
        // call are logged in the first frame, so callers start with none.
        if (o.name == name && seen_.insert((uint64_t(id.gen) << 32) | id.index).second)
          times.push_back(w.time().time());
      });
    }
    return times;
  }
  std::set<uint64_t> seen_;  // generation and slot of every object seen
};

TEST_F(EnemyFire, SoldierFiresAfterItsFirstDelayThenEvery075Seconds) {
  EnemyTankAI* s = nullptr;
  build([&] {
    s = unit("Soldier", "enemy", rw::Vec3(0, 10, 40));
    s->IsFire = true;
    firepoint(s, rw::Vec3(0, 0, 2));
  });
  play();
  // Read before the first shot, because firing replaces this delay with 0.75.
  const float first = s->fireDelayTime;
  ASSERT_GE(first, 0.6f);
  ASSERT_LE(first, 2.f);
  const double start = w.time().time();
  // Shots are due at first, then 0.75, 1.5, 2.25 and 3 s later. The fifth falls on the edge of the
  // window, so only four can be relied on.
  const auto t = spawnTimes("BulletForEnemy", first + 3);
  ASSERT_GE(t.size(), 4u);
  EXPECT_NEAR(t[0] - start, first, kFrame + 1e-6);
  for (size_t i = 1; i < t.size(); ++i) EXPECT_NEAR(t[i] - t[i - 1], 0.75, kFrame + 1e-6);
  EXPECT_FLOAT_EQ(s->fireDelayTime, 0.75f);
}

TEST_F(EnemyFire, BossTankFiresOneRocketASecondPerFirepointEachVolley) {
  EnemyTankAI* b = nullptr;
  build([&] {
    b = unit("Boss Tank", "tank", rw::Vec3(0, 10, 40));
    b->IsFire = true;
    b->transform().setRotation(rw::math::lookRotation(rw::Vec3(0, 0, -1)));  // facing the player
    for (float x : {-2.f, 0.f, 2.f}) firepoint(b, rw::Vec3(x, 0, 2));
  });
  play();
  const float delay = b->fireDelayTime;
  ASSERT_GE(delay, 4.f);
  ASSERT_LE(delay, 7.f);
  // The first volley comes when the clock first reaches the delay, the second one delay later.
  const auto t = spawnTimes("EnemyRocket", 2 * delay + 2.5);
  ASSERT_EQ(t.size(), 6u) << "two volleys of three rockets";
  // Times are grouped three to a volley: for v = 1 and k = 2 this compares t[5] with t[3], which
  // must lie 2 s apart.
  for (int v = 0; v < 2; ++v)
    for (int k = 1; k < 3; ++k) EXPECT_NEAR(t[3 * v + k] - t[3 * v], k, kFrame + 1e-6);
  EXPECT_NEAR(t[3] - t[0], delay, kFrame + 1e-6) << "one volley per fire delay, fixed for life";
  EXPECT_EQ(b->fireDelayTime, delay);
}

TEST_F(EnemyFire, HeavyWarshipFiresAtOnceOneMuzzlePerFrame) {
  EnemyTankAI* ship = nullptr;
  build([&] {
    ship = unit("Warship HighPower", "warship", rw::Vec3(0, 10, 60));
    ship->IsFire = true;
    for (float x : {-3.f, -1.f, 1.f, 3.f}) firepoint(ship, rw::Vec3(x, 2, 0));
  });
  play();
  const double start = w.time().time();
  // The window holds 12 frames and the four muzzles use the first four, so the exact count also
  // shows that no second volley starts in the rest.
  const auto t = spawnTimes("BulletForEnemy", 0.2);
  ASSERT_EQ(t.size(), 4u);
  EXPECT_NEAR(t[0] - start, kFrame, 1e-6) << "the first frame in range fires";
  for (size_t i = 1; i < 4; ++i) EXPECT_NEAR(t[i] - t[i - 1], kFrame, 1e-6);
}

TEST_F(EnemyFire, UnitsThatMayNotFireKeepTheirClockStill) {
  struct Case {
    const char* what;
    bool isFire;
    bool firepoint;
    float z;  // the player is at z = 0; the range is 100
  };
  const Case cases[] = {{"IsFire off, in range", false, true, 50},
                        {"IsFire off, out of range", false, true, 200},
                        {"no firepoints, in range", true, false, 50},
                        {"in range, then", true, true, 50}};
  // Kept in the order of the cases, so that units[i] belongs to cases[i] and the unit that may
  // fire is the last one.
  std::vector<EnemyTankAI*> units;
  build([&] {
    float x = 0;
    for (const Case& c : cases) {
      // The sideways spacing does not upset the ranges: the last unit, at x = 40 and z = 50, is
      // about 64 m from the player, well within 100.
      EnemyTankAI* u = unit("Bunker", "enemy", rw::Vec3(x += 10, 10, c.z));
      u->IsFire = c.isFire;
      u->FiringDistanceFromPlayer = 100;
      if (c.firepoint) firepoint(u, rw::Vec3(0, 0, -2));
      units.push_back(u);
    }
  });
  play();
  seconds(2);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(units[i]->daltaTime, 0) << cases[i].what;
  EXPECT_GT(count("BulletForEnemy"), 0u) << "the one unit free to fire does";
  // Out of range the clock holds its value.
  EnemyTankAI* u = units[3];
  player->transform().setPosition(rw::Vec3(0, 10, -300));
  // One frame lets the unit see that the player is now some 350 m away before its clock is
  // sampled.
  frames(1);
  const float held = u->daltaTime;
  seconds(1);
  EXPECT_EQ(u->daltaTime, held);
}

TEST_F(EnemyFire, FlyingUnitFiresBurstsOnlyWithThePlayerInItsCone) {
  EnemyTankAI* heli = nullptr;
  build([&] {
    heli = unit("Enemy Heli", "enemyheli", rw::Vec3(0, 10, 60));
    heli->IsFire = true;
    firepoint(heli, rw::Vec3(-2, 0, 2));
    firepoint(heli, rw::Vec3(2, 0, 2));
    auto* fly = heli->object().addComponent<EnemyAircraftMovement>();
    // With no speed and no homing the movement leaves position and heading alone, so only the
    // rotation set below decides whether the player is in the cone.
    fly->FinalSpeed = 0;  // it hovers where it is, nose along +Z, the player behind it
    fly->homingSensitivity = 0;
  });
  play();
  // Long enough only because the starting delay is short: the clock has to run past delay + 2
  // before it stops.
  seconds(3);
  EXPECT_EQ(count("BulletForEnemy"), 0u) << "the player is 180 degrees off the nose";
  EXPECT_GT(heli->daltaTime, heli->fireDelayTime + 2) << "the clock stops one step past delay + 2";
  EXPECT_LE(heli->daltaTime, heli->fireDelayTime + 2 + kFrame + 1e-5);

  heli->transform().setRotation(rw::math::lookRotation(rw::Vec3(0, 0, -1)));
  const double turned = w.time().time();
  // One burst is 8 shots from 2 muzzles, 16 bullets, so t[16] is the first bullet of the next
  // burst, which the 5.5 s window just includes.
  const auto t = spawnTimes("BulletForEnemy", 5.5);
  ASSERT_GE(t.size(), 17u);
  EXPECT_NEAR(t[0] - turned, kFrame, 1e-6) << "it fires as soon as the player is in its cone";
  // A step of 0.07 s is 4.2 frames, so each shot can slip to a later frame; the tolerance allows
  // one frame for each of the 15 steps.
  EXPECT_NEAR(t[15] - t[0], 15 * 0.07, 15 * kFrame) << "8 shots from 2 muzzles over 1.12 s";
  EXPECT_NEAR(t[16] - t[0], 5, kFrame + 1e-6) << "bursts begin every 5 s";
  EXPECT_EQ(heli->fireDelayTime, 5);
}

TEST_F(EnemyFire, VolleysAtAlliesStartAboveTheMuzzleAndFaceTheAlly) {
  EnemyTankAI *gunner, *launcher;
  rw::Object* a = nullptr;
  build([&] {
    // The player is far away; the ally is within both units' reach.
    gunner = unit("Bunker", "enemy", rw::Vec3(0, 10, 300));
    gunner->IsFire = true;
    gunner->FiringDistanceFromPlayer = 60;
    firepoint(gunner, rw::Vec3(0, 0, 2));
    launcher = unit("Warship Mediam", "warship", rw::Vec3(20, 10, 300));
    launcher->IsFire = true;
    firepoint(launcher, rw::Vec3(0, 3, 0));
    auto* body = launcher->object().addComponent<rw::Rigidbody>();
    body->useGravity = false;
    a = ally(rw::Vec3(10, 10, 340));
  });
  // Set before play(), whose first frame runs the unit's start and copies the level's range into
  // it.
  values->FiringDistanceWarshipMed = 60;
  play();
  // Set after the start has run, since the start makes a unit's body kinematic. The rocket's
  // launch speed is derived from this velocity.
  launcher->object().getComponent<rw::Rigidbody>()->setVelocity(rw::Vec3(2, 0, 0));
  // Filling the lists by hand spares the second of engagement that must pass before a unit scans
  // for itself.
  gunner->AlliesObjects = {a->weak()};
  launcher->AlliesObjects = {a->weak()};
  gunner->daltaTime = gunner->fireDelayTime;  // both due now
  launcher->daltaTime = launcher->fireDelayTime;
  frames(1);
  const rw::Vec3 muzzle = gunner->Firepoints[0]->transform().position();  // after the turn

  const auto bullets = named("BulletForEnemy");
  ASSERT_EQ(bullets.size(), 1u) << "an ally volley fires every muzzle in the same frame";
  EXPECT_NEAR(glm::distance(bullets[0]->transform().position(), muzzle + rw::Vec3(0, 3, 0)), 0,
              1e-3);
  // Measured from the bullet, which starts 3 m above the muzzle, so its line to the ally is not
  // the muzzle's.
  const rw::Vec3 toAlly = a->transform().position() - bullets[0]->transform().position();
  EXPECT_LT(rw::math::angle(bullets[0]->transform().forward(), toAlly), 0.5f);
  EXPECT_LT(rw::math::angle(gunner->transform().forward(),
                            a->transform().position() - gunner->transform().position()),
            0.5f)
      << "the whole unit turns to the ally";

  const auto rockets = named("EnemyRocket");
  ASSERT_EQ(rockets.size(), 1u);
  auto* r = rockets[0]->getComponent<EnemyRocket>();
  EXPECT_FALSE(r->FireToPlayer);
  // The rocket needs a frame of its own before its speed can be read.
  frames(1);
  EXPECT_NEAR(r->speed, 50, 0.5) << "10 plus 20 times the firing unit's 2 m/s";
}

TEST_F(EnemyFire, AGoneAllyIsRescannedInsteadOfShotAt) {
  EnemyTankAI* u = nullptr;
  rw::Object *a = nullptr, *b = nullptr;
  build([&] {
    u = unit("Bunker", "enemy", rw::Vec3(0, 10, 300));
    u->IsFire = true;
    u->FiringDistanceFromPlayer = 60;
    firepoint(u, rw::Vec3(0, 0, 2));
    a = ally(rw::Vec3(0, 10, 320));
    b = ally(rw::Vec3(0, 10, 330));
  });
  values->FiringDistanceTank = 50;
  play();
  u->AlliesObjects = {a->weak(), b->weak()};
  w.destroy(a);
  // The destruction takes effect in this frame, before the clock is made due, so the volley meets
  // a list whose first entry is already gone.
  frames(1);
  u->daltaTime = u->fireDelayTime;
  frames(1);
  EXPECT_EQ(count("BulletForEnemy"), 0u);
  ASSERT_EQ(u->AlliesObjects.size(), 1u) << "rebuilt with the tank range";
  // The other ally is 30 m away, inside the tank range of 50, so the rescan must find it.
  EXPECT_EQ(u->AlliesObjects[0].get(), b);
}

}  // namespace
