#pragma once
// A friendly ground vehicle: drives to its attack point with a navigation agent, then turns its
// gun toward the first object tagged "Enemy" and fires at it every `firingrate` seconds with a
// random spread. Takes damage through bulethit(); smokes at 40 health, explodes at 0.
#include "engine/core/World.h"

class enemycar : public rw::Component {
  RW_COMPONENT(enemycar)
 public:
  enum class CurrentState { firing = 0, moving = 1 };
  static constexpr float kDriveSpeed = 8;     // metres per second
  static constexpr float kArrival = 1;        // metres from the attack point
  static constexpr float kGunTurnRate = 120;  // degrees per second
  static constexpr float kSmokeHealth = 40;

  float health = 100;
  rw::Weak<rw::Object> firingposition;      // muzzle
  rw::Weak<rw::Object> bullet;              // template
  rw::Weak<rw::Object> firingpositionmain;  // aiming pivot
  rw::Weak<rw::Object> attackpoint;
  rw::Weak<rw::Object> cargun;  // turret
  rw::Weak<rw::Object> enginesmoke;
  rw::Weak<rw::Object> explosion;  // template
  bool dead = false;
  float firingrate = 1;  // seconds between shots
  float accuracy = 0;    // degrees of random spread
  float timer = 0;
  rw::Weak<rw::Object> player;  // the target
  CurrentState state = CurrentState::moving;

  // One shot at the target (skipped while there is none).
  void fireray();
  // Damage from a hit at `point`.
  void bulethit(rw::Vec3 point, float damage);

  void onStart() override;
  void onUpdate() override;

  static void describe(rw::TypeBuilder<enemycar>& t);

 private:
  rw::Object* target();
};
