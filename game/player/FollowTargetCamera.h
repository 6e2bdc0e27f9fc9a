#pragma once
// Eases its object (a camera) onto a target object each physics step: the position by a factor
// of positionStrength x 5 x h, the rotation by rotationStrength x h (h the fixed step). Starts
// disabled in content; the flight model enables it when the engine spins up.
//
// The easing works in world space, so the target may sit anywhere in the hierarchy (a mount
// under the helicopter); for a camera and target under the same parent it is the same as easing
// the local pose.
#include "engine/core/World.h"

class FollowTargetCamera : public rw::Component {
  RW_COMPONENT(FollowTargetCamera)
 public:
  rw::Weak<rw::Object> target;
  float positionStrength = 5;
  float rotationStrength = 5;

  void onFixedUpdate() override;

  static void describe(rw::TypeBuilder<FollowTargetCamera>& t) {
    t.field("target", &FollowTargetCamera::target)
        .field("positionStrength", &FollowTargetCamera::positionStrength)
        .field("rotationStrength", &FollowTargetCamera::rotationStrength);
  }
};
