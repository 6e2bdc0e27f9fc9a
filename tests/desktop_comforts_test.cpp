// Desktop comforts: keys and controller buttons moved by the player (the input's translation,
// the settings store, the settings panel in a mission and a restart), inverted aim, the banner
// advert kept off play, and the refill that never takes missiles away.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/KeyBindings.h"
#include "engine/store/Prefs.h"
#include "tests/paths.h"
#include "tests/sim_run.h"

namespace {

using nlohmann::json;
constexpr double kDt = 1.0 / 60;

// [SECTION] The input's translation

struct Translation : ::testing::Test {
  rw::World w;
  rw::Input& in = w.system<rw::Input>();
  void SetUp() override {
    // Each row gives the action's name, a label, the key that presses it and its controller
    // buttons. Game code asks for the action, so keyHeld("space") is what g should turn on. Two
    // rows share "gamepad a" and one row has two buttons, which gives the tests below both
    // one-to-many and many-to-one cases.
    in.setBindings({
        {"space", "Gun", "g", {"gamepad righttrigger"}},
        {"escape", "Pause", "escape", {"gamepad b", "gamepad start"}},
        {"1", "Missile", "1", {"gamepad a"}},
        {"return", "Confirm", "return", {"gamepad a"}},
    });
  }
  void press(const char* name, bool down) {
    // Feeding a key is followed by one frame, so every check after press() sees the state that
    // frame left behind.
    in.feedKey(name, down);
    w.frame(kDt);
  }
};

TEST_F(Translation, AMovedKeyPressesTheActionAndItsOldKeyNothing) {
  press("g", true);
  EXPECT_TRUE(in.keyHeld("space"));
  EXPECT_FALSE(in.keyHeld("g")) << "a bound key arrives as its action only";
  press("g", false);
  EXPECT_FALSE(in.keyHeld("space"));
  // No row uses space as a key, but it is still an action's name. It must therefore be swallowed,
  // unlike x below, which is neither a bound key nor an action and passes through.
  press("space", true);
  EXPECT_FALSE(in.keyHeld("space")) << "the action's old key was moved away";
  press("x", true);
  EXPECT_TRUE(in.keyHeld("x")) << "keys no action uses pass as they are";
}

TEST_F(Translation, ControllerNamesPressEveryActionBoundAndThemselves) {
  press("gamepad a", true);
  EXPECT_TRUE(in.keyHeld("1"));
  EXPECT_TRUE(in.keyHeld("return"));
  EXPECT_TRUE(in.keyHeld("gamepad a"));
  press("gamepad a", false);
  EXPECT_FALSE(in.keyHeld("1"));
  EXPECT_FALSE(in.keyHeld("return"));
}

TEST_F(Translation, AnActionHeldByTwoSourcesWaitsForBoth) {
  press("gamepad b", true);
  press("escape", true);
  // Both sources press the same action, so letting go of the first must not release it. Only when
  // the key goes up as well may keyHeld() turn false.
  press("gamepad b", false);
  EXPECT_TRUE(in.keyHeld("escape")) << "the key still holds it";
  press("escape", false);
  EXPECT_FALSE(in.keyHeld("escape"));
}

TEST_F(Translation, RebindingMidPressLetsGoAndRawPressesStayVisible) {
  press("g", true);
  EXPECT_EQ(in.rawPressed(), std::vector<std::string>{"g"});
  // The release of g is never fed. Under the new table g no longer leads to space, so a later
  // release could not end the action; the rebinding itself has to let it go.
  in.setBindings({{"space", "Gun", "h", {}}});
  w.frame(kDt);
  EXPECT_FALSE(in.keyHeld("space")) << "a key moved while held must not stick";
  EXPECT_TRUE(in.rawPressed().empty());
}

// [SECTION] The table in the settings store

TEST(Bindings, StoreOverridesTakeKeysFromOtherActionsAndResetRestores) {
  rw::setPrefs(nullptr);  // a fresh memory-only store
  const auto defaults = rw::KeyBindings::defaults();
  ASSERT_FALSE(defaults.empty()) << "the game registers its actions";
  // Returns "?" for an action missing from the table, which keeps that case apart from "", an
  // action that exists but has no key.
  auto keyOf = [](const std::string& action) {
    for (const rw::KeyBinding& b : rw::KeyBindings::current())
      if (b.action == action) return b.key;
    return std::string("?");
  };
  EXPECT_EQ(keyOf("space"), "space");
  EXPECT_TRUE(rw::KeyBindings::bindKey("space", "f"));
  EXPECT_EQ(keyOf("space"), "f");
  EXPECT_EQ(keyOf("f"), "") << "flares gave their key up: one key never does two things";
  // The three refusals cover an unknown key, an unknown action and a keyboard key offered as a
  // controller button. Each must return false.
  EXPECT_FALSE(rw::KeyBindings::bindKey("space", "not a key"));
  EXPECT_FALSE(rw::KeyBindings::bindKey("no such action", "k"));
  EXPECT_FALSE(rw::KeyBindings::bindPad("space", "k")) << "pads take controller names only";
  // The trigger is taken from space, which is left with no button at all, the same one-owner rule
  // as for keys.
  EXPECT_TRUE(rw::KeyBindings::bindPad("f", "gamepad righttrigger"));
  for (const rw::KeyBinding& b : rw::KeyBindings::current())
    if (b.action == "space") {
      EXPECT_TRUE(b.pads.empty()) << "the trigger moved to flares";
    }
  rw::KeyBindings::reset();
  EXPECT_EQ(keyOf("space"), "space");
  EXPECT_EQ(keyOf("f"), "f");
  EXPECT_EQ(rw::KeyBindings::displayName("gamepad righttrigger"), "RT");
  EXPECT_EQ(rw::KeyBindings::displayName("left shift"), "Left Shift");
  // Drops this test's store so that its contents don't carry over into later tests in the same
  // process.
  rw::setPrefs(nullptr);
}

// [SECTION] In the game, through the simulator

std::string fixture(const char* name) { return " --script " + rwtest::fixturePath(name); }

TEST(Comforts, AReboundGunKeyFiresAndSurvivesARestart) {
  // Both runs below use this one profile directory. The second run can only know about g from what
  // the first one saved there, so the directory has to outlive them both.
  rwtest::TempDir profile("rebind");
  const auto o = rwtest::onProfile(profile.path());
  const std::string args = "--pref IsTutorial=1 --level 3 --heli 3";
  const rwtest::SimResult first = rwtest::runSimulator(args + fixture("mission_rebind.script"), o);
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.at(2, "HUD/DesktopPanel:DesktopSettings.listening"), "");
  EXPECT_EQ(first.at(2, "pref:bind.space"), "g");
  EXPECT_EQ(first.at(2, "ui:HUD/DesktopPanel/Controls/Key9/Label.text"), "G");
  EXPECT_EQ(first.at(3.5, "GameManager.heliWeapons.isMachineGunFire"), false) << "old key";
  EXPECT_EQ(first.at(5, "GameManager.heliWeapons.isMachineGunFire"), true) << "new key";

