/*
 * Delivers damage for a player or allied shot by casting a ray over the stretch it covered since
 * the last physics step. CheckCollision builds one damage::Hit from the tag and the firing side,
 * then either passes it to the struck receiver or lets splash turn it into an area hit. Contacts
 * take a separate path that deals no damage: they spawn the impact effect and remove or halt the
 * projectile. hit_ limits the ray path to one delivery, and the timer started in onStart ends a
 * projectile that is still around.
 */
#include "game/units/ExplodingProjectile.h"

#include "engine/core/Log.h"
#include "engine/math/MathUtil.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "game/frontend/Handoff.h"
#include "game/mission/ValuesSettingScript.h"
#include "game/player/BulletScript.h"
#include "game/units/Damage.h"
#include "game/units/UnitHelpers.h"

namespace {

constexpr float kMissileLinger = 5;  // seconds, missile mode

}  // namespace

void ExplodingProjectile::onStart() {
  body_ = getComponent<rw::Rigidbody>();
  collider_ = getComponent<rw::Collider>();
  previousPosition = transform().position();
  invoke("Explode", kLifeSeconds);
}

void ExplodingProjectile::onFixedUpdate() {
  // The cast has to come before the store: with the two swapped, the ray would have zero length
  // and strike nothing.
  CheckCollision(previousPosition);
  previousPosition = transform().position();
}

void ExplodingProjectile::stopMoving() {
  if (auto* flight = getComponent<BulletScript>()) flight->IsMoving = false;
}

void ExplodingProjectile::CheckCollision(rw::Vec3 previous) {
  if (hit_) return;  // one delivery per projectile
  const rw::Vec3 now = transform().position();
  const rw::Vec3 d = now - previous;
  const float len = glm::length(d);
  if (len <= 0) return;
  rw::RaycastHit hit;
  if (!rw::physics::raycast(previous, d, hit, len)) return;
  // A timer or missile projectile outlives its hit, so without this flag later steps could cast
  // again and deliver twice.
  hit_ = true;
  transform().setPosition(hit.point);
  // The tag and the object are still used below, so this relies on destroy leaving the object
  // usable until the method returns.
  if (!explodeOnTimer && !Missile) world().destroy(&object());
  stopMoving();
  const std::string tag = object().tag;
  const damage::Hit h = damage::shot(tag, IsAutoFired ? damage::Side::Ally : damage::Side::Player,
                                     hit.point, &object());
  // A direct hit is priced by the unit it struck; anything else splashes.
  if (damage::receiverOf(*hit.object, h)) {
    if (IsAutoFired)
      damage::alliedFire(*hit.object, tag, hit.point, &object());
    else
      damage::strike(*hit.object, h);
    return;
  }
  splash(hit.point, h);
}

void ExplodingProjectile::splash(rw::Vec3 at, const damage::Hit& hit) {
  damage::AreaHit a;
  a.centre = at;
  a.radius = hit.ammo == damage::kBullet ? kBulletSplash : kBombSplash;
  a.hit = hit;
  // Starting from 0 means a splash without level values carries no damage amount, whatever the
  // copied hit held.
  a.hit.amount = 0.f;
  if (const ValuesSettingScript* v = ValuesSettingScript::instance.get()) {
    const PlayerParameters& p = v->playerRow(Handoff::currentSelectedheli);
    a.hit.amount = hit.ammo == damage::kBomb ? p.BombPower : p.Bulletpower;
  }
  damage::area(a);
}

void ExplodingProjectile::onCollisionEnter(const rw::Collision& c) {
  if (!c.object) return;
  const std::string& tag = c.object->tag;
  if (tag == "FX" || tag == "bullet" || tag == "bomb" || tag == "missile") return;
  const rw::Vec3 at = c.contacts.empty() ? transform().position() : c.contacts.front().point;
  // Turns the effect's +Z onto the surface normal: on a wall with normal (1, 0, 0) it faces +X.
  // Without contact points there is no normal, so the identity rotation is used.
  const rw::Quat rot = ignorePrevRotation || c.contacts.empty()
                           ? rw::Quat(1, 0, 0, 0)
                           : rw::math::fromToRotation(rw::Vec3(0, 0, 1), c.contacts.front().normal);
  units::spawnEffect(impactTemplate, at, rot);
  if (!explodeOnTimer && !Missile) {
    world().destroy(&object());
  } else if (Missile) {
    if (rw::Collider* col = collider_.get()) col->setEnabled(false);
    if (rw::Object* k = particleKillGroup.get()) k->setActive(false);
    if (rw::Rigidbody* b = body_.get()) {
      b->setVelocity(rw::Vec3(0.f));
      b->setAngularVelocity(rw::Vec3(0.f));
    }
    world().destroy(&object(), kMissileLinger);
  }
  if (tag == "enemyheli") rw::log::info("collided");
}

void ExplodingProjectile::Explode() {
  units::spawnEffect(explosionTemplate, transform().position());
  world().destroy(&object());
}

void ExplodingProjectile::describe(rw::TypeBuilder<ExplodingProjectile>& t) {
  using C = ExplodingProjectile;
  t.field("impactTemplate", &C::impactTemplate)
      .field("explosionTemplate", &C::explosionTemplate)
      .field("particleKillGroup", &C::particleKillGroup)
      .field("IsAutoFired", &C::IsAutoFired)
      .field("Missile", &C::Missile)
      .field("ignorePrevRotation", &C::ignorePrevRotation)
      .field("explodeOnTimer", &C::explodeOnTimer)
      .field("previousPosition", &C::previousPosition)
      .method("Explode", &C::Explode);
}
