/*
 * Keeps a camera trailing the object tagged "Player", while drags in the middle of the screen
 * swing it around and raise or lower it. onUpdate turns the pointer's movement into h and v,
 * applies h to the camera's own rotation and v to height, then eases the roll and field of view.
 * onLateUpdate reads the yaw back from that rotation and rebuilds the position from it, so the
 * transform itself carries the orbit angle between frames.
 */
#include "game/camera/Cam2.h"

#include <algorithm>
#include <cmath>

#include "engine/input/Input.h"
#include "engine/math/MathUtil.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"

using rw::Vec2;
using rw::Vec3;
namespace m = rw::math;

void Cam2::onStart() {
  rw::Object* p = world().findWithTag("Player");
  if (!p) return;
  playerCar = p;
  HorizontalSpeed = 0.5f;
  playerRigid = p->getComponent<rw::Rigidbody>();
  cam = getComponent<rw::Camera>();
  bothDir = true;
  OneDir = false;
  oneTime = true;
}

float Cam2::speed() const {
  rw::Rigidbody* rb = playerRigid.get();
  return rb ? glm::length(rb->velocity()) : 0.f;
}

// On a 1000 by 800 screen this accepts x from 250 to 750 and y from 200 to 680, edges included.
bool Cam2::inDragArea(Vec2 p) const {
  const Vec2 s = rw::input().screenSize();
  return p.x >= 0.25f * s.x && p.x <= 0.75f * s.x && p.y >= 0.25f * s.y && p.y <= 0.85f * s.y;
}

void Cam2::readDragAndTurn() {
  const rw::Input& in = rw::input();
  const float dt = world().time().deltaTime();
  // The pointer is the first finger on a touch screen, else the mouse.
  Vec2 pointer = in.mousePosition();
  bool held = in.mouseHeld(0), pressed = in.mousePressed(0), released = in.mouseReleased(0);
  if (in.touchCount() > 0) {
    const rw::Touch& t = in.touch(0);
    pointer = t.position;
    pressed = t.phase == rw::TouchPhase::Began;
    released = t.phase == rw::TouchPhase::Ended || t.phase == rw::TouchPhase::Canceled;
    held = !released;
  }
  if (pressed) {
    dragging_ = inDragArea(pointer);
    if (dragging_) {
      tempH = 0.5f * pointer.x;
      tempV = 0.5f * pointer.y;
      initialPos = pointer;
    }
  }
  if (released) {
    isRotateLeftOrRight = true;
    // A mostly sideways drag keeps h, so the turn glides on and fades; otherwise v is kept and the
    // height drifts to a stop.
    if (OneDir)
      v = 0;
    else
      h = 0;
    oneTime = bothDir = true;
    OneDir = false;
    dragging_ = false;
  }
  // A drag that began outside the middle never moves the camera, even when it crosses in.
  if (held && dragging_ && inDragArea(pointer)) {
    // tempH and tempV hold half the pointer's last position, so 20 pixels sideways since then give
    // h = 0.15 * 10 = 1.5.
    h = 0.15f * (0.5f * pointer.x - tempH);
    v = std::clamp(0.5f * pointer.y - tempV, -kMaxDragStep, kMaxDragStep);
    MouseDistance = glm::length(pointer - initialPos);
    // Decided once per drag, at the first kDirectionPixels of travel; it only selects what the
    // release clears, as both axes act during the drag.
    if (oneTime && MouseDistance >= kDirectionPixels) {
      oneTime = false;
      OneDir = std::abs(pointer.x - initialPos.x) > std::abs(pointer.y - initialPos.y);
    }
  } else {
    v = m::lerp(v, 0.f, 0.5f * dt);
    if (isRotateLeftOrRight) rotSpeed = 0;
    h = m::lerp(h, rotSpeed, 2 * dt);
  }
  height = std::clamp(height, MinHeight, MaxHeight);
  const bool turn = RotationDirection != RotDir::Vertical;
  const bool rise = RotationDirection != RotDir::Horizontal;
  if (turn) transform().rotate(Vec3(0, h, 0), rw::Space::World);
  if (rise) height += -0.1f * v;
  // Rebasing each frame makes the next step a difference, not the whole drag. It also runs while
  // the pointer is outside the middle, so coming back in causes no jump.
  if (held && dragging_) {
    tempH = 0.5f * pointer.x;
    tempV = 0.5f * pointer.y;
  }
}

void Cam2::onUpdate() {
  if (!playerCar) return;
  readDragAndTurn();
  rw::Object* p = playerCar.get();
  const float dt = world().time().deltaTime();
  const float side =
      p->transform().inverseTransformDirection(playerRigid ? playerRigid->velocity() : Vec3(0)).x;
  // Rolls against the sideways speed: 20 to the right aims for -20, though onLateUpdate shows no
  // more than 10 either way.
  tiltAngle = m::lerp(tiltAngle, std::clamp(-side, -35.f, 35.f), 2 * dt);
  if (rw::Camera* c = cam.get())
    c->fieldOfView = m::lerp(minimumFOV, maximumFOV, speed() * 3 / 150);
}

void Cam2::onLateUpdate() {
  rw::Object* p = playerCar.get();
  if (!p || !playerRigid) return;
  const Vec3 target = p->transform().position();
  rw::Transform& tr = transform();
  // At rest the camera sits 1 lower than height asks; at speed 5 the drop is 0.25.
  const float wanted = target.y + height + m::lerp(-1.f, 0.f, speed() * 3 / 20);
  const float eased = m::lerp(tr.position().y, wanted, heightDamping * world().time().deltaTime());
  const float yaw = m::toEuler(tr.rotation()).y;
  Vec3 pos = target - m::fromEuler(Vec3(0, yaw, 0)) * Vec3(0, 0, distance);
  pos.y = eased;
  tr.setPosition(pos);
  tr.lookAt(Vec3(target.x, target.y + heightOffset, target.z));
  Vec3 e = m::toEuler(tr.rotation());
  // The roll goes in after lookAt, which sets the rotation anew and would discard it.
  e.z = std::clamp(tiltAngle, -10.f, 10.f);
  tr.setRotation(m::fromEuler(e));
}

void Cam2::describe(rw::TypeBuilder<Cam2>& t) {
  using C = Cam2;
  t.field("RotationDirection", &C::RotationDirection, {"Horizontal", "Vertical", "BothDirections"})
      .field("playerCar", &C::playerCar)
      .field("playerRigid", &C::playerRigid)
      .field("cam", &C::cam)
      .field("distance", &C::distance)
      .field("height", &C::height)
      .field("MinHeight", &C::MinHeight)
      .field("MaxHeight", &C::MaxHeight)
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
