/*
 * Moves a bullet or bomb along its local z axis at a speed read from the object's tag once, at
 * creation, so changing the tag later has no effect.
 */
#include "game/player/BulletScript.h"

#include "game/units/Damage.h"

void BulletScript::onCreate() {
  IsMoving = true;
  world().destroy(&object(), kLifeSeconds);
  BulletOrBombSpeed = object().tag == "bomb" ? kBombSpeed : kBulletSpeed;
}

void BulletScript::onUpdate() {
  if (!IsMoving) return;
  if (rw::Object* t = target.get())
    if (damage::destroyed(*t)) target = nullptr;
  transform().translate(rw::Vec3(0, 0, BulletOrBombSpeed * time().deltaTime()));
}
