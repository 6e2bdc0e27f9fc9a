/*
 * Compares the device's memory with the limit once, at start; exactly 2048 MB keeps both lights.
 */
#include "game/frontend/MenuLightController.h"

#include "engine/core/Device.h"
#include "game/frontend/MenuWidgets.h"

void MenuLightController::onStart() {
  if (rw::Device::systemMemorySize() >= kMinMemoryMb) return;
  menu::show(light1, false);
  menu::show(light2, false);
}
