#include "game/units/RotateItself.h"

void RotateItself::onUpdate() {
  if (ShouldRotate) transform().rotate(RotationAxis, rw::Space::Self);
}
