#pragma once
#include "engine/core/World.h"

// Turns its object about the world's up axis, or about its own `Axis` when one is set (a
// propeller): the plainest per-frame behaviour.
class DemoSpinner : public rw::Component {
  RW_COMPONENT(DemoSpinner)
 public:
  float DegreesPerSecond = 90;
  float Angle = 0;         // read-out for tools
  rw::Vec3 Axis{0, 0, 0};  // one of the object's own axes, e.g. (0, 0, 1); zero: the world's up

  void onUpdate() override;

  static void describe(rw::TypeBuilder<DemoSpinner>& t) {
    t.field("DegreesPerSecond", &DemoSpinner::DegreesPerSecond)
        .field("Angle", &DemoSpinner::Angle)
        .field("Axis", &DemoSpinner::Axis);
  }
};
