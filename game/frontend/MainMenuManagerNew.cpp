/*
 * Runs a main menu as a set of panels in one scene, from the home screen and level pages to the
 * hangar, upgrades and currency shop. Button texts arrive in OnBtnClick, which maps single numbers
 * to actions and number ranges to pages, levels and helicopters; many actions press further
 * buttons by calling it again. The panels on show are the navigation state, which BackBtnClick
 * reads to choose what to close. Money, ownership and progress live in the settings store, and the
 * mission's inputs go into Handoff before StartNextScene. onStart must come first, as it sets the
 * selection, counts and locks.
 */
#include "game/frontend/MainMenuManagerNew.h"

#include <charconv>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Device.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/math/MathUtil.h"
#include "engine/services/Services.h"
#include "engine/store/Prefs.h"
#include "game/audio/SoundManager.h"
#include "game/frontend/CSVReading.h"
#include "game/frontend/CashFormat.h"
#include "game/frontend/ColorChanger.h"
#include "game/frontend/ControlsHelp.h"
#include "game/frontend/DesktopSettings.h"
#include "game/frontend/Handoff.h"
#include "game/frontend/MenuWidgets.h"
#include "game/frontend/ProfileKeys.h"
#include "game/frontend/TutorialManager.h"
#include "game/services/Ads_Manager.h"
#include "game/services/GameAnalytics.h"
#include "game/services/Purchaser.h"
#include "game/services/ShowToast.h"

namespace {

using menu::setText;
using menu::show;
using menu::shown;

// Store pages when the build's service settings name none ("/store/..." in services.json).
constexpr const char* kDefaultDeveloperPage = "https://store.example/developer/rotorwing-studio";
constexpr const char* kDefaultGamePage = "https://store.example/apps/rotorwing";
// Settings key of the developer option (`--pref dev=1`): enables the reset with test funds.
constexpr const char* kDeveloperKey = "dev";
constexpr int kLastLevel = 20;          // levels above this are announced, not played
constexpr float kLoadDelay = 0.75f;     // seconds the loading panel shows before the load
constexpr int kBuySuggestCash = 25000;  // cash at which the hangar suggests a new helicopter
// Gold-to-cash offers of the currency shop, by button.
struct Exchange {
  // The text that OnInApppurchaseBtnClick receives. That method has its own numbering: "10" is an
  // exchange there but the competition page in OnBtnClick.
  const char* button;
  // Gold the offer takes.
  int gold;
  // Cash the offer gives.
  int dollor;
};
// Larger offers pay better: the first gives 5250 cash for each gold, the last 6000.
constexpr Exchange kExchanges[] = {
    {"10", 40, 210000}, {"11", 100, 550000}, {"12", 200, 1150000}, {"13", 400, 2400000}};
// Five pages of four cover the 20 entries of HeliUpgrade in order. Property 9 therefore sits on
// page 2 in slot 1, since 9 / 4 is 2 with 1 left over.
constexpr int kUpgradePages = 5, kPropertiesPerPage = 4;
// Exclusive missions: the level they replay, its difficulty and the level that opens them.
struct Exclusive {
  // OnBtnClick finds the row as number minus 45, so the rows must stay in button order without
  // gaps.
  const char* button;
  int level;
  float difficulty;
  // The comparison is strict: a value of 3 opens the mission once unlocklevels has reached 4.
  int opensAbove;
};
// Button 45, for instance, replays level 7 at difficulty 2.5.
constexpr Exclusive kExclusives[] = {
    {"45", 7, 2.5f, 3}, {"46", 8, 3.f, 6}, {"47", 3, 5.f, 9}, {"48", 15, 2.f, 12}};

void setInteractable(const rw::Weak<rw::Button>& b, bool on) {
  if (rw::Button* p = b.get()) p->interactable = on;
}
// Hides the whole button object, whereas setInteractable() leaves it in view.
void showButton(const rw::Weak<rw::Button>& b, bool on) {
  if (rw::Button* p = b.get()) p->object().setActive(on);
}
// A null object or an index past the end gives null, so lookups can be chained through a hierarchy
// without a test at each step.
rw::Object* child(rw::Object* o, size_t i) {
  return o && i < o->children().size() ? o->children()[i] : nullptr;
}
void showChild(rw::Object* o, size_t i, bool on) {
  if (rw::Object* c = child(o, i)) c->setActive(on);
}
// A whole decimal number, or false ("12a", "" and "+3" are not).
bool parseNumber(const std::string& s, int* out) {
  const char* end = s.data() + s.size();
  // from_chars stops at the first character that does not belong, so the end pointer must match as
  // well. A number too large for int fails through the error code.
  auto [p, ec] = std::from_chars(s.data(), end, *out);
  return ec == std::errc() && p == end && !s.empty();
}
void toast(const std::string& text) {
  rw::World& w = rw::world();
  ShowToast* t = w.findObjectOfType<ShowToast>();
  if (t) {
    t->MakeAToast(text);
  } else {
    // Without a ShowToast object the message reaches only the log.
    rw::log::warn("menu: no ShowToast in the scene for \"{}\"", text);
  }
}
// Null when there is no instance, so every caller tests the result before reporting an event.
GameAnalytics* analytics() { return GameAnalytics::instance.get(); }
Ads_Manager* ads() { return Ads_Manager::Instance.get(); }

}  // namespace

// [SECTION] First enabled

void MainMenuManagerNew::onStart() {
  auto& store = rw::prefs();
  // 1. Canvas, banner, sound manager.
  ChangeCameraOverlay(true);
  if (Ads_Manager* a = ads()) a->HideLargeZorpaBanner();
  if (!soundManager) {
    if (rw::Object* o = world().findWithTag("soundmanager"))
      soundManager = o->getComponent<SoundManager>();
  }
  // A reference set in the scene is kept; the search runs only when there is none.
  if (!heliDataBase) heliDataBase = world().findObjectOfType<CSVReading>();
  const CSVReading* db = heliDataBase.get();
  // 2. The chosen helicopter on the turntable; a stored choice that is not owned (a damaged
  // profile) falls back to the first helicopter.
  int heli = store.getInt(keys::currentheli);
  // Without a database no ownership can be confirmed, so that case also falls back to helicopter
  // 0.
  if (!db || !db->owned(heli)) heli = 0;
  for (size_t i = 0; i < AllHelis.size(); ++i) show(AllHelis[i], static_cast<int>(i) == heli);
  // 3.-5. First-run keys and the hand-off defaults.
  if (!store.hasKey(keys::isradio)) store.setInt(keys::isradio, 1);
  if (!store.hasKey(keys::GameOverMsg)) store.setInt(keys::GameOverMsg, 0);
  Handoff::ControlIndex = 1;
  store.setInt(keys::control, 2);
  // Controller is 2 for the joystick and 1, the default, for tilt. Buttons 49 and 50 write these
  // values.
  const bool joystick = store.getInt(keys::Controller, 1) == 2;
  show(TiltControlBtn, !joystick);
  show(JoystickControlBtn, joystick);
  // The stored value is a mute flag: 0 means sound on.
  const bool muted = store.getInt(keys::sound) != 0;
  show(SoundOnBtn, !muted);
  show(SoundOffBtn, muted);
  world().time().setTimeScale(1);
  Instance = this;
  // Starting cash is given only when the key is absent, so a player who has spent everything is
  // not refilled.
  if (!store.hasKey(keys::dollor)) store.setInt(keys::dollor, keys::kDefaultDollor);
  // Set before countHelis() below, which counts the owned helicopters that come before this one.
  Handoff::currentSelectedheli = heli;
  difficultyValue = 1;
  world().system<rw::AudioSystem>().setPaused(false);
  // 6. Catalogue counts; the strip's names come from the catalogue.
  countHelis();
  tempActiveChildnumberForheli = heli;
  if (ColorChanger* c = highlighter(); c && db)
    for (int i = 0; i < db->count() && i < static_cast<int>(c->btnChanges.size()); ++i)
      if (rw::Text* t = c->btnChanges[i].heliName.get()) t->text = db->HeliProps[i].HeliName;
  // 7. Progress: congratulations past the last level, the rating prompt at it.
  unlocklevels = store.getInt(keys::unlockLevels);
  // Uses the progress as stored: 21 or more brings up the congratulations.
  show(congratsPanel, unlocklevels > kLastLevel);
  // Progress below 1 would leave every level locked, so it is raised to 1 and the first level
  // opens.
  if (unlocklevels < 1) {
    unlocklevels = 1;
    store.setInt(keys::unlockLevels, 1);
  }
  // The prompt comes by delayed call because step 10 below hides RateUsPanel; shown at once, it
  // would vanish again.
  if (store.getInt(keys::rate) == 0 && unlocklevels == kLastLevel)
    after(0.6f, [this] { showRateUsPanel(); });
  // 8. Locks.
  applyLocks();
  // 9.
  SelectedHeli = Handoff::currentSelectedheli;
  // GoToTutorialScene hands over level 0, which is not a number on the level pages, so it becomes
  // level 1 here.
  if (Handoff::SelectedLevel == 0) Handoff::SelectedLevel = 1;
  // 10. The home screen and nothing else.
  for (const ObjectRef* o :
       {&EpisodesActPanel, &EpisodesPanel, &UpperbarPnl, &LoadingPanel, &SpecialMissionsPanel,
        &CompetitionModePanel, &CurrencyShopPanel, &Shop_Bar, &NotEnoughCashPanel,
        &CentreBarMainMenuPnl, &StartMissionBtnObj, &BuyBtnHeliSelNewObject, &HeliCopterParent,
        &SettingPanel, &BuyNewPlanePnl, &StorePanel, &RateUsPanel, &QuitPanel, &MissionDetailPnl})
    show(*o, false);
  // The text's parent is hidden, so the label goes together with the number in it.
  if (rw::Text* price = HeliPriceTxt.get())
    if (rw::Object* label = price->object().parent()) label->setActive(false);
  // The pages are hidden one by one as well as their panels, so that opening a panel later shows
  // only the page chosen for it.
  for (const ObjectRef& p : EpisodesActPages) show(p, false);
  for (const ObjectRef& p : EpisodesPages) show(p, false);
  setInteractable(BuyHeliBtn, false);
  showHome();
  // The reset with test funds exists only on a developer's device.
  show(DeveloperResetBtn, store.getInt(kDeveloperKey) == 1);
  // 11. Helicopter labels and arrows.
  HeliSelectionActivitation(SelectedHeli);
  // The older arrow pair is hidden for good here; the New pair stays in view and is disabled at
  // the ends of the list.
  show(HeliPrevBtn, false);
  show(HeliNextBtn, false);
  if (SelectedHeli < 1)
    setInteractable(HeliPrevBtnNew, false);
  else if (SelectedHeli >= static_cast<int>(AllHelis.size()) - 1)
    setInteractable(HeliNextBtnNew, false);
  // 12. Back from a mission: straight to the level page.
  invoke("ShowBanner", 0.5f);
  if (Handoff::FromGamePlayToHome == 1) {
    // Cleared as it is used, so the next start stays on the home screen. Button 500 then opens the
    // first level page, and it must come after showHome(), whose panels it hides.
    Handoff::FromGamePlayToHome = 0;
    OnBtnClick("500");
  }
  UpdateUpperbarCash();
}

