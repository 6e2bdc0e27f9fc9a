/*
 * Drives a menu made of panels that are shown and hidden, with buttons arriving as numbers in
 * OnButtonClick. SelectedHeli and LevelBtnIndex are the shared state: arrow() moves them, the page
 * display follows them, and the purchases and play() act on them. Coins, owned helicopters and
 * upgrade levels stay in the settings store and are read again at each use, so no copy can go
 * stale. onCreate must run before onStart, because it loads the stored selections that onStart
 * then clamps to the scene's lists.
 */
#include "game/frontend/MainMenuManager.h"

#include <algorithm>

#include "engine/core/Device.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/services/Services.h"
#include "engine/store/Prefs.h"
#include "game/audio/SoundManager.h"
#include "game/frontend/Handoff.h"
#include "game/frontend/MenuWidgets.h"
#include "game/frontend/ProfileKeys.h"

using menu::setText;
using menu::show;
using menu::shown;

namespace {
// A signed size lets indexes be compared with it directly; against an unsigned size, -1 would
// count as a huge number.
int count(const auto& v) { return static_cast<int>(v.size()); }
// The text becomes part of the settings key for a bought level, so changing a spelling would lose
// sight of levels already bought.
const char* upgradeName(int u) {
  return u == 0 ? "stealth" : u == 1 ? "bulletpower" : "missilepower";
}
// An unassigned button is skipped, so a scene may leave some of them out.
void enable(const rw::Weak<rw::Button>& b, bool on) {
  if (rw::Button* p = b.get()) p->interactable = on;
}
}  // namespace

// [SECTION] Creation
void MainMenuManager::onCreate() {
  world().time().setTimeScale(1);
  auto& store = rw::prefs();
  // Taken as stored here; onStart clamps it once the helicopter list can be consulted.
  SelectedHeli = store.getInt(keys::cHeli);
  // "cLevel" is 0-based; the process-wide level is 1-based everywhere it is read.
  LevelBtnIndex = std::max(0, store.getInt(keys::cLevel));
  // A stored "cLevel" of 4 is handed over as level 5. A negative one was raised to 0 above and
  // becomes level 1.
  Handoff::LegacySelectedLevel = LevelBtnIndex + 1;
}

// [SECTION] First enabled
void MainMenuManager::onStart() {
  auto& store = rw::prefs();
  // Seeded only when the key is absent, so a stored count of 0 is kept and not refilled.
  if (!store.hasKey(keys::totalmissiles))
    store.setInt(keys::totalmissiles, keys::kDefaultTotalMissiles);
  // Without a tagged object soundManager stays null, which is why each use tests it.
  if (rw::Object* o = world().findWithTag("soundmanager"))
    soundManager = o->getComponent<SoundManager>();
  show(MainMenuPanel, true);
  for (auto* p :
       {&LevelSelectionPanel, &Quitpanel, &vehicleGunSelpanel, &LoadingPanel, &StorePannel})
    show(*p, false);
  // The key holds 0 for on and 1 for off, the reverse of this flag.
  isSoundOn = store.getInt(keys::sound) == 0;
  show(SoundOn, isSoundOn);
  show(SoundOff, !isSoundOn);

  // The stored level is the highest open index, counted from 0: a value of 2 enables buttons 0 to
  // 2, which are levels 1 to 3.
  const int open = store.getInt(keys::level);
  for (int i = 0; i < count(LevelButtons); ++i) enable(LevelButtons[i], i <= open);
  // std::clamp needs its upper bound to be no lower than the lower one, so an empty list gives the
  // range 0 to 0 instead of 0 to -1.
  LevelBtnIndex = std::clamp(LevelBtnIndex, 0, std::max(0, count(LevelBtnsObj) - 1));
  changeLevelBtn(LevelBtnIndex);
  setArrows(levelLeftBtn, LevelRightBtn, LevelBtnIndex, count(LevelBtnsObj));
  SelectedHeli = std::clamp(SelectedHeli, 0, std::max(0, count(Helis) - 1));
  changeHeli(SelectedHeli);
  setArrows(LeftBtn, RightBtn, SelectedHeli, count(Helis));

  if (SoundManager* sm = soundManager.get()) sm->PlayBGMusic();
  // Both stay hidden until showHeliState() sets them for the helicopter on show, as button 1 does
  // on entering the page.
  show(HeliLockImg, false);
  show(HeliBuyBtnObj, false);
  // The first helicopter is granted free, so a new profile has one it can play with.
  if (store.getInt(keys::heliOwnedKey(0)) == 0) store.setInt(keys::heliOwnedKey(0), 1);
  if (store.getInt(keys::removead) != 0) show(RemoveAdsBtn, false);
  // The flag is static and outlasts this component. It is cleared as it is used, so the next start
  // opens the main page again.
  if (ToNextLevel) {
    ToNextLevel = false;
    show(MainMenuPanel, false);
    show(LevelSelectionPanel, true);
  }
  // The key is written as the notice opens, not when it is closed, so it comes up by itself at one
  // start only; button 24 reopens it.
  const bool notice = store.getInt(keys::privacy) == 0;
  if (notice) store.setInt(keys::privacy, 1);
  show(PrivacyPanelMain, notice);
  show(PrivacyImg1, notice);
  show(PrivacyImg2, false);
  store.save();
}

