/*
 * Runs a menu around one in-memory player record: getData fills it from the preferences, setValues
 * paints the widgets from it, and the settings, aircraft and level methods change it. Those
 * changes reach the preferences only through setData, which recordPurchase and StartGame call
 * themselves. Screens are switched through showPage, which leaves one page on, after which an
 * opener adds the panels that belong beside it. A level choice leads either to the hangar or to
 * StartGame, which saves, fills the Handoff and loads the mission scene.
 */
#include "game/frontend/MenuManager.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/audio/AudioSource.h"
#include "engine/core/Device.h"
#include "engine/math/MathUtil.h"
#include "engine/store/Prefs.h"
#include "game/frontend/CashFormat.h"
#include "game/frontend/Handoff.h"
#include "game/frontend/HangarController.h"
#include "game/frontend/MenuWidgets.h"
#include "game/frontend/ProfileKeys.h"

using menu::setText;
using menu::show;

namespace {
// An empty sprite name leaves the button's present picture in place, so unset menu art does not
// blank it.
void setSprite(const rw::Weak<rw::Button>& b, const std::string& sprite) {
  if (rw::Button* p = b.get())
    if (rw::Image* img = p->getComponent<rw::Image>())
      if (!sprite.empty()) img->setSprite(sprite);
}
void tint(const rw::Weak<rw::Button>& b, rw::Color c) {
  if (rw::Button* p = b.get())
    if (rw::Image* img = p->getComponent<rw::Image>()) img->color = c;
}
// Whole values lose their decimals: 55.0 gives "55", while 52.5 differs from its whole part 52 and
// gives "52.5". The saturating cast keeps the conversion defined for floats beyond the int range.
std::string number(float v) {
  const int whole = rw::math::saturatingCast<int>(v);
  return static_cast<float>(whole) == v ? std::to_string(whole) : fmt::format("{:g}", v);
}
}  // namespace

void MenuManager::onStart() {
  // The first manager to start keeps the instance; a later one leaves it alone while it is still
  // set.
  if (!instance) instance = this;
  if (rw::Object* music = world().find("BGMusic")) world().keepAcrossLoads(music);
  getData();
}

// [SECTION] Player data
void MenuManager::getData() {
  // The defaults given here are what a new profile starts with: sound and music on, controller 1,
  // "Low" graphics and aircraft 0 owned.
  auto& s = rw::prefs();
  PlayerSO& p = playerData;
  p.lastLevelPlayed = s.getInt(keys::lastlevelplayed);
  p.totalGold = s.getInt(keys::goldBar);
  p.totalCash = s.getInt(keys::cash);
  p.soundStatus = s.getInt(keys::aircraftMenuSound, 1);
  p.musicStatus = s.getInt(keys::music, 1);
  p.heliSelected = s.getInt(keys::currentHeli);
  p.controllerSelected = s.getInt(keys::controller, 1);
  p.graphics = s.getString(keys::graphics, "Low");
  p.heliUnlocked.assign(kFleet, 0);
  // -1 means that no aircraft is left to buy; selectedLevel tests for it before using the value as
  // an index.
  lowestUnpurchasedHeli = -1;
  for (int i = 0; i < kFleet; ++i) {
    p.heliUnlocked[i] = s.getInt(keys::heliOwnedKey(i), i == 0 ? 1 : 0);
    const bool owned = p.heliUnlocked[i] == 1;
    // The fleet size and the aircraft list may differ in length, so ownership is copied only where
    // an aircraft exists. The lowest unpurchased index is bounded the same way, which keeps it
    // valid for aircrafts.
    if (i < static_cast<int>(aircrafts.size())) aircrafts[i].isPurchased = owned;
    if (!owned && lowestUnpurchasedHeli < 0 && i < static_cast<int>(aircrafts.size()))
      lowestUnpurchasedHeli = i;
  }
  // Has to come last, since changeAircraft reads the isPurchased flags set in the loop above.
  setValues();
}