// Derives every lock from unlocklevels. The level loop must run first, because it finds
// UnlockedEpisodeNumber, the page of the newest open level, on which the chapter locks depend.
void MainMenuManagerNew::applyLocks() {
  // Level buttons in level order across the pages.
  int levelNumber = 0;
  UnlockedEpisodeNumber = 0;
  for (size_t page = 0; page < EpisodesPages.size(); ++page) {
    rw::Object* p = EpisodesPages[page].get();
    if (!p) continue;
    // A level's number is its button's position counted on across the pages. With ten buttons on
    // page 0, the first on page 1 is level 11, and adding or reordering children renumbers the
    // levels after it.
    for (rw::Object* btn : p->children()) {
      ++levelNumber;
      const bool locked = levelNumber > unlocklevels;
      showChild(btn, 0, !locked);  // a locked level shows its lock alone
      showChild(btn, 1, locked);
      // Child 2 is lit on one button at most: with unlocklevels at 5, levels 1 to 4 are open
      // without it and level 5 has it.
      showChild(btn, 2, levelNumber == unlocklevels);  // the newest open level
      if (rw::Button* b = btn->getComponent<rw::Button>()) b->interactable = !locked;
      // Numbers only rise through the loop, so the last open button leaves its page here.
      if (!locked) UnlockedEpisodeNumber = static_cast<int>(page);
    }
  }
  TotalLevels = levelNumber;
  // Chapters: locked after the newest, marked before it.
  for (size_t k = 0; k < EpisodesActAllBtns.size(); ++k) {
    rw::Button* b = EpisodesActAllBtns[k].get();
    if (!b) continue;
    const int ki = static_cast<int>(k);
    rw::Object* o = &b->object();
    // A chapter is open from the moment its page holds an open level. Child 2 is switched on only
    // for chapters already passed; for the newest one it is left as it stands.
    if (ki > UnlockedEpisodeNumber) {
      b->interactable = false;
      showChild(o, 1, true);
      showChild(o, 2, false);
    } else {
      b->interactable = true;
      showChild(o, 1, false);
      if (ki < UnlockedEpisodeNumber) showChild(o, 2, true);
    }
  }
  // Exclusive missions: the first four children of the panel's first child.
  rw::Object* list = child(SpecialMissionsPanel.get(), 0);
  for (size_t k = 0; k < std::size(kExclusives); ++k) {
    // The buttons are matched to kExclusives by position, so child 0 is the row of button 45.
    // Missing children are skipped.
    rw::Object* btn = child(list, k);
    if (!btn) continue;
    const bool open = unlocklevels > kExclusives[k].opensAbove;
    if (rw::Button* b = btn->getComponent<rw::Button>()) b->interactable = open;
    showChild(btn, 2, !open);
  }
}

// [SECTION] Per frame

void MainMenuManagerNew::onUpdate() {
  auto& store = rw::prefs();
  // The money texts are refreshed each frame while in view, so a change made anywhere shows up
  // without a call from there.
  if (shown(MainMenuPanel)) {
    setText(TotalDollorsMainMenuTxt, formatCash(store.getInt(keys::dollor)));
    setText(TotalGoldMainMenuTxt, formatCash(store.getInt(keys::gold)));
  }
  if (shown(UpperbarPnl)) UpdateUpperbarCash();
  // The bar runs from loadingSince_, which StartNextScene sets: 0.3 seconds into the 0.75 second
  // delay it stands at 0.4.
  if (IsLoading)
    if (rw::Image* fill = LoadingFill.get())
      fill->setFillAmount(static_cast<float>(world().time().time() - loadingSince_) / kLoadDelay);
  // A panel over the screen (keys and display, the controls help) takes Escape itself.
  const ControlsHelp* help = getComponent<ControlsHelp>();
  if (rw::input().keyPressed("escape") && !IsLoading && !DesktopSettings::takesEscape(world()) &&
      !(help && help->isOpen()))
    BackBtnClick();
}

void MainMenuManagerNew::UpdateUpperbarCash() {
  auto& store = rw::prefs();
  setText(TotalDollorsUpperbarTxt, formatCash(store.getInt(keys::dollor)));
  setText(TotalGoldInUpperBarTxt, formatCash(store.getInt(keys::gold)));
}

// [SECTION] Dispatcher

