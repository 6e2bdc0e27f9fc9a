/*
 * Builds the helicopter list from the catalogue table and the stored lock keys. onCreate() seeds
 * the lock keys first, since the list reads them.
 */
#include "game/frontend/CSVReading.h"

#include <cmath>

#include "engine/math/MathUtil.h"
#include "engine/store/Prefs.h"
#include "game/frontend/ProfileKeys.h"

void CSVReading::onCreate() {
  auto& store = rw::prefs();
  // Key 0 alone marks the first run; if it exists, the others are not touched.
  if (!store.hasKey(keys::lockKey(0))) {
    store.setString(keys::lockKey(0), "no");
    for (int i = 1; i < keys::kLockKeyCount; ++i) store.setString(keys::lockKey(i), "yes");
    store.save();
  }
  CustomListForHeliProperties();
}

void CSVReading::CustomListForHeliProperties() {
  catalogue_ = heli_catalogue::tryLoad(CatalogueFile);
  HeliProps.clear();
  // A failed load leaves the list empty, so count() is 0 and owned() is false for every index.
  if (!catalogue_) return;
  auto& store = rw::prefs();
  const HeliCatalogueData& c = *catalogue_;
  for (int i = 0; i < c.count(); ++i) {
    const HeliCatalogueEntry& e = c.helicopters[i];
    HeliPropertiesVariables v;
    v.serial = i;
    v.HeliName = e.HeliName;
    v.HeliLv = e.HeliLv;
    auto base = [&](int property) {
      const HeliUpgradeTrack* t = c.track(property, i);
      return t ? t->values[0] : 0.f;
    };
    v.HeliHP = rw::math::saturatingCast<int>(std::round(base(kHeliArmor)));
    // The factor 3.6 turns metres per second into km/h: 50 becomes 180.
    v.HeliTopSpeed = rw::math::saturatingCast<int>(std::round(base(kHeliSpeed) * 3.6f));
    v.HeliTurnRate = rw::math::saturatingCast<int>(std::round(base(kHeliTurnRate)));
    v.HleiPrice = e.HleiPrice;
    v.HeliDetails = e.HeliDetails;
    v.isLocked = store.getString(keys::lockKey(i), i == 0 ? "no" : "yes");
    HeliProps.push_back(std::move(v));
  }
}

bool CSVReading::owned(int heli) const {
  return heli >= 0 && heli < count() && !HeliProps[heli].locked();
}
