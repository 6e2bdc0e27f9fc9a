/*
 * Flies an enemy shot toward its target and turns the first thing its ray meets into enemy fire.
 * onUpdate moves and steers by writing the transform, while onFixedUpdate casts over the distance
 * covered since the previous step and decides whether steering goes on. The two share
 * homingSensitivity, which the fixed step sets to 0 to end steering, and Ismoving, which a ray hit
 * clears to end movement. Ray hits and contacts both finish through stopAfterImpact, but only the
 * ray path calls into damage.
 */
#include "game/units/ExplodingProjectileEnemy.h"

#include "engine/math/MathUtil.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "game/mission/ValuesSettingScript.h"
#include "game/units/Damage.h"
#include "game/units/UnitHelpers.h"

void ExplodingProjectileEnemy::onStart() {
  body_ = getComponent<rw::Rigidbody>();
  collider_ = getComponent<rw::Collider>();
  previousPosition = transform().position();
  invoke("Explode", kLifeSeconds);
  Ismoving = true;
  // A unit firing at an ally names it before the bullet starts.
  if (!player)
    if (rw::Object* p = world().findWithTag("Player")) player = p->weak();
  homingSensitivity = kHomingSensitivity;
  // Seeds the passing test in onFixedUpdate. Left at 0, the first measured distance would count as
  // growing and steering would end at once.
  if (rw::Object* p = player.get())
    PrevDistance = glm::distance(transform().position(), units::aimPoint(*p));
}

void ExplodingProjectileEnemy::onUpdate() {
  const float dt = time().deltaTime();
  // Age is counted before the Ismoving check, so it keeps running after the bullet has stopped.
  timer += dt;
  if (!Ismoving) return;
  transform().translate(transform().forward() * (kSpeed * dt), rw::Space::World);
  if (rw::Object* p = player.get()) {
    const rw::Vec3 to = units::aimPoint(*p) - transform().position();
    // A bullet sitting on the aim point has no direction to look along, so that frame keeps its
    // rotation. Otherwise it turns part of the way: the starting sensitivity of 10 gives a base
    // share of 10 / 60, about 0.17, which perFrameShare combines with the frame time.
    if (glm::dot(to, to) > 1e-8f)
      transform().setRotation(rw::math::slerp(transform().rotation(), rw::math::lookRotation(to),
                                              rw::math::perFrameShare(homingSensitivity / 60, dt)));
  }
}

void ExplodingProjectileEnemy::onFixedUpdate() {
  if (LookRotation && timer >= kFaceVelocityAfter)
    if (rw::Rigidbody* b = body_.get()) {
      // A body moved by its transform has no velocity; a zero direction has no rotation.
      const rw::Vec3 v = b->velocity();
      if (glm::dot(v, v) > 1e-6f) transform().setRotation(rw::math::lookRotation(v));
    }
  CheckCollision(previousPosition);
  // Between two steps of one frame the shot has not moved while the target may have: that step
  // says nothing about passing it.
  const bool moved = transform().position() != previousPosition;
  if (rw::Object* p = player.get(); p && moved) {
    const float d = glm::distance(transform().position(), units::aimPoint(*p));
    // With PrevDistance at 20, a reading of 21 means the target has been passed, and a reading of
    // 3.9 is already inside the 4 m limit. Either one ends steering for good, since nothing here
    // raises the sensitivity again after onStart.
    if (d < kStopSteering || d > PrevDistance) homingSensitivity = 0;
    PrevDistance = d;
  }
  previousPosition = transform().position();
}

void ExplodingProjectileEnemy::stopAfterImpact() {
  // Missile mode wins over explodeOnTimer. A plain timer bullet matches neither branch and stays
  // until Explode runs.
  if (Missile) {
    if (rw::Collider* c = collider_.get()) c->setEnabled(false);
    if (rw::Object* k = particleKillGroup.get()) k->setActive(false);
    if (rw::Rigidbody* b = body_.get()) b->setVelocity(rw::Vec3(0.f));
    world().destroy(&object(), kMissileLinger);
  } else if (!explodeOnTimer) {
    world().destroy(&object());
  }
}

void ExplodingProjectileEnemy::CheckCollision(rw::Vec3 previous) {
  if (object().destroying()) return;  // already struck something this frame
  const rw::Vec3 now = transform().position();
  const rw::Vec3 d = now - previous;
  const float len = glm::length(d);
  if (len <= 0) return;
  rw::RaycastHit hit;
  if (!rw::physics::raycast(previous, d, hit, len, mask)) return;
  transform().setPosition(hit.point);
  // onUpdate stops moving the bullet from here on. The caller then stores the hit point as the
  // previous position, so a timer bullet that stays put casts no further ray.
  Ismoving = false;
  stopAfterImpact();
  const ValuesSettingScript* v = ValuesSettingScript::instance.get();
  // Called for whatever the ray struck, with a power of 0 when there are no level values.
  damage::enemyFire(*hit.object,
                    damage::enemyBullet(v ? v->EnemyBulletPower : 0.f, hit.point, &object()));
}

void ExplodingProjectileEnemy::touched(const rw::Object& other) {
  if (other.tag == "FX" || other.tag == "bullet") return;
  stopAfterImpact();
}

void ExplodingProjectileEnemy::onCollisionEnter(const rw::Collision& c) {
  if (c.object) touched(*c.object);
}

void ExplodingProjectileEnemy::onTriggerEnter(rw::Collider& other) { touched(other.object()); }

void ExplodingProjectileEnemy::Explode() {
  units::spawnEffect(explosionTemplate, transform().position());
  world().destroy(&object());
}

void ExplodingProjectileEnemy::describe(rw::TypeBuilder<ExplodingProjectileEnemy>& t) {
  using C = ExplodingProjectileEnemy;
  // The name given to Explode here must match the string that onStart passes to invoke.
  t.field("mask", &C::mask)
      .field("explosionTemplate", &C::explosionTemplate)
      .field("particleKillGroup", &C::particleKillGroup)
      .field("LookRotation", &C::LookRotation)
      .field("Missile", &C::Missile)
      .field("ignorePrevRotation", &C::ignorePrevRotation)
      .field("explodeOnTimer", &C::explodeOnTimer)
      .field("homingSensitivity", &C::homingSensitivity)
      .field("timer", &C::timer)
      .field("PrevDistance", &C::PrevDistance)
      .field("Ismoving", &C::Ismoving)
      .field("previousPosition", &C::previousPosition)
      .field("player", &C::player)
      .method("Explode", &C::Explode);
}