void MainMenuManagerNew::OnBtnClick(const std::string& btnNumber) {
  if (SoundManager* sm = soundManager.get()) sm->PlayButtonSound();
  int n = 0;
  const bool number = parseNumber(btnNumber, &n);
  // These ranges are level pages, levels and helicopters, handled after the switch. Numbers from
  // 533 to 599 belong to none of them.
  const bool inRange =
      number && ((n >= 500 && n <= 532) || (n >= 600 && n <= 799) || (n >= 800 && n <= 900));
  auto& store = rw::prefs();
  bool matched = true;
  // The number must turn back into the same text, so "007" parses as 7 but does not open the
  // currency shop. Text that fails becomes -1, which matches no case.
  switch (number && std::to_string(n) == btnNumber ? n : -1) {
    case 1:
      rw::UrlOpener::open(
          rw::ServiceSettings::string("/store/developerPage", kDefaultDeveloperPage));
      break;
    case 2:
    case 3:
    case 4:
    case 5:
      break;
    case 6:  // hangar
      show(Main_UPer_Bar, false);
      show(Main_Bottom_Bar, false);
      show(HeliPrevBtn, false);
      show(HeliNextBtn, false);
      show(Shop_Bar, true);
      show(CentreBarMainMenuPnl, true);
      show(UpperbarPnl, true);
      show(HeliCopterParent, true);
      // onStart and closeHangar() hide the price label, so the hangar has to bring it back.
      if (rw::Text* price = HeliPriceTxt.get())
        if (rw::Object* label = price->object().parent()) label->setActive(true);
      setTitle("Gunship Shop");
      UpdateUpperbarCash();
      ChangeCameraOverlay(true);
      // Selecting through the 800 range fills the labels, turntable and buy or start button in one
      // go; index 2 becomes "802". It must follow show(Shop_Bar, true), since showHeliEntry()
      // offers the start button only while that bar is shown.
      OnBtnClick(std::to_string(800 + GettingActiveChild(tempActiveChildnumberForheli)));
      break;
    case 7:  // currency shop
      show(Main_UPer_Bar, false);
      show(Main_Bottom_Bar, false);
      show(CurrencyShopPanel, true);
      show(UpperbarPnl, true);
      setTitle("STORE");
      setInteractable(WatchVideoForDollorsBtn, false);
      shopTab(0);
      UpdateUpperbarCash();
      break;
    case 8:
      show(MainMenuPanel, false);
      show(EpisodesPanel, false);  // one screen at a time
      show(EpisodesActPanel, false);
      show(SpecialMissionsPanel, true);
      show(UpperbarPnl, true);
      setTitle("EXCLUSIVE MISSION");
      UpdateUpperbarCash();
      break;
    case 9:
      missions();
      break;
    case 10:
      show(MainMenuPanel, false);
      show(CompetitionModePanel, true);
      show(UpperbarPnl, true);
      setTitle("COMPETITION");
      break;
    case 13:
    case 14: {
      const int pages = static_cast<int>(EpisodesActPages.size());
      // 13 steps forward and 14 back. The index is stored before EpisodeActPageActivation(), whose
      // title reads the field.
      const int next = EpisodeActPageIndex + (n == 13 ? 1 : -1);
      if (next < 0 || next >= pages) break;  // the arrow at an end is disabled anyway
      EpisodeActPageIndex = next;
      setInteractable(EpisodeActNextPageBtn, EpisodeActPageIndex < pages - 1);
      setInteractable(EpisodeActPrevPageBtn, EpisodeActPageIndex >= 1);
      EpisodeActPageActivation(EpisodeActPageIndex);
      break;
    }
    case 15:
    case 31:
    case 53:
      BackBtnClick();
      break;
    case 16: {  // start the selected mission
      // Checked before the events and the advert, so a second press during the loading delay does
      // not repeat them.
      if (IsLoading) break;
      if (GameAnalytics* a = analytics()) {
        // The index is tested against the table because it comes from the hand-off and is used to
        // read a name.
        const int h = Handoff::currentSelectedheli;
        if (const CSVReading* db = heliDataBase.get(); db && h >= 0 && h < db->count())
          a->SelectedItemEvent(db->HeliProps[h].HeliName);
        a->PlayGameEvent();
      }
      if (Ads_Manager* a = ads()) a->ShowInterstitial();
      show(HeliCopterParent, false);
      StartNextScene();
      break;
    }
    case 17:
      rw::log::info("Equip amo");
      break;
    case 22:
    case 23:
    case 24:
      // Buttons 22, 23 and 24 become difficulties 1, 2 and 3.
      difficulty(n - 21);
      break;
    case 26:
      if (store.getInt(kDeveloperKey) != 1) {
        rw::log::info("menu: the reset with test funds needs the developer option");
        break;
      }
      eraseProfile(true);
      break;
    case 27:
      show(NotEnoughCashPanel, false);
      break;
    case 29:
      rw::log::info("menu: quit");
      world().applicationQuit();
      rw::Device::requestQuit();
      break;
    case 30:
      show(QuitPanel, false);
      showHome();
      break;
    case 32: {  // the hangar for the chosen level
      if (GameAnalytics* a = analytics()) a->LevelStartEvent(Handoff::SelectedLevel);
      for (const ObjectRef* o : {&Main_Bottom_Bar, &Main_UPer_Bar, &EpisodesPanel,
                                 &SpecialMissionsPanel, &StartMissionBtnObj})
        show(*o, false);
      for (const ObjectRef* o :
           {&MainMenuPanel, &CentreBarMainMenuPnl, &UpperbarPnl, &HeliCopterParent, &Shop_Bar})
        show(*o, true);
      // The turntable goes back to the helicopter that will fly, which may differ from the one
      // last viewed.
      for (size_t i = 0; i < AllHelis.size(); ++i)
        show(AllHelis[i], static_cast<int>(i) == Handoff::currentSelectedheli);
      if (ColorChanger* c = highlighter()) c->changeBtnNumber(Handoff::currentSelectedheli);
      ChangeCameraOverlay(true);
      // selectLevel() hid these children behind the mission card; they are restored so the level
      // page is whole when it is next opened.
      if (rw::Object* list = child(EpisodesPanel.get(), 0))
        for (size_t i = 0; i < list->children().size(); ++i) showChild(list, i, true);
      // The suggestion comes once per profile: the key is written as the panel opens. Exactly
      // 25000 cash is enough to bring it up.
      if (!store.hasKey(keys::buySug) && store.getInt(keys::dollor) >= kBuySuggestCash) {
        show(BuyNewPlanePnl, true);
        store.setInt(keys::buySug, 1);
      }
      const int last = static_cast<int>(AllHelis.size()) - 1;
      if (SelectedHeli < 1) {
        SelectedHeli = 0;
        setInteractable(HeliPrevBtnNew, false);
        setInteractable(HeliNextBtnNew, true);
      } else if (SelectedHeli < last) {
        setInteractable(HeliPrevBtnNew, true);
        setInteractable(HeliNextBtnNew, true);
      } else {
        SelectedHeli = last;
        setInteractable(HeliNextBtnNew, false);
        setInteractable(HeliPrevBtnNew, true);
      }
      break;
    }
    case 37:
    case 38:
      show(RateUsPanel, true);
      // 37 starts a fresh rating with no stars lit, while 38 shows the panel with its stars as
      // they were left.
      if (n == 37) {
        for (const auto& s : StarsBtns)
          if (rw::Image* img = s.get()) img->color = highlight(2);
        RateUsValue = 0;
      }
      break;
    case 39:
      submitRating();
      break;
    case 40:
    case 41:
    case 42:
    case 43:
    case 44:
      // Buttons 40 to 44 stand for one to five stars.
      rateStars(n - 39);
      break;
    case 45:
    case 46:
    case 47:
    case 48: {
      const Exclusive& e = kExclusives[n - 45];
      // Selecting comes first because selectLevel() puts the difficulty back to 1 when the level
      // changes; the mission's own value must be written after it. Button 45 thus selects "607"
      // and then sets 2.5. The selection already starts the load, but its 0.75 second delay lets
      // this write arrive in time.
      OnBtnClick(std::to_string(600 + e.level));
      Handoff::LevelDifficulty = e.difficulty;
      OnBtnClick("32");
      break;
    }
    case 49:
      show(JoystickControlBtn, false);
      show(TiltControlBtn, true);
      store.setInt(keys::Controller, 1);
      store.save();
      break;
    case 50:
      show(JoystickControlBtn, true);
      show(TiltControlBtn, false);
      store.setInt(keys::Controller, 2);
      store.save();
      break;
    case 51:
    case 52: {
      const bool on = n == 52;
      rw::log::info("{}", on ? "Sound on" : "Sound off");
      store.setInt(keys::sound, on ? 0 : 1);
      store.save();
      if (SoundManager* sm = soundManager.get()) sm->soundOn = on;
      show(SoundOnBtn, on);
      show(SoundOffBtn, !on);
      break;
    }
    case 54:
      show(MainMenuPanel, false);
      show(SettingPanel, true);
      break;
    case 55:
      eraseProfile(false);
      break;
    case 56:
      show(BuyNewPlanePnl, false);
      // First of two pointers: selectHeli() swaps heliarrow for buyarrow when a locked helicopter
      // is picked, and buyHeli() hides buyarrow after the purchase.
      show(heliarrow, true);
      break;
    case 57:
      openUpgrades();
      break;
    case 11:
    case 12:
      browseHeli(n == 11 ? 1 : -1);
      break;
    case 18:
    case 19:
    case 20:
    case 21:
      shopTab(n - 18);
      break;
    case 25:
    case 35:
      // Both buttons buy the helicopter on show. The flag changes only the log text and whether
      // buyarrow and the strip's locked button are cleared.
      buyHeli(n == 25);
      break;
    case 33:
    case 34: {
      const int last = static_cast<int>(AllHelis.size()) - 1;
      // The bound is kept at 0 or more for std::clamp; with no helicopters this gives index 0,
      // which selectHeli() refuses.
      const int next = std::clamp(SelectedHeli + (n == 33 ? -1 : 1), 0, std::max(last, 0));
      selectHeli(next);
      break;
    }
    default:
      // 58 to 62 are the five upgrade tabs.
      if (n >= 58 && n <= 62) {
        upgradePage(n - 58);
        break;
      }
      // 63 to 82 are the buy buttons of the 20 properties in HeliUpgrade order: 72 buys property
      // 9.
      if (n >= 63 && n <= 82) {
        buyUpgrade(n - 63);
        break;
      }
      // Numbers in the 500, 600 and 800 ranges also end up here; inRange keeps them from being
      // logged as unknown.
      matched = false;
      break;
  }
  if (!matched && !inRange) rw::log::info("Please enter the button number");
  // Text that is not a number stops here, so only parsed values reach the range tests.
  if (!number) return;
  if (n >= 500 && n <= 532) openLevelPage(n - 500);
  if (n >= 600 && n <= 799) selectLevel(n);
  if (n >= 800 && n <= 900) selectHeli(n - 800);
}

// [SECTION] Navigation

void MainMenuManagerNew::setTitle(const std::string& title) { setText(EpisodesTitleTxt, title); }

// Shows the home panels but closes nothing, so callers hide the panel they are leaving themselves.
void MainMenuManagerNew::showHome() {
  show(MainMenuPanel, true);
  show(Main_UPer_Bar, true);
  show(Main_Bottom_Bar, true);
  ChangeCameraOverlay(true);
}

void MainMenuManagerNew::ChangeCameraOverlay(bool ShouldOverlay) {
  // The canvas always draws over the 3D hangar in this engine; nothing to switch.
  (void)ShouldOverlay;
}

void MainMenuManagerNew::closePanel() { show(congratsPanel, false); }

