// The tutorial scene flown through the simulator with the HUD and the keyboard, as a player
// would: take-off from the start button, forward flight, turns, landing, and the input modes.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "tests/paths.h"
#include "tests/sim_run.h"

using nlohmann::json;

namespace {

using Dumps = rwtest::SimResult;

class TutorialFlight : public ::testing::Test {
 protected:
  Dumps run(const std::string& args) {
    Dumps d = rwtest::runSimulator("--scene 04Tutorial " + args);
    status = d.status;
    return d;
  }
  static std::string fixture(const char* name) { return " --script " + rwtest::fixturePath(name); }
  static const json& at(const Dumps& d, double t, const std::string& expr) { return d.at(t, expr); }
  static float y(const Dumps& d, double t) { return at(d, t, "tag:Player.position")[1]; }
  static float z(const Dumps& d, double t) { return at(d, t, "tag:Player.position")[2]; }
  // Signed yaw in (-180, 180].
  static float yaw(const Dumps& d, double t) {
    float a = at(d, t, "tag:Player.rotation")[1];
    return a > 180 ? a - 360 : a;
  }

  int status = -1;
};

TEST_F(TutorialFlight, TakeOffForwardTurnsAndLanding) {
  for (const char* fps : {"60", "30"}) {
    SCOPED_TRACE(fps);
    const Dumps d = run(std::string("--fps ") + fps + fixture("tutorial_flight.script"));
    ASSERT_EQ(status, 0);
    ASSERT_FALSE(at(d, 26, "tag:Player.position").is_null());

    // Take-off: the button hides, the engine passes 15 after the slow start, the body climbs.
    EXPECT_EQ(at(d, 1, "ui:HUD/StartBtn.active"), false);
    EXPECT_LT(at(d, 5, "HelicopterController.EngineForce").get<float>(), 3.f);
    const float engine = at(d, 8, "HelicopterController.EngineForce");
    EXPECT_GT(engine, 15.f);
    // At most one frame's spin-up past it (0.2 per 60 fps frame).
    EXPECT_LE(engine, 15 + 0.2f * 60 / std::stof(fps) + 1e-4f);
    EXPECT_EQ(at(d, 8, "HelicopterController.IsOnGround"), false);
    EXPECT_GT(y(d, 8), y(d, 1) + 0.5f);
    EXPECT_NE(at(d, 8, "ui:HUD/HeightTxt.text"), at(d, 1, "ui:HUD/HeightTxt.text"));

    // Forward flight along +Z, the caption and the readout follow.
    EXPECT_EQ(at(d, 9.1, "ui:HUD/ForwardBtn/Label.text"), "Stop");
    EXPECT_GT(z(d, 13) - z(d, 8), 20.f);
    EXPECT_NE(at(d, 13, "ui:HUD/SpeedTxt.text"), "0 KN");
    EXPECT_LT(y(d, 13), 30.f);  // no lift above 25

    // e turns right (+yaw), q left.
    EXPECT_GT(yaw(d, 15) - yaw(d, 13), 15.f);
    EXPECT_LT(yaw(d, 18) - yaw(d, 15), -15.f);

    // c held winds the engine down to 0 and the helicopter comes down.
    EXPECT_EQ(at(d, 26, "HelicopterController.EngineForce"), 0);
    EXPECT_EQ(at(d, 26, "HelicopterController.IsOnGround"), true);
    EXPECT_LT(y(d, 26), y(d, 18) - 10.f);
  }
}

TEST_F(TutorialFlight, KeyboardAloneFliesInBothInputModes) {
  for (const char* mode : {"1", "2"}) {
    SCOPED_TRACE(mode);
    const Dumps d = run(std::string("--pref Controller=") + mode + fixture("tutorial_keys.script"));
    ASSERT_EQ(status, 0);
    ASSERT_FALSE(at(d, 24, "tag:Player.position").is_null());
    EXPECT_GT(y(d, 8), y(d, 0.5) + 5.f);
    EXPECT_GT(z(d, 13) - z(d, 8), 20.f);
    EXPECT_GT(yaw(d, 15) - yaw(d, 13), 30.f);
    EXPECT_EQ(at(d, 24, "HelicopterController.EngineForce"), 0);
    EXPECT_EQ(at(d, 24, "HelicopterController.IsOnGround"), true);
    EXPECT_LT(y(d, 24), y(d, 13) - 10.f);
  }
}

TEST_F(TutorialFlight, InputModeShowsTheTurnTogglesOnlyInJoystickMode) {
  struct Case {
    const char* pref;
    bool joystick;
  } cases[] = {{"", false}, {"--pref Controller=1 ", false}, {"--pref Controller=2 ", true}};
  for (const Case& c : cases) {
    const Dumps d = run(std::string(c.pref) +
                        "--seconds 0.5 --dump HelicopterController.isJoystick "
                        "--dump ui:HUD/TurnPanel.active --dump ui:HUD/ForwardBtn.active");
    ASSERT_EQ(status, 0) << c.pref;
    EXPECT_EQ(at(d, 0.5, "HelicopterController.isJoystick"), c.joystick) << c.pref;
    EXPECT_EQ(at(d, 0.5, "ui:HUD/TurnPanel.active"), c.joystick) << c.pref;
    EXPECT_EQ(at(d, 0.5, "ui:HUD/ForwardBtn.active"), true) << c.pref;
  }
}

}  // namespace
