#pragma once
// Spins its object by RotationAxis (Euler degrees about its own axes) every frame while
// ShouldRotate: a per-frame amount, so the spin follows the frame rate.
#include "engine/core/World.h"

class RotateItself : public rw::Component {
  RW_COMPONENT(RotateItself)
 public:
  bool ShouldRotate = true;
  rw::Vec3 RotationAxis{0.f};  // degrees per frame at 60 fps

  void onUpdate() override;

  static void describe(rw::TypeBuilder<RotateItself>& t) {
    t.field("ShouldRotate", &RotateItself::ShouldRotate)
        .field("RotationAxis", &RotateItself::RotationAxis);
  }
};
