// The older front ends, the orbit camera and the plane through the simulator on their own
// scenes: the older menu's purchases and upgrades with exact and short coins, its developer
// reset and its 1-based selected level; the aircraft hangar's purchase at an exact balance and
// its level picker; the aircraft menu leaving the mission's sound alone; the orbit camera's drag
// limits and field of view; the view and sky cycle from a key, a button and a call, there and in
// the mission; the plane's climb, tilt and automatic gun.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/paths.h"
#include "tests/sim_run.h"

namespace {

using Lines = std::vector<std::string>;

Lines dumpsOf(const std::string& args, const char* script,
              const rwtest::SimOptions& o = rwtest::SimOptions{}) {
  const rwtest::SimResult r =
      rwtest::runSimulator(args + " --script " + rwtest::fixturePath(script), o);
  EXPECT_EQ(r.status, 0) << args << "\n" << r.err.substr(0, 2000);
  return r.dumpList();
}

std::string pref(const char* key, int v) {
  return std::string("pref:") + key + "=" + std::to_string(v);
}

// [SECTION] Older main menu

TEST(LegacyMenuSim, HelicopterPurchasesWithExactAndShortCoins) {
  // Second helicopter 1,500 coins, third 3,000. Buy, buy again, an unknown number, buy the third.
  EXPECT_EQ(
      dumpsOf("--scene legacy_menu --seconds 1.4 --pref coins=4500", "legacy_menu_buy.script"),
      (Lines{"ui:Canvas/HeliPage/HeliBuyBtnObj.interactable=true", pref("coins", 3000),
             pref("heli1", 1), "ui:Canvas/HeliPage/HeliPlayBtnObj.active=true",
             pref("coins", 3000),                     // owned: never sold twice
             pref("coins", 3000), "pref:heli2=null",  // an unknown number only logs
             pref("coins", 0), pref("heli2", 1)}));   // the exact balance pays
  EXPECT_EQ(
      dumpsOf("--scene legacy_menu --seconds 1.4 --pref coins=1499", "legacy_menu_buy.script"),
      (Lines{"ui:Canvas/HeliPage/HeliBuyBtnObj.interactable=false", pref("coins", 1499),
             "pref:heli1=null", "ui:Canvas/HeliPage/HeliPlayBtnObj.active=false",
             pref("coins", 1499), pref("coins", 1499), "pref:heli2=null", pref("coins", 1499),
             "pref:heli2=null"}));
}

TEST(LegacyMenuSim, UpgradesWithExactAndShortCoinsAndNoButtonAtTheLastLevel) {
  EXPECT_EQ(dumpsOf("--scene legacy_menu --seconds 1.4 --pref coins=1200 --pref 0bulletpower=4",
                    "legacy_menu_store.script"),
            (Lines{"ui:Canvas/StorePage.active=true",
                   "ui:Canvas/StorePage/BULLET POWERRow/BulletPowerUpdateBtn.active=false",
                   pref("coins", 800), pref("coins", 0), pref("0stealth", 2),
                   "ui:Canvas/notEnoughCashPnl.active=false", pref("0stealth", 2),
                   "ui:Canvas/notEnoughCashPnl.active=true", pref("totalmissiles", 40),
                   "ui:Canvas/notEnoughCashPnl.active=true"}));
}

TEST(LegacyMenuSim, TheResetWithTestCoinsNeedsTheDeveloperOption) {
  EXPECT_EQ(dumpsOf("--scene legacy_menu --seconds 0.4 --pref coins=5 --pref dollor=777",
                    "legacy_menu_reset.script"),
            (Lines{pref("coins", 5), "pref:level=null", pref("dollor", 777)}));
  EXPECT_EQ(dumpsOf("--scene legacy_menu --seconds 0.4 --pref coins=5 --pref dollor=777 "
                    "--pref dev=1",
                    "legacy_menu_reset.script"),
            (Lines{pref("coins", 250000), pref("level", 4), "pref:dollor=null"}));
}

TEST(LegacyMenuSim, TheSelectedLevelIsOneBasedFromCreationToTheMission) {
  // "cLevel" 2 is the third level; one step right is past "level" 2 and plays nothing.
  EXPECT_EQ(dumpsOf("--scene legacy_menu --seconds 1.3 --pref cLevel=2 --pref level=2 "
                    "--pref IsTutorial=1 --pref cHeli=2",
                    "legacy_menu_play.script"),
            (Lines{"handoff:MainMenuManager.SelectedLevel=3", "state=null",
                   "MainMenuManager.LevelBtnIndex=3", "handoff:MainMenuManager.SelectedLevel=3",
                   "handoff:SelectedLevel=3", pref("cLevel", 2), "GameManager.CurrentLvl=3",
                   "handoff:currentSelectedheli=2"}));
}

// [SECTION] Aircraft menu and hangar

TEST(AircraftHangarSim, APurchaseAtAnExactBalancePaysAndIsSavedOnce) {
  struct Case {
    int cash, after, owned;
    bool refused;
    const char* shown;  // the cash readout after the purchase
  };
  for (const Case c : {Case{1500, 0, 1, false, "0"}, Case{1499, 1499, 0, true, "1,499"},
                       Case{3000, 1500, 1, false, "1,500"}}) {
    SCOPED_TRACE(c.cash);
    const std::string price = c.refused ? "\"1500\"" : "\"Purchased\"";
    EXPECT_EQ(dumpsOf("--scene legacy_hangar --seconds 0.9 --pref cash=" + std::to_string(c.cash),
                      "legacy_hangar_buy.script"),
              (Lines{"ui:Canvas/StatsPanel/Price.text=\"1500\"", pref("cash", c.after),
                     pref("heli1", c.owned),
                     std::string("ui:Canvas/InSufficientFundsPanel.active=") +
                         (c.refused ? "true" : "false"),
                     "ui:Canvas/StatsPanel/Price.text=" + price, pref("currentHeli", c.owned),
                     "ui:Canvas/HeliSelectionMenu/TopBar/CoinsBack/CashTxt.text=\"" +
                         std::string(c.shown) + "\"",
                     pref("cash", c.after)}));  // the second purchase of an owned one is free
  }
}

TEST(AircraftHangarSim, ALevelOpensTheHangarWhileTheNextAircraftIsAffordable) {
  struct Case {
    const char* prefs;
    bool hangar;
    int flown;  // the helicopter the mission is handed
  };
  for (const Case c :
       {Case{"--pref cash=1500", true, 0}, Case{"--pref cash=1499", false, 0},
        Case{"--pref cash=99999 --pref heli1=1 --pref heli2=1 --pref heli3=1 --pref currentHeli=3",
             false, 3}}) {  // the whole fleet owned: nothing left to offer
    SCOPED_TRACE(c.prefs);
    const rwtest::SimResult r =
        rwtest::runSimulator(std::string("--scene legacy_hangar --seconds 1 --json ") + c.prefs +
                             " --script " + rwtest::fixturePath("legacy_hangar_level.script"));
    ASSERT_EQ(r.status, 0) << r.err.substr(0, 2000);
    EXPECT_EQ(r.dumpList(), (Lines{std::string("ui:Canvas/HeliSelectionMenu.active=") +
                                       (c.hangar ? "true" : "null"),
                                   pref("lastlevelplayed", c.hangar ? 0 : 2),
                                   "handoff:SelectedLevel=" + std::to_string(c.hangar ? 0 : 2),
                                   "handoff:currentSelectedheli=" + std::to_string(c.flown)}));
    EXPECT_EQ(r.summary["scene"], c.hangar ? 13 : 2);
  }
}

TEST(AircraftHangarSim, TheRigsFrameTheCurrentMenusHelicopterThenThePickedAircraft) {
  EXPECT_EQ(dumpsOf("--scene legacy_hangar --seconds 5.4 --pref currentheli=1",
                    "legacy_hangar_rigs.script"),
            (Lines{"Close:CameraRig.target=\"Fleet/Thornback\"", "ui:Close.active=false",
                   "ui:Close.active=false", "ui:Fly2.active=true",
                   "Close:CameraRig.target=\"Fleet/Mulewing\"", "ui:Close.active=true",
                   "ui:Fly2.active=false"}));
}

TEST(AircraftHangarSim, RunningTheAircraftMenuLeavesTheMissionsSoundOn) {
  const rwtest::TempDir profile("aircraft-sound");
  const rwtest::SimOptions o = rwtest::onProfile(profile.path());
  rwtest::SimResult menu = rwtest::runSimulator(
      "--scene legacy_hangar --seconds 0.5 --dump pref:aircraftMenuSound --dump pref:sound", o);
  ASSERT_EQ(menu.status, 0) << menu.err.substr(0, 2000);
  EXPECT_EQ(menu.dumpList(), (Lines{"pref:aircraftMenuSound=1", "pref:sound=null"}));
  rwtest::SimResult mission = rwtest::runSimulator(
      "--level 1 --pref IsTutorial=1 --seconds 1 --dump SoundManager.soundOn", o);
  ASSERT_EQ(mission.status, 0) << mission.err.substr(0, 2000);
  EXPECT_EQ(mission.dumpList(), Lines{"SoundManager.soundOn=true"});
}

// [SECTION] Orbit camera and view switch

TEST(OrbitCameraSim, DragLimitsAndFieldOfView) {
  EXPECT_EQ(dumpsOf("--scene legacy_cameras --seconds 1.4", "legacy_orbit_drag.script"),
            (Lines{"Cam2.height=4",  // 9.46 clamped into [0, 4] on the first frame
                   "Main Camera:Camera.fieldOfView=50",  // at rest
                   "Cam2.height=4",  // a drag begun outside the middle moves nothing
                   "Cam2.v=0",       // per-frame movement: still once the finger rests
                   "Cam2.height=1",  // 200 pixels in one frame: at most 30, so 3 lower
                   "Cam2.height=0", "Cam2.height=0"}));  // and never below the limit
}

TEST(OrbitCameraSim, ViewAndSkyCycleFromKeyButtonAndCall) {
  EXPECT_EQ(dumpsOf("--scene legacy_cameras --seconds 1.2", "legacy_view_cycle.script"),
            (Lines{"handoff:CameraController.camNum=2", "handoff:CameraController.isDashcam=true",
                   "ui:Player/DashCam.active=true", "ui:Main Camera.active=false",
                   "handoff:CameraController.camNum=3", "ui:Player/GunCam.active=true",
                   "ui:Player/DashCam.active=false", "handoff:CameraController.camNum=1",
                   "ui:Main Camera.active=true", "ui:Player/GunCam.active=false",
                   "handoff:CameraController.skyboxnum=3",
                   "Main Camera:Camera.skyMaterial=\"EnvSkyNight\"",
                   "handoff:CameraController.skyboxnum=1",
                   "Main Camera:Camera.skyMaterial=\"EnvSkyClearDay\""}));
}

TEST(OrbitCameraSim, TheMissionsViewSwitchKeepsTheMainCameraRunningAndSurvivesARestart) {
  EXPECT_EQ(
      dumpsOf("--level 1 --pref IsTutorial=1 --seconds 3.7", "mission_view_switch.script"),
      (Lines{"handoff:CameraController.camNum=2", "ui:Player/DashCam.active=true",
             "ui:Main Camera.active=true", "Main Camera:Camera.enabled=false",
             "handoff:CameraController.camNum=3", "ui:Player/GunCam.active=true",
             "ui:Player/DashCam.active=false", "Main Camera:Camera.skyMaterial=\"EnvSkyClearDay\"",
             "ui:Player/GunCam.active=true",  // the restarted mission opens in the gun view
             "Main Camera:Camera.enabled=false", "handoff:CameraController.camNum=1",
             "ui:Player/GunCam.active=false", "Main Camera:Camera.enabled=true"}));
}

// [SECTION] Plane

TEST(PlaneSim, ClimbTiltAndTheAutomaticGun) {
  const rwtest::SimResult r = rwtest::runSimulator(
      "--scene legacy_plane --seconds 12.1 --watch BulletScript.BulletOrBombSpeed --script " +
      rwtest::fixturePath("legacy_plane_flight.script"));
  ASSERT_EQ(r.status, 0) << r.err.substr(0, 2000);
  EXPECT_EQ(r.at(0.5, "tag:Player.rotation"), nlohmann::json::parse("[0, 0, 0]"))
      << "no tilt steering before calibration";
  const nlohmann::json& p = r.at(3, "tag:Player.position");
  ASSERT_TRUE(p.is_array());
  EXPECT_NEAR(p[1].get<double>(), 14 + 12, 1e-3) << "2 s of climb under full thrust";
  EXPECT_LT(p[2].get<double>(), -600) << "and the thrust moved it forward";
  // Every bullet the gun fired flew at 70.
  ASSERT_TRUE(r.watches.count("BulletScript.BulletOrBombSpeed"));
  int fired = 0;
  for (const rwtest::Sample& s : r.watches.at("BulletScript.BulletOrBombSpeed"))
    if (!s.value.is_null()) {
      EXPECT_EQ(s.value, 70) << s.t;
      ++fired;
    }
  EXPECT_GT(fired, 0);
  const int over = r.at(10, "PlayerAutoShooting.shotsFired").get<int>();
  EXPECT_GE(over, 10) << "the run over the column";
  EXPECT_EQ(r.at(11, "PlayerAutoShooting.shotsFired"), over) << "past it: nothing found, no shot";
  EXPECT_EQ(r.at(10, "PlayerAutoShooting.sphereRadius"), 30);
  EXPECT_TRUE(r.at(10, "PlayerAutoShooting.currentHitObject").is_null());
  const nlohmann::json& e = r.at(12, "PlayerControls.euler");
  ASSERT_TRUE(e.is_array());
  EXPECT_GT(e[1].get<double>(), 10) << "calibrated, a tilt to the right turns it right";
  EXPECT_LT(e[2].get<double>(), -1) << "and leans it into the turn";
}

}  // namespace
