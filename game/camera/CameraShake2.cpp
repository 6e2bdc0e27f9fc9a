/*
 * Offsets the camera from a saved rest position on each update, so the jitter does not accumulate,
 * and restores that position when time runs out.
 */
#include "game/camera/CameraShake2.h"

void CameraShake2::onCreate() {
  if (!camObject) camObject = world().findWithTag("MainCamera");
  orgshakeDuration = shakeDuration;
}

void CameraShake2::onEnable() {
  if (rw::Object* c = camObject.get()) original_ = c->transform().localPosition();
  shakeDuration = 0.5f;
}

void CameraShake2::onUpdate() {
  rw::Object* c = camObject.get();
  if (!c) return;
  if (shakeDuration > 0) {
    c->transform().setLocalPosition(
        original_ +
        world().random(rw::World::RandomStream::Effects).insideUnitSphere() * shakeAmount);
    // With decreaseFactor 2, the 0.5 set on enabling lasts 0.25 seconds of game time.
    shakeDuration -= world().time().deltaTime() * decreaseFactor;
    return;
  }
  shakeDuration = 0;
  c->transform().setLocalPosition(original_);
  object().setActive(false);
}