void MainMenuManagerNew::missions() {
  // The tutorial is told before any panel changes.
  if (TutorialManager* t = TutorialManager::instance.get()) t->openEpisodePanel();
  for (const ObjectRef& p : EpisodesActPages) show(p, false);
  show(MainMenuPanel, false);
  show(UpperbarPnl, true);
  show(EpisodesActPanel, true);
  const int pages = static_cast<int>(EpisodesActPages.size());
  // Keeps the page within the list: index 5 with three pages becomes 2, and with no pages it
  // becomes 0, which the next test keeps from being read.
  if (EpisodeActPageIndex >= pages) EpisodeActPageIndex = pages > 0 ? pages - 1 : 0;
  if (EpisodeActPageIndex < pages) show(EpisodesActPages[EpisodeActPageIndex], true);
  setInteractable(EpisodeActNextPageBtn, EpisodeActPageIndex < pages - 1);
  setInteractable(EpisodeActPrevPageBtn, EpisodeActPageIndex >= 1);
  setText(EpisodeActTitleTxt, "CHAPTER - ACT " + std::to_string(EpisodeActPageIndex + 1));
  setTitle("CHAPTERS");
  UpdateUpperbarCash();
  show(MissionDetailPnl, false);
  // Ends on the first level page: button 500 hides the chapter panel prepared above.
  // ShowChapters() is the way back to that panel.
  OnBtnClick("500");
}

void MainMenuManagerNew::ShowChapters() {
  // Ignored once a load has begun, since the scene is about to be replaced.
  if (IsLoading) return;
  show(EpisodesPanel, false);
  show(MissionDetailPnl, false);
  show(UpperbarPnl, true);
  show(EpisodesActPanel, true);
  EpisodeActPageActivation(EpisodeActPageIndex);
  const int pages = static_cast<int>(EpisodesActPages.size());
  setInteractable(EpisodeActNextPageBtn, EpisodeActPageIndex < pages - 1);
  setInteractable(EpisodeActPrevPageBtn, EpisodeActPageIndex >= 1);
  setTitle("CHAPTERS");
}

void MainMenuManagerNew::NextLevelPage() {
  // Goes through the dispatcher like a button press: from page 1 the next one is "502", which
  // opens page index 2.
  if (!IsLoading && EpisodesPageIndex + 1 < static_cast<int>(EpisodesPages.size()))
    OnBtnClick(std::to_string(500 + EpisodesPageIndex + 1));
}

void MainMenuManagerNew::PrevLevelPage() {
  if (!IsLoading && EpisodesPageIndex > 0) OnBtnClick(std::to_string(500 + EpisodesPageIndex - 1));
}

void MainMenuManagerNew::EpisodeActPageActivation(int index) {
  for (size_t i = 0; i < EpisodesActPages.size(); ++i)
    show(EpisodesActPages[i], static_cast<int>(i) == index);
  // The title uses the stored page index rather than the argument, so callers must set
  // EpisodeActPageIndex first and pass that same value.
  setText(EpisodeActTitleTxt, "CHAPTER - ACT " + std::to_string(EpisodeActPageIndex + 1));
}

void MainMenuManagerNew::openLevelPage(int page) {
  // Tested before any panel is touched, so a number without a page leaves the current screen as it
  // is.
  if (page < 0 || page >= static_cast<int>(EpisodesPages.size())) return;
  show(Main_UPer_Bar, false);
  show(Main_Bottom_Bar, false);
  show(EpisodesActPanel, false);
  show(MainMenuPanel, false);
  show(UpperbarPnl, true);
  show(EpisodesPanel, true);
  for (size_t i = 0; i < EpisodesPages.size(); ++i)
    show(EpisodesPages[i], static_cast<int>(i) == page);
  // NextLevelPage() and PrevLevelPage() count from this field.
  EpisodesPageIndex = page;
  setInteractable(EpisodesPrevPageBtn, page > 0);
  setInteractable(EpisodesNextPageBtn, page + 1 < static_cast<int>(EpisodesPages.size()));
  setTitle("CHAPTER " + std::to_string(page + 1));
  UpdateUpperbarCash();
}

// [SECTION] Back

void MainMenuManagerNew::BackBtnClick() {
  if (SoundManager* sm = soundManager.get()) sm->PlayButtonSound();
  // The first block that fits handles the press. Panels are often active together, such as the
  // currency shop over the exclusive missions, so the order of these tests decides which one
  // closes.
  if (shown(RateUsPanel)) {  // 1
    show(RateUsPanel, false);
    return;
  }
  // The hangar also uses MainMenuPanel, but with the bottom bar hidden, so only the two together
  // mean the home screen.
  if (shown(MainMenuPanel) && shown(Main_Bottom_Bar)) {  // 2
    show(MainMenuPanel, false);
    show(QuitPanel, true);
    return;
  }
  // The start or buy button marks the hangar as being in use; blocks 4 and 11 both ask for it.
  const bool startOrBuy = shown(StartMissionBtnObj) || shown(BuyBtnHeliSelNewObject);
  if (shown(SpecialMissionsPanel)) {  // 3
    // When the shop lies over this page, one press closes only the shop and puts the page's title
    // back.
    if (shown(CurrencyShopPanel)) {
      show(CurrencyShopPanel, false);
      show(UpperbarPnl, true);
      setTitle("EXCLUSIVE MISSION");
    } else {
      show(UpperbarPnl, false);
      show(SpecialMissionsPanel, false);
      showHome();
    }
    return;
  }
  if (shown(CurrencyShopPanel)) {  // 4
    // The rest of this block works out which screen lies under the shop and restores its title and
    // bars.
    show(CurrencyShopPanel, false);
    if (shown(StorePanel)) {
      // a: only the shop closes.
    } else if (startOrBuy && shown(CentreBarMainMenuPnl)) {
      for (const ObjectRef* o : {&MainMenuPanel, &Shop_Bar, &CentreBarMainMenuPnl, &UpperbarPnl})
        show(*o, true);
      setTitle("GUNSHIP SELECTION");
    } else if (shown(Shop_Bar)) {
      show(MainMenuPanel, true);
      show(Main_Bottom_Bar, false);
      setTitle("Gunship Shop");
      show(HeliCopterParent, false);
      ChangeCameraOverlay(true);
    } else if (shown(CompetitionModePanel)) {
      setTitle("COMPETITION ");
    } else if (shown(EpisodesActPanel)) {
      show(UpperbarPnl, true);
      setTitle("CHAPTERS ");
    } else if (!shown(EpisodesPanel)) {
      // No known screen is left underneath, so home takes its place.
      show(UpperbarPnl, false);
      showHome();
    }
    return;
  }
  if (shown(CompetitionModePanel)) {  // 5
    show(CompetitionModePanel, false);
    show(UpperbarPnl, false);
    showHome();
    return;
  }
  if (shown(QuitPanel)) {  // 6
    show(QuitPanel, false);
    showHome();
    return;
  }
  if (shown(SettingPanel)) {  // 7
    show(SettingPanel, false);
    showHome();
    return;
  }
  if (shown(EpisodesActPanel)) {  // 8
    show(EpisodesActPanel, false);
    show(CentreBarMainMenuPnl, false);
    showHome();
    show(UpperbarPnl, false);  // the home screen carries its own currency bar
    return;
  }
  if (shown(EpisodesPanel)) {  // 9
    if (shown(MissionDetailPnl)) {
      if (IsLoading) return;  // the mission is on its way
      // Closing the card brings back the children that selectLevel() hid, and the level page stays
      // open for the next press.
      show(MissionDetailPnl, false);
      if (rw::Object* list = child(EpisodesPanel.get(), 0))
        for (size_t i = 0; i < list->children().size(); ++i) showChild(list, i, true);
    } else {
      show(EpisodesPanel, false);
      show(EpisodesActPanel, false);
      showHome();
      show(UpperbarPnl, false);
      show(CentreBarMainMenuPnl, false);
    }
    return;
  }
  if (shown(Shop_Bar) && shown(MainMenuPanel) && shown(UpperbarPnl)) {  // 10
    // Popups close one at a time in this order; the hangar itself closes only when none of them is
    // left.
    if (shown(BuyNewPlanePnl)) {
      show(BuyNewPlanePnl, false);
    } else if (shown(NotEnoughCashPanel)) {
      show(NotEnoughCashPanel, false);
    } else if (shown(StorePanel)) {
      show(StorePanel, false);
    } else {
      closeHangar();
      show(HeliCopterParent, false);
    }
    return;
  }
  if (startOrBuy && shown(CentreBarMainMenuPnl)) {  // 11
    show(StartMissionBtnObj, false);
    show(BuyBtnHeliSelNewObject, false);
    show(CentreBarMainMenuPnl, false);
    // Button 9 leads on to the first level page, so leaving this screen returns to choosing a
    // level. The helicopter strip is hidden afterwards.
    OnBtnClick("9");
    show(HeliCopterParent, false);
    ChangeCameraOverlay(true);
  }
}

// [SECTION] Missions

int MainMenuManagerNew::rewardFor(const MissionDetails& d, int value) const {
  // Each value other than 2 or 3 earns the first reward.
  return value == 3 ? d.Rewards3 : value == 2 ? d.Rewards2 : d.Rewards1;
}

rw::Color MainMenuManagerNew::highlight(size_t i) const {
  // White stands in when the scene lists too few colours.
  return i < ButtonHighlightColor.size() ? ButtonHighlightColor[i] : rw::Color{1, 1, 1, 1};
}

