#pragma once
// Straight flight of one player bullet or bomb: from its creation it moves along its own forward
// axis, 150 m/s for a bullet, 65 m/s for an object tagged "bomb", and removes itself 3.5 s later.
// It never steers; the fire point's direction at spawn time is its course. The impact behaviour
// on the same object (ExplodingProjectile) clears IsMoving when it strikes something.
#include "engine/core/World.h"

class BulletScript : public rw::Component {
  RW_COMPONENT(BulletScript)
 public:
  static constexpr float kLifeSeconds = 3.5f;
  static constexpr float kBulletSpeed = 150;  // m/s
  static constexpr float kBombSpeed = 65;     // m/s

  bool IsMoving = false;
  float BulletOrBombSpeed = 0;  // m/s, from the tag at creation
  // What the gun aimed at when it fired; dropped once that unit is destroyed. Informational:
  // the flight does not follow it.
  rw::Weak<rw::Object> target;

  void onCreate() override;
  void onUpdate() override;

  static void describe(rw::TypeBuilder<BulletScript>& t) {
    t.field("IsMoving", &BulletScript::IsMoving)
        .field("BulletOrBombSpeed", &BulletScript::BulletOrBombSpeed)
        .field("target", &BulletScript::target);
  }
};
