#pragma once
// The single controller of a mission scene. It keeps the chosen level and helicopter, owns the
// mission state, turns the request flags raised by buttons and other components into state
// changes once a frame, keeps the HUD current, and dispatches every numbered HUD button
// (OnBtnClick 1..38): pause, resume, restart, home, fire triggers, settings, toggles, the two
// control schemes, flares, the missile shop, the emergency repair and the advert alternation.
//
// Lifecycle (one main loop):
//   onCreate   creation step: reads the hand-off, keeps the chosen level and helicopter. Runs
//              before ValuesSettingScript's on the same object (it reads CurrentLvl), so the
//              GameManager must come first on that object.
//   onStart    first-enabled step: the briefing (GameStarting), HUD and fire buttons.
//   onUpdate   per-frame step: HUD refresh, then at most one of fail > pause > complete.
//   onLateUpdate  repair hint and the sound manager's object.
// Other components read CurrentGameState in their own steps and write the request flags
// (isGameOver, isGameComplete, IsGamePause) and IsDestroyRewardAnim.
//
// Objectives: the first-enabled step sets the counters and target lines; each frame in play
// refreshes the lines and the supply text, then tests completion. Met objectives show the
// end-of-mission message and raise isGameComplete 2 s later. Objective components (checkpoint
// zones, waves, the warship zone) move the counters and flags from their own steps.
//
// Mission end: the fail and completion transitions settle cash once, unlock the next level,
// report to analytics and bring up the result panel (2 s / 0.1 s later) with an advert. The
// first completion of level 3 opens the rate dialog first and freezes play (time scale 0)
// until the player rates or closes it.
//
// Sources by section: GameManager.cpp (Creation, First enabled, Per frame, After frame,
// Application pause), GameManagerButtons.cpp (Buttons, Flares, Control schemes, Other
// operations), GameManagerShop.cpp (Shop and repair), GameManagerAdverts.cpp,
// GameManagerObjectives.cpp, GameManagerEnd.cpp (Mission end, Rate dialog).
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/render/Light.h"
#include "engine/ui/Overlay.h"
#include "engine/ui/Widgets.h"
#include "game/mission/MissionButton.h"
#include "game/mission/MissionState.h"

class ValuesSettingScript;
class SoundManager;
class HeliWeapons;
class HelicopterController;

// Text style of the on-screen markers enemy units draw over themselves.
struct MarkerTextStyle {
  RW_STRUCT(MarkerTextStyle)
  int fontSize = 14;  // pixels
  rw::Color color{1, 1, 1, 1};
  rw::TextAnchor alignment = rw::TextAnchor::MiddleCenter;
  bool bold = false;
  bool wordWrap = false;

  rw::LabelStyle label() const { return {fontSize, color, alignment, bold, wordWrap}; }
  static void describe(rw::TypeBuilder<MarkerTextStyle>& t) {
    t.field("fontSize", &MarkerTextStyle::fontSize)
        .field("color", &MarkerTextStyle::color)
        .field("alignment", &MarkerTextStyle::alignment, rw::textAnchorNames())
        .field("bold", &MarkerTextStyle::bold)
        .field("wordWrap", &MarkerTextStyle::wordWrap);
  }
};

class GameManager : public rw::Component {
  RW_COMPONENT(GameManager)
 public:
  using GameState = ::GameState;

  // [SECTION] State and requests
  GameState CurrentGameState = GameState::GameStarting;
  bool isGameOver = false;      // never cleared once raised
  bool isGameComplete = false;  // never cleared once raised
  bool IsGamePause = false;     // cleared by buttons 5 and 13
  bool IsDestroyRewardAnim = false;

  // [SECTION] Mission identity
  int CurrentLvl = 0;    // 1-based; 0 when the scene was opened without the menu
  int CurrentHeli = 0;   // helicopter used when the scene is opened without the menu
  int ControlIndex = 1;  // control scheme, 1 or 2

