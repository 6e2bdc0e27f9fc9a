/*
 * Turns on-screen button numbers into mission actions. OnBtnClick drops numbers outside the button
 * range and press runs the rest, handing longer jobs such as flares, buying and going home to
 * their own methods. Weapon buttons set flags and a missile kind on HeliWeapons rather than firing
 * here, preferences go to the store, and Handoff takes values that outlive this object. Flares
 * start a recharge that flareRecharge advances, and a new launch is refused until it ends.
 */
#include "game/mission/GameManager.h"

#include <algorithm>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/store/Prefs.h"
#include "game/audio/SoundManager.h"
#include "game/frontend/Handoff.h"
#include "game/frontend/ProfileKeys.h"
#include "game/mission/GameManagerHelpers.h"
#include "game/player/HeliWeapons.h"
#include "game/services/Achievements.h"
#include "game/services/Ads_Manager.h"
#include "game/services/ShowToast.h"

using namespace mission_detail;

// [SECTION] Buttons

void GameManager::click() {
  if (SoundManager* sm = soundManager.get()) sm->PlayButtonSound();
}

void GameManager::setAlarm(bool on) {
  if (SoundManager* sm = soundManager.get()) sm->PlayHeliAlarmSound(on);
}

void GameManager::toast(const std::string& text) {
  if (ShowToast* t = getComponent<ShowToast>())
    t->MakeAToast(text);
  else
    rw::log::warn("mission: no ShowToast on {} for \"{}\"", object().name, text);
}

void GameManager::OnBtnClick(int BtnNumber) {
  if (BtnNumber >= kFirstMissionButton && BtnNumber <= kLastMissionButton)
    press(static_cast<MissionButton>(BtnNumber));
}

