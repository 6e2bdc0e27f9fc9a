#pragma once
// An arrow that turns to face its Target after each frame: smoothly (spherical interpolation
// with factor per-frame time x damping) or, without smooth, at once.
#include "engine/core/World.h"

class LookAtTargetController : public rw::Component {
  RW_COMPONENT(LookAtTargetController)
 public:
  rw::Weak<rw::Object> Target;
  bool smooth = true;
  float damping = 6;  // per second

  void onLateUpdate() override;

  static void describe(rw::TypeBuilder<LookAtTargetController>& t) {
    t.field("Target", &LookAtTargetController::Target)
        .field("smooth", &LookAtTargetController::smooth)
        .field("damping", &LookAtTargetController::damping);
  }
};
