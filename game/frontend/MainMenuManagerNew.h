#pragma once
// The controller of the main-menu scene. It owns the menu's panels (scene objects it shows and
// hides), routes every menu button through OnBtnClick(string), keeps the currency labels
// current, runs the back rules and hands the chosen mission over to the mission scene.
//
// Lifecycle (one main loop):
//   onStart       first-enabled step, after every component of the scene was created: first-run
//                 keys, locks, the home screen, the return to the level page after a mission.
//   onUpdate      currency labels of the screen shown; Escape is the back button.
// Another scene is reached only through StartNextScene (mission: this index + 1),
// GoToTutorialScene (this index + 2) and the profile reloads of "55" and "26".
//
// Ranges of the dispatcher, each checked before use: 500..532 level page (page < pages),
// 600..799 level (1 <= level <= missionDetails), 800..900 helicopter (n < models).
//
// Section index: [SECTION] First enabled, Per frame, Dispatcher, Navigation, Back, Missions,
// Loading, Settings, Rating, Helpers.
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Widgets.h"

class SoundManager;
class CSVReading;
class ColorChanger;

// One upgrade property's row on an upgrade page.
struct ValuesAndPrices {
  RW_STRUCT(ValuesAndPrices)
  rw::Weak<rw::Text> CurrentValueSliderTxt;      // value, and the next one while there is one
  rw::Weak<rw::Text> PriceToNextUpgradeBtnText;  // price of the next level; empty at the last
  rw::Weak<rw::Button> ButtonToUpgrade;
  rw::Weak<rw::Slider> slider;  // levels bought, 0..last level

  static void describe(rw::TypeBuilder<ValuesAndPrices>& t) {
    t.field("CurrentValueSliderTxt", &ValuesAndPrices::CurrentValueSliderTxt)
        .field("PriceToNextUpgradeBtnText", &ValuesAndPrices::PriceToNextUpgradeBtnText)
        .field("ButtonToUpgrade", &ValuesAndPrices::ButtonToUpgrade)
        .field("slider", &ValuesAndPrices::slider);
  }
};

// One level as the mission detail panel shows it; level L at index L - 1.
struct MissionDetails {
  RW_STRUCT(MissionDetails)
  int DifficultyLevel = 3;  // difficulty buttons offered: 1 easy, 2 easy and normal, 3 all
  std::string Mission;      // description
  std::string Objectives;
  int Rewards1 = 0, Rewards2 = 0, Rewards3 = 0;  // "dollor" for easy, normal, hard

  static void describe(rw::TypeBuilder<MissionDetails>& t) {
    t.field("DifficultyLevel", &MissionDetails::DifficultyLevel)
        .field("Mission", &MissionDetails::Mission)
        .field("Objectives", &MissionDetails::Objectives)
        .field("Rewards1", &MissionDetails::Rewards1)
        .field("Rewards2", &MissionDetails::Rewards2)
        .field("Rewards3", &MissionDetails::Rewards3);
  }
};

class MainMenuManagerNew : public rw::Component {
  RW_COMPONENT(MainMenuManagerNew)
 public:
  using ObjectRef = rw::Weak<rw::Object>;
  using TextRef = rw::Weak<rw::Text>;
  using ButtonRef = rw::Weak<rw::Button>;

  // The menu controller of the loaded menu scene; empty (false) once that scene is gone.
  static inline rw::Weak<MainMenuManagerNew> Instance;

