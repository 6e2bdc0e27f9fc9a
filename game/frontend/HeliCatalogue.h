#pragma once
// The helicopter catalogue (content/tables/helicopters.json): the eight helicopters the hangar
// sells and, per upgrade property, each helicopter's value at every level and the price of
// reaching it. The hangar shows it and the mission flies it, so both read this one table.
// Loaded once per path; a bad file stops with its own file and line.
#include <array>
#include <memory>
#include <string>
#include <vector>

// Upgrade properties in the order of keys::heliUpgradeProperties (and of the upgrade buttons).
enum HeliUpgrade : int {
  kHeliSpeed,
  kHeliArmor,
  kHeliRadar,
  kHeliTurnRate,
  kMachineGunPenetration,
  kMachineGunReloadTime,
  kMachineGunAttackDistance,
  kMachineGunClipSize,
  kSmallMissilePenetration,
  kSmallMissileDamageArea,
  kSmallMissileSpeed,
  kSmallMissileReloadTime,
  kMediumMissilePenetration,
  kMediumMissileDamageArea,
  kMediumMissileSpeed,
  kMediumMissileReloadTime,
  kBigMissilePenetration,
  kBigMissileDamageArea,
  kBigMissileSpeed,
  kBigMissileReloadTime,
  kHeliUpgradeCount
};

// One property of one helicopter: values[k] is the value at level k, prices[k] the price of
// reaching level k (prices[0] is unused).
struct HeliUpgradeTrack {
  std::vector<float> values;
  std::vector<int> prices;
  // The highest level both lists reach: min(values, prices) - 1, or 0 when either is empty.
  int lastLevel() const;
  // A stored level, clamped to 0..lastLevel().
  int clampLevel(int level) const;
};

struct HeliCatalogueEntry {
  std::string HeliName, role, HeliDetails;
  int HeliLv = 1;
  int HleiPrice = 0;  // "dollor"
};

struct HeliCatalogueData {
  std::vector<HeliCatalogueEntry> helicopters;
  // [property][helicopter]
  std::array<std::vector<HeliUpgradeTrack>, kHeliUpgradeCount> upgrades;
  std::array<std::string, kHeliUpgradeCount> units, missionFields;

  int count() const { return static_cast<int>(helicopters.size()); }
  // Null when the helicopter is outside the catalogue.
  const HeliUpgradeTrack* track(int property, int heli) const;
};

namespace heli_catalogue {

inline constexpr const char* kDefaultPath = "tables/helicopters";

// Throws ContentError naming the file and line.
std::shared_ptr<const HeliCatalogueData> load(const std::string& path = kDefaultPath);
// Null (and logged) when the file is bad.
std::shared_ptr<const HeliCatalogueData> tryLoad(const std::string& path = kDefaultPath);

// The bought level of a property, from the settings store, clamped to what the track holds (a
// stored level past the end reads as the last one).
int storedLevel(const HeliCatalogueData& c, int heli, int property);
// The value the helicopter flies with: its track's value at the stored level; `fallback` when
// the catalogue has no track for it.
float flownValue(const HeliCatalogueData& c, int heli, int property, float fallback);

}  // namespace heli_catalogue
