/*
 * Follows the player in two steps per frame. onUpdate() finds the target, sets the field of view
 * and shake offsets and moves the camera onto the target; onLateUpdate() steps back from there
 * along the camera's heading, eases the height, aims and adds the shake. The late step relies on
 * the position set by the first, and easedHeight_ carries the height between frames because the
 * transform's own height is overwritten.
 */
#include "game/camera/CameraSmoothFollow.h"

#include <algorithm>
#include <cmath>

#include "engine/input/Input.h"
#include "engine/math/MathUtil.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "game/frontend/Handoff.h"
#include "game/player/HeliController.h"

using rw::Vec3;
namespace m = rw::math;

// Replaces a shake already running; ShakeDuration is kept as the length that the countdown is
// refilled with.
void CameraSmoothFollow::StartShakingCam(float ShakeeDuration, float ShakeeAmount) {
  TempShakeDuration = ShakeDuration = ShakeeDuration;
  ShakeAmount = ShakeeAmount;
  ShouldShakeCam = true;
}

void CameraSmoothFollow::calibration() {
  if (controlIndex == 1) LeftRight = rw::input().acceleration().x;
}

// `p` must not be null. Without a HeliController the configured distance stands.
void CameraSmoothFollow::takePlayer(rw::Object* p) {
  playerCar = p;
  playerRigid = p->getComponent<rw::Rigidbody>();
  if (HeliController* hc = p->getComponent<HeliController>()) distance = hc->MainCameraDistance;
}

void CameraSmoothFollow::onEnable() {
  if (prepared_) return;
  // Set before the player check, so this setup runs once even when no player is there yet;
  // onUpdate() then looks it up by tag.
  prepared_ = true;
  // Every mission opens with one shake.
  TempShakeDuration = ShakeDuration;
  ShouldShakeCam = true;
  controlIndex = Handoff::ControlIndex;
  rw::Object* p = playerCar.get();
  if (!p) return;
  cam = getComponent<rw::Camera>();
  if (controlIndex == 1) LeftRight = rw::input().acceleration().x;
  takePlayer(p);
}

float CameraSmoothFollow::speed() const {
  rw::Rigidbody* rb = playerRigid.get();
  return rb ? glm::length(rb->velocity()) : 0.f;
}

void CameraSmoothFollow::onUpdate() {
  if (!playerCar)
    if (rw::Object* p = world().findWithTag("Player")) takePlayer(p);
  rw::Object* p = playerCar.get();
  if (!p) return;
  if (rw::Rigidbody* rb = p->getComponent<rw::Rigidbody>(); rb != playerRigid.get())
    playerRigid = rb;
  if (!cam) cam = getComponent<rw::Camera>();
  // With the defaults 50 and 70, a speed of 25 gives 25 * 3 / 150 = 0.5, so 60 degrees.
  if (rw::Camera* c = cam.get())
    c->fieldOfView = m::lerp(minimumFOV, maximumFOV, speed() * 3 / 150);

  if (ShouldShakeCam) {
    TempShakeDuration -= world().time().deltaTime();
    auto& rnd = world().random(rw::World::RandomStream::Effects);
    ShakeAmountX = rnd.insideUnitSphere().x * ShakeAmount;
    ShakeAmountY = rnd.insideUnitSphere().y * ShakeAmount * 1.5f;
    ShakeAmountZ = rnd.insideUnitSphere().z * ShakeAmount;
    if (TempShakeDuration <= 0) {
      ShouldShakeCam = false;
      // Cleared in the same frame the countdown ends, or the last offset would stay on the camera.
      ShakeAmountX = ShakeAmountY = ShakeAmountZ = 0;
      TempShakeDuration = ShakeDuration;
    }
  }
  // Must come before setPosition() below, or the easing would start at the target's height instead
  // of the camera's.
  if (!haveHeight_) {
    easedHeight_ = transform().position().y;
    haveHeight_ = true;
  }
  transform().setPosition(p->transform().position());
}

void CameraSmoothFollow::onLateUpdate() {
  rw::Object* p = playerCar.get();
  if (!p || !playerRigid) return;
  const Vec3 heli = p->transform().position();
  // At rest the goal is one unit lower: 9.46 - 1 = 8.46 above the target by default. That drop
  // shrinks with speed and is gone at 20 / 3, about 6.7.
  const float wanted = heli.y + height + m::lerp(-1.f, 0.f, speed() * 3 / 20);
  // Eased from last frame's height: the camera itself now stands at the helicopter.
  easedHeight_ = m::lerp(easedHeight_, wanted, heightDamping * world().time().deltaTime());

  rw::Transform& tr = transform();
  const float heading = m::toEuler(tr.rotation()).y;
  // Only the yaw is used, so a camera pitched down still backs away level.
  Vec3 pos = tr.position() - m::fromEuler(Vec3(0, heading, 0)) * Vec3(0, 0, distance);
  pos.y = easedHeight_;
  tr.setPosition(pos);
  tr.lookAt(Vec3(heli.x, heli.y + heightOffset, heli.z + ZOffsetOfCamera));
  Vec3 e = m::toEuler(tr.rotation());
  e.z = std::clamp(tiltAngle, -10.f, 10.f);
  tr.setRotation(m::fromEuler(e));
  // The shake moves the view but never turns the kept heading (the helicopter steers by it).
  tr.setPosition(pos + Vec3(ShakeAmountX, ShakeAmountY, ShakeAmountZ));
}

void CameraSmoothFollow::describe(rw::TypeBuilder<CameraSmoothFollow>& t) {
  using C = CameraSmoothFollow;
  t.field("playerCar", &C::playerCar)
      .field("playerRigid", &C::playerRigid)
      .field("cam", &C::cam)
      .field("distance", &C::distance)
      .field("height", &C::height)
      .field("heightOffset", &C::heightOffset)
      .field("ZOffsetOfCamera", &C::ZOffsetOfCamera)
      .field("heightDamping", &C::heightDamping)
      .field("minimumFOV", &C::minimumFOV)
      .field("maximumFOV", &C::maximumFOV)
      .field("ShakeDuration", &C::ShakeDuration)
      .field("ShakeAmount", &C::ShakeAmount)
      .field("TempShakeDuration", &C::TempShakeDuration)
      .field("ShouldShakeCam", &C::ShouldShakeCam)
      .field("ShakeAmountX", &C::ShakeAmountX)
      .field("ShakeAmountY", &C::ShakeAmountY)
      .field("ShakeAmountZ", &C::ShakeAmountZ)
      .field("controlIndex", &C::controlIndex)
      .field("LeftRight", &C::LeftRight)
      .field("tiltAngle", &C::tiltAngle)
      .method("calibration", &C::calibration);
}
