#include "game/units/RotateItself.h"

void RotateItself::onUpdate() {
  // Degrees per 60 fps frame, turned per second alike at any frame rate.
  if (ShouldRotate) transform().rotate(RotationAxis * (time().deltaTime() * 60), rw::Space::Self);
}