// Writes the whole record, not just what changed, so getData must have filled it first; otherwise
// unloaded values would replace the stored ones.
void MenuManager::setData() {
  auto& s = rw::prefs();
  const PlayerSO& p = playerData;
  s.setInt(keys::lastlevelplayed, p.lastLevelPlayed);
  s.setInt(keys::goldBar, p.totalGold);
  s.setInt(keys::cash, p.totalCash);
  s.setInt(keys::aircraftMenuSound, p.soundStatus);
  s.setInt(keys::music, p.musicStatus);
  s.setInt(keys::currentHeli, p.heliSelected);
  s.setInt(keys::controller, p.controllerSelected);
  s.setString(keys::graphics, p.graphics);
  for (size_t i = 0; i < p.heliUnlocked.size(); ++i)
    s.setInt(keys::heliOwnedKey(static_cast<int>(i)), p.heliUnlocked[i]);
  s.save();
}

// Books a purchase at the given price; it does not compare that price with the balance. An index
// outside the aircraft list changes nothing.
void MenuManager::recordPurchase(int index, int price) {
  if (index < 0 || index >= static_cast<int>(aircrafts.size())) return;
  playerData.totalCash -= price;
  aircrafts[index].isPurchased = true;
  if (index < static_cast<int>(playerData.heliUnlocked.size())) playerData.heliUnlocked[index] = 1;
  // Searched afresh because the aircraft just bought may have been the lowest one. With 0 and 1
  // owned, buying 2 leaves 3 as the next; buying 3 instead leaves 2.
  lowestUnpurchasedHeli = -1;
  for (int i = 0; i < static_cast<int>(aircrafts.size()); ++i)
    if (!aircrafts[i].isPurchased) {
      lowestUnpurchasedHeli = i;
      break;
    }
  // The purchased flag is already set, so this also selects the new aircraft. Saving comes after
  // it so that the selection is stored together with the cash and the ownership.
  changeAircraft(index);
  showCash();
  setData();
}

// Passes the loaded values through the same methods the buttons use, so widgets and record agree.
// Repeating the call is harmless, as each method writes back the state it was given.
void MenuManager::setValues() {
  soundControl(playerData.soundStatus == 1);
  musicControl(playerData.musicStatus == 1);
  changeGraphics(playerData.graphics);
  changeController(playerData.controllerSelected);
  // Button i opens once lastLevelPlayed reaches i: a value of 2 enables buttons 0, 1 and 2 and
  // disables the rest.
  for (size_t i = 0; i < levels.size(); ++i)
    if (rw::Button* b = levels[i].get())
      b->interactable = playerData.lastLevelPlayed >= static_cast<int>(i);
  changeAircraft(playerData.heliSelected);
  showCash();
}

// Labels do not follow totalCash by themselves; call this after changing it.
void MenuManager::showCash() {
  for (const TextRef& t : cashLabels) setText(t, formatCash(playerData.totalCash));
}

// [SECTION] Settings
void MenuManager::pick(const std::vector<ButtonRef*>& buttons, size_t chosen) {
  // Repaints the whole group, so the button chosen before loses its selection sprite without
  // having to be remembered.
  for (size_t i = 0; i < buttons.size(); ++i)
    setSprite(*buttons[i], i == chosen ? menuData.SelectionImage : menuData.MusicButtonSprite);
}

void MenuManager::soundControl(bool on) {
  playerData.soundStatus = on ? 1 : 0;
  pick({&soundON, &soundOFF}, on ? 0 : 1);
}

void MenuManager::musicControl(bool on) {
  // Music is switched by volume alone; the source is neither stopped nor restarted here. Without a
  // music object the setting is still recorded and shown.
  if (rw::Object* o = bgMusic.get())
    if (rw::AudioSource* a = o->getComponent<rw::AudioSource>()) a->volume = on ? 1.f : 0.f;
  playerData.musicStatus = on ? 1 : 0;
  pick({&musicON, &musicOFF}, on ? 0 : 1);
}

void MenuManager::changeGraphics(const std::string& quality) {
  // Any name other than "Low" or "Medium" lights the high button, yet the string itself is kept
  // and saved as given.
  const int chosen = quality == "Low" ? 0 : quality == "Medium" ? 1 : 2;
  playerData.graphics = quality;
  const ButtonRef* buttons[] = {&low_Graphics, &med_Graphics, &high_Graphics};
  for (int i = 0; i < 3; ++i)
    tint(*buttons[i], i == chosen ? menuData.HighlightedColor : menuData.NormalColor);
}

