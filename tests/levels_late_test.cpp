// Levels 11 to 20 in short scripted runs of the real mission content: the defence that is lost
// when a tank gets through, and the last level's completion seen from the menu.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "tests/paths.h"
#include "tests/sim_run.h"

namespace {

constexpr int kPlay = 3, kFail = 1, kComplete = 2;

// Nobody flies level 16: the first tank down a lane, hurried along, reaches the base and the
// mission is lost. The target line under the helicopters' says so, and counts the tanks
// coming (the first one sets off 1 to 4 s into play, the next 9 to 13 s after it).
TEST(LateLevels, DefenceIsLostWhenATankReachesTheEndOfItsLane) {
  const rwtest::SimResult r =
      rwtest::runSimulator("--level 16 --heli 0 --seed 3 --pref IsTutorial=1 --json --script " +
                           rwtest::fixturePath("level16_defence.script"));
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string line = "ui:HUD/GamePlayePanel/TargetTexts/Line1/Text.text";
  EXPECT_EQ(r.at(1.5, line), "Let none through: 0 coming");
  EXPECT_EQ(r.at(5, "state"), kPlay);
  EXPECT_EQ(r.at(7, "Raider:EnemyTankAI.isDestroyed"), false) << "a tank is on its lane";
  EXPECT_EQ(r.at(7, line), "Let none through: 1 coming");
  EXPECT_EQ(r.at(9, "state"), kPlay) << "still on its way";
  EXPECT_EQ(r.at(25, "state"), kFail);
  EXPECT_EQ(r.at(25, "Raider:MovementScript.Stoppoints"), 4) << "at the end of its lane";
  EXPECT_EQ(r.summary.value("result", ""), "fail");
}

// Level 20 handed over by the menu and completed: the campaign is done ("unlockLevels" 21)
// and the menu congratulates on return, not before.
TEST(LateLevels, LastLevelCompletedFromTheMenuCongratulatesOnReturn) {
  const rwtest::SimResult r = rwtest::runSimulator(
      "--scene 0 --seed 1 --pref IsTutorial=1 --pref unlockLevels=20 --seconds 19 --script " +
      rwtest::fixturePath("final_level.script"));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.at(5.5, "ui:Canvas/congratsPanel.active"), false);
  EXPECT_EQ(r.at(6.5, "handoff:SelectedLevel"), 20);
  EXPECT_EQ(r.at(10, "state"), kPlay) << "the end message runs for 2 s";
  EXPECT_EQ(r.at(12, "state"), kComplete);
  EXPECT_EQ(r.at(12, "pref:unlockLevels"), 21);
  EXPECT_EQ(r.at(18, "ui:Canvas/congratsPanel.active"), true);
}

}  // namespace
