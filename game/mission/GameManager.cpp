/*
 * Runs a mission from creation to its end. onCreate turns the handed-over level, helicopter and
 * control scheme into scene state, onStart prepares the HUD, weapons and objectives, and onUpdate
 * then works according to CurrentGameState. The flags isGameOver, IsGamePause and isGameComplete
 * act as requests: code sets them, and onUpdate turns them into transitions after its play block.
 * Pausing remembers which play panel was up and stops time, and resumePlay undoes both.
 */
#include "game/mission/GameManager.h"

#include <set>

#include "engine/core/Device.h"
#include "engine/core/Globals.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/store/Prefs.h"
#include "engine/ui/Animator.h"
#include "game/audio/SoundManager.h"
#include "game/audio/SoundSettings.h"
#include "game/frontend/ControlsHelp.h"
#include "game/frontend/DesktopSettings.h"
#include "game/frontend/Handoff.h"
#include "game/frontend/ProfileKeys.h"
#include "game/mission/GameManagerHelpers.h"
#include "game/mission/ValuesSettingScript.h"
#include "game/mission/tutorial/GamePlayTutorial.h"
#include "game/player/HeliWeapons.h"
#include "game/player/HelicopterController.h"
#include "game/services/Ads_Manager.h"

// The GameManager's steps, in the order they run. The rest of the class is in files by section:
// GameManagerButtons.cpp (the dispatcher, flares, control schemes), GameManagerShop.cpp,
// GameManagerAdverts.cpp, GameManagerObjectives.cpp, GameManagerEnd.cpp (and the rate dialog).

using namespace mission_detail;

namespace {

// The mission the automation read-outs report on.
rw::Weak<GameManager> automated;

// The lambda runs during static initialisation, so ads_num is registered before a mission exists;
// the bool is there only to give the call an initialiser to live in.
const bool gameManagerRegistered = [] {
  rw::ProcessValues::add("GameManager.ads_num", &GameManager::ads_num);
  return true;
}();

}  // namespace

// Clamps the handed-over index to the scene's Helis. With 8 helicopters, 11 becomes 7 and -2
// becomes 0. With an empty list the raw index comes back unclamped, so a caller that indexes
// another list must check the range itself, as onStart does.
int GameManager::chosenHeli() const {
  const int n = static_cast<int>(Helis.size());
  const int h = Handoff::currentSelectedheli;
  if (n == 0) return h;
  if (h < 0 || h >= n) {
    // Shared by all calls in the process: each bad index is logged once, however often the method
    // is called.
    static std::set<int> warned;
    const int nearest = h < 0 ? 0 : n - 1;
    if (warned.insert(h).second)
      rw::log::warn("mission: helicopter {} is not in this scene (0 to {}); using {}", h, n - 1,
                    nearest);
    return nearest;
  }
  return h;
}

// Without a values script the health counts as full, which keeps the repair arrow hidden in
// onLateUpdate.
float GameManager::healthPercentage() const {
  ValuesSettingScript* v = valuesSettingScript.get();
  return v ? v->GetHealthPercentage() : 100.f;
}

// [SECTION] Creation

