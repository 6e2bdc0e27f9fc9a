#pragma once
// Keeps its object (usually a camera) at an offset from a target and looking at a point, with
// damping. Runs after the frame's updates, so it sees where targets went this frame.
#include "engine/core/World.h"

namespace rw {

enum class RigOffsetSpace { World, Target, TargetYaw };

class CameraRig : public Component {
  RW_COMPONENT(CameraRig)
 public:
  Weak<Object> target;        // followed; unset: the rig stays where it is
  Weak<Object> lookAtTarget;  // looked at; unset: the followed target
  Vec3 offset{0, 3, -8};      // metres from the target
  // World: offset in world axes. Target: turns with the target. TargetYaw: turns with its
  // heading only, so the view does not roll or pitch with the target.
  RigOffsetSpace offsetSpace = RigOffsetSpace::TargetYaw;
  // Time constants in game seconds: the rig closes about 63% of the gap in one. 0: rigid.
  float positionDamping = 0.15f;
  float rotationDamping = 0.1f;

  // Jumps to the wanted pose now (after a teleport or a cut).
  void snap();
  Vec3 desiredPosition() const;

  void onLateUpdate() override;

  static void describe(TypeBuilder<CameraRig>& t) {
    t.field("target", &CameraRig::target)
        .field("lookAt", &CameraRig::lookAtTarget)
        .field("offset", &CameraRig::offset)
        .field("offsetSpace", &CameraRig::offsetSpace, {"world", "target", "targetYaw"})
        .field("positionDamping", &CameraRig::positionDamping)
        .field("rotationDamping", &CameraRig::rotationDamping)
        .method("snap", &CameraRig::snap);
  }

 private:
  void step(float dt, bool instant);
  bool placed_ = false;
};

}  // namespace rw