void MenuManager::changeController(int num) {
  tint(tiltController, num == 0 ? menuData.HighlightedColor : menuData.NormalColor);
  tint(keyPad, num == 0 ? menuData.NormalColor : menuData.HighlightedColor);
  // Any non-zero number is stored as 1, matching the key pad button lit above.
  playerData.controllerSelected = num == 0 ? 0 : 1;
}

// Shows an aircraft's stats, and makes it the one flown only if it is owned. Browsing a locked
// aircraft therefore changes the labels and the buy button but leaves heliSelected as it was. An
// index out of range keeps the previous display.
void MenuManager::changeAircraft(int index) {
  if (index < 0 || index >= static_cast<int>(aircrafts.size())) return;
  const AircraftSO& a = aircrafts[index];
  setText(Heli_Name, a.aircraftName);
  setText(HP_Number, std::to_string(a.HP));
  setText(Speed_Number, number(a.speed));
  setText(TurnRate_Number, number(a.turnRate));
  for (size_t i = 0; i < helis.size(); ++i)
    setSprite(helis[i],
              static_cast<int>(i) == index ? menuData.SelectionImage : menuData.MusicButtonSprite);
  if (rw::Button* b = buy_aircraft.get()) b->object().setActive(!a.isPurchased);
  if (a.isPurchased) {
    setText(Price, "Purchased");
    playerData.heliSelected = index;
  } else {
    setText(Price, std::to_string(a.price));
  }
}

// [SECTION] Pages
void MenuManager::showPage(const ObjectRef& page) {
  // The page is recognised by its address, not by the object it refers to, so callers must pass
  // one of the members listed here. A copy of the reference would match none and hide every page.
  for (const ObjectRef* p :
       {&MainMenu, &ShopMenu, &GoldShop, &DollarShop, &HeliSelectionMenu, &StatsPanel,
        &SettingsMenu, &QuitMenu, &MissionSelectionMenu, &InSufficientFundsPanel})
    show(*p, p == &page);
}

void MenuManager::hangarCams(bool toAircraft) {
  // Shows one camera and hides the other, so the two calls must stay opposite. Without a hangar
  // controller the cameras are left as they are.
  if (HangarController* h = HangarController::instance.get()) {
    show(h->virtualCam1, toAircraft);
    show(h->virtualCam2, !toAircraft);
  }
}

void MenuManager::openMissions() { showPage(MissionSelectionMenu); }
void MenuManager::openSettings() { showPage(SettingsMenu); }
void MenuManager::openQuitPanel() { showPage(QuitMenu); }

void MenuManager::openGoldStore() {
  showPage(GoldShop);
  // ShopMenu is itself one of the pages that showPage has just hidden, so it is turned on again
  // afterwards; in the reverse order the store would open without it.
  show(ShopMenu, true);
  setSprite(goldStore, menuData.SelectionImage);
  setSprite(cashStore, menuData.ShopButtonSprite);
}

void MenuManager::openDollarStore() {
  showPage(DollarShop);
  show(ShopMenu, true);
  setSprite(cashStore, menuData.SelectionImage);
  setSprite(goldStore, menuData.ShopButtonSprite);
}

void MenuManager::openHangar() {
  showPage(HeliSelectionMenu);
  // StatsPanel was hidden by showPage as well, hence the second call after it.
  show(StatsPanel, true);
  hangarCams(true);
}

void MenuManager::closeSettings() { showPage(MainMenu); }
void MenuManager::gameResume() { showPage(MainMenu); }

// 1 returns to the mission list and any other number to the main menu; both ways switch from the
// aircraft camera to the other one.
void MenuManager::backMenu(int back_num) {
  if (back_num == 1)
    openMissions();
  else
    closeSettings();
  hangarCams(false);
}

// Dismisses the panel and touches no other page, so whatever was shown with it remains.
void MenuManager::insufficientFunds() { show(InSufficientFundsPanel, false); }

void MenuManager::gameQuit() {
  world().applicationQuit();
  rw::Device::requestQuit();
}