void GameManager::onCreate() {
  // A handed-over 0 means no scheme was set, so the scene's own value fills it in. After these two
  // lines the member and the hand-off agree.
  if (Handoff::ControlIndex == 0) Handoff::ControlIndex = ControlIndex;
  ControlIndex = Handoff::ControlIndex;

  // For level 0 the scene's CurrentHeli replaces the handed-over helicopter. This has to come
  // before chosenHeli() is called below, because that reads the hand-off.
  if (Handoff::SelectedLevel == 0) Handoff::currentSelectedheli = CurrentHeli;

  valuesSettingScript = getComponent<ValuesSettingScript>();
  soundManager = world().findObjectOfType<SoundManager>();
  CurrentLvl = Handoff::SelectedLevel;

  auto& store = rw::prefs();
  if (store.getInt(keys::IsTutorial) != 0) {
    show(TutorialObject, false);
    // Levels are 1-based and the list is 0-based: level 3 shows levels[2]. Level 0 gives index -1,
    // which shows nothing and is not worth a warning; a level past the end of the list is logged.
    const int i = Handoff::SelectedLevel - 1;
    if (i >= 0 && i < static_cast<int>(levels.size()))
      show(levels[i], true);
    else if (Handoff::SelectedLevel != 0)
      rw::log::warn("mission: level {} has no level object (levels 1 to {})",
                    Handoff::SelectedLevel, levels.size());
  } else {
    show(TutorialObject, true);
    // Cleared for the tutorial here, and for level 1 below, so neither has a direction arrow
    // template.
    DirArrowTemplate = nullptr;
  }
  if (CurrentLvl == 1) DirArrowTemplate = nullptr;

  const int heli = chosenHeli();
  // Keeps the chosen helicopter and removes the rest. The index was clamped by chosenHeli(), so a
  // non-empty list has one matching slot, though the reference in that slot may still be unset.
  for (size_t i = 0; i < Helis.size(); ++i) {
    rw::Object* h = Helis[i].get();
    if (!h) continue;
    if (static_cast<int>(i) == heli) {
      h->setActive(true);
    } else {
      h->setActive(false);
      world().destroy(h);
    }
  }

  ShouldSupplies = false;
  // Counted once, after the level object has been shown and the unused helicopters dealt with, so
  // the steps above have already shaped the scene being counted.
  TargetsCounter = static_cast<int>(world().findAllWithTag("target").size());
  show(Environment, true);

  // The method is named by a string that is also spelled in describe(); a rename has to change
  // both.
  invoke("DestroyInactiveLevels", 0.7f);

  SoundManager* sm = soundManager.get();
  const bool radioOff = !radioChatterOn();
  if (sm) sm->ShouldPlayRandomSound = !radioOff;
  // Set without notifying, so showing the stored choice does not run the toggle's change handler
  // as if the player had touched it.
  if (rw::Toggle* t = WirelessRadioToggle.get()) t->setIsOnWithoutNotify(!radioOff);

  // The read-outs below go through this weak reference instead of capturing the mission, so they
  // return an empty value once it is gone.
  automated = this;
  rw::Automation::provide("state", [] {
    GameManager* gm = automated.get();
    return gm ? rw::Json(static_cast<int>(gm->CurrentGameState)) : rw::Json();
  });
  // Gives "complete" or "fail" once the state says so and "none" while the mission is undecided;
  // an empty value means there is no mission.
  rw::Automation::provide("result", [] {
    GameManager* gm = automated.get();
    if (!gm) return rw::Json();
    if (gm->CurrentGameState == GameState::GameComplete) return rw::Json("complete");
    if (gm->CurrentGameState == GameState::GameFail) return rw::Json("fail");
    return rw::Json("none");
  });
}

void GameManager::onDestroy() {
  // Clears the read-outs only if they report on this mission or on none that is alive. When a
  // newer mission has already taken over, its registrations stay.
  if (automated.get() == this || !automated) {
    automated = nullptr;
    rw::Automation::provide("state", [] { return rw::Json(); });
    rw::Automation::provide("result", [] { return rw::Json(); });
  }
}

// Hides, rather than destroys, each level object other than the selected one: with level 2
// selected, index 1 is kept. With level 0 no index matches, so the whole list is hidden.
void GameManager::DestroyInactiveLevels() {
  for (size_t i = 0; i < levels.size(); ++i)
    if (static_cast<int>(i) + 1 != Handoff::SelectedLevel) show(levels[i], false);
}

// [SECTION] First enabled

