#pragma once
// A plain shake for a camera object: shown, it jitters the camera for `shakeDuration` seconds of
// game time, then puts the camera back and hides its own object until shown again.
#include "engine/core/World.h"
#include "engine/math/Types.h"

class CameraShake2 : public rw::Component {
  RW_COMPONENT(CameraShake2)
 public:
  rw::Weak<rw::Object> camObject;
  float shakeDuration = 0.5f;
  float shakeAmount = 0.7f;
  float decreaseFactor = 1;  // seconds of shake used up per second
  float orgshakeDuration = 0;

  void shakeDurationReset() { shakeDuration = orgshakeDuration; }

  void onCreate() override;
  void onEnable() override;
  void onUpdate() override;

  static void describe(rw::TypeBuilder<CameraShake2>& t) {
    t.field("camObject", &CameraShake2::camObject)
        .field("shakeDuration", &CameraShake2::shakeDuration)
        .field("shakeAmount", &CameraShake2::shakeAmount)
        .field("decreaseFactor", &CameraShake2::decreaseFactor)
        .field("orgshakeDuration", &CameraShake2::orgshakeDuration)
        .method("shakeDurationReset", &CameraShake2::shakeDurationReset);
  }

 private:
  rw::Vec3 original_{0, 0, 0};
};