// [SECTION] Per frame
void MainMenuManager::onUpdate() {
  if (rw::input().keyPressed("escape")) back();
  auto& store = rw::prefs();
  // The amounts are rewritten each frame while their page is shown, so the purchase code need not
  // update these texts itself.
  if (shown(vehicleGunSelpanel)) {
    setText(TotalCoinsTxt, std::to_string(store.getInt(keys::coins)));
    if (SelectedHeli < count(Heliprice))
      setText(CurrentHeliPrice, std::to_string(Heliprice[SelectedHeli]));
  }
  if (shown(StorePannel)) {
    setText(coinsInStoreTxt, std::to_string(store.getInt(keys::coins)));
    setText(TotalMissilesTxt, std::to_string(store.getInt(keys::totalmissiles)));
  }
}

// One press takes one step, decided by the first panel in this order that is shown. Quitpanel is
// tested before MainMenuPanel because the quit dialog opens over the main page with both shown;
// the other way round, a second press would reopen the dialog instead of closing it.
void MainMenuManager::back() {
  if (shown(LevelSelectionPanel)) {
    show(LevelSelectionPanel, false);
    show(vehicleGunSelpanel, true);
  } else if (shown(StorePannel)) {
    show(StorePannel, false);
    show(vehicleGunSelpanel, true);
  } else if (shown(vehicleGunSelpanel)) {
    show(vehicleGunSelpanel, false);
    show(MainMenuPanel, true);
  } else if (shown(Quitpanel)) {
    show(Quitpanel, false);
    show(MainMenuPanel, true);
  } else if (shown(MainMenuPanel)) {
    show(Quitpanel, true);
  }
}

// [SECTION] Dispatcher
void MainMenuManager::OnLevelSelectionBtnClick(int) { OnButtonClick(12); }

