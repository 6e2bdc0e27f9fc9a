/*
 * Runs the tutorial cards by switching the mission between GamePlay and GameStarting. onStart
 * decides whether cards are used at all; onUpdate then counts play time, holds the mission and
 * opens a card, and a tap closes it and resumes play. CurrentInstruction is the shared position
 * that showCard reads, so it moves on only after the card is hidden.
 */
#include "game/mission/InstructionsScript.h"

#include "engine/input/Input.h"
#include "engine/store/Prefs.h"
#include "game/frontend/ProfileKeys.h"
#include "game/mission/GameManager.h"

using GameState = GameManager::GameState;

void InstructionsScript::onStart() {
  gameManager = world().findObjectOfType<GameManager>();
  if (rw::prefs().getInt(keys::lastlevelplayed, 0) == 1) {
    for (auto& card : Instructions)
      if (rw::Object* c = card.get()) c->setActive(false);
    IsShowInstructions = true;
  } else {
    if (rw::Object* p = InstructionsPanel.get()) p->setActive(false);
    IsShowInstructions = false;
  }
}

void InstructionsScript::showCard(bool on) {
  // An index outside the list shows nothing, and the alert that goes with one card stays untouched
  // too.
  if (CurrentInstruction < 0 || CurrentInstruction >= static_cast<int>(Instructions.size())) return;
  if (rw::Object* c = Instructions[CurrentInstruction].get()) c->setActive(on);
  if (CurrentInstruction == kMissileAlertCard)
    if (rw::Object* a = MissileAlert.get()) a->setActive(on);
}

void InstructionsScript::onUpdate() {
  GameManager* gm = gameManager.get();
  if (!IsShowInstructions || !gm) return;
  // Past the last card (or none set): holding the mission would leave nothing to tap away.
  if (CurrentInstruction >= static_cast<int>(Instructions.size())) {
    IsShowInstructions = false;
    return;
  }
  // Changing the state ends this branch, so the timer stands still while a card is up.
  if (gm->CurrentGameState == GameState::GamePlay) {
    IsGameStarted = true;
    daltaTime += time().deltaTime();
    if (daltaTime >= kCardDelay) {
      gm->CurrentGameState = GameState::GameStarting;
      showCard(true);
    }
  } else if (gm->CurrentGameState == GameState::GameStarting && IsGameStarted &&
             rw::input().pointerPressed()) {
    // IsGameStarted keeps a tap during a GameStarting phase before any play from counting as a
    // dismissal.
    gm->CurrentGameState = GameState::GamePlay;
    showCard(false);
    daltaTime = 0;
    // Worked out before the increment: with five cards, index 4 is the last.
    const bool last = CurrentInstruction == static_cast<int>(Instructions.size()) - 1;
    ++CurrentInstruction;
    if (last) object().setActive(false);
  }
}

void InstructionsScript::describe(rw::TypeBuilder<InstructionsScript>& t) {
  using I = InstructionsScript;
  t.field("InstructionsPanel", &I::InstructionsPanel)
      .field("Instructions", &I::Instructions)
      .field("MissileAlert", &I::MissileAlert)
      .field("IsShowInstructions", &I::IsShowInstructions)
      .field("IsGameStarted", &I::IsGameStarted)
      .field("daltaTime", &I::daltaTime)
      .field("CurrentInstruction", &I::CurrentInstruction)
      .field("gameManager", &I::gameManager);
}
