/*
 * Runs a timed start-up screen: missing settings are seeded once, then each frame moves the timer
 * and bar until the next scene is requested.
 */
#include "game/frontend/LoadSpecificLevel.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/store/Prefs.h"
#include "game/frontend/ProfileKeys.h"

void LoadSpecificLevel::onStart() {
  auto& store = rw::prefs();
  if (!store.hasKey(keys::IsTutorial)) store.setInt(keys::IsTutorial, 0);
  if (!store.hasKey(keys::Controller)) store.setInt(keys::Controller, 1);
  store.save();
}

void LoadSpecificLevel::onUpdate() {
  timer += world().time().deltaTime();
  // A zero or negative time counts as finished at once; 2.5 of 5 seconds gives 0.5, shown as
  // "50%".
  const float progress = time > 0 ? std::clamp(timer / time, 0.f, 1.f) : 1.f;
  if (rw::Image* fill = ProgressFill.get()) fill->setFillAmount(progress);
  if (rw::Text* t = ProgressTxt.get())
    t->text = std::to_string(static_cast<int>(std::floor(progress * 100))) + "%";
  if (timer <= time || requested_) return;
  // Set before the index check, so a bad index is logged once.
  requested_ = true;
  const rw::SceneSource* scenes = world().sceneSource();
  if (BuildSceneIndex < 0 || (scenes && BuildSceneIndex >= scenes->sceneCount())) {
    rw::log::error("loader: no scene with build index {}", BuildSceneIndex);
    return;
  }
  world().loadScene(BuildSceneIndex);
}