void MainMenuManager::OnButtonClick(int i) {
  if (SoundManager* sm = soundManager.get()) sm->PlayButtonSound();
  auto& store = rw::prefs();
  switch (i) {
    case 1:
      show(MainMenuPanel, false);
      show(vehicleGunSelpanel, true);
      show(LoadingPanel, true);
      after(0, [this] { show(LoadingPanel, false); });
      showHeliState();
      break;
    case 2: {
      isSoundOn = !isSoundOn;
      store.setInt(keys::sound, isSoundOn ? 0 : 1);
      store.save();
      show(SoundOn, isSoundOn);
      show(SoundOff, !isSoundOn);
      if (SoundManager* sm = soundManager.get()) {
        sm->soundOn = isSoundOn;
        sm->PlayBGMusic();
        // The click at the top of the method came before soundOn changed, so switching the sound
        // on plays it once more with the new setting.
        if (isSoundOn) sm->PlayButtonSound();
      }
      break;
    }
    // These numbers are accepted and do nothing; without the cases they would be logged as
    // invalid.
    case 3:
    case 15:
    case 16:
    case 17:
    case 18:
    case 32:
      break;
    case 4:
      rw::UrlOpener::open(developerPage);
      break;
    case 5:
      rw::UrlOpener::open(appPage);
      break;
    case 6:
      show(Quitpanel, true);
      break;
    case 8:
      show(Quitpanel, false);
      break;
    case 7:
      world().applicationQuit();
      rw::Device::requestQuit();
      break;
    case 9:
      arrow(+1);
      break;
    case 10:
      arrow(-1);
      break;
    case 11:
      back();
      break;
    case 12:
      play();
      break;
    case 13: {
      // Leaving for the level page fixes the choice: the helicopter is stored and its three
      // upgrade strengths go into static members that outlast the menu.
      store.setInt(keys::cHeli, SelectedHeli);
      store.save();
      // A stored level past the table reads as its last element, so level 9 in a table of four
      // gives element 3. A missing or empty table gives 0.
      auto value = [&](Upgrade u) {
        const std::vector<Prices>* t = upgradeTable(SelectedHeli, u);
        if (!t || t->empty()) return 0;
        const int lvl = std::clamp(
            store.getInt(keys::legacyUpgradeKey(SelectedHeli, upgradeName(u))), 0, count(*t) - 1);
        return (*t)[lvl].values;
      };
      stealthOfPlayer = value(Stealth);
      BulletPowerOfPlayer = value(BulletPower);
      MissilePowerOfPlayer = value(MissilePower);
      show(vehicleGunSelpanel, false);
      show(LevelSelectionPanel, true);
      break;
    }
    case 19:
      rw::UrlOpener::open(privacyPolicyPage);
      break;
    case 20:
      show(PrivacyImg1, false);
      show(PrivacyImg2, true);
      break;
    case 21:
    case 22:
    case 23:
      show(PrivacyPanelMain, false);
      break;
    case 24:
      show(PrivacyPanelMain, true);
      show(PrivacyImg1, true);
      show(PrivacyImg2, false);
      break;
    case 25:
      openStore();
      break;
    case 26:
      buyUpgrade(Stealth);
      break;
    case 27:
      buyUpgrade(BulletPower);
      break;
    case 28:
      buyUpgrade(MissilePower);
      break;
    case 29:
      show(notEnoughCashPnl, false);
      show(StorePannel, true);
      break;
    case 30:
      // Erasing the shared store loses the current profile too: a developer's tool only.
      if (store.getInt(keys::dev) != 1) {
        rw::log::info("older menu: the reset with test coins needs the developer option");
        break;
      }
      store.deleteAll();
      // Written after the erase, which would have removed them as well. Level 4 opens level
      // buttons 0 to 4.
      store.setInt(keys::level, kResetLevel);
      store.setInt(keys::coins, kResetCoins);
      store.save();
      break;
    case 31:
      // Exactly 200 coins are enough: 450 coins and 5 missiles become 250 coins and 15 missiles.
      if (store.getInt(keys::coins) < kMissilePackPrice) {
        show(notEnoughCashPnl, true);
      } else {
        store.setInt(keys::coins, store.getInt(keys::coins) - kMissilePackPrice);
        store.setInt(keys::totalmissiles, store.getInt(keys::totalmissiles) + kMissilePack);
        store.save();
      }
      break;
    case 14:
      buyHeli();
      break;
    default:
      rw::log::info("You entered invalid function number: {}", i);
      break;
  }
}

// [SECTION] Purchases
const std::vector<Prices>* MainMenuManager::upgradeTable(int heli, Upgrade u) const {
  // Null stands for a helicopter without tables, and callers test for it. Otherwise the result
  // points into plyrs, so it must not be kept across a change of that list.
  if (heli < 0 || heli >= count(plyrs)) return nullptr;
  const PlayerStore& s = plyrs[heli];
  return u == Stealth ? &s.stlth : u == BulletPower ? &s.bultpwr : &s.mislpwr;
}

// Shows the bought level and the price of the next one. In a table of four, level 2 offers the
// price in element 3, while level 3 has no next element and hides the button.
void MainMenuManager::refreshUpgrade(Upgrade u) {
  const std::vector<Prices>* t = upgradeTable(SelectedHeli, u);
  const int lvl = rw::prefs().getInt(keys::legacyUpgradeKey(SelectedHeli, upgradeName(u)));
  const SliderRef& slider = u == Stealth       ? StealthUpdateSlider
                            : u == BulletPower ? BulletUpdateSlider
                                               : MissileUpdateSlider;
  const ObjectRef& btn = u == Stealth       ? StealthUpdateBtn
                         : u == BulletPower ? BulletPowerUpdateBtn
                                            : MissilePowerUpdateBtn;
  const TextRef& txt = u == Stealth       ? StealthPricetxt
                       : u == BulletPower ? BulletPwrPricePxt
                                          : MissilePwrPriceTxt;
  if (rw::Slider* s = slider.get()) s->setValueWithoutNotify(static_cast<float>(lvl));
  const bool next = t && lvl + 1 < count(*t);
  show(btn, next);
  if (next) setText(txt, std::to_string((*t)[lvl + 1].price));
}

