// The hangar through the simulator on the real menu and mission scenes: first-run ownership,
// buying with exactly enough and one short, buying the shown entry and never twice, browsing a
// locked helicopter, the bought helicopter and a bought upgrade in the mission, each
// helicopter's own upgrade levels, the catalogue table's own rules, and the menus by keyboard.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/scene/ContentJson.h"
#include "game/frontend/HeliCatalogue.h"
#include "tests/paths.h"
#include "tests/sim_run.h"

namespace {

using nlohmann::json;

// The dumps of one simulator run of a fixture, as "expr=value" in order.
std::vector<std::string> dumpsOf(const std::string& args, const char* script) {
  const rwtest::SimResult r =
      rwtest::runSimulator(args + " --script " + rwtest::fixturePath(script));
  EXPECT_EQ(r.status, 0) << args << "\n" << r.err.substr(0, 2000);
  std::vector<std::string> v;
  for (const json& j : r.json)
    if (j.is_object() && j.contains("expr"))
      v.push_back(j["expr"].get<std::string>() + "=" + j["value"].dump());
  return v;
}

const std::string kCard = "ui:Canvas/MainMenuPanel/CentreBarMainMenuPnl/Back/";
const std::string kRow = "ui:Canvas/MainMenuPanel/StorePanel/Card/Page0/";

TEST(HangarSim, BuyingTheSecondHelicopterWithExactlyItsPriceOrOneShort) {
  struct Case {
    int cash;
    int after;
    const char* lock;
    bool notEnough;
    int flown;
    int afterSecondPress;  // "35" and "25" again on the same, now owned, helicopter
  };
  for (const Case c :
       {Case{25000, 0, "\"no\"", false, 1, 0}, Case{24999, 24999, "\"yes\"", true, 0, 24999},
        Case{60000, 35000, "\"no\"", false, 1, 35000}}) {
    SCOPED_TRACE(c.cash);
    const std::vector<std::string> expected = {
        "pref:0isLocked=\"no\"",
        "pref:1isLocked=\"yes\"",
        "pref:7isLocked=\"yes\"",
        "handoff:currentSelectedheli=0",  // picking a locked one on the strip hands nothing over
        "pref:dollor=" + std::to_string(c.after),
        std::string("pref:1isLocked=") + c.lock,
        std::string("ui:Canvas/MainMenuPanel/NotEnoughCashPanel.active=") +
            (c.notEnough ? "true" : "false"),
        "handoff:currentSelectedheli=" + std::to_string(c.flown),
        std::string("ui:Canvas/MainMenuPanel/Shop_Bar/Frame/Scroll/Viewport/HeliCopterParent/"
                    "Heli1/Lock.active=") +
            (c.notEnough ? "true" : "false"),
        "pref:dollor=" + std::to_string(c.afterSecondPress),
    };
    EXPECT_EQ(dumpsOf("--scene 1 --seconds 1.2 --pref dollor=" + std::to_string(c.cash),
                      "store_hangar.script"),
              expected);
  }
}

TEST(HangarSim, BrowsingToALockedHelicopterStillFliesTheOwnedOne) {
  const std::vector<std::string> expected = {
      kCard + "HeliNameTxt.text=\"Thornback\"",
      "handoff:currentSelectedheli=0",
      "handoff:currentSelectedheli=0",
      "ValuesSettingScript.totalHealth=1200",
  };
  EXPECT_EQ(dumpsOf("--scene 1 --seconds 3.2 --pref IsTutorial=1", "store_browse.script"),
            expected);
}

TEST(HangarSim, BuyTakesTheShownHelicopterAndItFliesTheNextMission) {
  const std::vector<std::string> expected = {
      "pref:dollor=2000",  // 30,000 less the third helicopter's 28,000
      "pref:1isLocked=\"yes\"",
      "pref:2isLocked=\"no\"",
      "handoff:currentSelectedheli=2",
      "ValuesSettingScript.totalHealth=1550",
  };
  EXPECT_EQ(dumpsOf("--scene 1 --seconds 3.2 --pref IsTutorial=1 --pref dollor=30000",
                    "store_buy_fly.script"),
            expected);
}

TEST(HangarSim, AnUpgradeBoughtWithExactlyItsPriceCountsInTheMission) {
  const std::vector<std::string> expected = {
      kRow + "Row1/Value.text=\"1200<color=yellow> >>1350</color>\"",
      kRow + "Row1/Buy/Price.text=\"700\"",
      "pref:dollor=0",
      "pref:0HeliArmor=1",
      kRow + "Row1/Value.text=\"1350<color=yellow> >>1500</color>\"",
      kCard + "HeliHPTxt.text=\"1,350\"",
      // Short of cash for the next level: the dollar shop opens.
      "ui:Canvas/MainMenuPanel/CurrencyShopPanel.active=null",
      "ui:Canvas/CurrencyShopPanel.active=true",
      "ui:Canvas/CurrencyShopPanel/Shops/DollarShop.active=true",
      "ui:Canvas/MainMenuPanel/StorePanel.active=true",
      "ui:Canvas/CurrencyShopPanel.active=false",
      "ui:Canvas/MainMenuPanel/Main_Bottom_Bar.active=true",
      "ValuesSettingScript.totalHealth=1350",
  };
  EXPECT_EQ(dumpsOf("--scene 1 --seconds 3.7 --pref IsTutorial=1 --pref dollor=700",
                    "store_upgrade.script"),
            expected);
}

TEST(HangarSim, AMaxedPropertyDisablesOnlyThatHelicoptersButton) {
  // Level 99 is past the end of the first helicopter's speed track: it reads as the last level.
  const std::vector<std::string> expected = {
      kRow + "Row0/Buy.interactable=false",
      kRow + "Row0/Value.text=\"46\"",
      kRow + "Row0/Buy/Price.text=\"\"",
      kRow + "Row0/Buy.interactable=true",
      kRow + "Row0/Value.text=\"41<color=yellow> >>43</color>\"",
  };
  EXPECT_EQ(dumpsOf("--scene 1 --seconds 1.3 --pref 0HeliSpeed=99 --pref 0isLocked=s:no "
                    "--pref 1isLocked=s:no",
                    "store_upgrade_levels.script"),
            expected);
}

// Each property changes the mission value it names; the first helicopter's level 0 is what it
// flew with before upgrades, and a stored level past the end flies the last one.
TEST(HangarSim, UpgradeLevelsReachTheMissionValues) {
  struct Case {
    const char* pref;  // stored level
    const char* expr;
    double value;
  };
  const std::string w = "Player/Heli0:HeliWeapons.";
  for (const Case c :
       {Case{"0HeliSpeed=0", "HeliController.MaxSpeed", 40},
        Case{"0HeliSpeed=2", "HeliController.MaxSpeed", 44},
        Case{"0HeliTurnRate=3", "HeliDrive.TurnRate", 69},
        Case{"0HeliRadar=1", "Player/Heli0:HeliWeapons.AutoDetectionDistance", 80},
        Case{"0MachineGunPenetration=2", "ValuesSettingScript.Bulletpower", 7},
        Case{"0MachineGunReloadTime=1", "Player/Heli0:HeliWeapons.BulletReloadTime", 0.13},
        Case{"0MachineGunClipSize=3", "Player/Heli0:HeliWeapons.BulletsClipSize", 80},
        Case{"0SmallMissileReloadTime=99", "Player/Heli0:HeliWeapons.FastMissileReloadTime", 1.7},
        Case{"0SmallMissileSpeed=1", "Player/Heli0:HeliWeapons.FastMissileSpeed", 160},
        Case{"0HeliArmor=-4", "ValuesSettingScript.totalHealth", 1200}}) {
    SCOPED_TRACE(c.pref);
    const rwtest::SimResult r = rwtest::runSimulator(
        std::string("--level 1 --heli 0 --seconds 1 --pref IsTutorial=1 --pref ") + c.pref +
        " --dump " + c.expr);
    ASSERT_EQ(r.status, 0);
    const json& v = r.at(1, c.expr);
    ASSERT_TRUE(v.is_number()) << v;
    EXPECT_NEAR(v.get<double>(), c.value, 1e-4);
  }
}

TEST(HangarSim, AnUpgradedBlastAreaReachesTheLaunchedMissile) {
  for (const int level : {0, 2}) {
    SCOPED_TRACE(level);
    EXPECT_EQ(dumpsOf("--level 1 --heli 0 --seconds 3.6 --pref IsTutorial=1 "
                      "--pref 0SmallMissileDamageArea=" +
                          std::to_string(level),
                      "store_blast.script"),
              std::vector<std::string>{"MissileScript.DamageRange=" + std::to_string(7 + level)});
  }
}

TEST(MenuKeys, ArrowsStayOnThePanelOnTopAndEnterPressesTheFocus) {
  const std::vector<std::string> expected = {
      "ui:Canvas/QuitPanel.active=true",  "MenuFocus.focusedName=\"YesBtn\"",
      "MenuFocus.focusedName=\"NoBtn\"",
      "MenuFocus.focusedName=\"NoBtn\"",  // up: the home screen under the panel is out of reach
      "ui:Canvas/QuitPanel.active=false", "ui:Canvas/MainMenuPanel.active=true",
      "ui:Canvas/FocusFrame.active=true",  // the focus moved onto the home screen
  };
  EXPECT_EQ(dumpsOf("--scene 1 --pref IsTutorial=1 --seconds 1.2", "menu_keys.script"), expected);
}

TEST(HeliCatalogueTable, DearerHelicoptersStartBetterAndUpgradeFurther) {
  auto c = heli_catalogue::load();
  ASSERT_EQ(c->count(), 8);
  EXPECT_EQ(c->helicopters[0].HleiPrice, 0);
  EXPECT_EQ(c->helicopters[1].HleiPrice, 25000);
  for (int h = 1; h < c->count(); ++h) {
    SCOPED_TRACE(h);
    EXPECT_GT(c->helicopters[h].HleiPrice, c->helicopters[h - 1].HleiPrice);
    for (int p : {kHeliArmor, kHeliSpeed, kHeliTurnRate, kMachineGunAttackDistance}) {
      EXPECT_GE(c->track(p, h)->values[0], c->track(p, h - 1)->values[0]) << p;
      EXPECT_GE(c->track(p, h)->lastLevel(), c->track(p, h - 1)->lastLevel()) << p;
    }
  }
}

TEST(HeliCatalogueTable, LevelsStopAtTheShorterListAndBadFilesNameTheirLine) {
  HeliUpgradeTrack t{{10, 12, 15}, {0, 100}};
  EXPECT_EQ(t.lastLevel(), 1);
  EXPECT_EQ(t.clampLevel(7), 1);
  EXPECT_EQ(t.clampLevel(-2), 0);
  EXPECT_EQ((HeliUpgradeTrack{{10}, {}}).lastLevel(), 0);

  rwtest::TempDir dir("catalogue");
  std::filesystem::create_directories(dir.path() / "tables");
  {
    std::ofstream f(dir.path() / "tables" / "bad.json");
    f << "{\n  \"helicopters\": [\n    {\"HeliName\": \"A\", \"role\": \"scout\", \"HeliLv\": 1,\n"
         "     \"HleiPrice\": -5, \"HeliDetails\": \"\"}\n  ],\n  \"upgrades\": {}\n}\n";
  }
  ::setenv("RW_CONTENT_DIR", dir.path().c_str(), 1);
  try {
    heli_catalogue::load("tables/bad");
    ADD_FAILURE() << "a negative price loaded";
  } catch (const rw::ContentError& e) {
    EXPECT_EQ(e.line, 4);
    EXPECT_NE(e.message.find("price"), std::string::npos) << e.message;
  }
  ::unsetenv("RW_CONTENT_DIR");
}

}  // namespace
