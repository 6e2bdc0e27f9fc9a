/*
 * Turns the object by a frame-time step; Axis is normalized, so its length does not change the
 * speed.
 */
#include "game/demo/DemoSpinner.h"

#include <cmath>

void DemoSpinner::onUpdate() {
  float step = DegreesPerSecond * time().deltaTime();
  if (Axis == rw::Vec3(0))
    transform().rotate({0, step, 0}, rw::Space::World);
  else
    transform().rotate(glm::normalize(Axis) * step, rw::Space::Self);
  Angle = std::fmod(Angle + step, 360.f);
}
