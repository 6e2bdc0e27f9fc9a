/*
 * Eases heading and height separately, then places the camera behind the target after the frame's
 * updates.
 */
#include "game/player/missileFollowCamera.h"

#include "engine/math/MathUtil.h"

namespace m = rw::math;

void missileFollowCamera::onStart() { prevDistance = distance; }

void missileFollowCamera::onLateUpdate() {
  rw::Object* t = target.get();
  if (!t) return;
  const float dt = time().deltaTime();
  rw::Transform& tr = transform();
  const rw::Transform& tt = t->transform();

  const float heading =
      m::lerpAngle(m::toEuler(tr.rotation()).y, m::toEuler(tt.rotation()).y, rotationDamping * dt);
  const float y = m::lerp(tr.position().y, tt.position().y + height, heightDamping * dt);

  rw::Vec3 pos = m::lerp(tr.position(), tt.position(), kCatchUp * dt);
  // Only the heading turns the offset, so the target's pitch and roll don't swing the camera
  // around it.
  pos -= m::fromEuler(rw::Vec3(0, heading, 0)) * rw::Vec3(0, 0, distance);
  // Replaces the height from the position blend, leaving heightDamping in charge of it.
  pos.y = y;
  tr.setPosition(pos);
  tr.setRotation(m::rotateTowards(tr.rotation(), tt.rotation(), kCatchUp * dt));
}