void MainMenuManagerNew::paintOption(const ButtonRef& button, bool selected) {
  rw::Button* b = button.get();
  rw::Image* img = b ? b->targetImage() : nullptr;
  if (!img) return;
  // Entry 0 of both lists is the selected look and entry 1 the other. Sprites and colours are
  // checked apart, so a scene may supply just one of them, and an empty sprite name keeps the
  // current picture.
  const size_t look = selected ? 0 : 1;
  if (look < ButtonClick.size() && !ButtonClick[look].empty()) img->sprite = ButtonClick[look];
  if (look < ButtonClickColor.size()) img->color = ButtonClickColor[look];
}

void MainMenuManagerNew::paintDifficulty(int value) {
  const ButtonRef* buttons[] = {&difficultyEasyBtn, &difficultyNormalBtn, &difficultyhardBtn};
  // Difficulties count from 1 and the array from 0, hence i + 1.
  for (int i = 0; i < 3; ++i) paintOption(*buttons[i], i + 1 == value);
}

void MainMenuManagerNew::selectLevel(int number) {
  // The argument is the button number, so 607 means level 7.
  const int L = number - 600;
  show(backGround, false);
  // A level the table does not hold (0 included) does nothing.
  if (L < 1 || L > static_cast<int>(missionDetails.size())) return;
  // A newly chosen level starts at the easiest setting. difficulty() sends the same number again,
  // which skips this reset and keeps the player's choice.
  if (number != temp_current_level) {
    difficultyValue = 1;
    Handoff::LevelDifficulty = 1;
  }
  if (L > kLastLevel) {
    // Returns before the stored selection changes, so the level chosen earlier stays the current
    // one.
    toast("More Levels are COMING SOON");
    return;
  }
  // The card is the one screen: nothing of the level page shows through it.
  if (rw::Object* list = child(EpisodesPanel.get(), 0))
    for (size_t i = 0; i < list->children().size(); ++i) showChild(list, i, false);
  temp_current_level = number;
  Handoff::SelectedLevel = L;
  // The mission takes its enemy row from the older menu's level, which Home leaves at level + 1.
  Handoff::LegacySelectedLevel = L;
  const MissionDetails& d = missionDetails[L - 1];
  setText(MissionTitleTxt, "LEVEL " + std::to_string(L));
  setText(MissionDescriptionTxt, d.Mission);
  setText(MissionObjectivesTxt, d.Objectives);
  // A level offers its own difficulty and the easier ones: a value of 2 shows easy and normal. A
  // value outside 1 to 3 leaves the buttons as they were.
  if (d.DifficultyLevel >= 1 && d.DifficultyLevel <= 3) {
    showButton(difficultyEasyBtn, true);
    showButton(difficultyNormalBtn, d.DifficultyLevel >= 2);
    showButton(difficultyhardBtn, d.DifficultyLevel >= 3);
  }
  paintDifficulty(difficultyValue);
  tempLevelReward = rewardFor(d, difficultyValue);
  // The newest open level pays ten times its reward: 500 becomes 5000 there, and a replay of an
  // older level pays 500.
  Handoff::LevelReward = L == unlocklevels ? tempLevelReward * 10 : tempLevelReward;
  setText(missionRewardsTxt, formatCash(Handoff::LevelReward));
  rw::log::info("selected level is: {}", L);
  int levelNumber = 0;
  // Counts the buttons just as applyLocks() does, since both must agree on level numbers. Locked
  // buttons keep their colour, the chosen one gets highlight 3 and the other open ones highlight
  // 2.
  for (const ObjectRef& page : EpisodesPages) {
    rw::Object* p = page.get();
    if (!p) continue;
    for (rw::Object* btn : p->children()) {
      ++levelNumber;
      if (levelNumber > unlocklevels) continue;
      if (rw::Image* img = btn->getComponent<rw::Image>())
        img->color = highlight(levelNumber == L ? 3 : 2);
    }
  }
  show(MissionDetailPnl, true);
  // Choosing a level also presses start, so the level and its reward are handed over before this
  // line. StartNextScene() ignores repeats while loading.
  OnBtnClick("16");
}

void MainMenuManagerNew::difficulty(int value) {
  if (value < 1 || value > 3) return;
  difficultyValue = value;
  paintDifficulty(value);
  // Must precede the press below, which runs selectLevel() and starts the mission. Easy, normal
  // and hard multiply to 1, 1.5 and 2.
  Handoff::LevelDifficulty = value == 3 ? 2.f : value == 2 ? 1.5f : 1.f;
  // Repaints the card through selectLevel(). Zero means no level was chosen yet; L then becomes
  // -600 and the range test ends the call.
  if (temp_current_level != 0) OnBtnClick(std::to_string(temp_current_level));
  const int L = temp_current_level - 600;
  if (L < 1 || L > static_cast<int>(missionDetails.size())) return;
  tempLevelReward = rewardFor(missionDetails[L - 1], value);
  Handoff::LevelReward = L == unlocklevels ? tempLevelReward * 10 : tempLevelReward;
  setText(missionRewardsTxt, formatCash(Handoff::LevelReward));
}

// [SECTION] Hangar

// The strip starts hidden (its highlighter has not started when the hangar first opens), so the
// highlighter is reached through the strip itself.
ColorChanger* MainMenuManagerNew::highlighter() const {
  rw::Object* strip = HeliCopterParent.get();
  return strip ? strip->getComponent<ColorChanger>() : nullptr;
}

void MainMenuManagerNew::countHelis() {
  // Counted again from zero, so the method can be called after each purchase.
  TotalLockedHeli = TotalUnlockedHeli = TempUnlockedNumber = 0;
  const CSVReading* db = heliDataBase.get();
  if (!db) return;
  // Child i of the strip belongs to helicopter i, and the badge is found by its object name,
  // "Lock", so renaming it in the scene would leave it unchanged.
  rw::Object* strip = HeliCopterParent.get();
  for (int i = 0; i < db->count() && i < static_cast<int>(AllHelis.size()); ++i) {
    // The strip's lock badges follow ownership.
    if (rw::Object* button = child(strip, i))
      for (rw::Object* c : button->children())
        if (c->name == "Lock") c->setActive(!db->owned(i));
    if (!db->owned(i)) {
      ++TotalLockedHeli;
    } else {
      // Counts the owned helicopters ahead of the chosen one: with 0, 2 and 5 owned and 5 chosen,
      // the result is 2.
      if (i < Handoff::currentSelectedheli) ++TempUnlockedNumber;
      ++TotalUnlockedHeli;
    }
  }
}

void MainMenuManagerNew::HeliSelectionActivitation(int selectedH) {
  const CSVReading* db = heliDataBase.get();
  // An index outside the table leaves both the labels and the hand-off untouched.
  if (!db || selectedH < 0 || selectedH >= db->count()) return;
  // Only a helicopter the player owns is handed to the mission.
  if (db->owned(selectedH)) Handoff::currentSelectedheli = selectedH;
  const HeliPropertiesVariables& e = db->HeliProps[selectedH];
  setText(HeliLVTxt, "Lv.  " + std::to_string(e.HeliLv));
  setText(HeliNameTxt, e.HeliName);
  // The home label names the helicopter that will fly, even while a locked one is being viewed.
  if (db->owned(Handoff::currentSelectedheli))
    setText(HomeHeliNameTxt, db->HeliProps[Handoff::currentSelectedheli].HeliName);
  setText(HeliDetailsTxt, e.HeliDetails);
  // The stats as flown: the bought upgrade levels included.
  int hp = e.HeliHP, speed = e.HeliTopSpeed, turn = e.HeliTurnRate;
  // The database's figures stay in use without a catalogue, and serve as the fallback for a
  // property that has no track.
  if (const HeliCatalogueData* c = db->catalogue()) {
    hp = rw::math::saturatingCast<int>(
        std::round(heli_catalogue::flownValue(*c, selectedH, kHeliArmor, hp)));
    // The track is in metres per second and the label in km/h. A fallback of 180 km/h goes in as
    // 50 and comes out as 180, while a track value of 60 shows 216.
    speed = rw::math::saturatingCast<int>(
        std::round(heli_catalogue::flownValue(*c, selectedH, kHeliSpeed, speed / 3.6f) * 3.6f));
    turn = rw::math::saturatingCast<int>(
        std::round(heli_catalogue::flownValue(*c, selectedH, kHeliTurnRate, turn)));
  }
  setText(HeliHPTxt, formatCash(hp));
  setText(HleiTopSpeedTxt, formatCash(speed) + " km/h");
  setText(HeliTurnRateTxt, formatCash(turn) + " deg/s");
  setText(HeliPriceTxt, formatCash(e.HleiPrice));
}

int MainMenuManagerNew::GettingActiveChild(int childnumber) {
  // With nothing left to buy, the requested index is used as it is, apart from a negative one
  // becoming 0.
  if (TotalLockedHeli == 0) {
    setInteractable(BuyHeliBtn, false);
    return std::max(childnumber, 0);
  }
  rw::Object* strip = Shop_Bar.get();
  // The entries lie four first-children below Shop_Bar. If the scene's nesting differs, the search
  // ends in null and the requested index is returned.
  for (int i = 0; i < 4 && strip; ++i) strip = child(strip, 0);
  if (!strip) return std::max(childnumber, 0);
  const auto& buttons = strip->children();
  // Raised to 0 before it becomes unsigned, as a negative index would turn into a huge one. If
  // entry 2 is hidden and entry 3 active, asking for 2 gives 3.
  for (size_t i = std::max(childnumber, 0); i < buttons.size(); ++i)
    if (buttons[i]->activeSelf()) {
      tempActiveChildnumberForheli = static_cast<int>(i);
      return static_cast<int>(i);
    }
  return 0;  // nothing shown at or after it: the first helicopter
}

