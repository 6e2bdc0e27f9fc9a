/*
 * Finds the GameManager at start and sets its isGameOver flag when a warship enters;
 * GameManager::onUpdate acts on the flag during GamePlay.
 */
#include "game/mission/EnemyTargetGameOver.h"

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "game/mission/GameManager.h"

void EnemyTargetGameOver::onStart() {
  gameManager = world().findObjectOfType<GameManager>();
  if (!gameManager) rw::log::warn("warship zone {}: no GameManager in the scene", object().name);
}

void EnemyTargetGameOver::onTriggerEnter(rw::Collider& other) {
  if (other.object().tag != "warship") return;
  if (GameManager* gm = gameManager.get()) gm->isGameOver = true;
}
