// The autopilot plays whole missions through the player's own inputs, from a new pilot's
// profile (which opens with the flight school, skipped) to the end of the level.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "tests/sim_run.h"

namespace {

TEST(Autopilot, FinishesTheFirstLevelsFromANewProfile) {
  struct Case {
    int level, seed;
  };
  for (const Case c : {Case{1, 1}, Case{2, 3}, Case{4, 5}}) {
    const rwtest::SimResult r =
        rwtest::runSimulator("--level " + std::to_string(c.level) + " --heli 0 --seed " +
                             std::to_string(c.seed) + " --bot --until end --seconds 600 --json");
    ASSERT_EQ(r.status, 0) << "level " << c.level;
    ASSERT_FALSE(r.lines.empty());
    const nlohmann::json& summary = r.summary;
    ASSERT_TRUE(summary.is_object()) << r.lines.back();
    EXPECT_EQ(summary.value("result", ""), "complete")
        << "level " << c.level << ": " << r.lines.back();
    EXPECT_EQ(summary.value("level", 0), c.level);
    EXPECT_LT(summary.value("game_seconds", 1e9), 600);
  }
}

}  // namespace
