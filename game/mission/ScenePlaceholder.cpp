/*
 * Opens the scene BuildSceneIndex once, by call or by timer; after the first request loading_
 * turns further ones away.
 */
#include "game/mission/ScenePlaceholder.h"

#include "engine/core/Log.h"

void ScenePlaceholder::LoadNow() {
  if (loading_) return;
  loading_ = true;
  rw::log::info("placeholder scene \"{}\": opening scene {}", world().activeSceneName(),
                BuildSceneIndex);
  world().loadScene(BuildSceneIndex);
}

void ScenePlaceholder::onUpdate() {
  if (After <= 0 || loading_) return;
  timer += time().deltaTime();
  if (timer > After) LoadNow();
}
