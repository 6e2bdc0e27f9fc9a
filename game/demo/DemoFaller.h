#pragma once
#include "engine/core/World.h"

// Falls to the ground and settles: a stand-in for physics until bodies arrive in content.
class DemoFaller : public rw::Component {
  RW_COMPONENT(DemoFaller)
 public:
  float Gravity = 9.81f;
  float Ground = 0.5f;
  float Speed = 0;

  void onUpdate() override;

  static void describe(rw::TypeBuilder<DemoFaller>& t) {
    t.field("Gravity", &DemoFaller::Gravity)
        .field("Ground", &DemoFaller::Ground)
        .field("Speed", &DemoFaller::Speed);
  }
};
