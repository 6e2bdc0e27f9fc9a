#pragma once
#include "engine/core/World.h"

// Reads the player's inputs the way the flight controls will: keys, touches, tilt, a HUD button.
class DemoPilot : public rw::Component {
  RW_COMPONENT(DemoPilot)
 public:
  float Throttle = 0;  // +1 while "w" is held, -1 while "s" is
  int Touches = 0;
  rw::Vec2 LastTouch{0, 0};
  rw::Vec3 Tilt{0, 0, -1};
  int Honks = 0;

  void onUpdate() override;
  void Honk() { ++Honks; }

  static void describe(rw::TypeBuilder<DemoPilot>& t) {
    t.field("Throttle", &DemoPilot::Throttle)
        .field("Touches", &DemoPilot::Touches)
        .field("LastTouch", &DemoPilot::LastTouch)
        .field("Tilt", &DemoPilot::Tilt)
        .field("Honks", &DemoPilot::Honks)
        .method("Honk", &DemoPilot::Honk);
  }
};
