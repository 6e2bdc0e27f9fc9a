/*
 * Alternates between a timed spawn and a wait for the unit's end. SpawnTheEnemy puts a unit out
 * and raises ShouldEnter; onLateUpdate sees that unit gone, lowers the flag and schedules the next
 * spawn, until EnemiesCounter reaches the total.
 */
#include "game/units/CustomEnemySpawning.h"

#include "engine/core/Log.h"
#include "engine/ext/SplineFollower.h"
#include "game/units/EnemyTankAI.h"
#include "game/units/UnitHelpers.h"

void CustomEnemySpawning::onStart() {
  // Must start false: no unit is out yet, and a true value would let onLateUpdate schedule a
  // second spawn beside the first.
  ShouldEnter = false;
  invoke("SpawnTheEnemy", world().random().range(0.1f, 0.7f));
}

void CustomEnemySpawning::onLateUpdate() {
  if (!units::gone(CurrentObject.get()) || !ShouldEnter) return;
  if (EnemiesCounter >= TotalEnemiesToSpawn) return;
  // Lowered before the delay starts. Otherwise, with TimeDelayToSpawn at 3, each frame of those 3
  // seconds would schedule another unit.
  ShouldEnter = false;
  invoke("SpawnTheEnemy", TimeDelayToSpawn);
}

void CustomEnemySpawning::SpawnTheEnemy() {
  rw::Object* point = WayPointOrPointToSpawn.get();
  rw::Object* tmpl = EnemyTemplate.get();
  if (!point || !tmpl) {
    if (!warned_)
      rw::log::warn("{}: no {} to spawn from", object().name,
                    point ? "unit template" : "spawn point");
    warned_ = true;
    return;
  }
  EnemiesCounter += 1;
  rw::Object* unit = units::spawnCopy(*tmpl, point->transform().position(), rw::Quat(1, 0, 0, 0));
  if (!unit) return;
  CurrentObject = unit->weak();
  // Multiplies the template's own scale, so a template at 2 comes out at 3.
  unit->transform().setLocalScale(unit->transform().localScale() * kScale);
  rw::Random& r = world().random();
  if (auto* ai = unit->getComponent<EnemyTankAI>()) {
    ai->IsFire = true;
    if (r.range(0, 2) == 0) {
      ai->currentWeapon = EnemyTankAI::Weapon::bullets;
    } else {
      ai->currentWeapon = EnemyTankAI::Weapon::Rocket;
      // Drawn for rocket units only; a unit with bullets keeps its template's setting.
      ai->IsHasGuidedMissile = r.range(0, 2) == 1;
    }
  }
  // A spawn point without children is no route, so the follower then keeps the path it came with.
  if (auto* path = unit->getComponent<rw::SplineFollower>(); path && point->childCount() > 0)
    path->setPath(point);
  ShouldEnter = true;
}

void CustomEnemySpawning::describe(rw::TypeBuilder<CustomEnemySpawning>& t) {
  using C = CustomEnemySpawning;
  t.field("TotalEnemiesToSpawn", &C::TotalEnemiesToSpawn)
      .field("EnemyTemplate", &C::EnemyTemplate)
      .field("WayPointOrPointToSpawn", &C::WayPointOrPointToSpawn)
      .field("TimeDelayToSpawn", &C::TimeDelayToSpawn)
      .field("ShouldEnter", &C::ShouldEnter)
      .field("EnemiesCounter", &C::EnemiesCounter)
      .field("CurrentObject", &C::CurrentObject)
      .method("SpawnTheEnemy", &C::SpawnTheEnemy);
}
