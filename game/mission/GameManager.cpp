#include "game/mission/GameManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <limits>
#include <set>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Device.h"
#include "engine/core/Globals.h"
#include "engine/core/Log.h"
#include "engine/physics/Rigidbody.h"
#include "engine/services/Services.h"
#include "engine/store/Prefs.h"
#include "engine/ui/Animator.h"
#include "game/audio/SoundManager.h"
#include "game/audio/SoundSettings.h"
#include "game/frontend/Handoff.h"
#include "game/frontend/ProfileKeys.h"
#include "game/mission/ValuesSettingScript.h"
#include "game/player/HeliWeapons.h"
#include "game/player/HelicopterController.h"
#include "game/services/Achievements.h"
#include "game/services/Ads_Manager.h"
#include "game/services/GameAnalytics.h"
#include "game/services/ShowToast.h"

namespace {

using GameState = GameManager::GameState;

// The game's page in the app store when the build's service settings name none
// ("/store/gamePage" in content/services.json).
constexpr const char* kDefaultStorePage = "https://store.example/apps/rotorwing";

// The mission the automation read-outs report on.
rw::Weak<GameManager> automated;

const bool registered = [] {
  rw::ProcessValues::add("GameManager.ads_num", &GameManager::ads_num);
  return true;
}();

// A step that another part of the game fills in later: logged once per process.
void notYet(const char* what) {
  static std::set<std::string> seen;
  if (seen.insert(what).second) rw::log::info("mission: skipped {} (not built yet)", what);
}

void show(const rw::Weak<rw::Object>& o, bool on) {
  if (rw::Object* p = o.get()) p->setActive(on);
}
bool shown(const rw::Weak<rw::Object>& o) { return o && o->activeSelf(); }
void setText(const rw::Weak<rw::Text>& t, const std::string& s) {
  if (rw::Text* p = t.get()) p->text = s;
}
void showChild(const rw::Weak<rw::Object>& parent, size_t index, bool on) {
  if (rw::Object* p = parent.get())
    if (rw::Object* c = p->child(index)) c->setActive(on);
}

// Components of later parts of the game, reached by their described names so this controller
// works with them as soon as they exist.
rw::Component* componentNamed(rw::Object& o, const char* type) {
  const rw::TypeInfo* t = rw::Registry::find(type);
  return t ? o.getComponent(*t) : nullptr;
}
bool callNamed(rw::Component* c, const char* method) {
  const rw::MethodInfo* m = c ? c->type().method(method) : nullptr;
  if (!m || m->arg != rw::MethodInfo::Arg::None) return false;
  m->call(c, nullptr);
  return true;
}

// Sets a described field from a value; an object reference resolves to `ref`.
class DirectContext : public rw::ReadContext {
 public:
  explicit DirectContext(rw::Object* ref) : ref_(ref) {}
  rw::Object* resolve(const std::string&) override { return ref_; }
  [[noreturn]] void fail(const std::string& message) override { throw std::runtime_error(message); }

 private:
  rw::Object* ref_;
};
bool setNamedField(rw::Component* c, const char* field, const rw::Json& value,
                   rw::Object* ref = nullptr) {
  const rw::FieldInfo* f = c ? c->type().field(field) : nullptr;
  if (!f) return false;
  DirectContext ctx(ref);
  try {
    f->read(c, value, ctx);
  } catch (const std::exception& e) {
    rw::log::warn("mission: {}.{}: {}", c->type().name, field, e.what());
    return false;
  }
  return true;
}

}  // namespace

int GameManager::chosenHeli() const {
  const int n = static_cast<int>(Helis.size());
  const int h = Handoff::currentSelectedheli;
  if (n == 0) return h;
  if (h < 0 || h >= n) {
    static std::set<int> warned;
    const int nearest = h < 0 ? 0 : n - 1;
    if (warned.insert(h).second)
      rw::log::warn("mission: helicopter {} is not in this scene (0 to {}); using {}", h, n - 1,
                    nearest);
    return nearest;
  }
  return h;
}

float GameManager::healthPercentage() const {
  ValuesSettingScript* v = valuesSettingScript.get();
  return v ? v->GetHealthPercentage() : 100.f;
}

// [SECTION] Creation