// [SECTION] Missions
void MenuManager::selectedLevel(int levelNum) {
  playerData.lastLevelPlayed = levelNum;
  // Level 0 goes to the hangar whatever the cash.
  if (levelNum == 0) {
    openHangar();
    return;
  }
  // Cash enough for the next aircraft: offer the hangar first. None left to buy: play.
  const int next = lowestUnpurchasedHeli;
  // With the next aircraft at 500, a balance of 499 starts the mission and 500 opens the hangar.
  // The test for a negative index must stay first, as it guards the array access.
  if (next < 0 || aircrafts[next].price > playerData.totalCash)
    StartGame();
  else
    openHangar();
}

void MenuManager::StartGame() {
  setData();
  // Missions count from 1, so a record still at 0 starts level 1. The Handoff is filled before the
  // load is requested, so that the mission scene finds the level and the helicopter.
  Handoff::SelectedLevel = std::max(1, playerData.lastLevelPlayed);
  // The fleet's aircraft are the catalogue's first helicopters, in order.
  Handoff::currentSelectedheli = playerData.heliSelected;
  world().loadScene(std::string_view(kMissionScene));
}

void MenuManager::describe(rw::TypeBuilder<MenuManager>& t) {
  using C = MenuManager;
  // Binds each member under its own C++ name. recordPurchase, showCash and showPage are not in the
  // table.
  t.field("aircrafts", &C::aircrafts)
      .field("playerData", &C::playerData)
      .field("menuData", &C::menuData)
      .field("Heli_Name", &C::Heli_Name)
      .field("HP_Number", &C::HP_Number)
      .field("Speed_Number", &C::Speed_Number)
      .field("TurnRate_Number", &C::TurnRate_Number)
      .field("Price", &C::Price)
      .field("MainMenu", &C::MainMenu)
      .field("ShopMenu", &C::ShopMenu)
      .field("GoldShop", &C::GoldShop)
      .field("DollarShop", &C::DollarShop)
      .field("HeliSelectionMenu", &C::HeliSelectionMenu)
      .field("StatsPanel", &C::StatsPanel)
      .field("SettingsMenu", &C::SettingsMenu)
      .field("QuitMenu", &C::QuitMenu)
      .field("MissionSelectionMenu", &C::MissionSelectionMenu)
      .field("InSufficientFundsPanel", &C::InSufficientFundsPanel)
      .field("soundON", &C::soundON)
      .field("soundOFF", &C::soundOFF)
      .field("musicON", &C::musicON)
      .field("musicOFF", &C::musicOFF)
      .field("low_Graphics", &C::low_Graphics)
      .field("med_Graphics", &C::med_Graphics)
      .field("high_Graphics", &C::high_Graphics)
      .field("tiltController", &C::tiltController)
      .field("keyPad", &C::keyPad)
      .field("buy_aircraft", &C::buy_aircraft)
      .field("goldStore", &C::goldStore)
      .field("cashStore", &C::cashStore)
      .field("levels", &C::levels)
      .field("helis", &C::helis)
      .field("bgMusic", &C::bgMusic)
      .field("cashLabels", &C::cashLabels)
      .method("soundControl", &C::soundControl)
      .method("musicControl", &C::musicControl)
      .method("changeGraphics", &C::changeGraphics)
      .method("changeController", &C::changeController)
      .method("changeAircraft", &C::changeAircraft)
      .method("openMissions", &C::openMissions)
      .method("openSettings", &C::openSettings)
      .method("openQuitPanel", &C::openQuitPanel)
      .method("openHangar", &C::openHangar)
      .method("selectedLevel", &C::selectedLevel)
      .method("StartGame", &C::StartGame)
      .method("backMenu", &C::backMenu)
      .method("closeSettings", &C::closeSettings)
      .method("insufficientFunds", &C::insufficientFunds)
      .method("openGoldStore", &C::openGoldStore)
      .method("openDollarStore", &C::openDollarStore)
      .method("gameQuit", &C::gameQuit)
      .method("gameResume", &C::gameResume)
      .method("setData", &C::setData)
      .method("getData", &C::getData)
      .method("setValues", &C::setValues);
}