void MainMenuManagerNew::changeHelis(int selectedNumber) {
  // The argument counts from 1. The helicopter is switched on without hiding the others, unlike in
  // selectHeli().
  const int i = selectedNumber - 1;
  if (i >= 0 && i < static_cast<int>(AllHelis.size())) show(AllHelis[i], true);
}

void MainMenuManagerNew::selectHeli(int index) {
  // The dispatcher accepts numbers up to 900, so 850 arrives as index 50 and is dropped here when
  // there are fewer helicopters.
  if (index < 0 || index >= static_cast<int>(AllHelis.size())) return;
  // These three fields move together: buying and upgrading use SelectedHeli, and reopening the
  // hangar starts from tempActiveChildnumberForheli.
  LoadHeliSerialNumber = index;
  SelectedHeli = index;
  tempActiveChildnumberForheli = index;
  HeliSelectionActivitation(index);
  for (size_t i = 0; i < AllHelis.size(); ++i) show(AllHelis[i], static_cast<int>(i) == index);
  rw::log::info("heli shop bar button invoked ----- {}", index);
  if (ColorChanger* c = highlighter()) c->changeBtnNumber(index);
  showHeliEntry(index);
  // A locked helicopter has been picked, so the pointer moves on from the strip to the buy button.
  if (shown(heliarrow) && !(heliDataBase && heliDataBase->owned(index))) {
    show(heliarrow, false);
    show(buyarrow, true);
  }
  const int last = static_cast<int>(AllHelis.size()) - 1;
  setInteractable(HeliPrevBtnNew, index > 0);
  setInteractable(HeliNextBtnNew, index < last);
}

// BUY for a locked entry, FLY (and the upgrades) for an owned one.
void MainMenuManagerNew::showHeliEntry(int n) {
  const CSVReading* db = heliDataBase.get();
  // Without a database nothing counts as owned, so the entry is offered for sale and never for
  // flight.
  const bool owned = db && db->owned(n);
  rw::Object* priceLabel = HeliPriceTxt ? HeliPriceTxt->object().parent() : nullptr;
  if (owned) {
    // Viewing an owned helicopter makes it the stored choice, which onStart reads back; there is
    // no separate confirmation.
    rw::prefs().setInt(keys::currentheli, n);
    show(BuyBtnHeliSelNewObject, false);
    if (priceLabel) priceLabel->setActive(false);
  } else {
    show(BuyBtnHeliSelNewObject, true);
    if (priceLabel) priceLabel->setActive(true);
  }
  // The start button depends on Shop_Bar being active already, so code that opens the hangar has
  // to show the bar first.
  show(StartMissionBtnObj, owned && shown(Shop_Bar));
  setInteractable(BuyHeliBtn, !owned);
}

// The older list arrows: the next (or previous) owned helicopter, if there is one.
void MainMenuManagerNew::browseHeli(int step) {
  const CSVReading* db = heliDataBase.get();
  if (!db) return;
  // Locked helicopters are stepped over: with 0 and 3 owned, a step forward from 0 lands on 3.
  // Running off either end changes nothing.
  for (int i = SelectedHeli + step; i >= 0 && i < db->count(); i += step)
    if (db->owned(i)) {
      selectHeli(i);
      TempUnlockedNumber = 0;
      // Gives the position among the owned ones, counted from 0; in that example helicopter 3 gets
      // 1.
      for (int k = 0; k < i; ++k) TempUnlockedNumber += db->owned(k) ? 1 : 0;
      rw::prefs().setInt(keys::tempcurrentheli, TempUnlockedNumber);
      return;
    }
}

void MainMenuManagerNew::buyHeli(bool fromStrip) {
  CSVReading* db = heliDataBase.get();
  const int n = SelectedHeli;  // the entry on show, whichever way it was reached
  rw::log::info("{}", fromStrip ? "buyHeliStart ---- " : "buyHeliStart in heli selection---- ");
  if (!db || n < 0 || n >= db->count()) return;
  // Tested before the price, so a repeated press cannot charge twice; the entry is redrawn to show
  // the right buttons.
  if (db->owned(n)) {
    rw::log::info("menu: helicopter {} is owned already; nothing charged", n);
    showHeliEntry(n);
    return;
  }
  auto& store = rw::prefs();
  const int price = db->HeliProps[n].HleiPrice;
  // Having exactly the price is enough.
  if (store.getInt(keys::dollor) < price) {
    rw::log::info("You don't have Enough Panel");
    show(NotEnoughCashPanel, true);
    return;
  }
  store.setInt(keys::dollor, store.getInt(keys::dollor) - price);
  store.setString(keys::lockKey(n), "no");
  store.setInt(keys::currentheli, n);
  store.save();  // paid and owned in one commit
  // The loaded table is brought into line with the store, so the purchase holds without reading
  // the table again.
  db->HeliProps[n].isLocked = "no";
  Handoff::currentSelectedheli = n;
  setText(TotalDollorsMainMenuTxt, formatCash(store.getInt(keys::dollor)));
  setText(TotalDollorsUpperbarTxt, formatCash(store.getInt(keys::dollor)));
  if (fromStrip) {
    show(buyarrow, false);
    // Helicopter 0 has no entry under this parent, so helicopter n is child n - 1.
    if (n >= 1) showChild(LockedHeliBtnsParent.get(), n - 1, false);
  }
  // Order matters: ownership and the hand-off are already written, and all three calls below read
  // them.
  countHelis();
  HeliSelectionActivitation(n);
  showHeliEntry(n);
}

void MainMenuManagerNew::closeHangar() {
  show(Main_UPer_Bar, true);
  show(Main_Bottom_Bar, true);
  show(backGround, true);
  for (const ObjectRef* o : {&Shop_Bar, &UpperbarPnl, &CentreBarMainMenuPnl, &StartMissionBtnObj,
                             &BuyBtnHeliSelNewObject, &StorePanel, &NotEnoughCashPanel})
    show(*o, false);
  if (rw::Text* price = HeliPriceTxt.get())
    if (rw::Object* label = price->object().parent()) label->setActive(false);
  // The home turntable shows the helicopter that flies.
  for (size_t i = 0; i < AllHelis.size(); ++i)
    show(AllHelis[i], static_cast<int>(i) == Handoff::currentSelectedheli);
  // The selection returns to the helicopter that flies, so a locked one that was only being viewed
  // is dropped.
  SelectedHeli = Handoff::currentSelectedheli;
  HeliSelectionActivitation(SelectedHeli);
}

void MainMenuManagerNew::FlySelected() {
  if (!heliDataBase || !heliDataBase->owned(SelectedHeli)) return;
  // Viewing an owned helicopter already handed it over in HeliSelectionActivitation(), so closing
  // the hangar keeps it as the one that flies. Button 9 then opens the missions.
  closeHangar();
  OnBtnClick("9");
}

// [SECTION] Upgrades

void MainMenuManagerNew::openUpgrades() {
  // The same ownership rule is applied again in buyUpgrade(), since its buttons can be pressed
  // through the dispatcher without this page.
  if (!heliDataBase || !heliDataBase->owned(SelectedHeli)) {
    toast("Buy this gunship first");
    return;
  }
  show(StorePanel, true);
  setTitle("UPGRADES");
  setText(UpgradeHeliTxt, heliDataBase->HeliProps[SelectedHeli].HeliName);
  // Button 58 is the first tab; it fills the rows for the selected helicopter.
  OnBtnClick("58");
}

void MainMenuManagerNew::upgradePage(int page) {
  if (page < 0 || page >= kUpgradePages) return;
  UpgradePage = page;
  // Only the rows of the opened page are refreshed: page 2 covers properties 8 to 11. The others
  // are brought up to date when their tab is pressed.
  for (int k = 0; k < kPropertiesPerPage; ++k) refreshUpgrade(page * kPropertiesPerPage + k);
  for (int i = 0; i < kUpgradePages; ++i) {
    // The scene may hold fewer tabs or panels than pages; the missing ones are skipped.
    if (i < static_cast<int>(UpgradeTabs.size())) paintOption(UpgradeTabs[i], i == page);
    if (i < static_cast<int>(UpgradePanels.size())) show(UpgradePanels[i], i == page);
  }
}

void MainMenuManagerNew::refreshUpgrade(int property) {
  if (property < 0 || property >= static_cast<int>(ObjectsToUpgrade.size())) return;
  const ValuesAndPrices& row = ObjectsToUpgrade[property];
  const CSVReading* db = heliDataBase.get();
  const HeliCatalogueData* c = db ? db->catalogue() : nullptr;
  const HeliUpgradeTrack* t = c ? c->track(property, SelectedHeli) : nullptr;
  // Without a track the row keeps what it shows.
  if (!t) return;
  const int L = heli_catalogue::storedLevel(*c, SelectedHeli, property);
  const int last = t->lastLevel();
  // At most seven significant digits and no trailing zeros: 12.5 stays "12.5" and 3 is written
  // "3".
  const auto number = [](float v) { return fmt::format("{:.7g}", v); };
  std::string value = number(t->values[L]);
  // The next level's value is added only when there is one, since reading L + 1 at the last level
  // would pass the shorter list.
  if (L < last) value += "<color=yellow> >>" + number(t->values[L + 1]) + "</color>";
  setText(row.CurrentValueSliderTxt, value);
  // Each helicopter's own level decides its button.
  setText(row.PriceToNextUpgradeBtnText, L < last ? std::to_string(t->prices[L + 1]) : "");
  setInteractable(row.ButtonToUpgrade, L < last);
  if (rw::Slider* s = row.slider.get()) {
    s->minValue = 0;
    // A track with a single level would give a range from 0 to 0, so the top is at least 1.
    s->maxValue = static_cast<float>(std::max(last, 1));
    s->value = static_cast<float>(L);
  }
}

