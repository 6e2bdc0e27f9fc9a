#pragma once
// Spins one rotor object about one of its local axes. The speed is in degrees per second,
// clamped to [0, 3000]; the flight model sets it from the engine force. The other two local
// Euler angles keep the values the object had when the spinner was first enabled.
#include "engine/core/World.h"

class HeliRotorController : public rw::Component {
  RW_COMPONENT(HeliRotorController)
 public:
  enum class Axis { X = 0, Y = 1, Z = 2 };
  static constexpr float kMaxSpeed = 3000;  // degrees per second
  static constexpr float kMenuSpeed = 800;

  Axis RotateAxis = Axis::X;
  bool isMenu = false;     // menu display rotors turn at kMenuSpeed from the start
  float rotateDegree = 0;  // current angle, [0, 360)
  rw::Vec3 startEuler{0, 0, 0};

  float RotarSpeed() const { return _rotarSpeed; }
  void setRotarSpeed(float degreesPerSecond);

  void onStart() override;
  void onUpdate() override;

  static void describe(rw::TypeBuilder<HeliRotorController>& t) {
    t.field("RotateAxis", &HeliRotorController::RotateAxis, {"X", "Y", "Z"})
        .field("isMenu", &HeliRotorController::isMenu)
        .field("RotarSpeed", &HeliRotorController::_rotarSpeed)
        .field("rotateDegree", &HeliRotorController::rotateDegree);
  }

 private:
  float _rotarSpeed = 0;
};
