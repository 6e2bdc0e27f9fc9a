/*
 * Keeps the chosen control scheme both in a process-wide value and in the saved preferences.
 */
#include "game/player/ControllerHandler.h"

#include "engine/core/Globals.h"
#include "engine/store/Prefs.h"
#include "game/frontend/ProfileKeys.h"

namespace {
const bool controllerHandlerRegistered = [] {
  rw::ProcessValues::add("ControllerHandler.controllerType", &ControllerHandler::controllerType);
  return true;
}();
}  // namespace

void ControllerHandler::onStart() {
  if (!instance) instance = this;
  auto& store = rw::prefs();
  // Written only when no choice is stored, so an earlier choice survives.
  if (!store.hasKey(keys::controllerType)) store.setInt(keys::controllerType, 1);
}

void ControllerHandler::setController(int num) {
  controllerType = num;
  auto& store = rw::prefs();
  store.setInt(keys::controllerType, num);
  // Saved before the scene change is requested, so the menu finds the new choice.
  store.save();
  world().loadScene(kMenuScene);
}
