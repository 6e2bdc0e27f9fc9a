#pragma once
// Impact behaviour of the player's bullets and bombs and of allied bullets. The projectile is
// moved by its own BulletScript; this component finds what it struck between two physics steps
// and delivers the damage:
//   - a direct hit on a damage receiver (on the struck collider's object) is a player hit priced
//     by the target, or allied fire (IsAutoFired);
//   - a miss splashes: an area hit of 0.5 m ("bullet") or 5 m (any other tag) with the
//     helicopter's BombPower for "bomb", else its Bulletpower.
// Both go through game/units/Damage.h.
// The projectile's tag is its kind: "bullet" or "bomb". Contacts only spawn the impact effect.
//
// Lifecycle: onStart stores its body and collider and schedules Explode() after 3 s;
// onFixedUpdate casts from the previous step's position to the current one.
#include "engine/core/World.h"

namespace rw {
class Rigidbody;
class Collider;
}  // namespace rw
namespace damage {
struct Hit;
}

class ExplodingProjectile : public rw::Component {
  RW_COMPONENT(ExplodingProjectile)
 public:
  static constexpr float kLifeSeconds = 3;
  static constexpr float kBulletSplash = 0.5f;  // metres, tag "bullet"
  static constexpr float kBombSplash = 5;       // metres, any other tag

  rw::Weak<rw::Object> impactTemplate;     // spawned at a contact point
  rw::Weak<rw::Object> explosionTemplate;  // spawned when it times out
  rw::Weak<rw::Object> particleKillGroup;  // hidden on impact in missile mode
  bool IsAutoFired = false;                // allied fire: quarter damage, not counted
  bool Missile = false;                    // on contact stop and linger 5 s
  bool ignorePrevRotation = false;         // impact effect unrotated
  bool explodeOnTimer = false;             // on impact wait for the timer
  rw::Vec3 previousPosition{0.f};

  // Ray from `previous` to the current position; a hit delivers the damage (see above).
  void CheckCollision(rw::Vec3 previous);
  // Spawns the explosion effect (if any) and removes the projectile.
  void Explode();

  void onStart() override;
  void onFixedUpdate() override;
  void onCollisionEnter(const rw::Collision& c) override;

  static void describe(rw::TypeBuilder<ExplodingProjectile>& t);

 private:
  void stopMoving();
  void splash(rw::Vec3 at, const damage::Hit& hit);
  rw::Weak<rw::Rigidbody> body_;
  rw::Weak<rw::Collider> collider_;
  bool hit_ = false;  // the ray struck something; no second delivery
};