void GameManager::onStart() {
  auto& store = rw::prefs();
  // Drops the sun's shadows when the reported system memory is below 2048.
  if (rw::Light* sun = sceneSunSource.get(); sun && rw::Device::systemMemorySize() < 2048)
    sun->shadows = rw::LightShadows::None;

  if (!store.hasKey(keys::level3rating)) store.setInt(keys::level3rating, 1);

  gameOvermsgNum = store.getInt(keys::GameOverMsg);
  if (rw::Object* p = MyPlayer.get()) heliController = p->getComponent<HelicopterController>();

  hideBanner();
  if (store.hasKey(keys::DoNotShowAds))
    for (auto& b : RemoveAdsBtns) show(b, false);

  ControlIndex = 1;
  OnBtnClick(31);

  const int heli = chosenHeli();
  heliWeapons = nullptr;
  // heliweapon runs parallel to Helis, so one index serves both. The range is checked because the
  // two lists can differ in length and chosenHeli() can return an unclamped value.
  if (heli >= 0 && heli < static_cast<int>(heliweapon.size())) heliWeapons = heliweapon[heli];
  // Only a warning: the mission goes on, with the fire buttons hidden and the ammunition texts not
  // refreshed.
  if (!heliWeapons) rw::log::warn("mission: helicopter {} has no weapon set", heli);

  countAllies();

  rw::Device::setSleepTimeout(30);
  // enterPause sets the scale to 0; play has to begin from normal speed.
  world().time().setTimeScale(1);

  // In this state onUpdate skips its play block, and onLateUpdate and onApplicationPause return at
  // once. Health, objectives and pausing therefore stay idle until the state becomes GamePlay.
  CurrentGameState = GameState::GameStarting;
  show(MessagePanel, true);
  for (auto* o :
       {&GamePlayePanel, &GamePausePanel, &GameFailPanel, &GameCompletePanel, &MissileAlertImg,
        &LoadingImg, &RewardedAdsShowPanel, &SettingPanel, &Watch_Video_Panel, &BuyMissileArrow,
        &RepairArrow, &WaveTextObj, &HeightchangeSliderBtnDown})
    show(*o, false);

  // The health at this moment becomes the full length of the bar: starting from 250, a later 125
  // shows as half. The slider is left untouched when there is no values script.
  if (rw::Slider* s = playerHealthSlider.get(); s && valuesSettingScript) {
    s->maxValue = valuesSettingScript->GetPlayerHealth();
    s->setValueWithoutNotify(s->maxValue);
  }
  setText(EmergencyRepairTxt, std::to_string(store.getInt(keys::repair)));

  objectiveSetup();
  setText(CurrentLevelTxt, "Level: " + std::to_string(Handoff::SelectedLevel));

  IsFlareLoading = false;
  showChild(targetWaitTimerbar, 0, false);
  setText(destroyRewardTxt, "0");

  // Fire buttons: only the weapons this helicopter has, and none during the tutorial.
  const bool tutorialDone = store.getInt(keys::IsTutorial) == 1;
  HeliWeapons* w = heliWeapons.get();
  show(BulletFireBtnObject, w && !w->FireBulletsPivot.empty() && tutorialDone);
  show(BombFireBtnObject, w && !w->FireBombPivot.empty() && tutorialDone);
  // The three missile buttons share one pivot list, and each also needs its own flag. A kind whose
  // flag is off loses its stock too: with IsFastMissile false, 6 fast rockets become 0.
  if (w && !w->FireStingMissilePivot.empty() && tutorialDone) {
    show(FastMissileBtn, w->IsFastMissile);
    if (!w->IsFastMissile) w->RocketsFast = 0;
    show(MediumMissileBtn, w->IsMidiumMissile);
    if (!w->IsMidiumMissile) w->RocketsMedium = 0;
    show(SlowMissileBtn, w->IsSlowMissile);
    if (!w->IsSlowMissile) w->RocketsSlow = 0;
  } else {
    show(FastMissileBtn, false);
    show(MediumMissileBtn, false);
    show(SlowMissileBtn, false);
  }
  // Records the starting stock after the zeroing above, so a kind switched off there is stored as
  // 0. Moving this earlier would record rockets the player cannot fire.
  if (w) {
    TempFastMissile = w->RocketsFast;
    TempMediumMissile = w->RocketsMedium;
    TempSlowMissile = w->RocketsSlow;
  }
}

// [SECTION] Per frame

