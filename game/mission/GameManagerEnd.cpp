/*
 * Settles a lost or won mission in two steps. A transition method changes the state, works out the
 * reward, updates the cash and saves, then schedules a second method by name that fills and shows
 * the end panel. The end fields carry the amounts from the first step to the second, and
 * endSettled_, shared by both outcomes, lets one mission pay once. On level 3 a rating dialog can
 * come before the settlement, with time stopped until it is answered or closed.
 */
#include "game/mission/GameManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/math/MathUtil.h"
#include "engine/physics/Rigidbody.h"
#include "engine/services/Services.h"
#include "engine/store/Prefs.h"
#include "game/audio/SoundManager.h"
#include "game/frontend/Handoff.h"
#include "game/frontend/ProfileKeys.h"
#include "game/mission/GameManagerHelpers.h"
#include "game/mission/ValuesSettingScript.h"
#include "game/services/GameAnalytics.h"

using namespace mission_detail;

namespace {

// The game's page in the app store when the build's service settings name none
// ("/store/gamePage" in content/services.json).
constexpr const char* kDefaultStorePage = "https://store.example/apps/rotorwing";

}  // namespace

// [SECTION] Mission end

namespace {

std::string dollars(long long amount) { return std::to_string(amount) + " $"; }

// Toward zero, held inside the range of the text (and of the multiplications it goes into).
long long truncated(double v) {
  // Just below the long long limit of about 9.22e18, so a clamped value still fits the type.
  constexpr double kMax = 9.0e18;
  return rw::math::saturatingCast<long long>(std::clamp(v, -kMax, kMax));
}

}  // namespace

// The new balance, held between 0 and the int maximum: cash 500, income 300 and cost 120 give 680,
// while cost 900 gives 0 rather than a debt. The sum is made in long long so that large int
// amounts do not overflow. The negated test also sends a NaN to 0.
int GameManager::settleCash(long long cash, long long income, double cost) {
  const double s = static_cast<double>(cash + income) - cost;
  if (!(s > 0)) return 0;
  return rw::math::saturatingCast<int>(s);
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
  // The decimal point stops the zero stripping, so whole digits survive: 20000000.00 becomes
  // 20000000, and 12345678.50 becomes 12345678.5.
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

void GameManager::failTransition() {
  CurrentGameState = GameState::GameFail;
  show(GamePlayePanel, false);
  setAlarm(false);
  // A finished mission brought back into play (button 5) and failed again pays nothing more.
  if (endSettled_) return;
  // completeTransition tests the same flag, so a mission paid as failed cannot be paid again as
  // complete.
  endSettled_ = true;

  ValuesSettingScript* v = valuesSettingScript.get();
  endDestroyReward_ = v ? v->getDestroyReward() : 0;
  endAmmoCost_ = v ? v->GetTotalAmmoCost() : 0.f;
  // Negative when the ammunition cost more than the kills earned: 200 - 350 gives -150, which
  // settleCash then takes from the balance, down to 0 at most.
  endReward_ = static_cast<double>(endDestroyReward_) - static_cast<double>(endAmmoCost_);
  GameFailLevelReward = static_cast<float>(endReward_);

  auto& store = rw::prefs();
  store.setInt(keys::dollor,
               settleCash(store.getInt(keys::dollor), endDestroyReward_, endAmmoCost_));
  store.save();

  if (GameAnalytics* a = GameAnalytics::instance.get()) a->LevelFailedEvent(Handoff::SelectedLevel);
  // Looked up by name, so the string must follow any renaming of the method. The balance is
  // already stored by then, and GameOverMethod reads it back for the panel.
  invoke("GameOverMethod", 2);
}

// A kinematic body is no longer moved by forces or gravity, so the helicopter does not fall behind
// the end panel.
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
  // The same reward in a second form that keeps its fraction: -150.75 shows as -150 $ in the line
  // above and as -150.75 $ here.
  setText(TotalRewardGameCompleteTxt, generalNumber(endReward_) + " $");
  show(GameFailPanel, true);
  world().system<rw::AudioSystem>().setPaused(true);
  adsAlternation();
}

void GameManager::completeTransition() {
  auto& store = rw::prefs();
  // While level3rating is 1, level 3 opens the rating dialog and returns with the state unchanged
  // and nothing paid. Submitting or closing the dialog sets the key to 0, and the next call goes
  // on to the settlement.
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

  // The next level opens only when the highest unlocked one was played: with 5 unlocked, winning 5
  // gives 6 and replaying 3 leaves 5. With IsTutorial at 0 the stored value stays as it is.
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
  // ratingFroze_ records that the dialog stopped time, so closing one that did not leaves the time
  // scale alone. In the GamePause state time also stays as it is, since the pause outlasts the
  // dialog.
  if (frozen) {
    world().time().setTimeScale(0);
    ratingFroze_ = true;
  } else if (ratingFroze_) {
    ratingFroze_ = false;
    if (CurrentGameState != GameState::GamePause) world().time().setTimeScale(1);
  }
}

// Handles the dialog by number: 1 opens it, 2 submits, 3 to 7 pick one to five stars and submit at
// once, 8 closes without a rating, and others do nothing.
void GameManager::starRating(int number) {
  auto& store = rw::prefs();
  auto paint = [this](int chosen) {
    for (size_t i = 0; i < StarsBtns.size(); ++i) {
      rw::Button* b = StarsBtns[i].get();
      rw::Image* img = b ? b->targetImage() : nullptr;
      // Colour 1 marks a chosen star and colour 0 the rest: with 3 chosen, indexes 0 to 2 get
      // colour 1.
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
      // Events go out for one to three stars; four and five open the store page through the submit
      // step instead.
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