void GameManager::onCreate() {
  if (Handoff::ControlIndex == 0) Handoff::ControlIndex = ControlIndex;
  ControlIndex = Handoff::ControlIndex;

  if (Handoff::SelectedLevel == 0) Handoff::currentSelectedheli = CurrentHeli;

  valuesSettingScript = getComponent<ValuesSettingScript>();
  soundManager = world().findObjectOfType<SoundManager>();
  CurrentLvl = Handoff::SelectedLevel;

  auto& store = rw::prefs();
  if (store.getInt(keys::IsTutorial) != 0) {
    show(TutorialObject, false);
    const int i = Handoff::SelectedLevel - 1;
    if (i >= 0 && i < static_cast<int>(levels.size()))
      show(levels[i], true);
    else if (Handoff::SelectedLevel != 0)
      rw::log::warn("mission: level {} has no level object (levels 1 to {})",
                    Handoff::SelectedLevel, levels.size());
  } else {
    show(TutorialObject, true);
    DirArrowTemplate = nullptr;
  }
  if (CurrentLvl == 1) DirArrowTemplate = nullptr;

  const int heli = chosenHeli();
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
  TargetsCounter = static_cast<int>(world().findAllWithTag("target").size());
  show(Environment, true);

  invoke("DestroyInactiveLevels", 0.7f);

  SoundManager* sm = soundManager.get();
  const bool radioOff = !radioChatterOn();
  if (sm) sm->ShouldPlayRandomSound = !radioOff;
  if (rw::Toggle* t = WirelessRadioToggle.get()) t->setIsOnWithoutNotify(!radioOff);

  automated = this;
  rw::Automation::provide("state", [] {
    GameManager* gm = automated.get();
    return gm ? rw::Json(static_cast<int>(gm->CurrentGameState)) : rw::Json();
  });
  rw::Automation::provide("result", [] {
    GameManager* gm = automated.get();
    if (!gm) return rw::Json();
    if (gm->CurrentGameState == GameState::GameComplete) return rw::Json("complete");
    if (gm->CurrentGameState == GameState::GameFail) return rw::Json("fail");
    return rw::Json("none");
  });
}

void GameManager::onDestroy() {
  if (automated.get() == this || !automated) {
    automated = nullptr;
    rw::Automation::provide("state", [] { return rw::Json(); });
    rw::Automation::provide("result", [] { return rw::Json(); });
  }
}

void GameManager::DestroyInactiveLevels() {
  for (size_t i = 0; i < levels.size(); ++i)
    if (static_cast<int>(i) + 1 != Handoff::SelectedLevel) show(levels[i], false);
}

// [SECTION] First enabled

void GameManager::onStart() {
  auto& store = rw::prefs();
  if (rw::Light* sun = sceneSunSource.get(); sun && rw::Device::systemMemorySize() < 2048)
    sun->shadows = rw::LightShadows::None;

  if (!store.hasKey(keys::level3rating)) store.setInt(keys::level3rating, 1);

  gameOvermsgNum = store.getInt(keys::GameOverMsg);
  if (rw::Object* p = MyPlayer.get()) heliController = p->getComponent<HelicopterController>();

  if (Ads_Manager* ads = Ads_Manager::Instance.get()) ads->HideLargeZorpaBanner();
  if (store.hasKey(keys::DoNotShowAds))
    for (auto& b : RemoveAdsBtns) show(b, false);

  ControlIndex = 1;
  OnBtnClick(31);

  const int heli = chosenHeli();
  heliWeapons = nullptr;
  if (heli >= 0 && heli < static_cast<int>(heliweapon.size())) heliWeapons = heliweapon[heli];
  if (!heliWeapons) rw::log::warn("mission: helicopter {} has no weapon set", heli);

  countAllies();

  rw::Device::setSleepTimeout(30);
  world().time().setTimeScale(1);

  CurrentGameState = GameState::GameStarting;
  show(MessagePanel, true);
  for (auto* o :
       {&GamePlayePanel, &GamePausePanel, &GameFailPanel, &GameCompletePanel, &MissileAlertImg,
        &LoadingImg, &RewardedAdsShowPanel, &SettingPanel, &Watch_Video_Panel, &BuyMissileArrow,
        &RepairArrow, &WaveTextObj, &HeightchangeSliderBtnDown})
    show(*o, false);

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
  if (w) {
    TempFastMissile = w->RocketsFast;
    TempMediumMissile = w->RocketsMedium;
    TempSlowMissile = w->RocketsSlow;
  }
}

// [SECTION] Per frame