void GameManager::press(MissionButton button) {
  using B = MissionButton;
  auto& store = rw::prefs();
  auto& audio = world().system<rw::AudioSystem>();
  HeliWeapons* w = heliWeapons.get();
  using Missile = HeliWeapons::StingMissileType;
  // The kind is set before the flag, so whoever sees the flag finds the matching kind. One flag
  // serves all three missile buttons.
  auto fireMissile = [&](Missile kind) {
    if (!w) return;
    w->MissileType = kind;
    w->isMissileFire = true;
  };

  switch (button) {
    case B::Pause:
      // Only a request: this case neither changes CurrentGameState nor stops time.
      IsGamePause = true;
      click();
      audio.setPaused(true);
      adsAlternation();
      break;
    case B::Restart:
      show(LoadingImg, true);
      world().reloadScene();
      click();
      audio.setPaused(false);
      break;
    case B::Home:
      goHome();
      break;
    case B::Menu: {
      show(LoadingImg, true);
      if (Ads_Manager* ads = Ads_Manager::Instance.get()) ads->ShowInterstitial();
      click();
      const int active = world().activeSceneIndex();
      // Scenes 2 and 3 both lead to scene 1 (2 - 1 and 3 - 2). Leaving any scene but 2 also marks
      // the tutorial key and saves it before the load.
      if (active != 2) {
        store.setInt(keys::tutorial, 1);
        store.save();
        world().loadScene(active - 2);
      } else {
        world().loadScene(active - 1);
      }
      break;
    }
    case B::Resume:
      audio.setPaused(false);
      click();
      resumePlay();
      if (healthPercentage() <= 20) setAlarm(true);
      break;
    case B::ClickOnly:
      click();
      break;
    case B::GunDown:
    case B::GunUp:
      // Press and release share the case: the comparison gives true for GunDown and false for
      // GunUp, so the flag follows the button.
      if (w) w->isMachineGunFire = button == B::GunDown;
      break;
    case B::FastMissileDown:
      fireMissile(Missile::SmartAndFast);
      break;
    case B::FastMissileUp:
    case B::MediumMissileUp:
    case B::SlowMissileUp:
      if (w) w->isMissileFire = false;
      break;
    case B::Start:
      click();
      show(MessagePanel, false);
      CurrentGameState = GameState::GamePlay;
      if (store.getInt(keys::IsTutorial) == 1) {
        show(GamePlayePanel, true);
      } else {
        // Reached by registered name, so no header of the tutorial is needed. An unregistered type
        // leaves tut null, which callNamed answers with false, and the skipped step is logged.
        rw::Component* tut = nullptr;
        if (const rw::TypeInfo* t = rw::Registry::find("GamePlayTutorial"))
          tut = world().findComponent(*t);
        if (!callNamed(tut, "startPanelActivation")) notYet("the tutorial's first panel");
      }
      break;
    case B::Flares:
      flares();
      break;
    case B::CloseRewardedAd:  // close the rewarded-ad panel and resume
      click();
      show(RewardedAdsShowPanel, false);
      resumePlay();
      break;
    case B::RewardedAdNotReady:
      toast("Video Not Ready");
      break;
    case B::OpenSettings:  // open settings
      click();
      // Filled from the store on each opening, with defaults for keys not yet written;
      // CloseSettings writes the positions back.
      if (rw::Slider* s = UpDownSlider.get())
        s->setValue(store.getFloat(keys::udsens, keys::kDefaultUdsens));
      if (rw::Slider* s = LeftRightSlider.get())
        s->setValue(store.getFloat(keys::lrsens, keys::kDefaultLrsens));
      show(SettingPanel, true);
      show(GamePausePanel, false);
      break;
    case B::CloseSettings:  // close settings
      click();
      if (rw::Slider* s = UpDownSlider.get()) store.setFloat(keys::udsens, s->value);
      if (rw::Slider* s = LeftRightSlider.get()) store.setFloat(keys::lrsens, s->value);
      show(SettingPanel, false);
      show(GamePausePanel, true);
      break;
    case B::BombDown:
    case B::BombUp:
      if (w) w->isBombFire = button == B::BombDown;
      break;
    case B::Complete:
      isGameComplete = true;
      break;
    case B::MediumMissileDown:
      fireMissile(Missile::MediumAndMediumSpeed);
      break;
    case B::SlowMissileDown:
      fireMissile(Missile::FatAndSlow);
      break;
    case B::BuyFastMissiles:
    case B::BuySlowMissiles:
      buyMissiles(button == B::BuyFastMissiles);
      break;
    case B::RefillMissiles:
      missileRefill();
      break;
    case B::CloseWatchVideo:
      show(Watch_Video_Panel, false);
      click();
      break;
    case B::WatchVideo:
      click();
      toast("Video Not Ready");
      break;
    case B::EmergencyRepair:
      emergencyRepair();
      break;
    case B::RestoreMissiles:
    case B::RestoreMissilesToo:
      // Free of charge, while missileRefill takes MediumMissilePrice for the same top-up. With a
      // start count of 10, a rack at 4 goes to 10 and one at 12 stays at 12.
      if (w) {  // back up to the start counts; bought missiles above them stay
        w->RocketsFast = std::max(w->RocketsFast, TempFastMissile);
        w->RocketsMedium = std::max(w->RocketsMedium, TempMediumMissile);
        w->RocketsSlow = std::max(w->RocketsSlow, TempSlowMissile);
      }
      break;
    case B::ControlScheme1:
    case B::ControlScheme2:
      controlScheme(button == B::ControlScheme1 ? 1 : 2);
      break;
    case B::RadioToggle:
      if (rw::Toggle* t = WirelessRadioToggle.get()) {
        if (SoundManager* sm = soundManager.get()) sm->ShouldPlayRandomSound = t->isOn;
        // Stored inverted: radio on is 0 and off is 1, so a reader of the key must flip it.
        store.setInt(keys::isradio, t->isOn ? 0 : 1);
      }
      break;
    case B::MusicToggle:
      if (rw::Toggle* t = MusicToggle.get())
        if (SoundManager* sm = soundManager.get()) sm->IsShouldPlayBGMusic = t->isOn;
      break;
    case B::RewardedVideoHome: {
      Ads_Manager* ads = Ads_Manager::Instance.get();
      if (ads && ads->isNivraRewardedAvailable()) {
        ads->ShowNivraRewardedVideoAd();
        goHome();
      } else {
        toast("Video Not Ready");
      }
      break;
    }
    case B::HeightUp:
      show(HeightchangeSliderBtnUp, false);
      show(HeightchangeSliderBtnDown, true);
      break;
    case B::HeightDown:
      show(HeightchangeSliderBtnUp, true);
      show(HeightchangeSliderBtnDown, false);
      break;
    default:
      break;
  }
}

// Leaves for the scene one index below, so 3 loads 2. The hand-off flag goes from 0 to 1 unless
// the scene is 3, and any other value is kept. The time scale returns to 1 before the load because
// the rating dialog may have set it to 0.
void GameManager::goHome() {
  const int active = world().activeSceneIndex();
  if (active != 3 && Handoff::FromGamePlayToHome == 0) Handoff::FromGamePlayToHome = 1;
  show(LoadingImg, true);
  click();
  Handoff::LegacySelectedLevel = Handoff::SelectedLevel + 1;
  world().time().setTimeScale(1);
  world().loadScene(active - 1);
}

// [SECTION] Flares

