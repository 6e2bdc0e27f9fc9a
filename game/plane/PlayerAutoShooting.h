#pragma once
// The plane's automatic gun: sweeps a sphere ahead of RayOriginobj, turns the gun toward what it
// finds and fires player bullets at 70 m/s every FireDelay seconds while it keeps finding one.
// The sphere's next radius follows the distance of the last find (maxDistance when none).
#include "engine/core/World.h"
#include "engine/math/Types.h"
#include "game/player/MissileScript.h"

class PlayerAutoShooting : public rw::Component {
  RW_COMPONENT(PlayerAutoShooting)
 public:
  static constexpr float kBulletSpeed = 70;  // m/s
  static constexpr float kStartDelay = 0.125f;

  bool shouldAutoFire = true;
  rw::Weak<rw::Object> RayOriginobj, GunMeshParentObj, FirePointPiviotObj;
  TemplateRef BulletTemplate;
  rw::Vec3 direction{0, 0, 1};
  float SetSphereRadius = 20;
  float maxDistance = 30;
  float FireDelay = 0.25f;
  float sphereRadius = 20;
  float currentHitDistacne = 0;
  float firedaltaTime = 0.125f;
  rw::Weak<rw::Object> currentHitObject;
  LayerMask layerMask;
  bool isStartFire = false;
  int shotsFired = 0;  // since the scene started

  void StartFire();

  void onStart() override;
  void onUpdate() override;

  static void describe(rw::TypeBuilder<PlayerAutoShooting>& t);
};
