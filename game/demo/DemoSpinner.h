#pragma once
#include "engine/core/World.h"

// Turns its object about the world's up axis: the plainest per-frame behaviour.
class DemoSpinner : public rw::Component {
  RW_COMPONENT(DemoSpinner)
 public:
  float DegreesPerSecond = 90;
  float Angle = 0;  // read-out for tools

  void onUpdate() override;

  static void describe(rw::TypeBuilder<DemoSpinner>& t) {
    t.field("DegreesPerSecond", &DemoSpinner::DegreesPerSecond).field("Angle", &DemoSpinner::Angle);
  }
};
