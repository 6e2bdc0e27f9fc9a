#pragma once
// Rotor blades of the mission helicopter: they turn with the engine force of the HeliController.
#include "engine/core/World.h"

class HeliController;

class HeliPropeller : public rw::Component {
  RW_COMPONENT(HeliPropeller)
 public:
  int RotorType = 0;  // 0 spins about the local up axis (main rotor), else the forward axis
  rw::Weak<HeliController> controller;

  void onCreate() override;
  void onFixedUpdate() override;

  static void describe(rw::TypeBuilder<HeliPropeller>& t) {
    t.field("RotorType", &HeliPropeller::RotorType).field("controller", &HeliPropeller::controller);
  }
};
