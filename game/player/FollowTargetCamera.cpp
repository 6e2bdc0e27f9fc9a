/*
 * Closes a share of the remaining gap each step; a 0.02 s step with default strengths gives 0.5
 * for position and 0.1 for rotation.
 */
#include "game/player/FollowTargetCamera.h"

#include "engine/math/MathUtil.h"

void FollowTargetCamera::onFixedUpdate() {
  rw::Object* t = target.get();
  if (!t) return;
  const float h = time().fixedDeltaTime();
  rw::Transform& self = transform();
  const rw::Transform& to = t->transform();
  self.setPosition(rw::math::lerp(self.position(), to.position(), positionStrength * 5 * h));
  self.setRotation(rw::math::nlerp(self.rotation(), to.rotation(), rotationStrength * h));
}
