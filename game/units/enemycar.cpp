/*
 * Drives to the attack point, then stays there and shoots. onStart sets up the agent, and onUpdate
 * switches from moving to firing for good on arrival; from then on it turns the gun, runs the
 * timer and calls fireray(). target() is asked again on each firing update, so a lost enemy is
 * replaced. bulethit() ends it all by setting dead, which onUpdate tests first.
 */
#include "game/units/enemycar.h"

#include "engine/ext/NavAgent.h"
#include "engine/math/MathUtil.h"
#include "game/units/UnitHelpers.h"

namespace {

constexpr const char* kTargetTag = "Enemy";

}  // namespace

rw::Object* enemycar::target() {
  // The first target may be gone; the next one tagged so takes its place.
  if (!player || player->tag != kTargetTag)
    if (rw::Object* t = world().findWithTag(kTargetTag)) player = t->weak();
  rw::Object* t = player.get();
  // The tag is tested again because a retagged object can still be held when the search finds no
  // other.
  return t && t->tag == kTargetTag ? t : nullptr;
}

void enemycar::onStart() {
  target();
  state = CurrentState::moving;
  auto* agent = getComponent<rw::NavAgent>();
  if (!agent) agent = object().addComponent<rw::NavAgent>();
  agent->speed = kDriveSpeed;
  if (rw::Object* a = attackpoint.get()) agent->setDestination(a->transform().position());
}

void enemycar::onUpdate() {
  if (dead) return;
  if (state == CurrentState::moving) {
    const rw::Object* a = attackpoint.get();
    if (!a) return;
    const rw::Vec3 d = a->transform().position() - transform().position();
    // Distance is measured on the ground plane, so a difference in height cannot keep the vehicle
    // from arriving.
    if (glm::length(rw::Vec2(d.x, d.z)) <= kArrival) state = CurrentState::firing;
    return;
  }
  rw::Object* t = target();
  if (!t) return;
  if (rw::Object* gun = cargun.get()) {
    rw::Vec3 to = t->transform().position() - gun->transform().position();
    to.y = 0;
    // A target straight above or below leaves a zero vector, which cannot be normalized.
    if (glm::length(to) > 0)
      gun->transform().setRotation(rw::math::rotateTowards(
          gun->transform().rotation(), rw::math::lookRotation(glm::normalize(to)),
          kGunTurnRate * time().deltaTime()));
  }
  // Reached only with a target, so the timer stands still while there is none.
  timer += time().deltaTime();
  if (timer > firingrate) {
    timer = rw::math::cooldownCarry(timer, firingrate, time().deltaTime());
    fireray();
  }
}

void enemycar::fireray() {
  rw::Object* t = target();
  rw::Object* muzzle = firingposition.get();
  if (!t || !muzzle) return;
  if (rw::Object* aim = firingpositionmain.get())
    aim->transform().lookAt(t->transform().position());
  rw::Random& r = world().random(rw::World::RandomStream::Units);
  // The random turn comes after the pivot is aimed, so the spread lies around the line to the
  // target.
  muzzle->transform().rotate(
      rw::Vec3(r.range(-accuracy, accuracy), r.range(-accuracy, accuracy), 0));
  if (rw::Object* b = bullet.get())
    units::spawnCopy(*b, muzzle->transform().position(), muzzle->transform().rotation());
  // Back to the neutral pose, or the spread of one shot would add to the next.
  muzzle->transform().setLocalRotation(rw::Quat(1, 0, 0, 0));
}

void enemycar::bulethit(rw::Vec3 point, float damage) {
  (void)point;
  if (dead) return;
  health -= damage;
  if (health <= kSmokeHealth)
    if (rw::Object* smoke = enginesmoke.get()) smoke->setActive(true);
  if (health > 0) return;
  // Set before the removal, so a second hit in the same frame cannot explode it twice.
  dead = true;
  units::spawnEffect(explosion, transform().position());
  world().destroy(&object());
}

void enemycar::describe(rw::TypeBuilder<enemycar>& t) {
  using C = enemycar;
  t.field("health", &C::health)
      .field("firingposition", &C::firingposition)
      .field("bullet", &C::bullet)
      .field("firingpositionmain", &C::firingpositionmain)
      .field("attackpoint", &C::attackpoint)
      .field("cargun", &C::cargun)
      .field("enginesmoke", &C::enginesmoke)
      .field("explosion", &C::explosion)
      .field("dead", &C::dead)
      .field("firingrate", &C::firingrate)
      .field("accuracy", &C::accuracy)
      .field("timer", &C::timer)
      .field("player", &C::player)
      .field("state", &C::state, {"firing", "moving"})
      .method("fireray", &C::fireray);
}
