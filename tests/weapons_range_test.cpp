// The player's weapons in the weapons range (content/scenes/weapons_range.json) through the
// simulator: the gun's bursts, cost and refill, the lock-on cone, the turning rate worked out at
// launch and a missile's area damage. The helicopter stands on its pad with the controls off, so
// the bearings of the targets are those the scene lists.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/paths.h"
#include "tests/sim_run.h"

using nlohmann::json;

namespace {

using SimRun = rwtest::SimResult;

SimRun range(const char* fixture, const std::string& extra = "") {
  const SimRun r = rwtest::runSimulator("--pref IsTutorial=1 --scene weapons_range --script " +
                                        rwtest::fixturePath(fixture) + " " + extra);
  EXPECT_EQ(r.status, 0) << fixture;
  return r;
}

const json& at(const SimRun& r, double t, const std::string& expr) {
  EXPECT_TRUE(r.has(t, expr)) << expr << " at " << t;
  return r.at(t, expr);
}
float num(const SimRun& r, double t, const std::string& expr) {
  const json& v = at(r, t, expr);
  return v.is_number() ? v.get<float>() : NAN;
}

constexpr double kFrame = 1.0 / 60;

TEST(WeaponsRange, GunBurstsOneBulletPerFirePointAndRefillsFromEmpty) {
  const SimRun r = range("weapons_gun.script", "--watch tag:bullet.active");
  // One press: one count and one BulletPrice (1 for this helicopter).
  EXPECT_EQ(num(r, 2, "HeliWeapons.Bullets"), 50);
  EXPECT_EQ(num(r, 2, "ValuesSettingScript.TotalAmmoCost"), 0);
  EXPECT_EQ(num(r, 2.5, "HeliWeapons.Bullets"), 49);
  EXPECT_EQ(num(r, 2.5, "ValuesSettingScript.TotalAmmoCost"), 1);
  // Each bullet strikes the ground before the next appears, so each appearance is one bullet:
  // the first at the press, the second (second fire point) 0.8 s later.
  std::vector<double> spawned;
  for (const auto& [t, v] : r.watches.at("tag:bullet.active"))
    if (v == true) spawned.push_back(t);
  ASSERT_GE(spawned.size(), 2u);
  EXPECT_NEAR(spawned[0], 2 + kFrame, 1e-3);
  EXPECT_NEAR(spawned[1] - spawned[0], 0.8, kFrame + 1e-3);
  EXPECT_GT(spawned[2], 4) << "a third bullet from the one burst";

  // Emptied at 4 s, trigger held: the refill runs about 2.2 s and the gun stays silent.
  EXPECT_EQ(num(r, 5, "HeliWeapons.Bullets"), 29);  // 75 x (1 - e^-0.5), whole part
  EXPECT_NEAR(num(r, 5, "ui:HUD/GamePlayePanel/Gun/Gauge.fill"), 29.2f / 50, 0.01f);
  EXPECT_EQ(at(r, 6.1, "HeliWeapons.IsBulletRefilling"), true);
  EXPECT_LT(num(r, 6.1, "HeliWeapons.Bullets"), 50);
  EXPECT_EQ(at(r, 6.3, "HeliWeapons.IsBulletRefilling"), false);
  EXPECT_EQ(num(r, 6.3, "HeliWeapons.Bullets"), 50);
  EXPECT_EQ(num(r, 6.3, "ValuesSettingScript.TotalAmmoCost"), 1);
  // The countdown armed while refilling holds the gun up to 1 s more.
  EXPECT_GT(num(r, 6.3, "HeliWeapons._curBulletReload"), 0.5f);
  EXPECT_LE(num(r, 6.3, "HeliWeapons._curBulletReload"), 1);
  EXPECT_GT(spawned[2], 6.3);
  EXPECT_LT(spawned[2], 7.3);
  // Then it fires on, a count and a BulletPrice per burst.
  const float fired = 50 - num(r, 8, "HeliWeapons.Bullets");
  EXPECT_GT(fired, 3);
  EXPECT_EQ(num(r, 8, "ValuesSettingScript.TotalAmmoCost"), 1 + fired);
}

TEST(WeaponsRange, LockGoesToTheSmallestAngleInsideTheCone) {
  const SimRun r = range("weapons_lock.script");
  // Lockable units at 8, 20, -39 and 41 degrees are listed; the unlockable ones apart.
  EXPECT_EQ(at(r, 2, "HeliWeapons.TargetedObjects").size(), 4u);
  EXPECT_EQ(at(r, 2, "HeliWeapons.NonGuidedTargets").size(), 3u);
  EXPECT_EQ(at(r, 2, "HeliWeapons.targetEnemy"), "TankFar");
  EXPECT_NEAR(num(r, 2, "HeliWeapons.tempAngle"), 8, 0.2f);
  // The missile flies at the locked unit; one count and one FastMissilePrice (15) per missile.
  EXPECT_EQ(at(r, 2.2, "MissileScript.target"), "TankFar");
  EXPECT_EQ(num(r, 2.2, "HeliWeapons.RocketsFast"), 23);
  EXPECT_EQ(num(r, 2.2, "ValuesSettingScript.TotalAmmoCost"), 15);
  // With only the unit at 41 degrees lockable, nothing is locked and no missile goes to it.
  EXPECT_EQ(at(r, 3.5, "HeliWeapons.TargetedObjects"), json::array({"TankWide"}));
  EXPECT_EQ(at(r, 3.5, "HeliWeapons.targetEnemy"), nullptr);
  EXPECT_EQ(num(r, 6.2, "HeliWeapons.RocketsFast"), 21);
  EXPECT_NE(at(r, 6.2, "MissileScript.target"), "TankWide");
}

TEST(WeaponsRange, FastMissileAtThreeHundredMetresTurnsAt21Point4AndCruisesAt375) {
  const SimRun r = range("weapons_homing.script");
  EXPECT_EQ(at(r, 2, "HeliWeapons.targetEnemy"), "TankRange");
  EXPECT_EQ(at(r, 2.1, "MissileScript.target"), "TankRange");
  EXPECT_EQ(num(r, 2.1, "MissileScript.SpeedOfMissile"), 150);
  EXPECT_NEAR(num(r, 2.1, "MissileScript.FinalHomingSens"), 100.f / 140 * 15 * 2, 0.01f);
  EXPECT_NEAR(num(r, 2.1, "MissileScript.FinalSpeed"), 375, 1e-3f);
  EXPECT_EQ(num(r, 2.1, "MissileScript.lifetime"), 4);
  EXPECT_EQ(num(r, 2.1, "MissileScript.DamageRange"), 7);
  // It reaches the unit: one fast missile's power (80) off its 180.
  EXPECT_EQ(num(r, 6, "TankRange:EnemyTankAI.health"), 100);
}

TEST(WeaponsRange, AreaDamageReachesUnitsWithinRangeOnly) {
  const SimRun r = range("weapons_blast.script");
  EXPECT_EQ(at(r, 2, "HeliWeapons.targetEnemy"), "TankFar");
  EXPECT_EQ(num(r, 2.2, "MissileScript.DamageRange"), 10);
  EXPECT_EQ(num(r, 2.2, "MissileScript.MissileHitPower"), 110);
  EXPECT_EQ(num(r, 5, "TankFar:EnemyTankAI.health"), 70);
  EXPECT_EQ(num(r, 5, "TankBuddy:EnemyTankAI.health"), 70);     // 6 m away
  EXPECT_EQ(num(r, 5, "TankOutside:EnemyTankAI.health"), 180);  // 16 m away
  EXPECT_EQ(num(r, 5, "HeliWeapons.RocketsMedium"), 15);
}

}  // namespace
