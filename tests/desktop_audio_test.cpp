// The desktop sound backend, end to end: the game binary renders a tone placed to the listener's
// right through OpenAL's loopback device (no sound card) and reports each channel's level.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/sim_run.h"

namespace fs = std::filesystem;

namespace {

TEST(DesktopAudio, SourceOnTheRightIsLouderInTheRightChannel) {
  const fs::path bin = rwtest::besideTests("rotorwing");
  if (!fs::exists(bin)) GTEST_SKIP() << "no rotorwing binary beside the tests";
  const rwtest::SimResult r = rwtest::runProgram("--audio-selftest", "ALSOFT_DRIVERS=null", bin);
  const std::string& out = r.out;
  ASSERT_EQ(r.status, 0) << out;
  const nlohmann::json j = r.json.size() == 1 ? r.json[0] : nlohmann::json();
  ASSERT_TRUE(j.is_object()) << out;
  const double left = j["left_rms"].get<double>(), right = j["right_rms"].get<double>();
  // A 0.37 amplitude tone at 5 m (minimum distance 1 m) is heard at a fifth: RMS about 0.05.
  EXPECT_GT(right, 0.03);
  EXPECT_LT(right, 0.08);
  EXPECT_GT(right, 4 * left);
  EXPECT_EQ(j["voices"], 1);
}

}  // namespace