  // [SECTION] Scene fields
  ObjectRef MainMenuPanel, Main_UPer_Bar, Main_Bottom_Bar;
  ObjectRef UpperbarPnl;
  TextRef EpisodesTitleTxt, TotalDollorsUpperbarTxt, TotalGoldInUpperBarTxt;
  TextRef TotalDollorsMainMenuTxt, TotalGoldMainMenuTxt;
  std::vector<ObjectRef> AllHelis;    // hangar models, index = catalogue index
  rw::Weak<CSVReading> heliDataBase;  // the catalogue: names, prices, locks
  ObjectRef HeliPrevBtn, HeliNextBtn;
  ButtonRef HeliPrevBtnNew, HeliNextBtnNew, BuyHeliBtn;
  TextRef HeliNameTxt, HeliPriceTxt, HeliLVTxt, HeliHPTxt, HleiTopSpeedTxt, HeliTurnRateTxt,
      HeliDetailsTxt, HomeHeliNameTxt;
  ObjectRef LockedHeliBtnsParent;  // strip lock badges, child n - 1 for helicopter n
  ObjectRef CentreBarMainMenuPnl, Shop_Bar, HeliCopterParent, StorePanel, BuyNewPlanePnl,
      NotEnoughCashPanel, StartMissionBtnObj, BuyBtnHeliSelNewObject, heliarrow, buyarrow;
  ObjectRef EpisodesActPanel, EpisodesPanel, MissionDetailPnl, SpecialMissionsPanel, LoadingPanel,
      TutorialMessageBox;
  std::vector<ObjectRef> EpisodesActPages;    // chapter pages
  std::vector<ButtonRef> EpisodesActAllBtns;  // one per chapter: child 1 lock, child 2 mark
  ButtonRef EpisodeActNextPageBtn, EpisodeActPrevPageBtn;
  TextRef EpisodeActTitleTxt;
  std::vector<ObjectRef> EpisodesPages;                // level pages; each child a level button
  ButtonRef EpisodesNextPageBtn, EpisodesPrevPageBtn;  // level page arrows
  TextRef MissionDescriptionTxt, MissionObjectivesTxt, missionRewardsTxt, MissionTitleTxt;
  ButtonRef difficultyEasyBtn, difficultyNormalBtn, difficultyhardBtn;
  rw::Weak<rw::Image> LoadingFill;  // fills while the mission loads
  ObjectRef CompetitionModePanel, CurrencyShopPanel, INAPP_PANEl;
  ButtonRef cashStore, dollarStore, WatchVideoForDollorsBtn;
  std::string normalImage;  // idle sprite of the shop's tabs
  // Upgrade screen: twenty rows in the order of the properties, five tabs and five pages.
  std::vector<ValuesAndPrices> ObjectsToUpgrade;
  std::vector<ButtonRef> UpgradeTabs;
  std::vector<ObjectRef> UpgradePanels;
  TextRef UpgradeHeliTxt;
  ObjectRef SettingPanel, TiltControlBtn, JoystickControlBtn, SoundOnBtn, SoundOffBtn;
  ObjectRef DeveloperResetBtn;  // shown only with the developer option
  ObjectRef RateUsPanel;
  std::vector<rw::Weak<rw::Image>> StarsBtns;
  ObjectRef QuitPanel, congratsPanel, backGround;
  rw::Weak<rw::Canvas> canvas;
  std::vector<std::string> ButtonClick;         // sprites: [0] selected option, [1] normal
  std::vector<rw::Color> ButtonClickColor;      // tints with the same meaning, for plain buttons
  std::vector<rw::Color> ButtonHighlightColor;  // [2] normal, [3] selected level, [4] lit star
  rw::Weak<SoundManager> soundManager;
  std::vector<MissionDetails> missionDetails;

  // [SECTION] Menu state
  int unlocklevels = 1;
  int TotalLevels = 0;
  int UnlockedEpisodeNumber = 0;
  int EpisodeActPageIndex = 0;
  int EpisodesPageIndex = 0;  // level page shown
  int temp_current_level = 0;
  int difficultyValue = 1;
  int tempLevelReward = 0;
  int SelectedHeli = 0;          // the entry the hangar shows
  int LoadHeliSerialNumber = 0;  // the entry last picked on the strip
  int tempActiveChildnumberForheli = 0;
  int UpgradePage = 0;  // 0..4, the upgrade page shown
  int TotalUnlockedHeli = 0;
  int TotalLockedHeli = 0;
  int TempUnlockedNumber = 0;
  int RateUsValue = 0;
  bool IsLoading = false;  // a scene load is pending: further starts are ignored

  // [SECTION] Operations bound to buttons
  void OnBtnClick(const std::string& btnNumber);
  void BackBtnClick();
  void closePanel();
  void ChangeCameraOverlay(bool ShouldOverlay);
  void UpdateUpperbarCash();
  void ShowBanner() {}
  void ShowChapters();  // the chapter screen, from a level page
  void NextLevelPage();
  void PrevLevelPage();
  void EpisodeActPageActivation(int index);
  void StartNextScene();
  void GoToTutorialScene(int aa);
  void giveReward();
  void showRateUsPanel();
  // [SECTION] Hangar and store
  // Shows entry selectedH's stats; an owned entry also becomes the helicopter flown.
  void HeliSelectionActivitation(int selectedH);
  int GettingActiveChild(int childnumber);
  void changeHelis(int selectedNumber);  // 1-based model number
  void FlySelected();                    // leaves the hangar for the level list
  void goToCashShop();
  // Gold pack `pack` (0..7, cheapest first) through the process's Purchaser.
  void BuyGoldPack(int pack);
  void OnInApppurchaseBtnClick(const std::string& PurchaseBtnNumber);

  void onStart() override;
  void onUpdate() override;

  static void describe(rw::TypeBuilder<MainMenuManagerNew>& t);

 private:
  void selectLevel(int number);
  void openLevelPage(int page);
  void selectHeli(int index);
  void browseHeli(int step);
  void showHeliEntry(int n);
  void buyHeli(bool fromStrip);
  void closeHangar();
  void openUpgrades();
  void upgradePage(int page);
  void refreshUpgrade(int property);
  void buyUpgrade(int property);
  void shopTab(int tab, bool keepScreenUnder = false);
  void countHelis();
  void paintOption(const ButtonRef& b, bool selected);
  ColorChanger* highlighter() const;
  void missions();
  void difficulty(int value);
  void rateStars(int stars);
  void submitRating();
  void eraseProfile(bool developerFunds);
  void applyLocks();
  void showHome();
  void setTitle(const std::string& title);
  void paintDifficulty(int value);
  int rewardFor(const MissionDetails& d, int value) const;
  rw::Color highlight(size_t i) const;

  double loadingSince_ = 0;  // game time at which the pending load began
};