void MainMenuManagerNew::buyUpgrade(int property) {
  const CSVReading* db = heliDataBase.get();
  const HeliCatalogueData* c = db ? db->catalogue() : nullptr;
  const HeliUpgradeTrack* t = c ? c->track(property, SelectedHeli) : nullptr;
  if (!t || !db->owned(SelectedHeli)) return;
  const int L = heli_catalogue::storedLevel(*c, SelectedHeli, property);
  // Below this line L + 1 is within both lists of the track, so the price can be read directly.
  if (L >= t->lastLevel()) return;  // the last level: nothing to buy
  auto& store = rw::prefs();
  // prices[k] is the cost of reaching level k: going from level 2 to 3 costs prices[3].
  const int price = t->prices[L + 1];
  if (store.getInt(keys::dollor) < price) {
    toast("Buy More Cash");
    // The shop opens over the upgrades. Nothing is bought afterwards by itself, so the player
    // returns and presses again.
    goToCashShop();
    return;
  }
  store.setInt(keys::dollor, store.getInt(keys::dollor) - price);
  // The key is built from the property's name, so keys::heliUpgradeProperties and HeliUpgrade must
  // keep the same order.
  store.setInt(keys::heliUpgradeKey(SelectedHeli, keys::heliUpgradeProperties[property]), L + 1);
  store.save();
  UpdateUpperbarCash();
  // The hangar's armour, speed and turn rate labels include bought levels, so they are worked out
  // again.
  HeliSelectionActivitation(SelectedHeli);
  // Presses the tab that holds this property to refresh its rows: property 9 gives 58 + 2, which
  // is "60".
  OnBtnClick(std::to_string(58 + property / kPropertiesPerPage));
}

// [SECTION] Currency shop

// Tabs 0 cash (gold packs), 1 dollar (exchange), 2 diamond, 3 consumable.
void MainMenuManagerNew::shopTab(int tab, bool keepScreenUnder) {
  static const char* kTitles[] = {"STORE", "Dollar Shop ", "Diamond Shop ", "Consumeable Shop "};
  show(CurrencyShopPanel, true);
  show(UpperbarPnl, true);
  // With keepScreenUnder the shop lies on top of the caller's screen, which BackBtnClick() finds
  // again when the shop closes.
  if (!keepScreenUnder) show(MainMenuPanel, false);
  if (tab <= 1 && !keepScreenUnder) {
    show(EpisodesPanel, false);
    show(Shop_Bar, false);
  }
  rw::Object* tabs = child(CurrencyShopPanel.get(), 0);
  for (int i = 0; i < 4; ++i) {
    // The pages are the children of INAPP_PANEl and the tab buttons those of the shop panel's
    // first child, both in tab order.
    showChild(INAPP_PANEl.get(), i, i == tab);
    if (rw::Object* b = child(tabs, i)) paintOption(b->getComponent<rw::Button>(), i == tab);
  }
  setTitle(kTitles[tab]);
  UpdateUpperbarCash();
}

void MainMenuManagerNew::BuyGoldPack(int pack) {
  Purchaser* p = Purchaser::instance.get();
  // The pack indexes Purchaser::kPacks, so it is checked at both ends before use.
  if (!p || pack < 0 || pack >= static_cast<int>(std::size(Purchaser::kPacks))) {
    rw::log::warn("menu: no gold pack {} to buy", pack);
    return;
  }
  // Only starts the purchase; no gold is added here.
  p->BuyProductID(Purchaser::kPacks[pack].productId);
}

// Over the screen that ran short of cash (the upgrades): back returns to it.
void MainMenuManagerNew::goToCashShop() {
  shopTab(1, true);
  setTitle("Dollar Shop ");
}

void MainMenuManagerNew::OnInApppurchaseBtnClick(const std::string& PurchaseBtnNumber) {
  for (const Exchange& e : kExchanges) {
    if (PurchaseBtnNumber != e.button) continue;
    auto& store = rw::prefs();
    const int gold = store.getInt(keys::gold);
    // Exactly the offer's gold is enough. A refusal returns before anything is written.
    if (gold < e.gold) {
      toast("Not Enough Gold");
      return;
    }
    // Cash past the top of an int would wrap: the offer waits until some is spent.
    if (store.getInt(keys::dollor) > std::numeric_limits<int>::max() - e.dollor) {
      // The limit is compared by subtraction because the sum itself could overflow. The largest
      // offer is refused above 2145083647 cash, and no gold is taken.
      toast("Cash is full");
      return;
    }
    // Cash and gold are both changed before the one save, so neither half of the exchange is saved
    // alone.
    store.setInt(keys::dollor, store.getInt(keys::dollor) + e.dollor);
    store.setInt(keys::gold, gold - e.gold);
    store.save();
    UpdateUpperbarCash();
    return;
  }
  int n = 0;
  if (PurchaseBtnNumber == "9" || PurchaseBtnNumber == "29") {
    toast("Video Not Ready");
  } else if (!(parseNumber(PurchaseBtnNumber, &n) && n >= 14 && n <= 28)) {
    rw::log::info("Enter valid Button number");
  }
}

// [SECTION] Loading

void MainMenuManagerNew::StartNextScene() {
  if (IsLoading) return;
  // Besides blocking a second start, this flag makes onUpdate ignore Escape and move the bar, and
  // stops the level page arrows.
  IsLoading = true;
  loadingSince_ = world().time().time();
  show(LoadingPanel, true);
  if (rw::Image* fill = LoadingFill.get()) fill->setFillAmount(0);
  // The mission is expected directly after this scene in the build order. The index is fixed now
  // and carried into the delayed call.
  const int target = world().activeSceneIndex() + 1;
  after(kLoadDelay, [this, target] { world().loadScene(target); });
}

void MainMenuManagerNew::GoToTutorialScene(int aa) {
  show(TutorialMessageBox, false);
  // Only 0 accepts the tutorial; any other answer just closes the box.
  if (aa != 0 || IsLoading) return;
  IsLoading = true;
  show(LoadingPanel, true);
  Handoff::currentSelectedheli = 0;
  // Level 0 with no reward is handed over for the tutorial; onStart turns the 0 back into 1 when
  // the menu returns.
  Handoff::SelectedLevel = 0;
  Handoff::LevelReward = 0;
  // Two places after this scene, one beyond the target of StartNextScene(), and loaded without its
  // delay.
  world().loadScene(world().activeSceneIndex() + 2);
}

// [SECTION] Settings

void MainMenuManagerNew::eraseProfile(bool developerFunds) {
  auto& store = rw::prefs();
  // Read before the erase, which removes this key with all the others.
  const bool developer = store.getInt(kDeveloperKey) == 1;
  store.deleteAll();
  if (developer) store.setInt(kDeveloperKey, 1);  // the device stays a developer's
  if (developerFunds) {
    store.setInt(keys::diamond, 0);
    store.setInt(keys::dollor, 9900000);
    store.setInt(keys::gold, 500);
    // 25 lies above kLastLevel, so every playable level is open and the congratulations panel
    // shows after the reload.
    store.setInt(keys::unlockLevels, 25);
    unlocklevels = 25;
  }
  store.save();
  // Keeps Escape and new starts out until the scene is replaced. The onStart that follows writes
  // the missing first-run keys again.
  IsLoading = true;
  world().reloadScene();
}

void MainMenuManagerNew::giveReward() {
  // Only asks for the advert; nothing is credited here.
  if (Ads_Manager* a = ads()) a->ShowNivraRewardedVideoAd();
}

// [SECTION] Rating

void MainMenuManagerNew::showRateUsPanel() {
  OnBtnClick("37");
  // Marked as soon as it is shown, so the automatic prompt does not return even if the player
  // leaves without rating.
  rw::prefs().setInt(keys::rate, 1);
  rw::prefs().save();
}

void MainMenuManagerNew::rateStars(int stars) {
  for (size_t i = 0; i < StarsBtns.size(); ++i)
    if (rw::Image* img = StarsBtns[i].get())
      img->color = highlight(static_cast<int>(i) < stars ? 4 : 2);
  RateUsValue = stars;
  if (GameAnalytics* a = analytics()) {
    // Only one to three stars send an event from here.
    if (stars == 1) a->OneStarEvent();
    if (stars == 2) a->TwoStarEvent();
    if (stars == 3) a->ThreeStarEvent();
  }
  // Pressing a star submits at once, so RateUsValue has to be set before this line.
  OnBtnClick("39");
}

