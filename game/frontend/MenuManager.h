#pragma once
// The aircraft menu: pages, settings, the fleet with its prices and the level picker, with its
// player data loaded from and saved to its own settings keys (getData / setData). The hangar
// (HangarController) flies its camera rigs to the chosen aircraft and sells them.
//
// Levels are 1-based, as in the current menu: level n opens once lastLevelPlayed >= n - 1;
// level 0 is the hangar. StartGame hands the level and the chosen aircraft (the catalogue's
// first helicopters) to the mission and loads the mission scene.
// Its sound switch keeps its own key (keys::aircraftMenuSound, 1 = on) and never writes "sound",
// whose 1 means "sound off" to the rest of the game.
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/ui/Widgets.h"

class HangarController;

struct AircraftSO {
  RW_STRUCT(AircraftSO)
  rw::Weak<rw::Object> aircraft;
  std::string AircraftImage;
  std::string aircraftName;
  int HP = 0;
  int price = 0;
  bool isPurchased = false;
  float speed = 0;
  rw::Weak<rw::Button> selectionBtn;
  float turnRate = 0;
  static void describe(rw::TypeBuilder<AircraftSO>& t) {
    using A = AircraftSO;
    t.field("aircraft", &A::aircraft)
        .field("AircraftImage", &A::AircraftImage)
        .field("aircraftName", &A::aircraftName)
        .field("HP", &A::HP)
        .field("price", &A::price)
        .field("isPurchased", &A::isPurchased)
        .field("speed", &A::speed)
        .field("selectionBtn", &A::selectionBtn)
        .field("turnRate", &A::turnRate);
  }
};

struct PlayerSO {
  RW_STRUCT(PlayerSO)
  int lastLevelPlayed = 0, totalGold = 0, totalCash = 0, soundStatus = 1, musicStatus = 1,
      controllerSelected = 1, heliSelected = 0;
  std::string graphics = "Low";
  std::vector<int> heliUnlocked;
  static void describe(rw::TypeBuilder<PlayerSO>& t) {
    using P = PlayerSO;
    t.field("lastLevelPlayed", &P::lastLevelPlayed)
        .field("totalGold", &P::totalGold)
        .field("totalCash", &P::totalCash)
        .field("soundStatus", &P::soundStatus)
        .field("musicStatus", &P::musicStatus)
        .field("controllerSelected", &P::controllerSelected)
        .field("heliSelected", &P::heliSelected)
        .field("graphics", &P::graphics)
        .field("heliUnlocked", &P::heliUnlocked);
  }
};

struct MenuSO {
  RW_STRUCT(MenuSO)
  std::string SelectionImage, MusicButtonSprite, ShopButtonSprite, AircraftSprite;
  rw::Color HighlightedColor{1, 0.8f, 0.2f, 1}, NormalColor{0.11f, 0.16f, 0.21f, 0.9f};
  static void describe(rw::TypeBuilder<MenuSO>& t) {
    using M = MenuSO;
    t.field("SelectionImage", &M::SelectionImage)
        .field("MusicButtonSprite", &M::MusicButtonSprite)
        .field("ShopButtonSprite", &M::ShopButtonSprite)
        .field("AircraftSprite", &M::AircraftSprite)
        .field("HighlightedColor", &M::HighlightedColor)
        .field("NormalColor", &M::NormalColor);
  }
};

class MenuManager : public rw::Component {
  RW_COMPONENT(MenuManager)
 public:
  using ObjectRef = rw::Weak<rw::Object>;
  using TextRef = rw::Weak<rw::Text>;
  using ButtonRef = rw::Weak<rw::Button>;
  static constexpr int kFleet = 8;  // "heli0".."heli7"
  static constexpr const char* kMissionScene = "03Mission";

  static inline rw::Weak<MenuManager> instance;

  std::vector<AircraftSO> aircrafts;
  PlayerSO playerData;
  MenuSO menuData;
  TextRef Heli_Name, HP_Number, Speed_Number, TurnRate_Number, Price;
  ObjectRef MainMenu, ShopMenu, GoldShop, DollarShop, HeliSelectionMenu, StatsPanel, SettingsMenu,
      QuitMenu, MissionSelectionMenu, InSufficientFundsPanel;
  ButtonRef soundON, soundOFF, musicON, musicOFF, low_Graphics, med_Graphics, high_Graphics,
      tiltController, keyPad, buy_aircraft, goldStore, cashStore;
  std::vector<ButtonRef> levels, helis;
  std::vector<TextRef> cashLabels;  // the pages' cash readouts, "#,##0"
  rw::Weak<rw::Object> bgMusic;

  void soundControl(bool on);
  void musicControl(bool on);
  void changeGraphics(const std::string& quality);
  void changeController(int num);
  void changeAircraft(int index);
  void openMissions();
  void openSettings();
  void openQuitPanel();
  void openHangar();
  void selectedLevel(int levelNum);
  void StartGame();
  void backMenu(int back_num);
  void closeSettings();
  void insufficientFunds();
  void openGoldStore();
  void openDollarStore();
  void gameQuit();
  void gameResume();
  void setData();
  void getData();
  void setValues();
  // Marks aircraft `index` bought for `price` and saves cash and ownership together.
  void recordPurchase(int index, int price);

  // -1 when the whole fleet is owned.
  int lowestUnpurchased() const { return lowestUnpurchasedHeli; }

  void onStart() override;
  static void describe(rw::TypeBuilder<MenuManager>& t);

 private:
  void showPage(const ObjectRef& page);
  void hangarCams(bool toAircraft);
  void pick(const std::vector<ButtonRef*>& buttons, size_t chosen);
  void showCash();
  int lowestUnpurchasedHeli = -1;
};