  const rwtest::SimResult again =
      rwtest::runSimulator(args + fixture("mission_rebind_after_restart.script"), o);
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.at(2.5, "GameManager.heliWeapons.isMachineGunFire"), false);
  EXPECT_EQ(again.at(4, "GameManager.heliWeapons.isMachineGunFire"), true);
  EXPECT_EQ(again.at(4.5, "pref:bind.space"), "g");
}

// Health is set to 500 first so that the repair has something to restore. T goes down at 2.5 s and
// the values are read at 2.7 s, after its release, when health must be 1800.
TEST(Comforts, OneEnterStartsTheBriefingAndTRepairs) {
  const rwtest::SimResult r = rwtest::runSimulator(
      "--pref IsTutorial=1 --level 3 --heli 3",
      rwtest::withScript("1 key return down\n1.05 key return up\n1.5 dump state\n"
                         "2 set ValuesSettingScript.PlayerHealth 500\n2.5 key t down\n"
                         "2.55 key t up\n2.7 dump ValuesSettingScript.PlayerHealth\n"
                         "2.7 dump pref:repair\n"));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.at(1.5, "state"), 3) << "START is the briefing's only button";
  EXPECT_EQ(r.at(2.7, "ValuesSettingScript.PlayerHealth"), 1800);
  EXPECT_EQ(r.at(2.7, "pref:repair"), 14);
}

TEST(Comforts, ThePanelWritesTheStoreAndTheSettingsSlidersAgree) {
  const rwtest::SimResult r = rwtest::runSimulator("--pref IsTutorial=1 --level 3 --heli 3" +
                                                   fixture("mission_comfort_panel.script"));
  ASSERT_EQ(r.status, 0) << r.err;
  // The value 14 is followed through the store, the panel's label and the settings slider. The
  // last reading comes after the settings close, to catch a slider that writes an older value
  // back.
  EXPECT_EQ(r.at(1.9, "pref:udsens"), 14);
  EXPECT_EQ(r.at(1.9, "pref:invertAim"), 1);
  EXPECT_EQ(r.at(1.9, "ui:HUD/DesktopPanel/Comfort/Value2/Label.text"), "14");
  EXPECT_EQ(r.at(2.1, "ui:HUD/GamePausePanel.active"), true) << "DONE goes back to the pause";
  EXPECT_EQ(r.at(2.3, "ui:HUD/SettingPanel/UpDownSlider.value"), 14);
  EXPECT_EQ(r.at(2.5, "pref:udsens"), 14) << "closing the settings keeps the new value";
}

