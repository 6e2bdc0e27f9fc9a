/*
 * Flies a player's missile from launch to blow-up and reads and writes two of its content field
 * types. onStart works out speed, turning rate, power and lifetime from the missile kind and
 * schedules the later calls; StartMoving then lets onUpdate fly it in fixed steps towards the
 * target. onFixedUpdate checks the path covered since the last physics step and stops the missile
 * at what it hit. A contact deals damage through strike and then calls DestroyMissile, which shows
 * the explosion, pushes bodies and removes the object. The flags damageApplied_ and blownUp_ keep
 * each of those to one time.
 */
#include "game/player/MissileScript.h"

#include <cmath>
#include <limits>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/math/MathUtil.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/scene/Content.h"
#include "game/audio/SoundManager.h"
#include "game/frontend/Handoff.h"
#include "game/mission/ValuesSettingScript.h"
#include "game/player/missileFollowCamera.h"
#include "game/units/Damage.h"

using rw::Vec3;
namespace m = rw::math;

// [SECTION] Content field types

rw::Object* TemplateRef::get() const {
  // Loads on first use and keeps the result, which is why the const is cast away: later calls
  // return the same object for as long as the handle is valid. An empty path with no object gives
  // null.
  if (rw::Object* o = object.get()) return o;
  if (path.empty()) return nullptr;
  rw::Object* loaded = rw::loadTemplate(path);
  const_cast<TemplateRef*>(this)->object = loaded;
  return loaded;
}

void rw::FieldCodec<TemplateRef>::read(const Json& v, TemplateRef& out, ReadContext& ctx) {
  // Resetting first means that null or an empty string leaves an empty reference and not the
  // previous one.
  out = TemplateRef();
  if (v.is_null()) return;
  if (!v.is_string()) codecFail(ctx, "a template path", v);
  out.path = v.get<std::string>();
  if (out.path.empty()) return;
  World* w = World::current();
  Content* content = w ? w->findSystem<Content>() : nullptr;
  if (!content) return;  // no content folder open: loaded on first use
  try {
    // Loading while the field is read lets a bad path be reported with the place it was read from,
    // instead of turning up at the first launch.
    out.object = &content->loadTemplate(out.path);
  } catch (const ContentError& e) {
    ctx.fail("template \"" + out.path + "\": " + e.what());
  }
}

rw::Json rw::FieldCodec<TemplateRef>::write(const TemplateRef& v) {
  // The path comes first because it is what read() takes in. The object's name is written only
  // when there is no path, and null when there is neither.
  if (!v.path.empty()) return v.path;
  return v.object ? Json(v.object->name) : Json();
}

void rw::FieldCodec<LayerMask>::read(const Json& v, LayerMask& out, ReadContext& ctx) {
  if (v.is_number_integer()) {
    // Going through the signed 32-bit type lets a mask be written as a negative number: -1 becomes
    // all 32 bits set.
    out.bits = static_cast<uint32_t>(static_cast<int32_t>(v.get<int64_t>()));
    return;
  }
  if (!v.is_array()) codecFail(ctx, "a list of layer names or a layer bit mask", v);
  // An empty list therefore gives a mask without layers. Each name sets one bit, so indices 3 and
  // 5 give 8 + 32 = 40, and a repeated name changes nothing.
  out.bits = 0;
  for (const Json& n : v) {
    if (!n.is_string()) codecFail(ctx, "a layer name", n);
    const int i = Layers::index(n.get<std::string>());
    if (i < 0) ctx.fail("unknown layer \"" + n.get<std::string>() + "\"");
    out.bits |= 1u << i;
  }
}

// [SECTION] Worked-out values

float MissileScript::turningRate(float targetDistance, float finalSpeed) {
  // A distance of 100 at speed 100 gives the base rate of 15. Nearer targets raise it: at distance
  // 40, a is -20 and the rate 100 / 80 * 15 = 18.75. At distance 0, a is about -33, so the divisor
  // stays well above 0.
  const float d = targetDistance;
  const float a = d > 100 ? (d - 100) / 5 : (d - 100) / 3;
  const float v = finalSpeed;
  // Speed above 100 counts double: 200 becomes 300. With a target 200 away, a is 20 and the rate
  // 100 / 120 * 15 * 3 = 37.5.
  const float b = v > 100 ? (v - 100) * 2 + 100 : v;
  return 100 / (a + 100) * 15 * b / 100;
}