void MainMenuManager::openStore() {
  // The helicopter page is hidden, not left behind; back() shows it again when the store closes.
  show(StorePannel, true);
  show(vehicleGunSelpanel, false);
  show(notEnoughCashPnl, false);
  for (Upgrade u : {Stealth, BulletPower, MissilePower}) refreshUpgrade(u);
}

void MainMenuManager::buyUpgrade(Upgrade u) {
  auto& store = rw::prefs();
  const std::vector<Prices>* t = upgradeTable(SelectedHeli, u);
  // The key names both helicopter and upgrade, so each helicopter keeps its own levels.
  const std::string key = keys::legacyUpgradeKey(SelectedHeli, upgradeName(u));
  const int lvl = store.getInt(key);
  if (!t || lvl + 1 >= count(*t)) return;  // at the last level there is nothing to buy
  // Element lvl + 1 holds the cost of reaching that level. With 500 coins and a price of 300, the
  // player keeps 200 and the level rises by one, both written before the single save.
  const int price = (*t)[lvl + 1].price;
  const int coins = store.getInt(keys::coins);
  if (coins < price) {
    show(notEnoughCashPnl, true);
    return;
  }
  store.setInt(keys::coins, coins - price);
  store.setInt(key, lvl + 1);
  store.save();
  refreshUpgrade(u);
}

void MainMenuManager::buyHeli() {
  auto& store = rw::prefs();
  if (SelectedHeli < 0 || SelectedHeli >= count(Heliprice)) return;
  const std::string owned = keys::heliOwnedKey(SelectedHeli);
  if (store.getInt(owned) != 0) return;  // never sold twice
  const int price = Heliprice[SelectedHeli];
  const int coins = store.getInt(keys::coins);
  // No message is needed here, since showHeliState() disables the buy button while the coins fall
  // short; the test still guards the charge.
  if (coins < price) return;
  store.setInt(keys::coins, coins - price);
  store.setInt(owned, 1);
  store.save();
  // Swaps the buy button and lock for the play and upgrade buttons now that the ownership key is
  // set.
  showHeliState();
}

void MainMenuManager::play() {
  // The arrows can bring a closed level on show, so the rule onStart uses for LevelButtons is
  // applied again: an index equal to the stored level may be played.
  if (LevelBtnIndex > rw::prefs().getInt(keys::level)) return;
  Handoff::LegacySelectedLevel = LevelBtnIndex + 1;
  // Both hand-off fields get the same 1-based number, so index 2 is handed over as level 3.
  Handoff::SelectedLevel = Handoff::LegacySelectedLevel;
  Handoff::currentSelectedheli = SelectedHeli;  // the helicopter chosen here is the one flown
  rw::prefs().setInt(keys::cLevel, LevelBtnIndex);
  rw::prefs().save();
  show(LoadingPanel, true);
  show(lvlnbr, false);
  // The load is deferred so that this call can finish with the loading panel already shown.
  after(0, [this] { world().loadScene(std::string_view(kMissionScene)); });
}

// [SECTION] Helpers
void MainMenuManager::setArrows(const ButtonRef& left, const ButtonRef& right, int at, int n) {
  enable(left, at > 0);
  enable(right, at < n - 1);
}

// The same two buttons serve both pages, and the panel on show decides which selection moves.
// Stepping past an end leaves the selection where it is.
void MainMenuManager::arrow(int step) {
  if (shown(vehicleGunSelpanel)) {
    SelectedHeli = std::clamp(SelectedHeli + step, 0, std::max(0, count(Helis) - 1));
    setArrows(LeftBtn, RightBtn, SelectedHeli, count(Helis));
    changeHeli(SelectedHeli);
    showHeliState();
  } else if (shown(LevelSelectionPanel)) {
    LevelBtnIndex = std::clamp(LevelBtnIndex + step, 0, std::max(0, count(LevelBtnsObj) - 1));
    setArrows(levelLeftBtn, LevelRightBtn, LevelBtnIndex, count(LevelBtnsObj));
    changeLevelBtn(LevelBtnIndex);
  }
}

void MainMenuManager::showHeliState() {
  auto& store = rw::prefs();
  const bool owned = store.getInt(keys::heliOwnedKey(SelectedHeli)) != 0;
  show(UpgradeBtnObj, owned);
  show(HeliPlayBtnObj, owned);
  show(HeliBuyBtnObj, !owned);
  show(HeliLockImg, !owned);
  const int price = SelectedHeli < count(Heliprice) ? Heliprice[SelectedHeli] : 0;
  // A helicopter that costs too much keeps its buy button in view, but disabled.
  enable(HeliBuyBtn, !owned && store.getInt(keys::coins) >= price);
}

