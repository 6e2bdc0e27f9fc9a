/*
 * Times the player's stay in a trigger zone and takes one off the mission's TargetsCounter when
 * the time is full. The trigger callbacks start and stop the clock, onUpdate advances it, and
 * stopTimer clears the display in both endings.
 */
#include "game/mission/TargetCountScript.h"

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "game/mission/GameManager.h"

namespace {

void showBar(const rw::Weak<rw::Object>& bar, bool on) {
  if (rw::Object* b = bar.get())
    if (rw::Object* c = b->child(0)) c->setActive(on);
}

}  // namespace

void TargetCountScript::onStart() {
  TotalWaitTime = 5;
  gameManager = world().findObjectOfType<GameManager>();
  if (GameManager* gm = gameManager.get()) {
    // A bar set on the zone itself wins over the mission's.
    if (!targetWaitTimerbar) targetWaitTimerbar = gm->targetWaitTimerbar;
  } else {
    rw::log::warn("checkpoint zone {}: no GameManager in the scene", object().name);
  }
  if (!SliderTimer)
    if (rw::Object* b = targetWaitTimerbar.get())
      if (rw::Object* c = b->child(0)) SliderTimer = c->getComponent<rw::Slider>();
}

void TargetCountScript::stopTimer() {
  IsTimeStart = false;
  showBar(targetWaitTimerbar, false);
  if (rw::Slider* s = SliderTimer.get()) s->setValueWithoutNotify(0);
}

void TargetCountScript::onTriggerEnter(rw::Collider& other) {
  if (other.object().tag != "Player") return;
  IsTimeStart = true;
  showBar(targetWaitTimerbar, true);
}

void TargetCountScript::onTriggerExit(rw::Collider& other) {
  if (other.object().tag != "Player") return;
  // stopTimer leaves the time held alone, so it is cleared here.
  daltaTime = 0;
  stopTimer();
}

void TargetCountScript::onUpdate() {
  if (!IsTimeStart) return;
  daltaTime += time().deltaTime();
  if (daltaTime < TotalWaitTime) {
    // The slider shows a share: 2 of 5 seconds gives 0.4.
    if (rw::Slider* s = SliderTimer.get())
      s->setValueWithoutNotify(TotalWaitTime > 0 ? daltaTime / TotalWaitTime : 1);
    return;
  }
  if (GameManager* gm = gameManager.get()) gm->TargetsCounter -= 1;
  // The bar is a separate object and would stay visible after the zone is destroyed.
  stopTimer();
  world().destroy(&object());
}
