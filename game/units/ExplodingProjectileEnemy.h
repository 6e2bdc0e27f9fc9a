#pragma once
// Bullet fired by enemy units (template "Bullets/BulletForEnemy"). It flies along its nose at
// 150 m/s and steers toward its target (`player`: the player helicopter unless the firing unit
// named an ally) until it is within 4 m of it or its distance starts to grow; then it flies
// straight. Each physics step a
// ray from the previous step's position to the current one (against `mask`) finds what it
// struck: the player's collider ("Player") or an ally's ("allies") takes the level's
// EnemyBulletPower as enemy fire (game/units/Damage.h); anything else only stops the bullet. A
// contact stops it too but never damages. It explodes after 3 s when it hit nothing.
//
// Lifecycle: onStart finds the player and schedules Explode(); onUpdate moves and steers;
// onFixedUpdate faces the body's velocity, casts the hit ray and updates the steering cut-off.
#include <cstdint>

#include "engine/core/Layers.h"
#include "engine/core/World.h"

namespace rw {
class Rigidbody;
class Collider;
}  // namespace rw

class ExplodingProjectileEnemy : public rw::Component {
  RW_COMPONENT(ExplodingProjectileEnemy)
 public:
  static constexpr float kSpeed = 150;  // metres per second
  static constexpr float kLifeSeconds = 3;
  static constexpr float kHomingSensitivity = 10;
  static constexpr float kStopSteering = 4;           // metres from the player
  static constexpr float kMissileLinger = 5;          // seconds, missile mode
  static constexpr float kFaceVelocityAfter = 0.05f;  // seconds of age

  uint32_t mask = rw::Layers::kAll;        // layers the hit ray tests
  rw::Weak<rw::Object> explosionTemplate;  // spawned when it times out
  rw::Weak<rw::Object> particleKillGroup;  // hidden on impact in missile mode
  bool LookRotation = true;                // face along the body's velocity
  bool Missile = false;                    // on impact stop and linger 5 s
  bool ignorePrevRotation = false;
  bool explodeOnTimer = false;  // on impact wait for the timer
  float homingSensitivity = 0;
  float timer = 0;  // age, seconds
  float PrevDistance = 0;
  bool Ismoving = false;
  rw::Vec3 previousPosition{0.f};
  rw::Weak<rw::Object> player;

  // Ray from `previous` to the current position; see the header comment.
  void CheckCollision(rw::Vec3 previous);
  // Spawns the explosion effect (if any) and removes the bullet.
  void Explode();

  void onStart() override;
  void onUpdate() override;
  void onFixedUpdate() override;
  void onCollisionEnter(const rw::Collision& c) override;
  void onTriggerEnter(rw::Collider& other) override;

  static void describe(rw::TypeBuilder<ExplodingProjectileEnemy>& t);

 private:
  void stopAfterImpact();
  void touched(const rw::Object& other);
  rw::Weak<rw::Rigidbody> body_;
  rw::Weak<rw::Collider> collider_;
};