float MissileScript::damageRangeOf(MissileTypes kind) {
  switch (kind) {
    case MissileTypes::ThinFastSpeed:
      return 7;
    case MissileTypes::mediamNormalSpeed:
      return 10;
    case MissileTypes::ThickSlowSpeed:
      return 14;
  }
  return 6;
}

// In seconds, counted from onStart and not from the start of movement: a 4 s missile that waits 1
// s before moving has 3 s of flight.
float MissileScript::lifetimeOf(MissileTypes kind) {
  switch (kind) {
    case MissileTypes::mediamNormalSpeed:
      return 6;
    case MissileTypes::ThickSlowSpeed:
      return 8;
    default:
      return 4;
  }
}

float MissileScript::cruiseFactorOf(MissileTypes kind) {
  return kind == MissileTypes::ThinFastSpeed ? 2.5f : 2.f;
}

// [SECTION] First enabled

void MissileScript::onStart() {
  speed = kStartSpeed;
  // Both the first distance to the target below and the first path check in onFixedUpdate start
  // from this point.
  previousPosition = transform().position();
  isMoving = false;
  player = world().findWithTag("Player");
  soundManager = world().findObjectOfType<SoundManager>();
  rb = getComponent<rw::Rigidbody>();
  box_ = getComponent<rw::BoxCollider>();
  radius = 25;
  power = 2000;

  // Without level values MissileHitPower keeps the value it was set up with.
  const ValuesSettingScript* values = ValuesSettingScript::instance.get();
  const PlayerParameters* p = values ? &values->playerRow(Handoff::currentSelectedheli) : nullptr;
  FinalSpeed = SpeedOfMissile;
  switch (CurrentMissile) {
    case MissileTypes::ThinFastSpeed:
      if (p) MissileHitPower = p->FastMissilePower;
      break;
    case MissileTypes::mediamNormalSpeed:
      if (p) MissileHitPower = p->MediumMissilePower;
      break;
    // This kind adds the player's speed at launch, so it pulls ahead of a fast helicopter. With
    // the player at 50 and SpeedOfMissile 100, FinalSpeed is 225, and the cruise factor at the end
    // makes it 450.
    case MissileTypes::ThickSlowSpeed: {
      float heliSpeed = 0;
      if (rw::Object* pl = player.get())
        if (auto* body = pl->getComponent<rw::Rigidbody>())
          heliSpeed = glm::length(body->velocity());
      FinalSpeed = (heliSpeed + SpeedOfMissile) * 1.5f;
      if (p) MissileHitPower = p->SlowMissilePower;
      break;
    }
  }
  DamageRange = damageRangeOf(CurrentMissile);
  lifetime = lifetimeOf(CurrentMissile);
  // These calls go by the names registered in describe(), so a rename has to be made in both
  // places.
  invoke("DestroyMissile", lifetime);
  invoke("StartMoving", StayDelayTimeAfterFire);
  const double now = time().time();
  // A launch time below 0 counts as not given, and one in the future is cut to now. Launched at
  // 9.98 and started at 10 with a delay of 0.5, the missile is due to move at 10.48; StartMoving
  // makes up the difference.
  const double from = launchedAt >= 0 ? std::min(launchedAt, now) : now;
  movesAt_ = static_cast<float>(from) + std::max(0.f, StayDelayTimeAfterFire);

  if (rw::Rigidbody* body = rb.get()) body->useGravity = false;
  invoke("ColliderTriggerFalse", kTriggerSeconds);

  // Without a target the rate is that of a target 100 away; it steers nothing anyway.
  const rw::Object* t = target.get();
  const float d = t ? glm::length(t->transform().position() - previousPosition) : 100.f;
  FinalHomingSens = turningRate(d, FinalSpeed);
  // Applied after the turning rate on purpose of order: the rate is worked out from the speed
  // before this factor. For a fast missile at 100 and a target 100 away the rate is 15; from 250
  // it would be 60.
  FinalSpeed *= cruiseFactorOf(CurrentMissile);
}