void GameManager::onUpdate() {
  if (CurrentGameState == GameState::GamePlay) {
    if (!valuesSettingScript) valuesSettingScript = getComponent<ValuesSettingScript>();
    ValuesSettingScript* v = valuesSettingScript.get();
    const float health = v ? v->GetPlayerHealth() : 1.f;
    if (rw::Slider* s = playerHealthSlider.get()) s->setValueWithoutNotify(health);
    if (health <= 0) isGameOver = true;

    objectiveRefresh();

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

  if (isGameOver && CurrentGameState == GameState::GamePlay) failTransition();
  if (IsGamePause && CurrentGameState == GameState::GamePlay) {
    CurrentGameState = GameState::GamePause;
    setAlarm(false);
    show(GamePausePanel, true);
    showPauseTexts();
    world().time().setTimeScale(0);
    show(GamePlayePanel, false);
    if (ControlIndex == 2) {
      showChild(ControlsParent, 0, true);
      showChild(ControlsParent, 1, false);
    } else if (ControlIndex == 1) {
      showChild(ControlsParent, 0, false);
      showChild(ControlsParent, 1, true);
    }
  }
  if (isGameComplete) completeTransition();
}

void GameManager::toggleAnimation() {
  if (rw::Text* t = destroyRewardTxt.get())
    if (auto* anim = t->getComponent<rw::Animator>()) anim->setInteger("state", 0);
}

void GameManager::refreshAmmoTexts() {
  HeliWeapons* w = heliWeapons.get();
  if (!w) return;
  setText(CurrentBulletsTxt, std::to_string(w->Bullets));
  setText(RemainingFastMissilesTxt, std::to_string(w->RocketsFast));
  setText(RemainingMediumMissilesTxt, std::to_string(w->RocketsMedium));
  setText(RemainingSlowMissilesTxt, std::to_string(w->RocketsSlow));
  setText(RemainingBombsTxt, std::to_string(w->TotalBombs));
}

void GameManager::showPauseTexts() {
  auto& store = rw::prefs();
  setText(TotalGoldGamePauseTxt, std::to_string(store.getInt(keys::gold)));
  setText(TotalDollorGamePauseTxt, std::to_string(store.getInt(keys::dollor)));
}

// [SECTION] After frame

void GameManager::onLateUpdate() {
  if (CurrentGameState != GameState::GamePlay) return;
  if (healthPercentage() < 50) {
    if (RepairArrow && !RepairArrow->activeSelf()) show(RepairArrow, true);
  } else if (shown(RepairArrow)) {
    show(RepairArrow, false);
  }
  if (SoundManager* sm = soundManager.get())
    sm->object().setActive(!shown(GameFailPanel) && !shown(GameCompletePanel));
}

// [SECTION] Application pause. Going to the background and coming back are handled alike.

void GameManager::onApplicationPause(bool) {
  if (CurrentGameState != GameState::GamePlay) return;
  CurrentGameState = GameState::GamePause;
  IsGamePause = true;
  setAlarm(false);
  show(GamePausePanel, true);
  showPauseTexts();
  world().time().setTimeScale(0);
  show(GamePlayePanel, false);
}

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
  if (BtnNumber < 1 || BtnNumber > 38) return;
  auto& store = rw::prefs();
  auto& audio = world().system<rw::AudioSystem>();
  HeliWeapons* w = heliWeapons.get();
  using Missile = HeliWeapons::StingMissileType;
  auto fireMissile = [&](Missile kind) {
    if (!w) return;
    w->MissileType = kind;
    w->isMissileFire = true;
  };

  switch (BtnNumber) {
    case 1:  // pause
      IsGamePause = true;
      click();
      audio.setPaused(true);
      adsAlternation();
      break;
    case 2:  // restart
      show(LoadingImg, true);
      world().reloadScene();
      click();
      audio.setPaused(false);
      break;
    case 3:
      goHome();
      break;
    case 4: {  // menu
      show(LoadingImg, true);
      if (Ads_Manager* ads = Ads_Manager::Instance.get()) ads->ShowInterstitial();
      click();
      const int active = world().activeSceneIndex();
      if (active != 2) {
        store.setInt(keys::tutorial, 1);
        store.save();
        world().loadScene(active - 2);
      } else {
        world().loadScene(active - 1);
      }
      break;
    }
    case 5:  // resume
      audio.setPaused(false);
      click();
      world().time().setTimeScale(1);
      CurrentGameState = GameState::GamePlay;
      IsGamePause = false;
      show(GamePlayePanel, true);
      show(GamePausePanel, false);
      if (healthPercentage() <= 20) setAlarm(true);
      break;
    case 6:
      click();
      break;
    case 7:
    case 8:
      if (w) w->isMachineGunFire = BtnNumber == 7;
      break;
    case 9:
      fireMissile(Missile::SmartAndFast);
      break;
    case 10:
    case 21:
    case 23:
      if (w) w->isMissileFire = false;
      break;
    case 11:  // start the mission
      click();
      show(MessagePanel, false);
      CurrentGameState = GameState::GamePlay;
      if (store.getInt(keys::IsTutorial) == 1) {
        show(GamePlayePanel, true);
      } else {
        rw::Component* tut = nullptr;
        if (const rw::TypeInfo* t = rw::Registry::find("GamePlayTutorial"))
          tut = world().findComponent(*t);
        if (!callNamed(tut, "startPanelActivation")) notYet("the tutorial's first panel");
      }
      break;
    case 12:
      flares();
      break;
    case 13:  // close the rewarded-ad panel and resume
      click();
      world().time().setTimeScale(1);
      IsGamePause = false;
      show(GamePausePanel, false);
      show(RewardedAdsShowPanel, false);
      CurrentGameState = GameState::GamePlay;
      // Without it the player would be left with no controls.
      show(GamePlayePanel, true);
      break;
    case 14:
      toast("Video Not Ready");
      break;
    case 15:  // open settings
      click();
      if (rw::Slider* s = UpDownSlider.get())
        s->setValue(store.getFloat(keys::udsens, keys::kDefaultUdsens));
      if (rw::Slider* s = LeftRightSlider.get())
        s->setValue(store.getFloat(keys::lrsens, keys::kDefaultLrsens));
      show(SettingPanel, true);
      show(GamePausePanel, false);
      break;
    case 16:  // close settings
      click();
      if (rw::Slider* s = UpDownSlider.get()) store.setFloat(keys::udsens, s->value);
      if (rw::Slider* s = LeftRightSlider.get()) store.setFloat(keys::lrsens, s->value);
      show(SettingPanel, false);
      show(GamePausePanel, true);
      break;
    case 17:
    case 18:
      if (w) w->isBombFire = BtnNumber == 17;
      break;
    case 19:
      isGameComplete = true;
      break;
    case 20:
      fireMissile(Missile::MediumAndMediumSpeed);
      break;
    case 22:
      fireMissile(Missile::FatAndSlow);
      break;
    case 24:
    case 26:
      buyMissiles(BtnNumber);
      break;
    case 25:
      missileRefill();
      break;
    case 27:
      show(Watch_Video_Panel, false);
      click();
      break;
    case 28:
      click();
      toast("Video Not Ready");
      break;
    case 29:
      emergencyRepair();
      break;
    case 30:
    case 36:
      if (w) {
        w->RocketsFast = TempFastMissile;
        w->RocketsMedium = TempMediumMissile;
        w->RocketsSlow = TempSlowMissile;
      }
      break;
    case 31:
    case 32:
      controlScheme(BtnNumber == 31 ? 1 : 2);
      break;
    case 33:
      if (rw::Toggle* t = WirelessRadioToggle.get()) {
        if (SoundManager* sm = soundManager.get()) sm->ShouldPlayRandomSound = t->isOn;
        store.setInt(keys::isradio, t->isOn ? 0 : 1);
      }
      break;
    case 34:
      if (rw::Toggle* t = MusicToggle.get())
        if (SoundManager* sm = soundManager.get()) sm->IsShouldPlayBGMusic = t->isOn;
      break;
    case 35: {
      Ads_Manager* ads = Ads_Manager::Instance.get();
      if (ads && ads->isNivraRewardedAvailable()) {
        ads->ShowNivraRewardedVideoAd();
        goHome();
      } else {
        toast("Video Not Ready");
      }
      break;
    }
    case 37:
      show(HeightchangeSliderBtnUp, false);
      show(HeightchangeSliderBtnDown, true);
      break;
    case 38:
      show(HeightchangeSliderBtnUp, true);
      show(HeightchangeSliderBtnDown, false);
      break;
    default:
      break;
  }
}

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