// Helis and HeliSpecs run in parallel by index. An index outside them hides every entry, and
// SelectedHeli is not changed here.
void MainMenuManager::changeHeli(int HeliIndex) {
  for (int i = 0; i < count(Helis); ++i) show(Helis[i], i == HeliIndex);
  for (int i = 0; i < count(HeliSpecs); ++i) show(HeliSpecs[i], i == HeliIndex);
}

void MainMenuManager::changeLevelBtn(int LevelBtnIndx) {
  for (int i = 0; i < count(LevelBtnsObj); ++i) show(LevelBtnsObj[i], i == LevelBtnIndx);
}

void MainMenuManager::describe(rw::TypeBuilder<MainMenuManager>& t) {
  using C = MainMenuManager;
  // The strings are the names the members are registered under. SelectedHeli, isSoundOn and
  // soundManager are left out, because onCreate and onStart fill them.
  t.field("MainMenuPanel", &C::MainMenuPanel)
      .field("vehicleGunSelpanel", &C::vehicleGunSelpanel)
      .field("LevelSelectionPanel", &C::LevelSelectionPanel)
      .field("Quitpanel", &C::Quitpanel)
      .field("LoadingPanel", &C::LoadingPanel)
      .field("StorePannel", &C::StorePannel)
      .field("notEnoughCashPnl", &C::notEnoughCashPnl)
      .field("PrivacyPanelMain", &C::PrivacyPanelMain)
      .field("PrivacyImg1", &C::PrivacyImg1)
      .field("PrivacyImg2", &C::PrivacyImg2)
      .field("SoundOn", &C::SoundOn)
      .field("SoundOff", &C::SoundOff)
      .field("Helis", &C::Helis)
      .field("HeliSpecs", &C::HeliSpecs)
      .field("Heliprice", &C::Heliprice)
      .field("plyrs", &C::plyrs)
      .field("LevelBtnsObj", &C::LevelBtnsObj)
      .field("LevelButtons", &C::LevelButtons)
      .field("LeftBtn", &C::LeftBtn)
      .field("RightBtn", &C::RightBtn)
      .field("levelLeftBtn", &C::levelLeftBtn)
      .field("LevelRightBtn", &C::LevelRightBtn)
      .field("HeliBuyBtn", &C::HeliBuyBtn)
      .field("HeliBuyBtnObj", &C::HeliBuyBtnObj)
      .field("HeliPlayBtnObj", &C::HeliPlayBtnObj)
      .field("UpgradeBtnObj", &C::UpgradeBtnObj)
      .field("HeliLockImg", &C::HeliLockImg)
      .field("RemoveAdsBtn", &C::RemoveAdsBtn)
      .field("StealthUpdateBtn", &C::StealthUpdateBtn)
      .field("BulletPowerUpdateBtn", &C::BulletPowerUpdateBtn)
      .field("MissilePowerUpdateBtn", &C::MissilePowerUpdateBtn)
      .field("StealthUpdateSlider", &C::StealthUpdateSlider)
      .field("BulletUpdateSlider", &C::BulletUpdateSlider)
      .field("MissileUpdateSlider", &C::MissileUpdateSlider)
      .field("StealthPricetxt", &C::StealthPricetxt)
      .field("BulletPwrPricePxt", &C::BulletPwrPricePxt)
      .field("MissilePwrPriceTxt", &C::MissilePwrPriceTxt)
      .field("TotalCoinsTxt", &C::TotalCoinsTxt)
      .field("CurrentHeliPrice", &C::CurrentHeliPrice)
      .field("coinsInStoreTxt", &C::coinsInStoreTxt)
      .field("TotalMissilesTxt", &C::TotalMissilesTxt)
      .field("lvlnbr", &C::lvlnbr)
      .field("developerPage", &C::developerPage)
      .field("appPage", &C::appPage)
      .field("privacyPolicyPage", &C::privacyPolicyPage)
      .field("LevelBtnIndex", &C::LevelBtnIndex)
      .method("OnButtonClick", &C::OnButtonClick)
      .method("OnLevelSelectionBtnClick", &C::OnLevelSelectionBtnClick)
      .method("changeHeli", &C::changeHeli)
      .method("changeLevelBtn", &C::changeLevelBtn);
}
