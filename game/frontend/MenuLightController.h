#pragma once
// Turns off the hangar's two extra lights on a device with less than 2 GB of memory.
#include "engine/core/World.h"

class MenuLightController : public rw::Component {
  RW_COMPONENT(MenuLightController)
 public:
  static constexpr int kMinMemoryMb = 2048;
  rw::Weak<rw::Object> light1, light2;
  void onStart() override;
  static void describe(rw::TypeBuilder<MenuLightController>& t) {
    t.field("light1", &MenuLightController::light1).field("light2", &MenuLightController::light2);
  }
};