void GameManager::onUpdate() {
  // Escape (controller B) backs out of the pause screens as their buttons do; a panel above
  // them takes it first.
  if (CurrentGameState == GameState::GamePause && rw::input().keyPressed("escape") &&
      !DesktopSettings::takesEscape(world())) {
    // The chain runs from the topmost layer down, help, then settings, then pause, and the else
    // branches make one key press back out of one layer only.
    const ControlsHelp* help = world().findObjectOfType<ControlsHelp>();
    if (help && help->isOpen()) {
      // closes itself
    } else if (shown(SettingPanel)) {
      press(MissionButton::CloseSettings);
    } else if (shown(GamePausePanel)) {
      press(MissionButton::Resume);
    }
  }
  if (CurrentGameState == GameState::GamePlay) {
    // Fetched again if the reference is empty, since health, the reward text and the game-over
    // test below depend on it.
    if (!valuesSettingScript) valuesSettingScript = getComponent<ValuesSettingScript>();
    ValuesSettingScript* v = valuesSettingScript.get();
    // A missing script reads as 1, not 0, so its absence alone cannot fail the mission.
    const float health = v ? v->GetPlayerHealth() : 1.f;
    if (rw::Slider* s = playerHealthSlider.get()) s->setValueWithoutNotify(health);
    // Only raises the flag; the transition happens further down in this same call, after the rest
    // of the play block has run.
    if (health <= 0) isGameOver = true;

    objectiveRefresh();

    // A one-shot request: the reward text is updated, its animator goes to state 1, and
    // toggleAnimation is due after a delay of 1 to put it back. Clearing the flag stops this from
    // repeating every frame.
    if (IsDestroyRewardAnim) {
      setText(destroyRewardTxt, std::to_string(v ? v->getDestroyReward() : 0));
      if (rw::Text* t = destroyRewardTxt.get())
        if (auto* anim = t->getComponent<rw::Animator>()) anim->setInteger("state", 1);
      invoke("toggleAnimation", 1);
      IsDestroyRewardAnim = false;
    }

    supplyTextRefresh();
    completionTest();
    refreshAmmoTexts();
    flareRecharge();
  }

  // Failure is tested before pause and completion. The state is read again for each test because
  // the play block or an earlier transition may have changed it.
  if (isGameOver && CurrentGameState == GameState::GamePlay) failTransition();
  // enterPause moves the state to GamePause, so this runs once per pause even though IsGamePause
  // stays true until resumePlay.
  if (IsGamePause && CurrentGameState == GameState::GamePlay) {
    enterPause();
    // Scheme 2 shows child 0 and scheme 1 shows child 1. Another value leaves both children as
    // they were.
    if (ControlIndex == 2) {
      showChild(ControlsParent, 0, true);
      showChild(ControlsParent, 1, false);
    } else if (ControlIndex == 1) {
      showChild(ControlsParent, 0, false);
      showChild(ControlsParent, 1, true);
    }
  }
  // Unlike the two tests above, this one does not look at CurrentGameState, so completeTransition
  // is called on each frame that finds the flag set.
  if (isGameComplete) completeTransition();
}

// Second half of the reward animation that onUpdate starts: returns the animator to state 0 so
// that the next reward can enter state 1 again.
void GameManager::toggleAnimation() {
  if (rw::Text* t = destroyRewardTxt.get())
    if (auto* anim = t->getComponent<rw::Animator>()) anim->setInteger("state", 0);
}

void GameManager::refreshAmmoTexts() {
  HeliWeapons* w = heliWeapons.get();
  // Without a weapon set the texts keep whatever they last showed.
  if (!w) return;
  setText(CurrentBulletsTxt, std::to_string(w->Bullets));
  setText(RemainingFastMissilesTxt, std::to_string(w->RocketsFast));
  setText(RemainingMediumMissilesTxt, std::to_string(w->RocketsMedium));
  setText(RemainingSlowMissilesTxt, std::to_string(w->RocketsSlow));
  setText(RemainingBombsTxt, std::to_string(w->TotalBombs));
}

// Reads both balances from the store on each call, so the pause screen shows them as they stand
// when it opens.
void GameManager::showPauseTexts() {
  auto& store = rw::prefs();
  setText(TotalGoldGamePauseTxt, std::to_string(store.getInt(keys::gold)));
  setText(TotalDollorGamePauseTxt, std::to_string(store.getInt(keys::dollor)));
}

// [SECTION] After frame

void GameManager::onLateUpdate() {
  if (CurrentGameState != GameState::GamePlay) return;
  // The limit is strict: 49.9 shows the arrow and exactly 50 hides it. Both branches check the
  // current visibility first, so the object is switched only on a change and not every frame.
  if (healthPercentage() < 50) {
    if (RepairArrow && !RepairArrow->activeSelf()) show(RepairArrow, true);
  } else if (shown(RepairArrow)) {
    show(RepairArrow, false);
  }
  // Silences the sound manager's object while a result panel is up and wakes it otherwise. Because
  // of the return above, this is evaluated only during GamePlay.
  if (SoundManager* sm = soundManager.get())
    sm->object().setActive(!shown(GameFailPanel) && !shown(GameCompletePanel));
}