void MainMenuManagerNew::submitRating() {
  // Button 37 resets the value to 0, which means no star has been chosen.
  if (RateUsValue < 1) {
    toast("Please select the stars for rating");
    return;
  }
  rw::prefs().setInt(keys::rate, 1);
  rw::prefs().save();
  // Four or five stars open the game's store page, taken from the service settings or else the
  // default; fewer get a thank-you.
  if (RateUsValue >= 4)
    rw::UrlOpener::open(rw::ServiceSettings::string("/store/gamePage", kDefaultGamePage));
  else
    toast("Thank you for your feedback");
  // RateUsPanel is the first thing BackBtnClick() tests, so this closes the prompt and leaves the
  // screen below it alone.
  BackBtnClick();
}

// [SECTION] Description

void MainMenuManagerNew::describe(rw::TypeBuilder<MainMenuManagerNew>& t) {
  using M = MainMenuManagerNew;
  // Members are registered under these strings, private working state such as IsLoading and
  // UpgradePage along with the scene references. ShowBanner, which onStart invokes by that name,
  // is among the methods at the end.
  t.field("MainMenuPanel", &M::MainMenuPanel)
      .field("Main_UPer_Bar", &M::Main_UPer_Bar)
      .field("Main_Bottom_Bar", &M::Main_Bottom_Bar)
      .field("UpperbarPnl", &M::UpperbarPnl)
      .field("EpisodesTitleTxt", &M::EpisodesTitleTxt)
      .field("TotalDollorsUpperbarTxt", &M::TotalDollorsUpperbarTxt)
      .field("TotalGoldInUpperBarTxt", &M::TotalGoldInUpperBarTxt)
      .field("TotalDollorsMainMenuTxt", &M::TotalDollorsMainMenuTxt)
      .field("TotalGoldMainMenuTxt", &M::TotalGoldMainMenuTxt)
      .field("AllHelis", &M::AllHelis)
      .field("heliDataBase", &M::heliDataBase)
      .field("HeliLVTxt", &M::HeliLVTxt)
      .field("HeliHPTxt", &M::HeliHPTxt)
      .field("HleiTopSpeedTxt", &M::HleiTopSpeedTxt)
      .field("HeliTurnRateTxt", &M::HeliTurnRateTxt)
      .field("HeliDetailsTxt", &M::HeliDetailsTxt)
      .field("HomeHeliNameTxt", &M::HomeHeliNameTxt)
      .field("LockedHeliBtnsParent", &M::LockedHeliBtnsParent)
      .field("HeliPrevBtn", &M::HeliPrevBtn)
      .field("HeliNextBtn", &M::HeliNextBtn)
      .field("HeliPrevBtnNew", &M::HeliPrevBtnNew)
      .field("HeliNextBtnNew", &M::HeliNextBtnNew)
      .field("BuyHeliBtn", &M::BuyHeliBtn)
      .field("HeliNameTxt", &M::HeliNameTxt)
      .field("HeliPriceTxt", &M::HeliPriceTxt)
      .field("CentreBarMainMenuPnl", &M::CentreBarMainMenuPnl)
      .field("Shop_Bar", &M::Shop_Bar)
      .field("HeliCopterParent", &M::HeliCopterParent)
      .field("StorePanel", &M::StorePanel)
      .field("BuyNewPlanePnl", &M::BuyNewPlanePnl)
      .field("NotEnoughCashPanel", &M::NotEnoughCashPanel)
      .field("StartMissionBtnObj", &M::StartMissionBtnObj)
      .field("BuyBtnHeliSelNewObject", &M::BuyBtnHeliSelNewObject)
      .field("heliarrow", &M::heliarrow)
      .field("buyarrow", &M::buyarrow)
      .field("EpisodesActPanel", &M::EpisodesActPanel)
      .field("EpisodesActPages", &M::EpisodesActPages)
      .field("EpisodesActAllBtns", &M::EpisodesActAllBtns)
      .field("EpisodeActNextPageBtn", &M::EpisodeActNextPageBtn)
      .field("EpisodeActPrevPageBtn", &M::EpisodeActPrevPageBtn)
      .field("EpisodeActTitleTxt", &M::EpisodeActTitleTxt)
      .field("EpisodesPanel", &M::EpisodesPanel)
      .field("EpisodesPages", &M::EpisodesPages)
      .field("EpisodesNextPageBtn", &M::EpisodesNextPageBtn)
      .field("EpisodesPrevPageBtn", &M::EpisodesPrevPageBtn)
      .field("EpisodesPageIndex", &M::EpisodesPageIndex)
      .field("MissionDetailPnl", &M::MissionDetailPnl)
      .field("MissionTitleTxt", &M::MissionTitleTxt)
      .field("MissionDescriptionTxt", &M::MissionDescriptionTxt)
      .field("MissionObjectivesTxt", &M::MissionObjectivesTxt)
      .field("missionRewardsTxt", &M::missionRewardsTxt)
      .field("difficultyEasyBtn", &M::difficultyEasyBtn)
      .field("difficultyNormalBtn", &M::difficultyNormalBtn)
      .field("difficultyhardBtn", &M::difficultyhardBtn)
      .field("SpecialMissionsPanel", &M::SpecialMissionsPanel)
      .field("LoadingPanel", &M::LoadingPanel)
      .field("LoadingFill", &M::LoadingFill)
      .field("TutorialMessageBox", &M::TutorialMessageBox)
      .field("CompetitionModePanel", &M::CompetitionModePanel)
      .field("CurrencyShopPanel", &M::CurrencyShopPanel)
      .field("INAPP_PANEl", &M::INAPP_PANEl)
      .field("cashStore", &M::cashStore)
      .field("dollarStore", &M::dollarStore)
      .field("WatchVideoForDollorsBtn", &M::WatchVideoForDollorsBtn)
      .field("normalImage", &M::normalImage)
      .field("ObjectsToUpgrade", &M::ObjectsToUpgrade)
      .field("UpgradeTabs", &M::UpgradeTabs)
      .field("UpgradePanels", &M::UpgradePanels)
      .field("UpgradeHeliTxt", &M::UpgradeHeliTxt)
      .field("SettingPanel", &M::SettingPanel)
      .field("TiltControlBtn", &M::TiltControlBtn)
      .field("JoystickControlBtn", &M::JoystickControlBtn)
      .field("SoundOnBtn", &M::SoundOnBtn)
      .field("SoundOffBtn", &M::SoundOffBtn)
      .field("DeveloperResetBtn", &M::DeveloperResetBtn)
      .field("RateUsPanel", &M::RateUsPanel)
      .field("StarsBtns", &M::StarsBtns)
      .field("QuitPanel", &M::QuitPanel)
      .field("congratsPanel", &M::congratsPanel)
      .field("backGround", &M::backGround)
      .field("canvas", &M::canvas)
      .field("ButtonClick", &M::ButtonClick)
      .field("ButtonClickColor", &M::ButtonClickColor)
      .field("ButtonHighlightColor", &M::ButtonHighlightColor)
      .field("soundManager", &M::soundManager)
      .field("missionDetails", &M::missionDetails)
      .field("unlocklevels", &M::unlocklevels)
      .field("TotalLevels", &M::TotalLevels)
      .field("UnlockedEpisodeNumber", &M::UnlockedEpisodeNumber)
      .field("EpisodeActPageIndex", &M::EpisodeActPageIndex)
      .field("temp_current_level", &M::temp_current_level)
      .field("difficultyValue", &M::difficultyValue)
      .field("tempLevelReward", &M::tempLevelReward)
      .field("SelectedHeli", &M::SelectedHeli)
      .field("LoadHeliSerialNumber", &M::LoadHeliSerialNumber)
      .field("tempActiveChildnumberForheli", &M::tempActiveChildnumberForheli)
      .field("UpgradePage", &M::UpgradePage)
      .field("TotalUnlockedHeli", &M::TotalUnlockedHeli)
      .field("TotalLockedHeli", &M::TotalLockedHeli)
      .field("TempUnlockedNumber", &M::TempUnlockedNumber)
      .field("RateUsValue", &M::RateUsValue)
      .field("IsLoading", &M::IsLoading)
      .method("OnBtnClick", &M::OnBtnClick)
      .method("BackBtnClick", &M::BackBtnClick)
      .method("closePanel", &M::closePanel)
      .method("ChangeCameraOverlay", &M::ChangeCameraOverlay)
      .method("UpdateUpperbarCash", &M::UpdateUpperbarCash)
      .method("ShowBanner", &M::ShowBanner)
      .method("ShowChapters", &M::ShowChapters)
      .method("NextLevelPage", &M::NextLevelPage)
      .method("PrevLevelPage", &M::PrevLevelPage)
      .method("EpisodeActPageActivation", &M::EpisodeActPageActivation)
      .method("StartNextScene", &M::StartNextScene)
      .method("GoToTutorialScene", &M::GoToTutorialScene)
      .method("giveReward", &M::giveReward)
      .method("showRateUsPanel", &M::showRateUsPanel)
      .method("HeliSelectionActivitation", &M::HeliSelectionActivitation)
      .method("changeHelis", &M::changeHelis)
      .method("FlySelected", &M::FlySelected)
      .method("goToCashShop", &M::goToCashShop)
      .method("BuyGoldPack", &M::BuyGoldPack)
      .method("OnInApppurchaseBtnClick", &M::OnInApppurchaseBtnClick);
}
