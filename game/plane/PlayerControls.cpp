/*
 * Moves the plane mostly by writing its transform, and uses the rigidbody only for trigger thrust.
 * Each frame onUpdate applies climb, descent and thrust from flags that the buttons set, while
 * onFixedUpdate turns device tilt into a rotation. Steering stays idle until PositionAdjustment
 * has stored a neutral tilt.
 */
#include "game/plane/PlayerControls.h"

#include <algorithm>

#include "engine/input/Input.h"
#include "engine/math/MathUtil.h"
#include "engine/physics/Rigidbody.h"

using rw::Vec3;
namespace m = rw::math;

void PlayerControls::onStart() {
  mainCamera = world().findWithTag("MainCamera");
  startPosition = false;
  myTransform = &object();
  euler = m::toEuler(transform().rotation());
}

void PlayerControls::onUpdate() {
  const rw::Input& in = rw::input();
  const float step = kClimbRate * world().time().deltaTime();
  if (in.keyHeld("e") || startMovingUp)
    transform().translate(Vec3(0, step, 0), rw::Space::World);
  else
    upLerp = Vec3(0);
  // Tested apart from the climb above rather than as its alternative, so holding both directions
  // cancels out.
  if (in.keyHeld("q") || startMovingDown)
    transform().translate(Vec3(0, -step, 0), rw::Space::World);
  applyThrust();
}

void PlayerControls::PositionAdjustment() {
  world().time().setTimeScale(1);
  // The tilt at this moment becomes neutral, so calling this again recalibrates the steering.
  initAccel = rw::input().acceleration();
  startPosition = true;
}

// Yaw adds up step by step, while roll and pitch ease toward an angle proportional to the tilt, so
// levelling the device levels the plane but keeps its heading. With the defaults, d.x of 0.2 adds
// 2 to yaw per step and aims roll at -10.
void PlayerControls::onFixedUpdate() {
  if (!startPosition) return;
  const Vec3 d = rw::input().acceleration() - initAccel;
  const float k = world().time().fixedDeltaTime();
  euler.y += d.x * turnSpeed;
  euler.z = m::lerp(euler.z, -d.x * maxTurnLean, k);
  euler.x = m::lerp(euler.x, d.y * maxTilt, k);
  // The cap keeps slerp from overshooting; the default sensitivity of 10 becomes 1, which applies
  // euler in full at once.
  transform().setRotation(
      m::slerp(transform().rotation(), m::fromEuler(euler), std::min(sensitivity, 1.f)));
}

void PlayerControls::SetTriggerState(bool isPressed, bool isForward) {
  thrustHeld = isPressed;
  thrustForward = isForward;
}

void PlayerControls::applyThrust() {
  if (!thrustHeld) return;
  rw::Rigidbody* rb = getComponent<rw::Rigidbody>();
  if (!rb) return;
  // With the defaults a 0.02 s frame gives a push of 0.2 forward, or -0.1 backward.
  const float push = normalizedSpeed * forwardForce * world().time().deltaTime();
  rb->addForce(transform().forward() * (thrustForward ? push : -0.5f * push));
}

void PlayerControls::describe(rw::TypeBuilder<PlayerControls>& t) {
  using C = PlayerControls;
  t.field("turnSpeed", &C::turnSpeed)
      .field("maxTurnLean", &C::maxTurnLean)
      .field("maxTilt", &C::maxTilt)
      .field("sensitivity", &C::sensitivity)
      .field("forwardForce", &C::forwardForce)
      .field("normalizedSpeed", &C::normalizedSpeed)
      .field("euler", &C::euler)
      .field("initAccel", &C::initAccel)
      .field("startMovingUp", &C::startMovingUp)
      .field("startMovingDown", &C::startMovingDown)
      .field("myTransform", &C::myTransform)
      .field("startPosition", &C::startPosition)
      .field("upLerp", &C::upLerp)
      .field("mainCamera", &C::mainCamera)
      .field("thrustHeld", &C::thrustHeld)
      .field("thrustForward", &C::thrustForward)
      .method("PositionAdjustment", &C::PositionAdjustment)
      .method("UpBool", &C::UpBool)
      .method("UpBool2", &C::UpBool2)
      .method("DownBool", &C::DownBool)
      .method("DownBool2", &C::DownBool2)
      .method("ThrustForward", &C::ThrustForward)
      .method("ThrustBackward", &C::ThrustBackward);
}
