#pragma once
// The older main menu: main page, helicopter page (browse, buy, upgrade), upgrade store, level
// page and quit dialog, all paid in "coins". Every button goes through OnButtonClick(int).
//
// Its process-wide SelectedLevel (Handoff::LegacySelectedLevel) is read by the mission, so it is
// 1-based like the current menu's level: "cLevel" (0-based) + 1 at creation, the shown level + 1
// on play. Play hands over the helicopter chosen here and loads the mission scene by name,
// wherever this scene sits in the build order.
//
// Section index: [SECTION] Creation, First enabled, Per frame, Dispatcher, Purchases, Helpers.
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/ui/Widgets.h"

class SoundManager;

struct Prices {
  RW_STRUCT(Prices)
  int values = 0;  // effect of this upgrade level
  int price = 0;   // coins
  static void describe(rw::TypeBuilder<Prices>& t) {
    t.field("values", &Prices::values).field("price", &Prices::price);
  }
};

// One helicopter's upgrade tables; element 0 is the level it starts with.
struct PlayerStore {
  RW_STRUCT(PlayerStore)
  std::vector<Prices> stlth, bultpwr, mislpwr;
  static void describe(rw::TypeBuilder<PlayerStore>& t) {
    t.field("stlth", &PlayerStore::stlth)
        .field("bultpwr", &PlayerStore::bultpwr)
        .field("mislpwr", &PlayerStore::mislpwr);
  }
};

class MainMenuManager : public rw::Component {
  RW_COMPONENT(MainMenuManager)
 public:
  using ObjectRef = rw::Weak<rw::Object>;
  using TextRef = rw::Weak<rw::Text>;
  using ButtonRef = rw::Weak<rw::Button>;
  using SliderRef = rw::Weak<rw::Slider>;

  static constexpr int kMissilePackPrice = 200;
  static constexpr int kMissilePack = 10;
  static constexpr int kResetLevel = 4;
  static constexpr int kResetCoins = 250000;
  static constexpr const char* kMissionScene = "03Mission";

  static inline int SelectedHeli = 0;
  static inline int stealthOfPlayer = 0, BulletPowerOfPlayer = 0, MissilePowerOfPlayer = 0;
  static inline bool ToNextLevel = false;

  // [SECTION] Scene fields
  ObjectRef MainMenuPanel, vehicleGunSelpanel, LevelSelectionPanel, Quitpanel, LoadingPanel,
      StorePannel, notEnoughCashPnl, PrivacyPanelMain, PrivacyImg1, PrivacyImg2;
  ObjectRef SoundOn, SoundOff;
  std::vector<ObjectRef> Helis, HeliSpecs;
  std::vector<int> Heliprice;
  std::vector<PlayerStore> plyrs;
  std::vector<ObjectRef> LevelBtnsObj;
  std::vector<ButtonRef> LevelButtons;
  ButtonRef LeftBtn, RightBtn, levelLeftBtn, LevelRightBtn, HeliBuyBtn;
  ObjectRef HeliBuyBtnObj, HeliPlayBtnObj, UpgradeBtnObj, HeliLockImg, RemoveAdsBtn;
  ObjectRef StealthUpdateBtn, BulletPowerUpdateBtn, MissilePowerUpdateBtn;
  SliderRef StealthUpdateSlider, BulletUpdateSlider, MissileUpdateSlider;
  TextRef StealthPricetxt, BulletPwrPricePxt, MissilePwrPriceTxt;
  TextRef TotalCoinsTxt, CurrentHeliPrice, coinsInStoreTxt, TotalMissilesTxt;
  ObjectRef lvlnbr;
  std::string developerPage = "https://store.example/developer/rotorwing-studio";
  std::string appPage = "https://store.example/app/rotorwing";
  std::string privacyPolicyPage = "https://store.example/rotorwing/privacy";

  int LevelBtnIndex = 0;  // level shown on the level page, 0-based

  void OnButtonClick(int i);
  void OnLevelSelectionBtnClick(int i);
  void changeHeli(int HeliIndex);
  void changeLevelBtn(int LevelBtnIndx);

  void onCreate() override;
  void onStart() override;
  void onUpdate() override;

  static void describe(rw::TypeBuilder<MainMenuManager>& t);

 private:
  enum Upgrade { Stealth = 0, BulletPower = 1, MissilePower = 2 };
  const std::vector<Prices>* upgradeTable(int heli, Upgrade u) const;
  void back();
  void arrow(int step);
  void showHeliState();
  void openStore();
  void refreshUpgrade(Upgrade u);
  void buyUpgrade(Upgrade u);
  void buyHeli();
  void play();
  void setArrows(const ButtonRef& left, const ButtonRef& right, int at, int count);

  bool isSoundOn = true;
  rw::Weak<SoundManager> soundManager;
};
