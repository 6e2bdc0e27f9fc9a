/*
 * Each frame advances one Euler angle by the clamped speed and writes it over the pose saved at
 * start.
 */
#include "game/player/HeliRotorController.h"

#include <algorithm>

#include "engine/math/MathUtil.h"

void HeliRotorController::setRotarSpeed(float degreesPerSecond) {
  _rotarSpeed = std::clamp(degreesPerSecond, 0.f, kMaxSpeed);
}

void HeliRotorController::onStart() {
  startEuler = transform().localEulerAngles();
  setRotarSpeed(isMenu ? kMenuSpeed : 0.f);
}

void HeliRotorController::onUpdate() {
  // Wrapping keeps the angle bounded: 350 + 800 * 0.025 = 370 becomes 10.
  rotateDegree = rw::math::repeat(rotateDegree + _rotarSpeed * time().deltaTime(), 360.f);
  rw::Vec3 e = startEuler;
  e[static_cast<int>(RotateAxis)] = rotateDegree;
  transform().setLocalEulerAngles(e);
}