  // [SECTION] Scene content
  std::vector<rw::Weak<rw::Object>> levels;          // element i is level i + 1
  std::vector<rw::Weak<rw::Object>> Helis;           // element i is helicopter i
  std::vector<rw::Weak<rw::Object>> PlayerPosition;  // element i: start point of level i + 1
  rw::Weak<rw::Object> TutorialObject, Environment, MyPlayer, MyCamera, EnemyRocket,
      DirArrowTemplate;
  rw::Weak<rw::Light> sceneSunSource;
  std::vector<rw::Weak<rw::Object>> RemoveAdsBtns;

  // [SECTION] Panels
  rw::Weak<rw::Object> MessagePanel, GamePlayePanel, GamePausePanel, SettingPanel, GameFailPanel,
      GameCompletePanel, Watch_Video_Panel, RewardedAdsShowPanel, LoadingImg, MissileAlertImg,
      GameoverMsgPanel, RateUsPanel, WaveTextObj, GameCompleteButton;

  // [SECTION] HUD widgets
  rw::Weak<rw::Slider> playerHealthSlider, UpDownSlider, LeftRightSlider;
  // The settings panel's two scheme buttons: the selected one is shown so.
  rw::Weak<rw::Object> Scheme1Btn, Scheme2Btn;
  rw::Weak<rw::Text> CurrentBulletsTxt, RemainingFastMissilesTxt, RemainingMediumMissilesTxt,
      RemainingSlowMissilesTxt, RemainingBombsTxt, CurrentLevelTxt, EmergencyRepairTxt,
      destroyRewardTxt, TotalGoldGamePauseTxt, TotalDollorGamePauseTxt;
  rw::Weak<rw::Image> FlareLoadingImg;  // radial fill
  rw::Weak<rw::Object> RepairArrow, BuyMissileArrow, TargetTextsActObj, targetWaitTimerbar;

  // [SECTION] Fire buttons and controls
  rw::Weak<rw::Object> BulletFireBtnObject, BombFireBtnObject, FastMissileBtn, MediumMissileBtn,
      SlowMissileBtn, EmergencyRepairBtn;
  // Children 0 and 1 of ControlsParent are the button sets of control schemes 2 and 1.
  rw::Weak<rw::Object> ControlsParent, Joystick, forwardBtnObj, BackWardBtnObj,
      HeightchangeSliderBtnUp, HeightchangeSliderBtnDown;
  rw::Weak<rw::Toggle> WirelessRadioToggle, MusicToggle;

  // [SECTION] Links
  rw::Weak<ValuesSettingScript> valuesSettingScript;
  rw::Weak<SoundManager> soundManager;
  std::vector<rw::Weak<HeliWeapons>> heliweapon;  // element i: weapons of helicopter i
  rw::Weak<HeliWeapons> heliWeapons;              // the chosen helicopter's
  rw::Weak<HelicopterController> heliController;

  // [SECTION] Shop (cash) and flares
  int FastMissileprice = 200;                                           // two fast missiles
  int MediumMissilePrice = 400;                                         // the missile refill
  int SlowMissilePrice = 600;                                           // two slow missiles
  int TempFastMissile = 0, TempMediumMissile = 0, TempSlowMissile = 0;  // counts at start
  bool IsFlareLoading = false;
  float FlareLoadingValue = 1;  // 0..1.5; flares are ready once it is 1 or more

