// The allies in the simulator, on their range scene (allies_range) with the mission's own
// controller, HUD and helicopter, driven by tests/fixtures/allies_*.script.
#include <gtest/gtest.h>

#include <string>

#include "tests/paths.h"
#include "tests/sim_run.h"

namespace {

// Runs one script at one level for the given time. A test can then read values by time and path
// from the result, so the duration has to lie beyond the last time it asks for.
rwtest::SimResult range(const char* fixture, int level, int seconds) {
  return rwtest::runSimulator("--pref IsTutorial=1 --level " + std::to_string(level) +
                              " --scene allies_range --json --seconds " + std::to_string(seconds) +
                              " --script " + rwtest::fixturePath(fixture));
}

TEST(AlliesRange, BattleSpawnerAndRewards) {
  // 101 s leaves room for the last reading, at 100 s.
  const rwtest::SimResult r = range("allies_range.script", 11, 101);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.at(2, "GameManager.TotalAllies"), 4);
  const nlohmann::json& rifleman = r.at(20, "Range/Rifleman:AlliesScript.TotalHealth");
  ASSERT_TRUE(rifleman.is_number());
  EXPECT_LT(rifleman.get<float>(), 40) << "enemy bullets reach the ally they are fired at";
  EXPECT_EQ(r.at(20, "Range/Spawner:CustomEnemySpawning.EnemiesCounter"), 1);
  // The two readings bracket the respawn. A change between 22.9 and 23.2 s with a 2 s delay puts
  // the loss of the first guard between 20.9 and 21.2 s.
  EXPECT_EQ(r.at(22.9, "Range/Spawner:CustomEnemySpawning.EnemiesCounter"), 1);
  EXPECT_EQ(r.at(23.2, "Range/Spawner:CustomEnemySpawning.EnemiesCounter"), 2)
      << "2 s after the first guard is gone";
  EXPECT_EQ(r.at(32, "Range/Spawner:CustomEnemySpawning.EnemiesCounter"), 3) << "and no more";
  // A null value means the tank's object can no longer be found, not that its flag is false.
  EXPECT_TRUE(r.at(32, "Range/Tank:EnemyTankAI.isDestroyed").is_null())
      << "the allies destroyed the enemy tank";
  EXPECT_EQ(r.at(32, "ValuesSettingScript.DestroyReward"), 120)
      << "three guards and an allied kill";
  // The reward above covers four kills, while this counter holds the three guards alone.
  EXPECT_EQ(r.at(100, "ValuesSettingScript.tanks"), 3) << "but the allied kill is not counted";
  EXPECT_EQ(r.at(40, "GameManager.TotalAllies"), 4);
  EXPECT_EQ(r.at(46, "GameManager.TotalAllies"), 3) << "the raider destroyed the escorted truck";
  EXPECT_TRUE(r.at(48, "Range/AllyTruck:AlliesScript.IsAlive").is_null()) << "removed 4 s later";
}

TEST(AlliesRange, RouteEndsByLevelReturnArrowAndPickupPointer) {
  // The same script runs at levels 11, 16 and 17 below, so differences in outcome come from the
  // level's rule.
  const rwtest::SimResult escort = range("allies_routes.script", 11, 23);
  ASSERT_EQ(escort.status, 0) << escort.err;
  EXPECT_EQ(escort.at(20, "ui:HUD/GamePlayePanel/GameCompleteButton.active"), true);
  EXPECT_EQ(escort.at(20, "state"), 3) << "still in play until the button";
  // The summary holds the final result, after the reading at 20 s that still shows play.
  EXPECT_EQ(escort.summary["result"], "complete") << "button 19";

  const rwtest::SimResult defence = range("allies_routes.script", 16, 23);
  ASSERT_EQ(defence.status, 0) << defence.err;
  EXPECT_EQ(defence.at(20, "ui:HUD/GamePlayePanel/GameCompleteButton.active"), false);
  EXPECT_EQ(defence.summary["result"], "fail") << "the raider got through";

  // Level 17 asks two protected allies home: the escorted truck standing at its route's end
  // counts once.
  const rwtest::SimResult home = range("allies_routes.script", 17, 21);
  ASSERT_EQ(home.status, 0) << home.err;
  EXPECT_EQ(home.at(2, "GameManager.MinimumAlliesReachTarget"), 2);
  // One arrival takes 2 to 1. A truck counted in every frame it stands there would have reached 0.
  EXPECT_EQ(home.at(20, "GameManager.MinimumAlliesReachTarget"), 1);
  EXPECT_EQ(home.at(20, "state"), 3) << "one more to come";
  EXPECT_EQ(escort.at(20, "GameManager.MinimumAlliesReachTarget"), 0) << "level 11 asks none";

  // The indicators do not depend on the level, so the three runs must agree.
  for (const rwtest::SimResult* r : {&escort, &defence, &home}) {
    EXPECT_EQ(r->at(2, "Player/PickupPointer:DirForPlayer.targetObject"), "Range/Pickups/Crate A")
        << "the nearest crate";
    // The three readings cross the 1500 m limit outward and back: hidden, shown at 1600 m, hidden
    // at 1400 m.
    EXPECT_EQ(r->at(3, "ui:Player/ReturnArrow/Arrow.active"), false);
    EXPECT_EQ(r->at(3.1, "ui:Player/ReturnArrow/Arrow.active"), true) << "1600 m out";
    EXPECT_EQ(r->at(3.2, "ui:Player/ReturnArrow/Arrow.active"), false) << "1400 m out";
  }
}

}  // namespace