void GameManager::flareRecharge() {
  const float t = std::clamp(time().deltaTime() * 0.2f, 0.f, 1.f);
  FlareLoadingValue += (1.5f - FlareLoadingValue) * t;
  if (rw::Image* img = FlareLoadingImg.get()) img->setFillAmount(FlareLoadingValue);
  if (FlareLoadingValue >= 1) IsFlareLoading = false;
}

// [SECTION] Shop and repair. Cash is the "dollor" key.

void GameManager::notEnoughCash() {
  show(GamePlayePanel, false);
  show(Watch_Video_Panel, true);
  IsGamePause = true;
}

void GameManager::buyMissiles(int BtnNumber) {
  click();
  auto& store = rw::prefs();
  const int price = BtnNumber == 24 ? FastMissileprice : SlowMissilePrice;
  const int cash = store.getInt(keys::dollor);
  HeliWeapons* w = heliWeapons.get();
  if (cash >= price && w) {
    (BtnNumber == 24 ? w->RocketsFast : w->RocketsSlow) += 2;
    store.setInt(keys::dollor, cash - price);
  } else if (cash < price) {
    notEnoughCash();
  }
}

void GameManager::missileRefill() {
  click();
  auto& store = rw::prefs();
  const int cash = store.getInt(keys::dollor);
  HeliWeapons* w = heliWeapons.get();
  if (cash >= MediumMissilePrice && w) {
    w->RocketsFast = TempFastMissile;
    w->RocketsMedium = TempMediumMissile;
    w->RocketsSlow = TempSlowMissile;
    store.setInt(keys::dollor, cash - MediumMissilePrice);
  } else if (cash < MediumMissilePrice) {
    notEnoughCash();
  }
  show(BuyMissileArrow, false);
}