  // [SECTION] Objectives (counted here, moved by objective components)
  // Required kills, set by the objective setup. Only TotalEnemiesHeli comes from the level
  // table; the other kinds stay 0 and never gate completion.
  int TotalEnemiesHeli = 0, totalTanks = 0, totalCheckPosts = 0, TotalEnemis = 0, TotalWarships = 0,
      TotalAntinas = 0, TotalTrucks = 0, TotalTurrets = 0;
  int TargetsCounter = 0;  // checkpoint zones still to hold
  int RequiredSupples = 0;
  int TotalAllies = 0;               // protected allies alive
  int GrandTotalAllies = 0;          // protected allies registered
  int MinimumAlliesReachTarget = 0;  // protected allies still to bring home; set per level
  int AlliesOnTheWay = 0;            // protected allies alive that are not home yet
  int LetNoneThrough = 0;   // 1 on the defence level: its line shows (no tally: it is a fail rule)
  int EnemiesOnTheWay = 0;  // enemy units on a route that have not finished it
  bool ShouldSupplies = false;
  std::string RequiredSupplesString;
  // Target lines: label and display kind per slot, and the number of slots in use.
  std::vector<std::string> TargetName = std::vector<std::string>(15);
  std::vector<int> IndexToDisplayTxt = std::vector<int>(15);
  int IndexToActivateTxt = 0;
  std::string customEnemyname;  // label of the "enemy" line
  // The ten line texts, slot 0 to 9; unset ones are taken from TargetTextsActObj (child 0 of
  // each of its children).
  rw::Weak<rw::Text> AlliesTxt, checkpostsTxt, TanksTxt, enemiesTxt, EnemyHeliTxt, warshipsTxt,
      AntinasTxt, TrucksTxt, TurretsTxt, RemainingCheckPointsTxt;
  rw::Weak<rw::Object> RemainingChkPts;
  // End-of-mission message: the four messages shown in turn, the next one's index, its text.
  std::vector<std::string> GameOverMsg = std::vector<std::string>(4);
  int gameOvermsgNum = 0;
  rw::Weak<rw::Text> GameOverMsgTxt;

  // [SECTION] Mission end. Cash is settled once per scene, at the first end transition.
  float GameFailLevelReward = 0;      // destroy reward - ammunition cost
  float GameCompleteLevelReward = 0;  // level reward + destroy reward - ammunition cost
  rw::Weak<rw::Text> DestroyRewardGameOverTxt, AmmoCostGameOvrTxt, TotalDollorGameOvrTxt,
      TotalGoldGameOvrTxt, TotalLevelRewardFailTxt, TotalRewardGameCompleteTxt;
  rw::Weak<rw::Text> RewardGoldTxt, DestroyRewardTxtLevComp, AmmoCostTxt,
      TotalLevelRewardCompleteTxt;
  // Rate dialog: five stars, colours (0 normal, 1 chosen), stars chosen (0 none).
  std::vector<rw::Weak<rw::Button>> StarsBtns;
  std::vector<rw::Color> ButtonHighlightColor = {rw::Color{1, 1, 1, 1},
                                                 rw::Color{1, 0.8f, 0.2f, 1}};
  int RateUsValue = 0;

  MarkerTextStyle style;

  // 1: the next full-screen advert is a video, 2: an interstitial. Lives for the process.
  static inline int ads_num = 1;

  // [SECTION] Operations
  // Every mission button by its number (content and scripts); numbers outside 1..38 do nothing.
  void OnBtnClick(int BtnNumber);
  void press(MissionButton button);
  // Shows text in WaveTextObj for 2 s of game time.
  void CallWaveText(const std::string& text);
  // An off-screen arrow for unit, unless arrows are off for this mission.
  void AddObjectToList(rw::Object* unit);
  void disableAllObjecs();
  // Rate dialog: 1 open, 2 submit, 3..7 choose 1..5 stars and submit, 8 close.
  void starRating(int number);
  void UnlockAchievement(const std::string& id);
  // Delayed calls by name.
  void DestroyInactiveLevels();
  void toggleAnimation();
  void GameOverMethod();      // the fail panel, 2 s after the fail
  void GameCompletemethod();  // the completion panel, 0.1 s after the completion