void MissileScript::StartMoving() {
  // From here onUpdate flies the missile. The time credited for a late call is kept between 0 and
  // 0.1 s, so a long stall does not make it leap.
  isMoving = true;
  // The call runs on the first frame past its time: the steps since then are flown next frame.
  flightClock_ = std::clamp(static_cast<float>(time().time()) - movesAt_, 0.f, 0.1f);
  // Makes the next update treat its target as new, so the aim does not start from an old position.
  targetSeen_ = nullptr;
}

void MissileScript::ColliderTriggerFalse() { solid(); }

// Reached from the timer and from the last trigger exit, whichever comes first; a second call
// changes nothing.
void MissileScript::solid() {
  if (rw::BoxCollider* b = box_.get()) b->isTrigger = false;
}

// [SECTION] Flight

void MissileScript::onUpdate() {
  if (!isMoving) return;
  // Flown in steps of its own clock, not one straight leg per frame: at 370 m/s a 30 fps leg is
  // 12 m, and the curve it flies round a target, and so whether and when it strikes, would
  // hang on the frame rate. Frames of 1/30, 1/60 and 1/120 s all hold whole steps.
  const float dt = time().deltaTime();
  const rw::Object* t = target.get();
  const Vec3 now = t ? t->transform().position() : Vec3(0);
  // For a new target the aim starts at its present position. Otherwise it would sweep over from
  // where the previous target was.
  if (t != targetSeen_) targetWas_ = now;
  targetSeen_ = t;
  // How far into this frame each step ends: the time left over from the last frame comes first.
  float flown = -flightClock_;
  flightClock_ += dt;
  // The small tolerance keeps rounding from losing a step when the time fits exactly. Example in
  // steps: half a step left over and a frame of 2.5 make three steps, ending at 0.5, 1.5 and 2.5,
  // so they aim at 0.2, 0.6 and 1 of the target's move in this frame.
  while (flightClock_ > kFlightStep - 1e-6f) {
    flightClock_ -= kFlightStep;
    flown += kFlightStep;
    fly(kFlightStep, m::lerp(targetWas_, now, dt > 0 ? flown / dt : 1.f));
  }
  targetWas_ = now;
}

void MissileScript::fly(float dt, Vec3 aim) {
  rw::Transform& tr = transform();
  if (rw::Object* t = target.get()) {
    const Vec3 pos = tr.position();
    const rw::Object* pl = player.get();
    DistanceFormPlayer =
        pl ? glm::length(pos - pl->transform().position()) : std::numeric_limits<float>::infinity();
    // Far from the target, or still close to the player, the missile turns gradually. Otherwise it
    // points straight at the aim; that branch does not refresh DistanceFormtarget, so it keeps
    // doing so unless the player comes near again. A missing player counts as infinitely far.
    if (DistanceFormtarget >= kApproachDistance || DistanceFormPlayer <= kClearOfPlayer) {
      // Tuned per 60 fps frame (its factor was the rate times the step twice over); the same
      // turn per second at any frame rate.
      homingSensitivity = m::lerp(0.f, FinalHomingSens, 15 * kStep60);
      const rw::Quat look = m::lookRotation(aim - pos);
      tr.setRotation(
          m::slerp(tr.rotation(), look, m::perFrameShare(homingSensitivity * kStep60, dt)));
      DistanceFormtarget = glm::length(aim - pos);
    } else {
      tr.lookAt(aim);
    }
    // Without a target the missile holds its heading until it hits something or its lifetime ends.
    if (damage::destroyed(*t)) target = nullptr;
  }
  // Closes 2.5 * dt of the gap to FinalSpeed in each step, so the speed rises fast at first and
  // then levels off.
  speed = m::lerp(speed, FinalSpeed, 2.5f * dt);
  tr.translate(Vec3(0, 0, speed * dt));
}

