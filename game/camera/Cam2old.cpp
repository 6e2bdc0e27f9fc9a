/*
 * Registers the older orbit camera's fields by name with the type builder. RotationDirection,
 * MinHeight and MaxHeight are left out of the list; the constructor sets those three.
 */
#include "game/camera/Cam2old.h"

#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"

void Cam2old::describe(rw::TypeBuilder<Cam2old>& t) {
  using C = Cam2old;
  // Every field listed is inherited, so each &C::name is a pointer to a member of Cam2, and a
  // field renamed there must be renamed here too.
  t.field("playerCar", &C::playerCar)
      .field("playerRigid", &C::playerRigid)
      .field("cam", &C::cam)
      .field("distance", &C::distance)
      .field("height", &C::height)
      .field("heightOffset", &C::heightOffset)
      .field("heightDamping", &C::heightDamping)
      .field("minimumFOV", &C::minimumFOV)
      .field("maximumFOV", &C::maximumFOV)
      .field("tiltAngle", &C::tiltAngle)
      .field("initialPos", &C::initialPos)
      .field("bothDir", &C::bothDir)
      .field("OneDir", &C::OneDir)
      .field("oneTime", &C::oneTime)
      .field("MouseDistance", &C::MouseDistance)
      .field("rotSpeed", &C::rotSpeed)
      .field("isRotateLeftOrRight", &C::isRotateLeftOrRight)
      .field("h", &C::h)
      .field("v", &C::v)
      .field("HorizontalSpeed", &C::HorizontalSpeed)
      .field("tempH", &C::tempH)
      .field("tempV", &C::tempV);
}