// [SECTION] Application pause. Going to the background and coming back are handled alike.

void GameManager::onApplicationPause(bool) {
  // Also absorbs the second notification: leaving the application pauses the mission, and on the
  // return the state is already GamePause, so nothing runs twice.
  if (CurrentGameState != GameState::GamePlay) return;
  IsGamePause = true;
  // Called directly instead of leaving the flag for onUpdate, so the mission is fully paused
  // before this callback returns.
  enterPause();
}

// The pause screen over whichever play screen is up (the HUD, or the flight course's panel),
// which resuming brings back.
void GameManager::enterPause() {
  CurrentGameState = GameState::GamePause;
  setAlarm(false);
  show(GamePausePanel, true);
  showPauseTexts();
  world().time().setTimeScale(0);
  // The panel to return to must be picked before the two hides below, since shown() reads the flag
  // they clear. The HUD is the default, and the course panel replaces it only if it is up now.
  resumePanel_ = GamePlayePanel;
  if (GamePlayTutorial* course = GamePlayTutorial::instance.get())
    if (shown(course->tutorialPanel)) resumePanel_ = course->tutorialPanel;
  show(GamePlayePanel, false);
  // Hides the course panel when that was chosen; otherwise it repeats the line above without
  // effect.
  show(resumePanel_, false);
}

void GameManager::resumePlay() {
  hideBanner();
  world().time().setTimeScale(1);
  CurrentGameState = GameState::GamePlay;
  // Has to be cleared along with the state change: if it stayed true, the next onUpdate would find
  // GamePlay with a pause request and pause again.
  IsGamePause = false;
  show(GamePausePanel, false);
  // Without it the player would be left with no controls.
  show(resumePanel_ ? resumePanel_ : GamePlayePanel, true);
}

