/*
 * Turns its object towards the target's position, fully or by a share each frame; without a target
 * the rotation stays.
 */
#include "game/mission/LookAtTargetController.h"

#include "engine/math/MathUtil.h"

void LookAtTargetController::onLateUpdate() {
  rw::Object* target = Target.get();
  if (!target) return;
  rw::Transform& tr = transform();
  const rw::Vec3 to = target->transform().position() - tr.position();
  // Squared length, so the limit is a distance of about 1e-6.
  if (glm::dot(to, to) < 1e-12f) return;  // on the target: no direction to face
  if (!smooth) {
    tr.lookAt(target->transform().position());
    return;
  }
  const rw::Quat want = rw::math::lookRotation(to);
  tr.setRotation(rw::math::slerp(tr.rotation(), want,
                                 rw::math::perFrameShare(damping / 60, time().deltaTime())));
}