void MissileScript::onFixedUpdate() {
  if (blownUp_) return;
  const Vec3 now = transform().position();
  const Vec3 step = now - previousPosition;
  // The ray is exactly as long as the path flown, so a fast missile cannot pass through a thin
  // collider between two physics steps, and nothing beyond its present position counts. A missile
  // that has not moved gives no direction to cast in.
  const float length = glm::length(step);
  rw::RaycastHit hit;
  if (length > m::kZeroLength &&
      rw::physics::raycast(previousPosition, step, hit, length, layerMask.bits)) {
    transform().setPosition(hit.point);
    isMoving = false;
  }
  // Taken after the correction, so that the next check starts at the hit point and not behind it.
  previousPosition = transform().position();
}

// [SECTION] Triggers and contacts

void MissileScript::onTriggerEnter(rw::Collider&) { ++Colliders; }

void MissileScript::onTriggerExit(rw::Collider&) {
  // Started inside two volumes, the count is 2; leaving one keeps the box a trigger, and leaving
  // the second makes it solid ahead of the timer.
  if (--Colliders <= 0) solid();
}

void MissileScript::stopLaunchSound() {
  SoundManager* sm = soundManager.get();
  if (!sm) return;
  switch (CurrentMissile) {
    case MissileTypes::ThinFastSpeed:
      sm->PlayMissileFireSound(1);
      break;
    case MissileTypes::mediamNormalSpeed:
      sm->PlayMissileFireSound(2);
      break;
    case MissileTypes::ThickSlowSpeed:
      sm->PlayMissileFireSound(3);
      break;
  }
}

void MissileScript::onCollisionEnter(const rw::Collision& c) {
  rw::Object* struck = c.object;
  if (!struck) return;
  const std::string tag = struck->tag;  // a copy: the struck unit may re-tag itself
  if (tag != "Player" && tag != "temp" && tag != "bullet" && tag != "missile") {
    stopLaunchSound();
    if (auto* own = getComponent<rw::AudioSource>()) own->stop();
    // Has to come before DestroyMissile(), which deals no damage itself. A missile whose lifetime
    // runs out therefore explodes and pushes bodies without hurting units, unless ApplyDmage() was
    // called.
    strike(c);
    DestroyMissile();
  }
  if (tag == "Terrain") {
    rw::log::debug("Collided with terrain");
    DestroyMissile();  // a second blow-up does nothing
  }
}

// [SECTION] Damage and blow-up

damage::AreaHit MissileScript::blast() {
  damage::AreaHit a;
  a.centre = transform().position();
  // DamageRange limits who is hurt, 7 to 14 by missile kind. It is separate from the field radius,
  // which sets how far the explosion pushes bodies.
  a.radius = DamageRange;
  a.hit = damage::shot(damage::kMissile, damage::Side::Player, a.centre, &object());
  a.hit.amount = MissileHitPower;
  return a;
}

void MissileScript::strike(const rw::Collision& c) {
  if (damageApplied_) return;
  // Shared with ApplyDmage(): the first of the two to run deals the damage. It is set before the
  // hits go out, so a contact raised by them finds it set.
  damageApplied_ = true;
  const damage::AreaHit a = blast();
  // Contacts report to the struck collider's object and to the object of its body.
  std::vector<rw::Object*> struck{c.object};
  if (c.rigidbody && &c.rigidbody->object() != c.object) struck.push_back(&c.rigidbody->object());
  // A unit that was struck stops the missile dead where it is until it blows up.
  bool unit = false;
  // Asked before the damage is dealt, because taking the hit may change what the struck object is.
  for (rw::Object* o : struck) unit = unit || damage::receiverOf(*o, a.hit);
  damage::area(a, struck);
  if (!unit) return;
  // Its own components, not the handles of its start: a contact may come before its first frame.
  if (auto* body = getComponent<rw::Rigidbody>()) {
    body->isKinematic = true;
    if (auto* box = getComponent<rw::BoxCollider>()) box->setEnabled(true);
  }
}