// Lists fields and methods under string names. DestroyInactiveLevels and toggleAnimation, which
// this class starts through invoke(), are among the methods and must keep the same spelling there.
void GameManager::describe(rw::TypeBuilder<GameManager>& t) {
  using G = GameManager;
  t.field("CurrentGameState", &G::CurrentGameState,
          {"GamePause", "GameFail", "GameComplete", "GamePlay", "GameStarting"})
      .field("isGameOver", &G::isGameOver)
      .field("isGameComplete", &G::isGameComplete)
      .field("IsGamePause", &G::IsGamePause)
      .field("IsDestroyRewardAnim", &G::IsDestroyRewardAnim)
      .field("CurrentLvl", &G::CurrentLvl)
      .field("CurrentHeli", &G::CurrentHeli)
      .field("ControlIndex", &G::ControlIndex)
      .field("levels", &G::levels)
      .field("Helis", &G::Helis)
      .field("PlayerPosition", &G::PlayerPosition)
      .field("TutorialObject", &G::TutorialObject)
      .field("Environment", &G::Environment)
      .field("MyPlayer", &G::MyPlayer)
      .field("MyCamera", &G::MyCamera)
      .field("EnemyRocket", &G::EnemyRocket)
      .field("DirArrowTemplate", &G::DirArrowTemplate)
      .field("sceneSunSource", &G::sceneSunSource)
      .field("RemoveAdsBtns", &G::RemoveAdsBtns)
      .field("MessagePanel", &G::MessagePanel)
      .field("GamePlayePanel", &G::GamePlayePanel)
      .field("GamePausePanel", &G::GamePausePanel)
      .field("SettingPanel", &G::SettingPanel)
      .field("GameFailPanel", &G::GameFailPanel)
      .field("GameCompletePanel", &G::GameCompletePanel)
      .field("Watch_Video_Panel", &G::Watch_Video_Panel)
      .field("RewardedAdsShowPanel", &G::RewardedAdsShowPanel)
      .field("LoadingImg", &G::LoadingImg)
      .field("MissileAlertImg", &G::MissileAlertImg)
      .field("GameoverMsgPanel", &G::GameoverMsgPanel)
      .field("RateUsPanel", &G::RateUsPanel)
      .field("WaveTextObj", &G::WaveTextObj)
      .field("GameCompleteButton", &G::GameCompleteButton)
      .field("playerHealthSlider", &G::playerHealthSlider)
      .field("UpDownSlider", &G::UpDownSlider)
      .field("Scheme1Btn", &G::Scheme1Btn)
      .field("Scheme2Btn", &G::Scheme2Btn)
      .field("LeftRightSlider", &G::LeftRightSlider)
      .field("CurrentBulletsTxt", &G::CurrentBulletsTxt)
      .field("RemainingFastMissilesTxt", &G::RemainingFastMissilesTxt)
      .field("RemainingMediumMissilesTxt", &G::RemainingMediumMissilesTxt)
      .field("RemainingSlowMissilesTxt", &G::RemainingSlowMissilesTxt)
      .field("RemainingBombsTxt", &G::RemainingBombsTxt)
      .field("CurrentLevelTxt", &G::CurrentLevelTxt)
      .field("EmergencyRepairTxt", &G::EmergencyRepairTxt)
      .field("destroyRewardTxt", &G::destroyRewardTxt)
      .field("TotalGoldGamePauseTxt", &G::TotalGoldGamePauseTxt)
      .field("TotalDollorGamePauseTxt", &G::TotalDollorGamePauseTxt)
      .field("FlareLoadingImg", &G::FlareLoadingImg)
      .field("RepairArrow", &G::RepairArrow)
      .field("BuyMissileArrow", &G::BuyMissileArrow)
      .field("TargetTextsActObj", &G::TargetTextsActObj)
      .field("targetWaitTimerbar", &G::targetWaitTimerbar)
      .field("BulletFireBtnObject", &G::BulletFireBtnObject)
      .field("BombFireBtnObject", &G::BombFireBtnObject)
      .field("FastMissileBtn", &G::FastMissileBtn)
      .field("MediumMissileBtn", &G::MediumMissileBtn)
      .field("SlowMissileBtn", &G::SlowMissileBtn)
      .field("EmergencyRepairBtn", &G::EmergencyRepairBtn)
      .field("ControlsParent", &G::ControlsParent)
      .field("Joystick", &G::Joystick)
      .field("forwardBtnObj", &G::forwardBtnObj)
      .field("BackWardBtnObj", &G::BackWardBtnObj)
      .field("HeightchangeSliderBtnUp", &G::HeightchangeSliderBtnUp)
      .field("HeightchangeSliderBtnDown", &G::HeightchangeSliderBtnDown)
      .field("WirelessRadioToggle", &G::WirelessRadioToggle)
      .field("MusicToggle", &G::MusicToggle)
      .field("valuesSettingScript", &G::valuesSettingScript)
      .field("soundManager", &G::soundManager)
      .field("heliweapon", &G::heliweapon)
      .field("heliWeapons", &G::heliWeapons)
      .field("heliController", &G::heliController)
      .field("FastMissileprice", &G::FastMissileprice)
      .field("MediumMissilePrice", &G::MediumMissilePrice)
      .field("SlowMissilePrice", &G::SlowMissilePrice)
      .field("TempFastMissile", &G::TempFastMissile)
      .field("TempMediumMissile", &G::TempMediumMissile)
      .field("TempSlowMissile", &G::TempSlowMissile)
      .field("IsFlareLoading", &G::IsFlareLoading)
      .field("FlareLoadingValue", &G::FlareLoadingValue)
      .field("TargetsCounter", &G::TargetsCounter)
      .field("RequiredSupples", &G::RequiredSupples)
      .field("TotalAllies", &G::TotalAllies)
      .field("MinimumAlliesReachTarget", &G::MinimumAlliesReachTarget)
      .field("AlliesOnTheWay", &G::AlliesOnTheWay)
      .field("LetNoneThrough", &G::LetNoneThrough)
      .field("EnemiesOnTheWay", &G::EnemiesOnTheWay)
      .field("ShouldSupplies", &G::ShouldSupplies)
      .field("TotalEnemiesHeli", &G::TotalEnemiesHeli)
      .field("totalTanks", &G::totalTanks)
      .field("totalCheckPosts", &G::totalCheckPosts)
      .field("TotalEnemis", &G::TotalEnemis)
      .field("TotalWarships", &G::TotalWarships)
      .field("TotalAntinas", &G::TotalAntinas)
      .field("TotalTrucks", &G::TotalTrucks)
      .field("TotalTurrets", &G::TotalTurrets)
      .field("GrandTotalAllies", &G::GrandTotalAllies)
      .field("RequiredSupplesString", &G::RequiredSupplesString)
      .field("TargetName", &G::TargetName)
      .field("IndexToDisplayTxt", &G::IndexToDisplayTxt)
      .field("IndexToActivateTxt", &G::IndexToActivateTxt)
      .field("customEnemyname", &G::customEnemyname)
      .field("AlliesTxt", &G::AlliesTxt)
      .field("checkpostsTxt", &G::checkpostsTxt)
      .field("TanksTxt", &G::TanksTxt)
      .field("enemiesTxt", &G::enemiesTxt)
      .field("EnemyHeliTxt", &G::EnemyHeliTxt)
      .field("warshipsTxt", &G::warshipsTxt)
      .field("AntinasTxt", &G::AntinasTxt)
      .field("TrucksTxt", &G::TrucksTxt)
      .field("TurretsTxt", &G::TurretsTxt)
      .field("RemainingCheckPointsTxt", &G::RemainingCheckPointsTxt)
      .field("RemainingChkPts", &G::RemainingChkPts)
      .field("GameOverMsg", &G::GameOverMsg)
      .field("gameOvermsgNum", &G::gameOvermsgNum)
      .field("GameOverMsgTxt", &G::GameOverMsgTxt)
      .field("GameFailLevelReward", &G::GameFailLevelReward)
      .field("GameCompleteLevelReward", &G::GameCompleteLevelReward)
      .field("DestroyRewardGameOverTxt", &G::DestroyRewardGameOverTxt)
      .field("AmmoCostGameOvrTxt", &G::AmmoCostGameOvrTxt)
      .field("TotalDollorGameOvrTxt", &G::TotalDollorGameOvrTxt)
      .field("TotalGoldGameOvrTxt", &G::TotalGoldGameOvrTxt)
      .field("TotalLevelRewardFailTxt", &G::TotalLevelRewardFailTxt)
      .field("TotalRewardGameCompleteTxt", &G::TotalRewardGameCompleteTxt)
      .field("RewardGoldTxt", &G::RewardGoldTxt)
      .field("DestroyRewardTxtLevComp", &G::DestroyRewardTxtLevComp)
      .field("AmmoCostTxt", &G::AmmoCostTxt)
      .field("TotalLevelRewardCompleteTxt", &G::TotalLevelRewardCompleteTxt)
      .field("StarsBtns", &G::StarsBtns)
      .field("ButtonHighlightColor", &G::ButtonHighlightColor)
      .field("RateUsValue", &G::RateUsValue)
      .field("style", &G::style)
      .method("OnBtnClick", &G::OnBtnClick)
      .method("CallWaveText", &G::CallWaveText)
      .method("disableAllObjecs", &G::disableAllObjecs)
      .method("starRating", &G::starRating)
      .method("UnlockAchievement", &G::UnlockAchievement)
      .method("DestroyInactiveLevels", &G::DestroyInactiveLevels)
      .method("toggleAnimation", &G::toggleAnimation)
      .method("GameOverMethod", &G::GameOverMethod)
      .method("GameCompletemethod", &G::GameCompletemethod);
}

// Shares out a fixed number of ally scans per physics step. The first caller to see a new
// fixedTime resets the count, and then kAllyScansPerStep callers get true. If that limit were 2,
// the third call in a step would get false, and turns would be available again once fixedTime
// changes.
bool GameManager::takeAllyScanTurn() {
  const double step = time().fixedTime();
  // Comparing doubles exactly works here because the value is stored and compared unmodified, with
  // no arithmetic in between.
  if (step != allyScanStep_) {
    allyScanStep_ = step;
    allyScansInStep_ = 0;
  }
  if (allyScansInStep_ >= kAllyScansPerStep) return false;
  ++allyScansInStep_;
  return true;
}
