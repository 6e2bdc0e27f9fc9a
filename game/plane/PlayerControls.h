#pragma once
// The plane variant's flight: device tilt steers it once calibrated (PositionAdjustment), the
// climb and descent buttons (or E and Q) move it straight up and down at 6 m/s, and the
// on-screen triggers push it forward or, at half the force, backward.
#include "engine/core/World.h"
#include "engine/math/Types.h"

class PlayerControls : public rw::Component {
  RW_COMPONENT(PlayerControls)
 public:
  static constexpr float kClimbRate = 6;  // m/s

  float turnSpeed = 10;
  float maxTurnLean = 50;
  float maxTilt = 50;
  float sensitivity = 10;
  float forwardForce = 1;
  float normalizedSpeed = 10;
  rw::Vec3 euler{0, 0, 0};
  rw::Vec3 initAccel{0, 0, 0};
  bool startMovingUp = false, startMovingDown = false;
  rw::Weak<rw::Object> myTransform;
  bool startPosition = false;
  rw::Vec3 upLerp{0, 0, 0};
  rw::Weak<rw::Object> mainCamera;
  // A trigger pushes every frame from its press until its release.
  bool thrustHeld = false, thrustForward = true;

  void PositionAdjustment();
  void UpBool() { startMovingUp = true; }
  void UpBool2() { startMovingUp = false; }
  void DownBool() { startMovingDown = true; }
  void DownBool2() { startMovingDown = false; }
  void SetTriggerState(bool isPressed, bool isForward);
  // Script and button forms of the triggers (one argument each).
  void ThrustForward(bool isPressed) { SetTriggerState(isPressed, true); }
  void ThrustBackward(bool isPressed) { SetTriggerState(isPressed, false); }

  void onStart() override;
  void onUpdate() override;
  void onFixedUpdate() override;

  static void describe(rw::TypeBuilder<PlayerControls>& t);

 private:
  void applyThrust();
};