void MissileScript::ApplyDmage() {
  if (damageApplied_) return;
  damageApplied_ = true;
  damage::area(blast());
}

void MissileScript::DestroyMissile() {
  if (blownUp_) return;
  // Set first, since a contact, the lifetime call and outside callers can all lead here.
  blownUp_ = true;
  const Vec3 at = transform().position();
  if (rw::Object* fx = Explosion.get()) {
    rw::Object* copy = world().instantiate(*fx, at, rw::Quat(1, 0, 0, 0));
    world().destroy(copy, kExplosionSeconds);
  }
  isMoving = false;
  if (SoundManager* sm = soundManager.get()) sm->PlayBlastSound(at);
  std::vector<rw::Weak<rw::Rigidbody>> bodies;
  // Bodies are collected before any is pushed, and each handle is tested again before its push.
  // The missile's own body is left out.
  for (rw::Collider* c : rw::physics::overlapSphere(at, radius))
    if (rw::Rigidbody* b = c->attachedRigidbody(); b && b != rb.get()) bodies.emplace_back(b);
  for (auto& b : bodies)
    if (rw::Rigidbody* body = b.get()) body->addExplosionForce(power, at, radius, kBlastUpwards);
  world().destroy(&object());
  // Puts the game back to normal speed, whatever time scale was in force.
  world().time().setTimeScale(1);
}

void MissileScript::camSwitch() {
  rw::Object* cam2 = world().findWithTag("cam2");
  rw::Camera* chase = cam2 ? cam2->getComponent<rw::Camera>() : nullptr;
  // Does nothing unless the chase camera is the one in use. The main camera is switched on before
  // the chase camera goes off, so that there is no moment without one when both exist.
  if (!chase || !chase->enabled()) return;
  if (rw::Object* main = world().findWithTag("MainCamera"))
    if (auto* c = main->getComponent<rw::Camera>()) c->setEnabled(true);
  chase->setEnabled(false);
  world().time().setTimeScale(1);
  missileFollowCamera* follow = cam2->getComponent<missileFollowCamera>();
  // The follow script may sit on another object than the camera; its distance is then put back to
  // the value it saved.
  if (!follow) follow = world().findObjectOfType<missileFollowCamera>();
  if (follow) follow->distance = follow->prevDistance;
}

void MissileScript::describe(rw::TypeBuilder<MissileScript>& t) {
  using M = MissileScript;
  // The one-time flags, the flight clock and the remembered target position are not listed here,
  // so they stay out of reach by name.
  t.field("CurrentMissile", &M::CurrentMissile,
          {"ThinFastSpeed", "mediamNormalSpeed", "ThickSlowSpeed"})
      .field("layerMask", &M::layerMask)
      .field("Explosion", &M::Explosion)
      .field("StayDelayTimeAfterFire", &M::StayDelayTimeAfterFire)
      .field("target", &M::target)
      .field("SpeedOfMissile", &M::SpeedOfMissile)
      .field("FinalSpeed", &M::FinalSpeed)
      .field("speed", &M::speed)
      .field("FinalHomingSens", &M::FinalHomingSens)
      .field("homingSensitivity", &M::homingSensitivity)
      .field("MissileHitPower", &M::MissileHitPower)
      .field("DamageRange", &M::DamageRange)
      .field("radius", &M::radius)
      .field("power", &M::power)
      .field("isMoving", &M::isMoving)
      .field("DistanceFormtarget", &M::DistanceFormtarget)
      .field("DistanceFormPlayer", &M::DistanceFormPlayer)
      .field("previousPosition", &M::previousPosition)
      .field("Colliders", &M::Colliders)
      .field("lifetime", &M::lifetime)
      .field("player", &M::player)
      .field("soundManager", &M::soundManager)
      .field("rb", &M::rb)
      .method("ApplyDmage", &M::ApplyDmage)
      .method("DestroyMissile", &M::DestroyMissile)
      .method("StartMoving", &M::StartMoving)
      .method("ColliderTriggerFalse", &M::ColliderTriggerFalse)
      .method("camSwitch", &M::camSwitch);
}
