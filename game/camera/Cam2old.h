#pragma once
// The earlier orbit camera: always orbits and rises, between fixed heights 2 and 4.
#include "game/camera/Cam2.h"

class Cam2old : public Cam2 {
  RW_COMPONENT(Cam2old)
 public:
  static constexpr float kMinHeight = 2, kMaxHeight = 4;
  Cam2old() {
    RotationDirection = RotDir::BothDirections;
    MinHeight = kMinHeight;
    MaxHeight = kMaxHeight;
  }
  static void describe(rw::TypeBuilder<Cam2old>& t);
};
