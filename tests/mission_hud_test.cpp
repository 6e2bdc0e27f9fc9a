// The mission scene driven through the simulator with scripted buttons, as tools and the
// autopilot drive it: states, panels, adverts, the shop, repair, flares and control schemes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/paths.h"
#include "tests/sim_run.h"

namespace {

// Each test here builds a command line, runs the simulator once per case and compares what comes
// back in this reduced form of rwtest::SimResult. The lines hold script dumps and ads calls in the
// order they were printed, and most tests compare the whole vector, so an extra, missing or
// reordered line fails as surely as a wrong value. The status starts at -1 so that a result nobody
// filled in cannot pass the tests' check for 0.
struct SimResult {
  int status = -1;
  std::vector<std::string> lines;  // dumps and ads calls, in order
  std::string result;              // of the --json summary
};

class MissionSim : public ::testing::Test {
 protected:
  // Runs the simulator on a fresh profile that has done the tutorial. Keeps the dump lines and
  // the ads service calls; other services (analytics) are another suite's business.
  static SimResult run(const std::string& args) {
    // The caller's arguments are appended as they are, so the space that ends the literal is
    // needed to keep the first of them apart from IsTutorial=1.
    const rwtest::SimResult run = rwtest::runSimulator("--pref IsTutorial=1 " + args);
    SimResult r;
    r.status = run.status;
    // Indexing JSON that is not an object by a string key throws, so the result stays empty unless
    // there is a summary object. The tests that check the result pass --json.
    if (run.summary.is_object()) r.result = run.summary["result"];
    // This is a plain text match, not a parse: the quotes and the single space after the colon
    // must be exactly as the simulator prints them, or the ads calls drop out. A dump line is
    // recognised by its "expr" key, whatever it reads.
    r.lines = run.linesWhere([](const std::string& line) {
      return line.find("\"expr\"") != std::string::npos ||
             line.find(R"("service": "ads")") != std::string::npos;
    });
    return r;
  }
  // The leading space lets a test join this directly onto its options. Options added after it need
  // a leading space of their own.
  static std::string fixture(const char* name) { return " --script " + rwtest::fixturePath(name); }
};

TEST_F(MissionSim, BriefingPlayPauseResumeAndAdvertAlternation) {
  // The script pauses three times, at 2, 4 and 6 s, and resumes a second after each. The three
  // pauses must give video, interstitial, video, each followed by the large banner, which each
  // resume hides again.
  SimResult r = run("--level 7 --heli 3 --watch services" + fixture("mission_pause.script"));
  ASSERT_EQ(r.status, 0);
  // States are dumped as numbers: 4 goes with the message panel, 3 with play and 0 with the pause
  // panel; later tests reach 1 for a failed and 2 for a completed mission. The flare gauge reads
  // 0.25164646 both at 2.033333 and at 3, and has risen to 0.47827595 at 4, so the growth comes
  // only after the resume.
  const std::vector<std::string> expected = {
      R"({"t": 0.016667, "service": "ads", "call": "InitializeAds", "args": []})",
      R"({"t": 0.016667, "service": "ads", "call": "HideLargeZorpaBanner", "args": []})",
      R"({"t": 0.5, "expr": "state", "value": 4})",
      R"({"t": 0.5, "expr": "GameManager.MessagePanel.active", "value": true})",
      R"({"t": 1.05, "expr": "state", "value": 3})",
      R"({"t": 1.05, "expr": "GameManager.GamePlayePanel.active", "value": true})",
      R"({"t": 2, "service": "ads", "call": "ShowNivraVideoAd", "args": []})",
      R"({"t": 2, "service": "ads", "call": "ShowLargeZorpaBanner", "args": []})",
      // The frame after the button: paused, panel up, controls gone.
      R"({"t": 2.033333, "expr": "state", "value": 0})",
      R"({"t": 2.033333, "expr": "GameManager.GamePausePanel.active", "value": true})",
      R"({"t": 2.033333, "expr": "GameManager.GamePlayePanel.active", "value": false})",
      // The flare gauge recharges in game time: frozen for the whole pause.
      R"({"t": 2.033333, "expr": "GameManager.FlareLoadingValue", "value": 0.25164646})",
      R"({"t": 3, "expr": "GameManager.FlareLoadingValue", "value": 0.25164646})",
      // Resuming takes the banner away with the pause screen.
      R"({"t": 3, "service": "ads", "call": "HideLargeZorpaBanner", "args": []})",
      R"({"t": 3.05, "expr": "state", "value": 3})",
      R"({"t": 3.05, "expr": "GameManager.GamePausePanel.active", "value": false})",
      R"({"t": 3.05, "expr": "GameManager.GamePlayePanel.active", "value": true})",
      R"({"t": 4, "expr": "GameManager.FlareLoadingValue", "value": 0.47827595})",
      R"({"t": 4, "service": "ads", "call": "ShowInterstitial", "args": []})",
      R"({"t": 4, "service": "ads", "call": "ShowLargeZorpaBanner", "args": []})",
      R"({"t": 5, "service": "ads", "call": "HideLargeZorpaBanner", "args": []})",
      R"({"t": 6, "service": "ads", "call": "ShowNivraVideoAd", "args": []})",
      R"({"t": 6, "service": "ads", "call": "ShowLargeZorpaBanner", "args": []})",
      R"({"t": 7, "service": "ads", "call": "HideLargeZorpaBanner", "args": []})",
  };
  EXPECT_EQ(r.lines, expected);
}

TEST_F(MissionSim, AdvertAlternationContinuesIntoTheNextMission) {
  // Two adverts are enough to show that the turn is carried over: if it started again, the third
  // entry below would be a second ShowNivraVideoAd instead of ShowInterstitial.
  SimResult r = run("--level 20 --heli 7 --watch services" + fixture("mission_restart.script"));
  ASSERT_EQ(r.status, 0);
  std::vector<std::string> shows;
  for (auto& l : r.lines)
    if (l.find("Show") != std::string::npos) shows.push_back(nlohmann::json::parse(l)["call"]);
  EXPECT_EQ(shows, (std::vector<std::string>{"ShowNivraVideoAd", "ShowLargeZorpaBanner",
                                             "ShowInterstitial", "ShowLargeZorpaBanner"}));
  EXPECT_EQ(r.lines.back(), R"({"t": 4.1, "expr": "state", "value": 0})");
}

TEST_F(MissionSim, ShopPurchasesRefillAndNotEnoughCash) {
  // The 600 in cash is chosen to meet both outcomes. The first purchase takes 200 and leaves 400.
  // The refused one takes nothing, opens the video panel and stops play (state 0) until the panel
  // is closed. The next one costs all of the remaining 400, so a test for "more than the price"
  // instead of "at least the price" would fail here.
  SimResult r = run("--level 3 --heli 3 --pref dollor=600" + fixture("mission_shop.script"));
  ASSERT_EQ(r.status, 0);
  const std::vector<std::string> expected = {
      R"({"t": 1.6, "expr": "pref:dollor", "value": 400})",
      R"({"t": 1.6, "expr": "GameManager.heliWeapons.RocketsFast", "value": 32})",
      R"({"t": 2.033333, "expr": "pref:dollor", "value": 400})",
      R"({"t": 2.033333, "expr": "GameManager.heliWeapons.RocketsSlow", "value": 20})",
      R"({"t": 2.033333, "expr": "GameManager.Watch_Video_Panel.active", "value": true})",
      R"({"t": 2.033333, "expr": "state", "value": 0})",
      R"({"t": 2.6, "expr": "GameManager.Watch_Video_Panel.active", "value": false})",
      R"({"t": 2.6, "expr": "state", "value": 3})",
      // Cash exactly the price: bought, 0 left; a count above the start keeps its missiles.
      R"({"t": 3.2, "expr": "pref:dollor", "value": 0})",
      R"({"t": 3.2, "expr": "GameManager.heliWeapons.RocketsFast", "value": 40})",
      R"({"t": 3.2, "expr": "GameManager.heliWeapons.RocketsMedium", "value": 25})",
      R"({"t": 3.2, "expr": "GameManager.heliWeapons.RocketsSlow", "value": 20})",
      R"({"t": 3.2, "expr": "GameManager.BuyMissileArrow.active", "value": false})",
      R"({"t": 3.2, "expr": "GameManager.RemainingFastMissilesTxt.text", "value": "40"})",
      R"({"t": 4.1, "expr": "GameManager.heliWeapons.RocketsSlow", "value": 20})",
      R"({"t": 4.6, "expr": "pref:dollor", "value": 0})",
      R"({"t": 4.6, "expr": "GameManager.heliWeapons.RocketsFast", "value": 40})",
      R"({"t": 4.6, "expr": "state", "value": 0})",
  };
  EXPECT_EQ(r.lines, expected);
}

TEST_F(MissionSim, EmergencyRepairOnlyBelowHalfHealth) {
  // The 900 health at 2.2 s is exactly half of the 1800 total, and the repair count stays at 15
  // with the arrow hidden: the limit itself does not qualify. Once the arrow has appeared at 3.1
  // s, a repair uses one of the 15, restores the full 1800 and hides the arrow again.
  SimResult r = run("--level 3 --heli 3" + fixture("mission_repair.script"));
  ASSERT_EQ(r.status, 0);
  const std::vector<std::string> expected = {
      R"({"t": 1.1, "expr": "GameManager.EmergencyRepairTxt.text", "value": "15"})",
      R"({"t": 1.6, "expr": "pref:repair", "value": 15})",
      R"({"t": 1.6, "expr": "GameManager.RepairArrow.active", "value": false})",
      R"({"t": 2.1, "expr": "GameManager.RepairArrow.active", "value": false})",
      R"({"t": 2.2, "expr": "pref:repair", "value": 15})",
      R"({"t": 2.2, "expr": "ValuesSettingScript.PlayerHealth", "value": 900})",
      R"({"t": 3.1, "expr": "GameManager.RepairArrow.active", "value": true})",
      R"({"t": 3.2, "expr": "pref:repair", "value": 14})",
      R"({"t": 3.2, "expr": "ValuesSettingScript.PlayerHealth", "value": 1800})",
      R"({"t": 3.2, "expr": "ValuesSettingScript.totalHealth", "value": 1800})",
      R"({"t": 3.2, "expr": "GameManager.EmergencyRepairTxt.text", "value": "14"})",
      R"({"t": 3.2, "expr": "GameManager.RepairArrow.active", "value": false})",
  };
  EXPECT_EQ(r.lines, expected);
}

TEST_F(MissionSim, ControlSchemesHeightButtonsSettingsAndRadio) {
  SimResult r = run("--level 5 --heli 1" + fixture("mission_controls.script"));
  ASSERT_EQ(r.status, 0);
  const std::string cp = "ui:HUD/GamePlayePanel/ControlsParent/";
  // The time and value are pasted in as raw JSON text, so they must be spelled as the simulator
  // prints them ("1.15", "true"), and a string value would have to bring its own quotes.
  auto line = [](const char* t, const std::string& e, const char* v) {
    return std::string(R"({"t": )") + t + R"(, "expr": ")" + e + R"(", "value": )" + v + "}";
  };
  // Scheme 1 shows the buttons and scheme 2 the joystick, never both. Each switch is checked in
  // the controller, the saved preference and the visible objects, since these could drift apart.
  // The script goes from 1 to 2 and back, so a switch that works in one direction only fails. The
  // sensitivity stored at 4.5 s is 20, not the 13 the slider showed at 4.2 s, which proves that a
  // change was saved.
  const std::vector<std::string> expected = {
      line("0.5", "GameManager.ControlIndex", "1"),
      line("0.5", "pref:control", "1"),
      line("1.6", "GameManager.ControlIndex", "2"),
      line("1.6", "handoff:ControlIndex", "2"),
      line("1.6", "pref:control", "2"),
      line("1.6", cp + "JoystickControls.active", "true"),
      line("1.6", cp + "ButtonControls.active", "false"),
      line("1.6", "GameManager.forwardBtnObj.active", "false"),
      line("1.6", "GameManager.Joystick.active", "true"),
      line("2.1", "GameManager.HeightchangeSliderBtnUp.active", "false"),
      line("2.1", "GameManager.HeightchangeSliderBtnDown.active", "true"),
      line("2.3", "GameManager.HeightchangeSliderBtnUp.active", "true"),
      line("2.3", "GameManager.HeightchangeSliderBtnDown.active", "false"),
      line("3.1", "GameManager.ControlIndex", "1"),
      line("3.1", "pref:control", "1"),
      line("3.1", cp + "JoystickControls.active", "false"),
      line("3.1", cp + "ButtonControls.active", "true"),
      line("3.1", "GameManager.forwardBtnObj.active", "true"),
      line("3.1", "GameManager.Joystick.active", "false"),
      line("4.2", "GameManager.UpDownSlider.value", "13"),
      line("4.2", "GameManager.LeftRightSlider.value", "1.15"),
      line("4.2", "GameManager.SettingPanel.active", "true"),
      line("4.2", "GameManager.GamePausePanel.active", "false"),
      line("4.5", "pref:udsens", "20"),
      line("4.5", "GameManager.SettingPanel.active", "false"),
      line("4.5", "GameManager.GamePausePanel.active", "true"),
      line("5.2", "pref:isradio", "1"),
      line("5.2", "SoundManager.ShouldPlayRandomSound", "false"),
  };
  EXPECT_EQ(r.lines, expected);
}

TEST_F(MissionSim, ApplicationPauseRewardedPanelCloseAndComplete) {
  // The pause at 2 s must bring up the same panel as the pause button does. By 2.7 s play is back
  // with both the pause and the rewarded panel closed. The completion is then checked twice, as
  // state 2 in the dump and as the result in the summary.
  SimResult r = run("--level 20 --heli 7 --json" + fixture("mission_resume.script"));
  ASSERT_EQ(r.status, 0);
  const std::vector<std::string> expected = {
      R"({"t": 1.6, "expr": "state", "value": 3})",
      R"({"t": 2, "expr": "state", "value": 0})",
      R"({"t": 2, "expr": "GameManager.GamePausePanel.active", "value": true})",
      R"({"t": 2, "expr": "GameManager.GamePlayePanel.active", "value": false})",
      R"({"t": 2.7, "expr": "state", "value": 3})",
      R"({"t": 2.7, "expr": "GameManager.GamePlayePanel.active", "value": true})",
      R"({"t": 2.7, "expr": "GameManager.GamePausePanel.active", "value": false})",
      R"({"t": 2.7, "expr": "GameManager.RewardedAdsShowPanel.active", "value": false})",
      R"({"t": 3.1, "expr": "state", "value": 2})",
  };
  EXPECT_EQ(r.lines, expected);
  EXPECT_EQ(r.result, "complete");
}

TEST_F(MissionSim, FailWinsOverPauseInTheSameFrame) {
  // Had the pause won, the state would read 0 with its panel up. The second reading at 3.1 s
  // catches a pause that is applied late and overwrites the failure.
  SimResult r = run("--level 1 --heli 0 --json" + fixture("mission_fail.script"));
  ASSERT_EQ(r.status, 0);
  const std::vector<std::string> expected = {
      R"({"t": 2.1, "expr": "state", "value": 1})",
      R"({"t": 2.1, "expr": "GameManager.isGameOver", "value": true})",
      R"({"t": 2.1, "expr": "GameManager.GamePausePanel.active", "value": false})",
      R"({"t": 3.1, "expr": "state", "value": 1})",
  };
  EXPECT_EQ(r.lines, expected);
  EXPECT_EQ(r.result, "fail");
}

// Every level with a helicopter, and every helicopter with a level: the scene keeps exactly the
// chosen level object and helicopter.
TEST_F(MissionSim, AnyLevelWithAnyHelicopter) {
  struct Case {
    int level, heli;
  };
  std::vector<Case> cases;
  // The first loop pairs level 9 with helicopter 0 again and level 20 with helicopter 3. The
  // second runs down from level 20 with helicopter 0 to level 13 with helicopter 7. No pair occurs
  // twice, which makes 28 simulator runs.
  for (int l = 1; l <= 20; ++l) cases.push_back({l, (l - 1) % 8});
  for (int h = 0; h < 8; ++h) cases.push_back({20 - h, h});
  for (auto [level, heli] : cases) {
    // The level expected to be inactive must differ from the chosen one, so level 1 serves for all
    // runs except its own, which uses level 2.
    const int other = level == 1 ? 2 : 1;
    const int otherHeli = heli == 0 ? 1 : 0;
    const std::string lv = std::to_string(level), hs = std::to_string(heli);
    // Helicopters that roll about a point above them sit under a pivot child.
    const bool pivoted = heli == 1 || heli == 2 || heli == 6 || heli == 7;
    const std::string mine = (pivoted ? "Player/NewHeliChild/Heli" : "Player/Heli") + hs;
    // The --dump options are read when the run ends at 1.2 s, after the script's own dumps, and
    // print in the order given here. The last four expected lines follow that order, so change
    // both together.
    SimResult r =
        run("--level " + lv + " --heli " + hs + fixture("mission_any.script") +
            " --seconds 1.2 --dump ui:Levels/Level" + lv + ".active --dump ui:Levels/Level" +
            std::to_string(other) + ".active --dump ui:" + mine + ".active --dump ui:Player/Heli" +
            std::to_string(otherHeli) + ".active");
    // A run that fails to finish ends the whole test here, while a mismatch in the lines below is
    // only recorded and the remaining pairs still run.
    ASSERT_EQ(r.status, 0) << level << " " << heli;
    const std::vector<std::string> expected = {
        R"({"t": 0.5, "expr": "state", "value": 4})",
        R"({"t": 1.1, "expr": "state", "value": 3})",
        R"({"t": 1.1, "expr": "GameManager.CurrentLvl", "value": )" + lv + "}",
        R"({"t": 1.1, "expr": "GameManager.CurrentLevelTxt.text", "value": "Level: )" + lv + "\"}",
        R"({"t": 1.1, "expr": "GameManager.heliWeapons._heli", "value": "Player"})",
        R"({"t": 1.2, "expr": "ui:Levels/Level)" + lv + R"(.active", "value": true})",
        R"({"t": 1.2, "expr": "ui:Levels/Level)" + std::to_string(other) +
            R"(.active", "value": false})",
        R"({"t": 1.2, "expr": "ui:)" + mine + R"(.active", "value": true})",
        // The other helicopters are destroyed at the end of the first frame.
        R"({"t": 1.2, "expr": "ui:Player/Heli)" + std::to_string(otherHeli) +
            R"(.active", "value": null})",
    };
    EXPECT_EQ(r.lines, expected) << "level " << level << ", helicopter " << heli;
  }
}

}  // namespace
