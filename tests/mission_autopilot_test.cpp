// The autopilot plays whole missions through the player's own inputs, from a new pilot's
// profile (which opens with the flight school, skipped) to the end of the level.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/sim_process.h"

namespace fs = std::filesystem;

namespace {

TEST(Autopilot, FinishesTheFirstLevelsFromANewProfile) {
  struct Case {
    int level, seed;
  };
  for (const Case c : {Case{1, 1}, Case{2, 3}, Case{4, 5}}) {
    const fs::path profile = fs::temp_directory_path() / ("rw_bot_" + std::to_string(::getpid()) +
                                                          "_" + std::to_string(c.level));
    fs::remove_all(profile);
    const rwtest::ProcessRun r = rwtest::runSim(
        "--profile " + profile.string() + " --level " + std::to_string(c.level) +
        " --heli 0 --seed " + std::to_string(c.seed) + " --bot --until end --seconds 600 --json");
    fs::remove_all(profile);
    ASSERT_EQ(r.status, 0) << "level " << c.level;
    const auto lines = rwtest::splitLines(r.out);
    ASSERT_FALSE(lines.empty());
    const nlohmann::json summary = nlohmann::json::parse(lines.back(), nullptr, false);
    EXPECT_EQ(summary.value("result", ""), "complete")
        << "level " << c.level << ": " << lines.back();
    EXPECT_EQ(summary.value("level", 0), c.level);
    EXPECT_LT(summary.value("game_seconds", 1e9), 600);
  }
}

}  // namespace