void GameManager::flares() {
  if (IsFlareLoading) return;
  for (rw::Object* m : world().findAllWithTag("enemymissile")) {
    // A missile goes through its own DestroyMissile where it has one; otherwise the object is
    // destroyed directly. Both helpers accept a null rocket, so a tagged object without
    // EnemyRocket is still removed.
    rw::Component* rocket = componentNamed(*m, "EnemyRocket");
    setNamedField(rocket, "IsGuidedMissile", false);
    if (!callNamed(rocket, "DestroyMissile")) world().destroy(m);
  }
  show(MissileAlertImg, false);
  if (SoundManager* sm = soundManager.get()) sm->PlayMissileAlertSound(0);
  FlareLoadingValue = 0;
  IsFlareLoading = true;
  if (rw::Image* img = FlareLoadingImg.get()) img->setFillAmount(0);
}

// Moves the value a fraction of the way toward 1.5 on each call. Aiming past 1 lets it cross 1
// after about 5.5 seconds, since 1.5 * (1 - e^(-0.2 * 5.5)) is about 1; aimed at 1 it would creep
// ever slower and the recharge might not end. The clamp keeps a very long frame from overshooting
// 1.5. The caller has to check IsFlareLoading, as this method does not.
void GameManager::flareRecharge() {
  const float t = std::clamp(time().deltaTime() * 0.2f, 0.f, 1.f);
  FlareLoadingValue += (1.5f - FlareLoadingValue) * t;
  if (rw::Image* img = FlareLoadingImg.get()) img->setFillAmount(FlareLoadingValue);
  if (FlareLoadingValue >= 1) IsFlareLoading = false;
}

// [SECTION] Control schemes: 1 the forward and backward buttons, 2 the joystick.

void GameManager::controlScheme(int scheme) {
  // The choice is kept in three places that must agree: this controller, Handoff and the stored
  // preference.
  ControlIndex = scheme;
  Handoff::ControlIndex = scheme;
  rw::prefs().setInt(keys::control, scheme);
  const rw::Weak<rw::Object>* buttons[2] = {&Scheme1Btn, &Scheme2Btn};
  for (int i = 0; i < 2; ++i) {
    rw::Object* b = buttons[i]->get();
    if (!b) continue;
    const bool on = scheme == i + 1;
    if (auto* img = b->getComponent<rw::Image>())
      img->color = on ? rw::Color{0.18f, 0.49f, 0.2f, 1} : rw::Color{0.18f, 0.3f, 0.42f, 1};
    if (auto* t = b->getComponentInChildren<rw::Text>(true))
      t->text = std::string(i == 0 ? "BUTTONS" : "JOYSTICK") + (on ? " - ON" : "");
  }
  if (scheme == 1) {
    show(Joystick, false);
    if (rw::Component* joy = componentNamed(object(), "CustomJoyStick")) joy->setEnabled(false);
    // Scheme 2 hid them; switching back must bring them back or the player cannot fly.
    show(forwardBtnObj, true);
    show(BackWardBtnObj, true);
    // The child index runs opposite to the scheme number: scheme 1 shows child 1 and scheme 2
    // shows child 0.
    showChild(ControlsParent, 0, false);
    showChild(ControlsParent, 1, true);
  } else {
    show(forwardBtnObj, false);
    show(BackWardBtnObj, false);
    show(Joystick, true);
    // Scheme 1 disabled the stick; without this the joystick scheme could never steer.
    if (rw::Component* joy = componentNamed(object(), "CustomJoyStick")) joy->setEnabled(true);
    showChild(ControlsParent, 0, true);
    showChild(ControlsParent, 1, false);
  }
}

// [SECTION] Other operations

void GameManager::CallWaveText(const std::string& text) {
  rw::Object* o = WaveTextObj.get();
  if (!o) return;
  if (rw::Text* t = o->getComponentInChildren<rw::Text>(true)) t->text = text;
  o->setActive(true);
  // The timer holds a weak reference, because the banner may be destroyed within the two seconds.
  rw::Weak<rw::Object> banner = WaveTextObj;
  after(2, [banner] { show(banner, false); });
}

void GameManager::AddObjectToList(rw::Object* unit) {
  rw::Object* tmpl = DirArrowTemplate.get();
  if (!tmpl || !unit) return;
  rw::Object* arrow = world().instantiate(*tmpl, transform().position(), rw::Quat(1, 0, 0, 0));
  arrow->transform().setLocalScale(rw::Vec3(1));
  rw::Component* look = componentNamed(*arrow, "LookAtEnemyArrow");
  // The unit is given twice: its path as the value to read, and the object itself, to which the
  // helper resolves any path. Units sharing a path are therefore not confused.
  if (!setNamedField(look, "TargetObject", unit->path(), unit))
    notYet("the off-screen arrow's target");
}

// Despite its name, this hides just the play panel.
void GameManager::disableAllObjecs() { show(GamePlayePanel, false); }

void GameManager::UnlockAchievement(const std::string& id) { achievements::UnlockAchievement(id); }
