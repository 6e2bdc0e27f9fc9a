#pragma once
// Primary flight controller of the player helicopter. PLACEHOLDER: only the process-wide
// instance and the fire-enable flag that other mission code reads today. The flight work
// completes it (engine, lift, thrust, yaw, HUD readouts, hits); keep these names.
#include "engine/core/World.h"

class HelicopterController : public rw::Component {
  RW_COMPONENT(HelicopterController)
 public:
  // The first controller created; tests false once its object is gone.
  static inline rw::Weak<HelicopterController> instance;

  bool EnableControl = true;  // weapons may fire

  void onCreate() override {
    if (!instance) instance = this;
  }

  static void describe(rw::TypeBuilder<HelicopterController>& t) {
    t.field("EnableControl", &HelicopterController::EnableControl);
  }
};
