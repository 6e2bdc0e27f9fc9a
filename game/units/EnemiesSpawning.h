#pragma once
// Sends a rocket tank down a random lane while the mission is played: the first 1 to 4 s into
// play, then one every 9 to 13 s of play time. Each spawn point is a lane: its children are the
// waypoints the tank follows (with halts, MovementScript) at 3 m/s.
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "game/mission/MissionState.h"

class EnemiesSpawning : public rw::Component {
  RW_COMPONENT(EnemiesSpawning)
 public:
  static constexpr float kLaneSpeed = 3;  // metres per second

  rw::Weak<rw::Object> EnemyTank;
  rw::Weak<rw::Object> EnemySoldier;  // kept for content; no step spawns it
  std::vector<rw::Weak<rw::Object>> SpawnPoints;
  std::string targetTag;  // given to spawned tanks; empty keeps the template's
  std::string tempEnemy;
  float TankDaltaTime = 0;  // seconds of play since the last tank
  float NewTankTime = 0;    // seconds of play until the next tank
  rw::Weak<GameManager> gameManager;

  // One tank on a random lane; nothing (logged once) without a lane or a template.
  void SpawnTank();

  void onStart() override;
  void onUpdate() override;

  static void describe(rw::TypeBuilder<EnemiesSpawning>& t);

 private:
  bool warned_ = false;
};