TEST(Comforts, InvertedAimFlipsTheClimb) {
  auto climb = [](const char* pref) {
    const rwtest::SimResult r =
        rwtest::runSimulator(std::string("--pref IsTutorial=1 ") + pref + " --level 3 --heli 3" +
                             fixture("mission_climb.script"));
    // EXPECT is needed here because gtest's ASSERT macros return without a value, which a lambda
    // returning double can't do.
    EXPECT_EQ(r.status, 0) << r.err;
    return r.at(8, "tag:Player.position")[1].get<double>() -
           r.at(5, "tag:Player.position")[1].get<double>();
  };
  const double plain = climb("--pref invertAim=0"), inverted = climb("--pref invertAim=1");
  // The size check comes first because the sign test alone could pass on tiny drift. The product
  // is negative only when the two runs move in opposite directions: +2 and -3 give -6, while +2
  // and +3 give +6.
  EXPECT_GT(std::abs(plain), 0.5) << "the tilt moves the height";
  EXPECT_LT(plain * inverted, 0) << plain << " then " << inverted;
}

TEST(Comforts, TheBannerNeverStaysOverPlay) {
  const rwtest::SimResult r = rwtest::runSimulator(
      "--pref IsTutorial=1 --level 3 --heli 3 --watch services" + fixture("mission_banner.script"));
  ASSERT_EQ(r.status, 0) << r.err;
  const char* shown = "ui:HUD/AdBanner/Shown.active";
  EXPECT_EQ(r.at(2.1, shown), true) << "the pause screen shows it";
  EXPECT_EQ(r.at(3.1, shown), false) << "resume (5)";
  EXPECT_EQ(r.at(3.1, "state"), 3);
  EXPECT_EQ(r.at(4.1, shown), true);
  EXPECT_EQ(r.at(5.1, shown), false) << "closing the rewarded-ad panel (13)";
  EXPECT_EQ(r.at(5.1, "state"), 3);
  EXPECT_EQ(r.at(6.1, shown), true);
  EXPECT_EQ(r.at(7.5, shown), false) << "a new mission";
  EXPECT_EQ(r.at(7.5, "state"), 4);
  // Collects the time of each hide call, since the screen checks above can't tell one call from
  // several. Exactly four are expected, so both a missing and a repeated call fail. The searches
  // for 3.0 and 5.0 compare doubles exactly, so the calls must carry precisely those times.
  std::vector<double> hides;
  for (const json& s : r.services)
    if (s["call"] == "HideLargeZorpaBanner") hides.push_back(s["t"].get<double>());
  EXPECT_EQ(hides.size(), 4u) << "at the start, at 3, at 5 and after the restart";
  EXPECT_NE(std::find(hides.begin(), hides.end(), 3.0), hides.end());
  EXPECT_NE(std::find(hides.begin(), hides.end(), 5.0), hides.end());
}

// The pause comes at 2 s, so the video lasts until about 12 s. The dump at 11 s falls inside it
// and must still show state 0; the one at 13 s falls after it and must show state 3.
TEST(Comforts, TheAutopilotWaitsOutAFullScreenAdvertLikeAPlayer) {
  // The first pause shows a ten-second video: the pause screen under it cannot be reached.
  const rwtest::SimResult r =
      rwtest::runSimulator("--pref IsTutorial=1 --level 3 --heli 3 --bot --watch services",
                           rwtest::withScript("2 button 1\n3 dump state\n11 dump state\n"
                                              "13 dump state\n"));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.at(3, "state"), 0);
  EXPECT_EQ(r.at(11, "state"), 0) << "still under the advert";
  EXPECT_EQ(r.at(13, "state"), 3) << "resumed once it ended";
}

TEST(Comforts, RefillNeverLowersACount) {
  const rwtest::SimResult r =
      rwtest::runSimulator("--pref IsTutorial=1 --pref dollor=5000 --level 3 --heli 3" +
                           fixture("mission_refill.script"));
  ASSERT_EQ(r.status, 0) << r.err;
  const char* slow = "GameManager.heliWeapons.RocketsSlow";
  // This reading is the baseline for the count and the money, taken before the first refill is
  // checked at 2.1 s.
  EXPECT_EQ(r.at(1.6, slow), 22);
  EXPECT_EQ(r.at(2.1, slow), 22) << "REFILL with 22 keeps 22";
  EXPECT_EQ(r.at(2.1, "pref:dollor"), r.at(1.6, "pref:dollor")) << "a full set costs nothing";
  EXPECT_EQ(r.at(3.1, "GameManager.heliWeapons.RocketsFast"), 30);
  EXPECT_EQ(r.at(3.1, slow), 22);
  // The price is measured against the balance at 1.6 s, not the starting 5000, so earlier changes
  // to the money don't matter. From a balance of 5000 the result would be 4600.
  EXPECT_EQ(r.at(3.1, "pref:dollor").get<int>(), r.at(1.6, "pref:dollor").get<int>() - 400);
}

}  // namespace
