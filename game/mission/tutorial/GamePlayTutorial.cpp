/*
 * Runs the flight course as a chain of steps that show and hide scene objects and rewrite one hint
 * line. The first update puts the helicopter at its start and notes the height; later updates drop
 * the take-off button once it has climbed. The gate triggers then drive startCheckpoint() through
 * lastGatePassed(), with gatesLeft as the shared count. The course counts as running while the
 * IsTutorial preference is 0, and skipTutorial() sets it to 1 before leaving for the menu.
 */
#include "game/mission/tutorial/GamePlayTutorial.h"

#include "engine/core/Globals.h"
#include "engine/core/Log.h"
#include "engine/physics/Rigidbody.h"
#include "engine/store/Prefs.h"
#include "engine/ui/Widgets.h"
#include "game/frontend/MenuWidgets.h"
#include "game/frontend/ProfileKeys.h"
#include "game/mission/tutorial/CheckPointController.h"

namespace {
// Enemy damage raises the counter by this name.
const bool tutorialRegistered = [] {
  // Registered as a side effect of initializing the constant; the counter is a static member, so
  // its address stays valid.
  rw::ProcessValues::add("GamePlayTutorial.enemyCount", &GamePlayTutorial::enemyCount);
  return true;
}();

using menu::show;
// A missing key reads as 0, so a new profile counts as still in the tutorial.
bool tutorialRunning() { return rw::prefs().getInt(keys::IsTutorial, 0) == 0; }
}  // namespace

void GamePlayTutorial::onEnable() {
  // A second component does not take over while the first is alive; the slot is refilled only once
  // the weak reference tests false.
  if (!instance) instance = rw::Weak<GamePlayTutorial>(this);
}

void GamePlayTutorial::onStart() {
  rw::Object* player = world().findWithTag("Player");
  // The gates report to the player helicopter; a helicopter set up for the levels only lacks it.
  if (player && !player->getComponent<CheckPointController>())
    player->addComponent<CheckPointController>();
}

void GamePlayTutorial::onUpdate() {
  if (!placed_) {
    placed_ = true;
    placePlayer();
    // Read after placePlayer(), so the climb is measured from where the course put the helicopter.
    // With a start height of 12 and TakeOffHeight 2, the button goes above 14.
    if (rw::Object* player = world().findWithTag("Player"))
      startY_ = player->transform().position().y;
    return;
  }
  // However the helicopter left the pad (button, key or stick), TAKE OFF has done its work.
  rw::Object* b = startbtn.get();
  rw::Object* player = world().findWithTag("Player");
  if (b && b->activeSelf() && player && tutorialRunning() &&
      player->transform().position().y > startY_ + TakeOffHeight)
    hideStartbtn();
}

void GamePlayTutorial::setHint(const std::string& text) {
  if (rw::Text* t = hint.get()) t->text = text;
}

void GamePlayTutorial::gatePassed() {
  // The count stops at 0, so an extra call repeats the tank hint. Entering with 4 gives "3 gates
  // to go", with 2 "1 gate to go", with 1 the tank hint.
  if (gatesLeft > 0) --gatesLeft;
  if (gatesLeft == 0) {
    setHint("Destroy the tank ahead with a guided missile");
  } else {
    setHint("Fly through the next gate: " + std::to_string(gatesLeft) +
            (gatesLeft == 1 ? " gate to go" : " gates to go"));
  }
}

void GamePlayTutorial::placePlayer() {
  rw::Object* player = world().findWithTag("Player");
  rw::Object* start = PlayerStart.get();
  // Without a player or a PlayerStart nothing moves, and onUpdate() takes the height the
  // helicopter already has as its start.
  if (!player || !start) return;
  player->transform().setPositionAndRotation(start->transform().position(),
                                             start->transform().rotation());
  if (auto* body = player->getComponent<rw::Rigidbody>()) {
    // Clears motion gathered before the move, which would otherwise carry the helicopter off its
    // start point.
    body->setVelocity(rw::Vec3(0));
    body->setAngularVelocity(rw::Vec3(0));
  }
}

void GamePlayTutorial::startPanelActivation() {
  show(gameplayPanel, false);
  show(tutorialPanel, true);
}

void GamePlayTutorial::hideStartbtn() {
  if (!tutorialRunning()) return;
  // The panel stays (its buttons are needed); only its backdrop goes.
  if (rw::Object* p = tutorialPanel.get())
    if (auto* image = p->getComponent<rw::Image>()) image->setEnabled(false);
  show(startbtn, false);
  show(startbtnArrow, false);
}

void GamePlayTutorial::startCheckpoint() {
  // Comes ahead of the repeat test, so a later pass over the start line still clears the take-off
  // button.
  hideStartbtn();
  if (courseStarted_) return;  // the start line again: the gates already flown stay flown
  courseStarted_ = true;
  gatesLeft = 4;
  setHint("Fly forward through the gates: 4 gates to go");
  show(checkpointfront, true);
}
void GamePlayTutorial::downCheckpoint() {
  gatePassed();
  show(checkpointdown, true);
}
void GamePlayTutorial::leftCheckpoint() {
  gatePassed();
  show(checkpointleft, true);
}
void GamePlayTutorial::rightCheckpoint() {
  gatePassed();
  show(checkpointright, true);
}
void GamePlayTutorial::lastGatePassed() { gatePassed(); }

void GamePlayTutorial::startFightingTutorial() {
  show(congratsPanel, false);
  show(guidedMissileBtn, true);
  show(groundTarget1, true);
}

void GamePlayTutorial::skipTutorial() {
  rw::prefs().setInt(keys::IsTutorial, 1);
  // Saved before the scene change, so the choice is kept even when the menu scene cannot be
  // loaded.
  rw::prefs().save();
  if (!world().loadScene("02MainMenu")) rw::log::warn("tutorial: no scene named 02MainMenu");
}

void GamePlayTutorial::describe(rw::TypeBuilder<GamePlayTutorial>& t) {
  using G = GamePlayTutorial;
  t.field("gameplayPanel", &G::gameplayPanel)
      .field("tutorialPanel", &G::tutorialPanel)
      .field("startbtn", &G::startbtn)
      .field("startbtnArrow", &G::startbtnArrow)
      .field("forwardbtn", &G::forwardbtn)
      .field("checkpointfront", &G::checkpointfront)
      .field("checkpointdown", &G::checkpointdown)
      .field("checkpointleft", &G::checkpointleft)
      .field("checkpointright", &G::checkpointright)
      .field("congratsPanel", &G::congratsPanel)
      .field("groundTarget1", &G::groundTarget1)
      .field("guidedMissileBtn", &G::guidedMissileBtn)
      .field("PlayerStart", &G::PlayerStart)
      .field("hint", &G::hint)
      .field("TakeOffHeight", &G::TakeOffHeight)
      .field("gatesLeft", &G::gatesLeft)
      .method("startPanelActivation", &G::startPanelActivation)
      .method("hideStartbtn", &G::hideStartbtn)
      .method("startCheckpoint", &G::startCheckpoint)
      .method("downCheckpoint", &G::downCheckpoint)
      .method("leftCheckpoint", &G::leftCheckpoint)
      .method("rightCheckpoint", &G::rightCheckpoint)
      .method("startFightingTutorial", &G::startFightingTutorial)
      .method("skipTutorial", &G::skipTutorial);
}
