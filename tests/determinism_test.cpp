// The world hash pins a run: the same seed and inputs give the same digest at every second,
// and a different seed shows up in it.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/paths.h"
#include "tests/sim_run.h"

namespace {

// Both the script writer and the reading loop count from 0 to this value inclusive, so a run
// yields 31 hashes.
constexpr int kSeconds = 30;

std::vector<std::string> hashesOfMission(const rwtest::TempDir& dir, int seed) {
  const auto script = dir / "hash_every_second.script";
  {
    // The inner scope closes the stream, so the whole script is on disk before the simulator opens
    // it.
    std::ofstream out(script);
    for (int s = 0; s <= kSeconds; ++s) out << s << " dump hash\n";
  }
  const rwtest::SimResult r = rwtest::runSimulator(
      "--level 1 --heli 0 --bot --seed " + std::to_string(seed) + " --seconds " +
      std::to_string(kSeconds) + " --script " + script.string());
  EXPECT_EQ(r.status, 0) << r.err;
  std::vector<std::string> hashes;
  for (int s = 0; s <= kSeconds; ++s) {
    const nlohmann::json& h = r.at(s, "hash");
    // A bad hash fails the test without stopping it, and an empty string takes its place, so the
    // index in the vector still equals the second.
    EXPECT_TRUE(h.is_string() && h.get<std::string>().size() == 16) << "at " << s << ": " << h;
    hashes.push_back(h.is_string() ? h.get<std::string>() : "");
  }
  return hashes;
}

TEST(Determinism, SameSeedSameHashEverySecondOtherSeedDiffers) {
  rwtest::TempDir dir("determinism");
  const auto a = hashesOfMission(dir, 3);
  const auto b = hashesOfMission(dir, 3);
  EXPECT_EQ(a, b);
  // Without this check a hash that never changed would pass the equality above. It starts at 1
  // because each entry is compared with the one before.
  for (size_t s = 1; s < a.size(); ++s) EXPECT_NE(a[s], a[s - 1]) << "the world moves: " << s;
  const auto c = hashesOfMission(dir, 4);
  // The lists differ as soon as one second differs.
  EXPECT_NE(a, c) << "the seed reaches the world";
}

TEST(Determinism, HashSeesOneDescribedFieldChange) {
  rwtest::TempDir dir("determinism");
  std::ofstream(dir / "set.script") << "0 set DemoSpinner.DegreesPerSecond 7\n";
  const std::string base = "--scene demo --seconds 0 --dump hash";
  const rwtest::SimResult a = rwtest::runSimulator(base);
  const rwtest::SimResult b = rwtest::runSimulator(base);
  const rwtest::SimResult set =
      rwtest::runSimulator(base + " --script " + (dir / "set.script").string());
  ASSERT_EQ(a.status, 0) << a.err;
  ASSERT_EQ(set.status, 0) << set.err;
  // Two untouched runs must agree first, otherwise the difference below could be plain noise and
  // not the changed field.
  EXPECT_EQ(a.at(0, "hash"), b.at(0, "hash"));
  EXPECT_NE(a.at(0, "hash"), set.at(0, "hash"));
}

}  // namespace
