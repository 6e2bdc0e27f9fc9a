/*
 * Flies a launched rocket along its nose, turns it toward its target while it is guided or set to
 * gentle homing, and blows it up once on contact or when its lifetime ends. onStart() fixes the
 * speed and starts the lifetime timer, onUpdate() turns before it moves, and both contact
 * callbacks meet in touched(), which calls DestroyMissile(). Guided rockets share one alert, so
 * each call checks whether another guided rocket is left before ending it.
 */
#include "game/units/EnemyRocket.h"

#include "engine/audio/AudioSource.h"
#include "engine/math/MathUtil.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/audio/SoundManager.h"
#include "game/audio/SoundSettings.h"
#include "game/mission/GameManager.h"
#include "game/units/UnitHelpers.h"

void EnemyRocket::onStart() {
  isMoving = true;
  // Read once here, so an offset set after the start has no effect. An offset of 30 gives 40
  // metres per second.
  speed = MissileSpeedOffSet + kBaseSpeed;
  // A unit firing at an ally names it before the rocket starts.
  if (!Myplayer)
    if (rw::Object* p = world().findWithTag("Player")) Myplayer = p->weak();
  // Whatever the firing unit aimed at, the rocket sets off toward the player.
  if (rw::Object* p = Myplayer.get()) transform().lookAt(units::aimPoint(*p));
  invoke("DestroyMissile", kLifeSeconds);
  homingSensitivity = kGuidedSensitivity;
  soundManager = world().findObjectOfType<SoundManager>();
  gameManager = world().findObjectOfType<GameManager>();
  playOnce = true;
  if (auto* source = getComponent<rw::AudioSource>()) source->setEnabled(!soundMuted());
}

void EnemyRocket::turnToPlayer(float factor) {
  rw::Object* p = Myplayer.get();
  if (!p) return;
  const rw::Vec3 to = units::aimPoint(*p) - transform().position();
  // Within 0.1 mm of the aim point there is no usable direction to look along, so the rocket keeps
  // its heading.
  if (glm::dot(to, to) < 1e-8f) return;
  transform().setRotation(
      rw::math::slerp(transform().rotation(), rw::math::lookRotation(to), factor));
}

void EnemyRocket::onUpdate() {
  if (!isMoving) return;
  const float dt = time().deltaTime();
  if (IsGuidedMissile) {
    turnToPlayer(rw::math::perFrameShare(homingSensitivity / 60, dt));
    if (playOnce) {
      playOnce = false;
      if (SoundManager* sm = soundManager.get()) sm->PlayMissileAlertSound(1);
      if (GameManager* gm = gameManager.get())
        if (rw::Object* img = gm->MissileAlertImg.get()) img->setActive(true);
    }
  } else if (FireToPlayer) {
    turnToPlayer(kGentleSensitivity * dt);
  }
  transform().translate(transform().forward() * (speed * dt), rw::Space::World);
}

void EnemyRocket::DestroyMissile() {
  // Contact, timer and flares can each get here during the 0.5 s before removal; the flag keeps
  // the blast, effect and removal to one time.
  if (!exploded_) {
    exploded_ = true;
    isMoving = false;
    if (auto* source = getComponent<rw::AudioSource>()) source->stop();
    const rw::Vec3 at = transform().position();
    if (SoundManager* sm = soundManager.get()) sm->PlayBlastSound(at);
    world().destroy(&object(), kRemoveAfter);
    units::spawnEffect(Explosion, at);
    if (auto* body = getComponent<rw::Rigidbody>()) body->sleep();
    if (auto* box = getComponent<rw::BoxCollider>()) box->setEnabled(false);
    for (size_t i = 0; i < 2; ++i)
      if (rw::Object* c = object().child(i)) c->setActive(false);
  }
  // Cleared before the search below, because this rocket can still carry its tag until it is
  // removed and would otherwise find itself and hold the alert on.
  IsGuidedMissile = false;

  for (rw::Object* o : world().findAllWithTag("enemymissile"))
    if (auto* r = o->getComponent<EnemyRocket>(); r && r->IsGuidedMissile) return;
  if (SoundManager* sm = soundManager.get()) sm->PlayMissileAlertSound(0);
  if (GameManager* gm = gameManager.get())
    if (rw::Object* img = gm->MissileAlertImg.get()) img->setActive(false);
}

void EnemyRocket::touched(const rw::Object& other) {
  if (other.tag != "targettimer") DestroyMissile();
}

void EnemyRocket::onCollisionEnter(const rw::Collision& c) {
  if (c.object) touched(*c.object);
}

void EnemyRocket::onTriggerEnter(rw::Collider& other) { touched(other.object()); }

void EnemyRocket::describe(rw::TypeBuilder<EnemyRocket>& t) {
  using C = EnemyRocket;
  // onStart() schedules DestroyMissile by this registered name, so the two strings must stay the
  // same.
  t.field("isMoving", &C::isMoving)
      .field("playOnce", &C::playOnce)
      .field("speed", &C::speed)
      .field("homingSensitivity", &C::homingSensitivity)
      .field("IsGuidedMissile", &C::IsGuidedMissile)
      .field("Myplayer", &C::Myplayer)
      .field("Explosion", &C::Explosion)
      .field("soundManager", &C::soundManager)
      .field("gameManager", &C::gameManager)
      .field("FireToPlayer", &C::FireToPlayer)
      .field("MissileSpeedOffSet", &C::MissileSpeedOffSet)
      .method("DestroyMissile", &C::DestroyMissile);
}
