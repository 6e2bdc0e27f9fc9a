// The desktop build draws real frames offscreen (EGL, llvmpipe): these tests run the game binary
// found beside this test binary and read its screenshots back through its own --image-stats.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/math/MathUtil.h"
#include "tests/near.h"
#include "tests/sim_run.h"

namespace fs = std::filesystem;

namespace {

fs::path gameBinary() { return rwtest::besideTests("rotorwing"); }

using GameRun = rwtest::SimResult;

GameRun runGame(const std::string& env, const std::string& args) {
  return rwtest::runProgram(
      args, "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null " + env,
      gameBinary());
}

nlohmann::json imageStats(const fs::path& png, const std::string& region = "") {
  GameRun r =
      runGame("", "--image-stats " + png.string() + (region.empty() ? "" : " --region " + region));
  EXPECT_EQ(r.status, 0) << r.out;
  return r.json.size() == 1 ? r.json[0] : nlohmann::json();
}

class DesktopRender : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(gameBinary())) GTEST_SKIP() << "no rotorwing binary beside the tests";
  }
  rwtest::TempDir dir{"desktop_render"};
};

// A region's mean sRGB colour; not a number when the stats have none.
rw::Vec3 colour(const nlohmann::json& mean) {
  if (!mean.is_array()) return rw::Vec3(NAN);
  return {mean[0].get<float>(), mean[1].get<float>(), mean[2].get<float>()};
}

// The showcase frame: a lit scene behind the HUD, on both shader dialects. The fire button's
// face (#e0483e, HUD/FireButton at its 1280x720 place) must appear where the layout puts it,
// the sky above the hills and grass below.
TEST_F(DesktopRender, ShowcaseFrameHasSceneAndHudOnGlAndGles) {
  struct Case {
    const char* name;
    const char* env;
  };
  for (const Case& c :
       {Case{"gl33", ""}, Case{"gles30", "RW_GL=es MESA_GLES_VERSION_OVERRIDE=3.0"}}) {
    SCOPED_TRACE(c.name);
    const fs::path shot = dir / (std::string(c.name) + ".png");
    GameRun run = runGame(c.env, "--profile " + (dir / "profile").string() +
                                     " --scene showcase --fps 20 --seconds 2.1 --screenshot-at 2 " +
                                     shot.string());
    ASSERT_EQ(run.status, 0);
    ASSERT_TRUE(fs::exists(shot));

    const nlohmann::json whole = imageStats(shot);
    EXPECT_EQ(whole["width"], 1280);
    EXPECT_EQ(whole["height"], 720);
    EXPECT_GT(whole["distinct_colours"].get<int>(), 3000);  // shading, not a flat clear

    // The fire button's face, left of its icon.
    const nlohmann::json button = imageStats(shot, "1070 550 22 22");
    rwtest::expectNear(colour(button["region_mean"]), rw::Vec3(0xe0, 0x48, 0x3e), 6);
    EXPECT_LT(button["region_stddev"][0].get<double>(), 4);

    // Sky between the score and the radar: blue over red.
    const nlohmann::json sky = imageStats(shot, "700 120 200 30");
    EXPECT_GT(sky["region_mean"][2].get<double>(), sky["region_mean"][0].get<double>() + 20);

    // Grass in the foreground: green over red and blue, and shaded (not one flat colour).
    const nlohmann::json grass = imageStats(shot, "560 640 180 60");
    const auto& g = grass["region_mean"];
    EXPECT_GT(g[1].get<double>(), g[0].get<double>() + 20);
    EXPECT_GT(g[1].get<double>(), g[2].get<double>() + 20);
    EXPECT_GT(grass["region_stddev"][1].get<double>(), 2);
  }
}

// The window opens at the size the settings store remembers, and the HUD scales with it.
TEST_F(DesktopRender, WindowSizeComesFromTheSettingsStore) {
  const fs::path shot = dir / "small.png";
  GameRun run = runGame("", "--profile " + (dir / "profile").string() +
                                " --pref windowWidth=640 --pref windowHeight=360 --scene showcase"
                                " --fps 20 --seconds 0.2 --screenshot-at 0.1 " +
                                shot.string());
  ASSERT_EQ(run.status, 0);
  const nlohmann::json s = imageStats(shot, "535 275 11 11");
  EXPECT_EQ(s["width"], 640);
  EXPECT_EQ(s["height"], 360);
  // The fire button at half the size, half the distance from the corner.
  rwtest::expectNear(colour(s["region_mean"]), rw::Vec3(0xe0, 0x48, 0x3e), 8);
}

// Game code swaps the lake's material at run time (WaterSurface.setMaterial); the next frame
// draws the new one: clear blue water turns murky olive.
TEST_F(DesktopRender, WaterShowsItsMaterialAfterASwap) {
  const fs::path before = dir / "before.png", after = dir / "after.png",
                 script = dir / "swap.script";
  {
    FILE* f = std::fopen(script.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fprintf(f,
                 "0.2 screenshot %s\n0.3 call Water:WaterSurface.setMaterial Showcase/WaterMurky\n"
                 "0.5 screenshot %s\n",
                 before.c_str(), after.c_str());
    std::fclose(f);
  }
  GameRun run =
      runGame("", "--profile " + (dir / "profile").string() + " --scene showcase --script " +
                      script.string() + " --fps 20 --seconds 0.6");
  ASSERT_EQ(run.status, 0);
  const std::string lake = "150 360 100 30";
  const auto a = imageStats(before, lake)["region_mean"],
             b = imageStats(after, lake)["region_mean"];
  ASSERT_TRUE(a.is_array() && b.is_array());
  EXPECT_GT(a[2].get<double>(), a[0].get<double>() + 40);  // blue
  EXPECT_GT(b[0].get<double>(), b[2].get<double>());       // olive brown
  EXPECT_LT(b[2].get<double>(), a[2].get<double>() - 30);
}

}  // namespace