  // A protected ally died (`wasHome`: after it had reached the end of its route).
  void ProtectedAllyLost(bool wasHome);
  // A protected ally reached the end of its route: one fewer to bring home.
  void ProtectedAllyHome();
  // An enemy unit set off along a route (true) or finished it: destroyed, arrived or removed.
  void EnemyOnTheWay(bool setOff) { EnemiesOnTheWay += setOff ? 1 : -1; }
  // What reached the end of its route.
  enum class RouteArrival { Enemy, Ally, ProtectedAlly };
  // The level's rule for a unit at the end of its route (once per unit): in level 16 an enemy
  // loses the mission; in 11, 12 and 15 an ally shows the complete button; in 17 a protected
  // ally is one fewer to bring home. Elsewhere nothing happens.
  void RouteEnded(RouteArrival who, int level);
  // Levels an ally at its route's end can finish (the complete button): the escorts.
  static bool isEscortLevel(int level) { return level == 11 || level == 12 || level == 15; }
  // The level lost when an enemy unit reaches the end of its route: the defence.
  static bool isDefenceLevel(int level) { return level == 16; }
  // Protected allies a level (1-based) asks to bring home; 0 for most levels.
  static int alliesHomeForLevel(int level);
  // Enemy helicopters to destroy in a level (1-based); 0 for a level outside the table.
  static int enemyHelisForLevel(int level);
  // Cash after a settlement: cash + income - cost, truncated, never below 0 or above the
  // largest value the store holds. Computed in double: exact for any 32-bit cash.
  static int settleCash(long long cash, long long income, double cost);
  // A float in the general format: up to 7 significant digits, no trailing zeros, plain
  // decimal (no exponent) for amounts of 10 million and more.
  static std::string generalNumber(double value);

  // The chosen helicopter number with the scene's helicopter list as bounds.
  int chosenHeli() const;

  void onCreate() override;
  void onStart() override;
  void onUpdate() override;
  void onLateUpdate() override;
  void onApplicationPause(bool paused) override;
  void onDestroy() override;

  static void describe(rw::TypeBuilder<GameManager>& t);

  // Enemy units' periodic ally scans share a budget per physics step: units that start engaging
  // together (a mission's first frames) would otherwise all scan in one step, once a second, and
  // that step would cost as much as dozens of others. A unit refused a turn scans in a later step.
  static constexpr int kAllyScansPerStep = 32;
  bool takeAllyScanTurn();

 private:
  double allyScanStep_ = -1;  // fixed time of the step the count below belongs to
  int allyScansInStep_ = 0;
  void click();
  void setAlarm(bool on);
  void enterPause();
  void resumePlay();  // hides the pause screen and the banner; the covered play screen returns
  void showPauseTexts();
  void adsAlternation();
  void hideBanner();
  void flares();
  void flareRecharge();
  void notEnoughCash();
  void buyMissiles(bool fast);  // two fast missiles, else two slow ones
  void missileRefill();
  void emergencyRepair();
  void controlScheme(int scheme);
  void goHome();
  void toast(const std::string& text);
  float healthPercentage() const;
  void refreshAmmoTexts();
  // Mission end and objectives.
  void failTransition();
  void completeTransition();
  void objectiveSetup();
  void appendTargetLine(const std::string& label, int kind);
  void objectiveRefresh();
  void supplyTextRefresh();
  void completionTest();
  rw::Sequence endMessage();
  void countAllies();
  rw::Text* lineText(int slot) const;
  std::string kindText(int kind) const;
  void freezeForRating(bool frozen);

  void makePlayerKinematic();

  // The numbers the first end transition settled, for its panel: the panel shows what was paid
  // even if a missile still in flight adds a reward before it comes up.
  bool endSettled_ = false;
  int endLevelReward_ = 0, endDestroyReward_ = 0;
  float endAmmoCost_ = 0;
  double endReward_ = 0;
  bool ratingFroze_ = false;          // the rate dialog set the time scale to 0
  rw::Weak<rw::Object> resumePanel_;  // the play screen the pause screen covers
};
