/*
 * Each late update works out a wanted position from the target's pose and the offset, eases the
 * rig toward it, then turns it from the place just reached toward the look target. snap() and the
 * first late update run the same step with the easing skipped, and both set placed_ so that later
 * updates ease. With neither target set, nothing moves.
 */
#include "engine/ext/CameraRig.h"

#include <cmath>

#include "engine/math/MathUtil.h"

namespace rw {

namespace {
// Fraction of the gap to close in dt, shaped so that easing does not depend on frame rate: damping
// 0.15 and dt 0.15 give 1 - 1/e, about 0.63. Zero damping returns 1 before the division.
float follow(float damping, float dt) { return damping <= 0 ? 1.f : 1.f - std::exp(-dt / damping); }
}  // namespace

Vec3 CameraRig::desiredPosition() const {
  const Object* t = target.get();
  if (!t) return transform().position();
  const Transform& tt = t->transform();
  switch (offsetSpace) {
    case RigOffsetSpace::World:
      return tt.position() + offset;
    case RigOffsetSpace::Target:
      return tt.position() + tt.rotation() * offset;
    case RigOffsetSpace::TargetYaw: {
      const Vec3 f = tt.forward();
      // A target facing straight up or down leaves no heading once flattened, so world +Z stands
      // in.
      const Quat yaw = std::fabs(f.x) + std::fabs(f.z) > 1e-6f
                           ? math::lookRotation(Vec3(f.x, 0, f.z))
                           : math::lookRotation(Vec3(0, 0, 1));
      return tt.position() + yaw * offset;
    }
  }
  return tt.position() + offset;
}

void CameraRig::step(float dt, bool instant) {
  if (!target && !lookAtTarget) return;
  Transform& me = transform();
  const Vec3 wanted = desiredPosition();
  me.setPosition(instant ? wanted : math::lerp(me.position(), wanted, follow(positionDamping, dt)));
  const Object* look = lookAtTarget ? lookAtTarget.get() : target.get();
  if (!look) return;
  const Vec3 dir = look->transform().position() - me.position();
  // On top of the look point there is no direction to face, so the rotation is kept.
  if (glm::length(dir) < 1e-4f) return;
  const Quat want = math::lookRotation(dir);
  me.setRotation(instant ? want : math::slerp(me.rotation(), want, follow(rotationDamping, dt)));
}

void CameraRig::snap() {
  step(0, true);
  placed_ = true;
}

void CameraRig::onLateUpdate() {
  if (!target && !lookAtTarget) return;
  // The first frame places the rig outright rather than sweeping in from wherever it started.
  step(time().deltaTime(), !placed_);
  placed_ = true;
}

}  // namespace rw
