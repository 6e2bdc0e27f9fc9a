#include "game/demo/DemoSpinner.h"

#include <cmath>

void DemoSpinner::onUpdate() {
  float step = DegreesPerSecond * time().deltaTime();
  transform().rotate({0, step, 0}, rw::Space::World);
  Angle = std::fmod(Angle + step, 360.f);
}
