/*
 * Sells and refills missiles for stored cash and repairs the helicopter from a stored count of
 * repairs. A purchase changes the racks and then writes the reduced balance; too little cash leads
 * to notEnoughCash, which swaps the play panel for the video offer and requests a pause.
 */
#include <algorithm>

#include "game/mission/GameManager.h"

#include "engine/store/Prefs.h"
#include "game/frontend/ProfileKeys.h"
#include "game/mission/GameManagerHelpers.h"
#include "game/mission/ValuesSettingScript.h"
#include "game/player/HeliWeapons.h"

using namespace mission_detail;

// [SECTION] Shop and repair. Cash is the "dollor" key.

void GameManager::notEnoughCash() {
  show(GamePlayePanel, false);
  show(Watch_Video_Panel, true);
  IsGamePause = true;
}

void GameManager::buyMissiles(bool fast) {
  click();
  auto& store = rw::prefs();
  const int price = fast ? FastMissileprice : SlowMissilePrice;
  const int cash = store.getInt(keys::dollor);
  HeliWeapons* w = heliWeapons.get();
  // Cash equal to the price is enough. Without a HeliWeapons nothing is charged, and the cash
  // panel appears only when the cash is short.
  if (cash >= price && w) {
    (fast ? w->RocketsFast : w->RocketsSlow) += 2;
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
  // A refill tops each rack up to its start count; racks above it (bought missiles) keep theirs,
  // and a full set costs nothing.
  const bool short_ =
      w && (w->RocketsFast < TempFastMissile || w->RocketsMedium < TempMediumMissile ||
            w->RocketsSlow < TempSlowMissile);
  if (w && !short_) {
    toast("Missiles full");
  } else if (cash >= MediumMissilePrice && w) {
    w->RocketsFast = std::max(w->RocketsFast, TempFastMissile);
    w->RocketsMedium = std::max(w->RocketsMedium, TempMediumMissile);
    w->RocketsSlow = std::max(w->RocketsSlow, TempSlowMissile);
    // One flat price, whether a single missile or all three racks were short.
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
  // Health of exactly 50 is refused. The count is read again after the repair, so the text shows
  // what that call left in the store.
  if (v && store.getInt(keys::repair) > 0 && v->GetHealthPercentage() < 50) {
    v->PlayerEmergencyHealthRepair();
    setText(EmergencyRepairTxt, std::to_string(store.getInt(keys::repair)));
  }
  show(RepairArrow, false);
}
