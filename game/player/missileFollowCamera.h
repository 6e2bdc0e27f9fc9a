#pragma once
// Chase camera for a missile: it trails `target` by `distance` along the target's heading
// (eased by rotationDamping), eases toward `height` above it (heightDamping) and turns with it.
// Nothing in code sets the target; the scene (or a tool) does. Runs after the frame's movement.
#include "engine/core/World.h"

class missileFollowCamera : public rw::Component {
  RW_COMPONENT(missileFollowCamera)
 public:
  static constexpr float kCatchUp = 2000;  // position factor and degrees per second

  rw::Weak<rw::Object> target;
  float distance = 10;  // metres behind the target
  float height = 5;     // metres above it
  float heightDamping = 2;
  float rotationDamping = 3;
  float prevDistance = 0;  // `distance` when first enabled; MissileScript::camSwitch restores it

  void onStart() override;
  void onLateUpdate() override;

  static void describe(rw::TypeBuilder<missileFollowCamera>& t) {
    t.field("target", &missileFollowCamera::target)
        .field("distance", &missileFollowCamera::distance)
        .field("height", &missileFollowCamera::height)
        .field("heightDamping", &missileFollowCamera::heightDamping)
        .field("rotationDamping", &missileFollowCamera::rotationDamping)
        .field("prevDistance", &missileFollowCamera::prevDistance);
  }
};
