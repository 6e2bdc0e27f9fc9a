#pragma once
// Weapon set of one catalogue helicopter. PLACEHOLDER: only the counts, fitted kinds, fire points
// and trigger flags the mission controller and its HUD buttons use today. The weapons work
// completes it (firing, reload and refill, aiming, lock-on); keep these names and defaults.
#include <vector>

#include "engine/core/World.h"

class HeliWeapons : public rw::Component {
  RW_COMPONENT(HeliWeapons)
 public:
  enum class StingMissileType { SmartAndFast = 0, MediumAndMediumSpeed = 1, FatAndSlow = 2 };

  // Ammunition left; Bullets and TotalBombs start at the clip size.
  int Bullets = 50;
  int TotalBombs = 10;
  int RocketsFast = 30;
  int RocketsMedium = 25;
  int RocketsSlow = 20;
  // The kind is fitted on this helicopter.
  bool IsFastMissile = true;
  bool IsMidiumMissile = true;
  bool IsSlowMissile = true;
  StingMissileType MissileType = StingMissileType::SmartAndFast;

  std::vector<rw::Weak<rw::Object>> FireBulletsPivot;
  std::vector<rw::Weak<rw::Object>> FireBombPivot;
  std::vector<rw::Weak<rw::Object>> FireStingMissilePivot;  // 0 and 1 are the two sides

  // Trigger flags, written by the mission's fire buttons.
  bool isMachineGunFire = false;
  bool isBombFire = false;
  bool isMissileFire = false;

  rw::Weak<rw::Object> _heli;  // the helicopter this set belongs to

  static void describe(rw::TypeBuilder<HeliWeapons>& t) {
    t.field("Bullets", &HeliWeapons::Bullets)
        .field("TotalBombs", &HeliWeapons::TotalBombs)
        .field("RocketsFast", &HeliWeapons::RocketsFast)
        .field("RocketsMedium", &HeliWeapons::RocketsMedium)
        .field("RocketsSlow", &HeliWeapons::RocketsSlow)
        .field("IsFastMissile", &HeliWeapons::IsFastMissile)
        .field("IsMidiumMissile", &HeliWeapons::IsMidiumMissile)
        .field("IsSlowMissile", &HeliWeapons::IsSlowMissile)
        .field("MissileType", &HeliWeapons::MissileType,
               {"SmartAndFast", "MediumAndMediumSpeed", "FatAndSlow"})
        .field("FireBulletsPivot", &HeliWeapons::FireBulletsPivot)
        .field("FireBombPivot", &HeliWeapons::FireBombPivot)
        .field("FireStingMissilePivot", &HeliWeapons::FireStingMissilePivot)
        .field("isMachineGunFire", &HeliWeapons::isMachineGunFire)
        .field("isBombFire", &HeliWeapons::isBombFire)
        .field("isMissileFire", &HeliWeapons::isMissileFire)
        .field("_heli", &HeliWeapons::_heli);
  }
};
