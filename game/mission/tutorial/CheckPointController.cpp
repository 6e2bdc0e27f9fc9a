/*
 * Turns the helicopter's contact with a tagged trigger into a step of the tutorial. A touched gate
 * is hidden here, while GamePlayTutorial counts it and shows the one after it; other tags have no
 * effect.
 */
#include "game/mission/tutorial/CheckPointController.h"

#include "engine/physics/Collider.h"
#include "engine/store/Prefs.h"
#include "game/frontend/ProfileKeys.h"
#include "game/mission/tutorial/GamePlayTutorial.h"
#include "game/player/HelicopterController.h"

void CheckPointController::onTriggerEnter(rw::Collider& other) {
  rw::Object& gate = other.object();
  const std::string tag = gate.tag;  // hiding the gate must not change what is tested next
  GamePlayTutorial* tut = GamePlayTutorial::instance.get();
  HelicopterController* heli = HelicopterController::instance.get();

  if (tag == "Barrier") {
    if (heli) heli->startPosition = true;
    // The start line sets startPosition either way, but the course begins only while IsTutorial is
    // 0.
    if (rw::prefs().getInt(keys::IsTutorial, 0) == 0 && tut) {
      if (rw::Object* f = tut->forwardbtn.get()) f->setActive(true);
      tut->startCheckpoint();
    }
  }
  // The method called is named after the gate to show next, not the one touched: CheckF leads to
  // downCheckpoint().
  if (tag == "CheckF") {
    gate.setActive(false);
    if (tut) tut->downCheckpoint();
  }
  if (tag == "CheckD") {
    gate.setActive(false);
    if (tut) tut->leftCheckpoint();
  }
  if (tag == "CheckL") {
    gate.setActive(false);
    if (tut) tut->rightCheckpoint();
  }
  if (tag == "CheckR") {
    gate.setActive(false);
    if (heli) heli->forward = false;
    if (tut) {
      tut->lastGatePassed();
      if (rw::Object* c = tut->congratsPanel.get()) c->setActive(true);
    }
  }
}