void GameManager::emergencyRepair() {
  click();
  auto& store = rw::prefs();
  ValuesSettingScript* v = valuesSettingScript.get();
  if (v && store.getInt(keys::repair) > 0 && v->GetHealthPercentage() < 50) {
    v->PlayerEmergencyHealthRepair();
    setText(EmergencyRepairTxt, std::to_string(store.getInt(keys::repair)));
  }
  show(RepairArrow, false);
}

// [SECTION] Control schemes: 1 the forward and backward buttons, 2 the joystick.

void GameManager::controlScheme(int scheme) {
  ControlIndex = scheme;
  Handoff::ControlIndex = scheme;
  rw::prefs().setInt(keys::control, scheme);
  if (scheme == 1) {
    show(Joystick, false);
    if (rw::Component* joy = componentNamed(object(), "CustomJoyStick")) joy->setEnabled(false);
    // Scheme 2 hid them; switching back must bring them back or the player cannot fly.
    show(forwardBtnObj, true);
    show(BackWardBtnObj, true);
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

// [SECTION] Adverts: video and interstitial in turn, each followed by the large banner.

void GameManager::adsAlternation() {
  Ads_Manager* ads = Ads_Manager::Instance.get();
  if (!ads) {
    rw::log::warn("mission: no Ads_Manager; advert {} skipped", ads_num);
    return;
  }
  if (ads_num == 1) {
    ads->ShowNivraVideoAd();
    ads_num = 2;
  } else if (ads_num == 2) {
    ads->ShowInterstitial();
    ads_num = 1;
  }
  ads->ShowLargeZorpaBanner();
}

// [SECTION] Other operations

void GameManager::CallWaveText(const std::string& text) {
  rw::Object* o = WaveTextObj.get();
  if (!o) return;
  if (rw::Text* t = o->getComponentInChildren<rw::Text>(true)) t->text = text;
  o->setActive(true);
  rw::Weak<rw::Object> banner = WaveTextObj;
  after(2, [banner] { show(banner, false); });
}

void GameManager::AddObjectToList(rw::Object* unit) {
  rw::Object* tmpl = DirArrowTemplate.get();
  if (!tmpl || !unit) return;
  rw::Object* arrow = world().instantiate(*tmpl, transform().position(), rw::Quat(1, 0, 0, 0));
  arrow->transform().setLocalScale(rw::Vec3(1));
  rw::Component* look = componentNamed(*arrow, "LookAtEnemyArrow");
  if (!setNamedField(look, "target", unit->path(), unit)) notYet("the off-screen arrow's target");
}

void GameManager::disableAllObjecs() { show(GamePlayePanel, false); }

void GameManager::UnlockAchievement(const std::string& id) { achievements::UnlockAchievement(id); }

// [SECTION] Objectives

namespace {

// Enemy helicopters to destroy, levels 1 to 21.
constexpr int kEnemyHelis[] = {4, 4,  6, 6,  4,  14, 7, 6,  6,  5, 25,
                               9, 15, 9, 10, 10, 11, 4, 12, 15, 16};

// The ten target-line text fields, slot 0 to 9.
rw::Weak<rw::Text> GameManager::*const kLineFields[10] = {
    &GameManager::AlliesTxt,    &GameManager::checkpostsTxt,
    &GameManager::TanksTxt,     &GameManager::enemiesTxt,
    &GameManager::EnemyHeliTxt, &GameManager::warshipsTxt,
    &GameManager::AntinasTxt,   &GameManager::TrucksTxt,
    &GameManager::TurretsTxt,   &GameManager::RemainingCheckPointsTxt};

// Child 0 of child `slot` of the target-line holder: where a line's text lives.
rw::Text* holderText(const rw::Weak<rw::Object>& holder, int slot) {
  rw::Object* h = holder.get();
  rw::Object* line = h ? h->child(static_cast<size_t>(slot)) : nullptr;
  rw::Object* text = line ? line->child(0) : nullptr;
  return text ? text->getComponent<rw::Text>() : nullptr;
}

void setIfChanged(rw::Text* t, std::string s) {
  if (t && t->text != s) t->text = std::move(s);
}

std::string ratio(int done, int required) {
  return std::to_string(done) + "/" + std::to_string(required);
}

}  // namespace

int GameManager::enemyHelisForLevel(int level) {
  constexpr int n = static_cast<int>(std::size(kEnemyHelis));
  return level >= 1 && level <= n ? kEnemyHelis[level - 1] : 0;
}

void GameManager::countAllies() {
  if (ValuesSettingScript* v = valuesSettingScript.get())
    TotalAllies = GrandTotalAllies = v->getNumberOfAllies();
}

rw::Text* GameManager::lineText(int slot) const {
  return slot >= 0 && slot < 10 ? (this->*kLineFields[slot]).get() : nullptr;
}

void GameManager::appendTargetLine(const std::string& label, int kind) {
  const size_t i = static_cast<size_t>(IndexToActivateTxt);
  if (i >= TargetName.size()) TargetName.resize(i + 1);
  if (i >= IndexToDisplayTxt.size()) IndexToDisplayTxt.resize(i + 1);
  TargetName[i] = label;
  IndexToDisplayTxt[i] = kind;
  ++IndexToActivateTxt;
}

void GameManager::objectiveSetup() {
  totalTanks = totalCheckPosts = TotalEnemis = TotalWarships = TotalAntinas = TotalTrucks =
      TotalTurrets = 0;
  TotalEnemiesHeli = enemyHelisForLevel(Handoff::SelectedLevel);

  for (int slot = 0; slot < 10; ++slot) {
    rw::Weak<rw::Text>& f = this->*kLineFields[slot];
    if (!f) f = holderText(TargetTextsActObj, slot);
  }

  TargetName.assign(15, {});
  IndexToDisplayTxt.assign(15, 0);
  IndexToActivateTxt = 0;
  if (TotalAllies > 0) {
    if (rw::Text* t = holderText(TargetTextsActObj, IndexToActivateTxt))
      t->color = rw::Color{0, 1, 0, 1};
    appendTargetLine("Allies", 0);
  }
  if (totalCheckPosts > 0) appendTargetLine("Watch Tower", 1);
  if (totalTanks > 0) appendTargetLine("Tanks", 2);
  if (TotalEnemis > 0) appendTargetLine(customEnemyname, 3);
  if (TotalEnemiesHeli > 0) appendTargetLine("Chopers", 4);
  if (TotalWarships > 0) appendTargetLine("Warships", 9);
  if (TotalAntinas > 0) appendTargetLine("Antennas", 5);
  if (TotalTrucks > 0) appendTargetLine("Trucks", 6);
  if (TotalTurrets > 0) appendTargetLine("Turrets", 7);
  if (RequiredSupples > 0) appendTargetLine("Mission Plan", 8);

  if (rw::Object* holder = TargetTextsActObj.get())
    for (size_t i = 0; i < holder->childCount(); ++i)
      holder->child(i)->setActive(static_cast<int>(i) < IndexToActivateTxt);

  show(RemainingChkPts, false);
  ShouldSupplies = RequiredSupples >= 1;
}

std::string GameManager::kindText(int kind) const {
  const ValuesSettingScript* v = valuesSettingScript.get();
  auto tally = [v](int ValuesSettingScript::*f) { return v ? v->*f : 0; };
  switch (kind) {
    case 0:
      return ratio(TotalAllies, GrandTotalAllies);
    case 1:
      return ratio(tally(&ValuesSettingScript::checkposts), totalCheckPosts);
    case 2:
      return ratio(tally(&ValuesSettingScript::tanks), totalTanks);
    case 3:
      return ratio(tally(&ValuesSettingScript::enemies), TotalEnemis);
    case 4:
      return ratio(tally(&ValuesSettingScript::enemyHeli), TotalEnemiesHeli);
    case 5:
      return ratio(tally(&ValuesSettingScript::Antinas), TotalAntinas);
    case 6:
      return ratio(tally(&ValuesSettingScript::Trucks), TotalTrucks);
    case 7:
      return ratio(tally(&ValuesSettingScript::Turrets), TotalTurrets);
    case 8:
      return RequiredSupplesString;
    case 9:
      return ratio(tally(&ValuesSettingScript::warships), TotalWarships);
    default:
      return {};
  }
}

// Slot 0 carries the fixed prefix whatever its kind; the others their own label.
void GameManager::objectiveRefresh() {
  for (int slot = 0; slot < 10; ++slot) {
    rw::Text* t = lineText(slot);
    if (!t) continue;
    const size_t i = static_cast<size_t>(slot);
    const int kind = i < IndexToDisplayTxt.size() ? IndexToDisplayTxt[i] : 0;
    const std::string label =
        slot == 0 ? "Enemies: " : (i < TargetName.size() ? TargetName[i] : "") + ": ";
    setIfChanged(t, label + kindText(kind));
  }
}

void GameManager::supplyTextRefresh() {
  if (ShouldSupplies) RequiredSupplesString = std::to_string(RequiredSupples);
  setIfChanged(lineText(9), RequiredSupplesString);
}

void GameManager::completionTest() {
  const ValuesSettingScript* v = valuesSettingScript.get();
  if (!v) return;
  const bool met = v->tanks >= totalTanks && v->enemies >= TotalEnemis &&
                   v->checkposts >= totalCheckPosts && v->warships >= TotalWarships &&
                   v->enemyHeli >= TotalEnemiesHeli && TargetsCounter < 1 && RequiredSupples < 1 &&
                   v->Antinas >= TotalAntinas && v->Trucks >= TotalTrucks &&
                   v->Turrets >= TotalTurrets && MinimumAlliesReachTarget <= 0;
  if (!met) return;
  // One message sequence per frame until the first one has raised the flag: the later ones
  // would only repeat it, and while the rate dialog holds play they would pile up.
  if (!isGameComplete) startSequence(endMessage());
  // A stored index outside 0..3 (4 after the last message, or a damaged store) starts over.
  if (gameOvermsgNum >= 4 || gameOvermsgNum < 0) {
    gameOvermsgNum = 0;
    rw::prefs().setInt(keys::GameOverMsg, 0);
  }
  show(GameoverMsgPanel, true);
  const size_t i = static_cast<size_t>(gameOvermsgNum);
  setText(GameOverMsgTxt, i < GameOverMsg.size() ? GameOverMsg[i] : std::string());
}

rw::Sequence GameManager::endMessage() {
  co_await rw::seconds(2);
  show(GameoverMsgPanel, false);
  rw::prefs().setInt(keys::GameOverMsg, gameOvermsgNum + 1);
  isGameComplete = true;
}

// [SECTION] Mission end

namespace {

std::string dollars(long long amount) { return std::to_string(amount) + " $"; }

// Toward zero, held inside the range of the text.
long long truncated(double v) {
  if (!(v == v)) return 0;
  constexpr double kMax = 9.0e18;
  return static_cast<long long>(std::clamp(v, -kMax, kMax));
}

// The first component of a described type in an object's tree, or null.
rw::Component* componentInTree(rw::Object* root, const char* type) {
  const rw::TypeInfo* t = rw::Registry::find(type);
  if (!root || !t) return nullptr;
  rw::Component* found = nullptr;
  rw::visitTree(*root, [&](rw::Object& o) {
    if (!found) found = o.getComponent(*t);
  });
  return found;
}

}  // namespace

int GameManager::settleCash(long long cash, long long income, double cost) {
  const double s = static_cast<double>(cash + income) - cost;
  if (!(s > 0)) return 0;
  if (s >= static_cast<double>(std::numeric_limits<int>::max()))
    return std::numeric_limits<int>::max();
  return static_cast<int>(s);
}

std::string GameManager::generalNumber(double value) {
  char buf[64];
  if (std::fabs(value) < 1e7) {
    std::snprintf(buf, sizeof buf, "%.7g", value);
    return buf;
  }
  // Large amounts in plain decimal: the exponent form is no way to show money.
  std::snprintf(buf, sizeof buf, "%.2f", value);
  std::string s = buf;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

void GameManager::failTransition() {
  CurrentGameState = GameState::GameFail;
  show(GamePlayePanel, false);
  setAlarm(false);
  // A finished mission brought back into play (button 5) and failed again pays nothing more.
  if (endSettled_) return;
  endSettled_ = true;

  ValuesSettingScript* v = valuesSettingScript.get();
  endDestroyReward_ = v ? v->getDestroyReward() : 0;
  endAmmoCost_ = v ? v->GetTotalAmmoCost() : 0.f;
  endReward_ = static_cast<double>(endDestroyReward_) - static_cast<double>(endAmmoCost_);
  GameFailLevelReward = static_cast<float>(endReward_);

  auto& store = rw::prefs();
  store.setInt(keys::dollor,
               settleCash(store.getInt(keys::dollor), endDestroyReward_, endAmmoCost_));
  store.save();

  if (GameAnalytics* a = GameAnalytics::instance.get()) a->LevelFailedEvent(Handoff::SelectedLevel);
  invoke("GameOverMethod", 2);
}

void GameManager::makePlayerKinematic() {
  if (rw::Object* p = MyPlayer.get())
    if (auto* rb = p->getComponent<rw::Rigidbody>()) rb->isKinematic = true;
}

void GameManager::GameOverMethod() {
  makePlayerKinematic();
  auto& store = rw::prefs();
  setText(DestroyRewardGameOverTxt, "+" + dollars(endDestroyReward_));
  setText(AmmoCostGameOvrTxt, "-" + dollars(truncated(endAmmoCost_)));
  setText(TotalDollorGameOvrTxt, std::to_string(store.getInt(keys::dollor)));
  setText(TotalGoldGameOvrTxt, std::to_string(store.getInt(keys::gold)));
  setText(TotalLevelRewardFailTxt, dollars(truncated(endReward_)));
  setText(TotalRewardGameCompleteTxt, generalNumber(endReward_) + " $");
  show(GameFailPanel, true);
  world().system<rw::AudioSystem>().setPaused(true);
  adsAlternation();
}

void GameManager::completeTransition() {
  auto& store = rw::prefs();
  if (CurrentLvl == 3 && store.getInt(keys::level3rating) == 1) {
    show(GamePlayePanel, false);
    show(Joystick, false);
    if (rw::Component* reticle = componentInTree(MyPlayer.get(), "Crosshair"))
      reticle->setEnabled(false);
    starRating(1);
    // Nothing may overturn the completed mission while the player reads the dialog.
    freezeForRating(true);
    return;
  }
  if (CurrentGameState != GameState::GamePlay) return;
  CurrentGameState = GameState::GameComplete;
  setAlarm(false);
  if (world().activeSceneIndex() == 3) return;  // the tutorial scene: the state only
  if (endSettled_) return;
  endSettled_ = true;

  if (store.getInt(keys::IsTutorial) == 0) {
    store.setInt(keys::unlockLevels, store.getInt(keys::unlockLevels));
  } else if (store.getInt(keys::unlockLevels) == Handoff::SelectedLevel) {
    store.setInt(keys::unlockLevels, Handoff::SelectedLevel + 1);
  }
  show(GamePlayePanel, false);

  ValuesSettingScript* v = valuesSettingScript.get();
  endLevelReward_ = Handoff::LevelReward;
  endDestroyReward_ = v ? v->getDestroyReward() : 0;
  endAmmoCost_ = v ? v->GetTotalAmmoCost() : 0.f;
  const long long income = static_cast<long long>(endLevelReward_) + endDestroyReward_;
  endReward_ = static_cast<double>(income) - static_cast<double>(endAmmoCost_);
  GameCompleteLevelReward = static_cast<float>(endReward_);
  store.setInt(keys::dollor, settleCash(store.getInt(keys::dollor), income, endAmmoCost_));
  store.save();

  if (GameAnalytics* a = GameAnalytics::instance.get())
    a->LevelCompleteEvent(Handoff::SelectedLevel);
  if (SoundManager* sm = soundManager.get())
    if (rw::AudioSource* jingle = sm->levelCompleted.get()) {
      // The panel pauses all audio 0.1 s from now; the jingle is meant to play over it.
      jingle->ignoreListenerPause = true;
      jingle->play();
    }
  invoke("GameCompletemethod", 0.1f);
}

void GameManager::GameCompletemethod() {
  makePlayerKinematic();
  setText(RewardGoldTxt, "+" + dollars(endLevelReward_));
  setText(DestroyRewardTxtLevComp, "+" + dollars(endDestroyReward_));
  setText(AmmoCostTxt, "-" + dollars(truncated(endAmmoCost_)));
  setText(TotalLevelRewardCompleteTxt, dollars(truncated(endReward_)));
  show(GameCompletePanel, true);
  world().system<rw::AudioSystem>().setPaused(true);
  adsAlternation();
}

// [SECTION] Rate dialog

void GameManager::freezeForRating(bool frozen) {
  if (frozen) {
    world().time().setTimeScale(0);
    ratingFroze_ = true;
  } else if (ratingFroze_) {
    ratingFroze_ = false;
    if (CurrentGameState != GameState::GamePause) world().time().setTimeScale(1);
  }
}

void GameManager::starRating(int number) {
  auto& store = rw::prefs();
  auto paint = [this](int chosen) {
    for (size_t i = 0; i < StarsBtns.size(); ++i) {
      rw::Button* b = StarsBtns[i].get();
      rw::Image* img = b ? b->targetImage() : nullptr;
      const size_t c = static_cast<int>(i) < chosen ? 1 : 0;
      if (img && c < ButtonHighlightColor.size()) img->color = ButtonHighlightColor[c];
    }
  };
  switch (number) {
    case 1:
      show(RateUsPanel, true);
      paint(0);
      RateUsValue = 0;
      break;
    case 2:
      if (RateUsValue < 1) {
        toast("Please select the stars for rating");
        break;
      }
      store.setInt(keys::rate, 1);
      store.setInt(keys::level3rating, 0);
      store.save();
      freezeForRating(false);
      if (RateUsValue >= 4)
        rw::UrlOpener::open(rw::ServiceSettings::string("/store/gamePage", kDefaultStorePage));
      else
        toast("Thank you for your feedback");
      break;
    case 3:
    case 4:
    case 5:
    case 6:
    case 7: {
      const int k = number - 2;
      paint(k);
      RateUsValue = k;
      if (GameAnalytics* a = GameAnalytics::instance.get()) {
        if (k == 1) a->OneStarEvent();
        if (k == 2) a->TwoStarEvent();
        if (k == 3) a->ThreeStarEvent();
      }
      starRating(2);
      break;
    }
    case 8:
      show(RateUsPanel, false);
      store.setInt(keys::level3rating, 0);
      store.save();
      freezeForRating(false);
      break;
    default:
      break;
  }
}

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
