#pragma once
// The zone a warship must never reach: a collider tagged "warship" entering its trigger fails
// the mission (raises GameManager.isGameOver).
#include "engine/core/World.h"

class GameManager;

class EnemyTargetGameOver : public rw::Component {
  RW_COMPONENT(EnemyTargetGameOver)
 public:
  rw::Weak<GameManager> gameManager;

  void onStart() override;
  void onTriggerEnter(rw::Collider& other) override;

  static void describe(rw::TypeBuilder<EnemyTargetGameOver>& t) {
    t.field("gameManager", &EnemyTargetGameOver::gameManager);
  }
};
