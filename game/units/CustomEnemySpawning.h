#pragma once
// Keeps one unit at a time alive at a spawn point until it has made TotalEnemiesToSpawn of them:
// the first 0.1 to 0.7 s after start, each next one TimeDelayToSpawn seconds after the last is
// gone (removed, or destroyed and left as a wreck). A spawn point with children is also the
// route its units follow when they carry a path follower.
#include "engine/core/World.h"

class CustomEnemySpawning : public rw::Component {
  RW_COMPONENT(CustomEnemySpawning)
 public:
  static constexpr float kScale = 1.5f;

  int TotalEnemiesToSpawn = 2;
  rw::Weak<rw::Object> EnemyTemplate;
  rw::Weak<rw::Object> WayPointOrPointToSpawn;
  float TimeDelayToSpawn = 0;  // seconds
  bool ShouldEnter = false;    // a unit is out; its end calls the next
  int EnemiesCounter = 0;      // units spawned so far
  rw::Weak<rw::Object> CurrentObject;

  // One unit at the spawn point; nothing (logged once) without a point or a template.
  void SpawnTheEnemy();

  void onStart() override;
  void onLateUpdate() override;

  static void describe(rw::TypeBuilder<CustomEnemySpawning>& t);

 private:
  bool warned_ = false;
};
