/*
 * Fires a gun by itself at whatever a sphere cast along the ray origin's forward direction hits.
 * While shouldAutoFire is set, an update casts, turns the gun towards the hit object and runs down
 * a countdown; when that reaches zero, StartFire() spawns a bullet and restarts it. The cast
 * radius carries over between frames, since each result sizes the next cast.
 */
#include "game/plane/PlayerAutoShooting.h"

#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Content.h"
#include "game/player/BulletScript.h"
#include "game/player/HeliWeapons.h"

using rw::Vec3;

void PlayerAutoShooting::onStart() {
  isStartFire = false;
  FireDelay = kStartDelay;
  firedaltaTime = kStartDelay;
  // A template already set is kept; the default is loaded only when the field is empty.
  if (!BulletTemplate) BulletTemplate = rw::loadTemplate(HeliWeapons::kBulletTemplate);
}

void PlayerAutoShooting::onUpdate() {
  if (!shouldAutoFire) return;
  rw::Object* origin = RayOriginobj.get();
  if (!origin) return;
  direction = origin->transform().forward();
  rw::RaycastHit hit;
  if (!rw::physics::world().sphereCast(origin->transform().position(), sphereRadius, direction, hit,
                                       maxDistance, layerMask)) {
    currentHitObject = nullptr;
    currentHitDistacne = maxDistance;
    // A miss sizes the next sphere as if something had been hit at maxDistance.
    sphereRadius = maxDistance / SetSphereRadius * 20;
    return;
  }
  rw::Object* found = hit.object;
  currentHitObject = found;
  currentHitDistacne = hit.distance;
  // The radius grows with distance and applies to the next cast: a hit at 50 with SetSphereRadius
  // 100 gives 50 / 100 * 20 = 10.
  sphereRadius = hit.distance / SetSphereRadius * 20;
  if (rw::Object* gun = GunMeshParentObj.get(); gun && found)
    gun->transform().lookAt(found->transform().position());
  // The countdown moves only on frames with a hit, so losing the target pauses it and does not
  // reset it.
  firedaltaTime -= world().time().deltaTime();
  if (firedaltaTime <= 0) StartFire();
}

void PlayerAutoShooting::StartFire() {
  rw::Object* tpl = BulletTemplate.get();
  rw::Object* muzzle = FirePointPiviotObj.get();
  rw::Object* gun = GunMeshParentObj.get();
  // Without a usable bullet there is nothing to fire; the countdown still restarts.
  firedaltaTime = FireDelay;
  // The BulletScript is checked on the template, so the copy's component can be used below without
  // another test.
  if (!tpl || !muzzle || !gun || !tpl->getComponent<BulletScript>()) {
    rw::log::warn("auto gun: no bullet template with a BulletScript, shot skipped");
    return;
  }
  rw::Object* b =
      world().instantiate(*tpl, muzzle->transform().position(), gun->transform().rotation());
  b->transform().setLocalScale(Vec3(0.5f, 0.5f, 0.25f));
  b->getComponent<BulletScript>()->BulletOrBombSpeed = kBulletSpeed;
  if (rw::Object* c = b->child(0)) {
    const Vec3 p = c->transform().localPosition();
    c->transform().setLocalPosition(Vec3(p.x, p.y, 4));
  }
  isStartFire = true;
  ++shotsFired;
}

void PlayerAutoShooting::describe(rw::TypeBuilder<PlayerAutoShooting>& t) {
  using C = PlayerAutoShooting;
  t.field("shouldAutoFire", &C::shouldAutoFire)
      .field("RayOriginobj", &C::RayOriginobj)
      .field("GunMeshParentObj", &C::GunMeshParentObj)
      .field("FirePointPiviotObj", &C::FirePointPiviotObj)
      .field("BulletTemplate", &C::BulletTemplate)
      .field("direction", &C::direction)
      .field("SetSphereRadius", &C::SetSphereRadius)
      .field("maxDistance", &C::maxDistance)
      .field("FireDelay", &C::FireDelay)
      .field("sphereRadius", &C::sphereRadius)
      .field("currentHitDistacne", &C::currentHitDistacne)
      .field("firedaltaTime", &C::firedaltaTime)
      .field("currentHitObject", &C::currentHitObject)
      .field("layerMask", &C::layerMask)
      .field("isStartFire", &C::isStartFire)
      .field("shotsFired", &C::shotsFired)
      .method("StartFire", &C::StartFire);
}
