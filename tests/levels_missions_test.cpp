// Levels 5 to 10 played through by the autopilot: each must end in success, in the length a
// level is meant to last on easy (3 to 8 game minutes). One seed each keeps the suite cheap.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "tests/sim_run.h"

namespace {

TEST(Levels, AutopilotCompletesLevelsFiveToTenOnEasy) {
  for (int level = 5; level <= 10; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    const rwtest::SimResult r = rwtest::runSimulator("--level " + std::to_string(level) +
                                                     " --heli 0 --seed 1 --bot --until end --json");
    ASSERT_EQ(r.status, 0);
    ASSERT_TRUE(r.summary.is_object()) << (r.lines.empty() ? "" : r.lines.back());
    EXPECT_EQ(r.summary.value("result", ""), "complete") << r.lines.back();
    const double t = r.summary.value("game_seconds", 0.0);
    EXPECT_GE(t, 180) << "too short for a mission";
    EXPECT_LE(t, 480) << "too long for a mission";
  }
}

}  // namespace
