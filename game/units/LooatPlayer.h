#pragma once
// Turns turrets, soldiers and pickups toward the player about the vertical, and draws pickups in
// once the player is within 25 m (at most 80 m/s). The first role flag set, in the order
// IsTurret, IsSupplies, IsSoldier, IsStar, decides. Runs in every mission state. On an enemy
// unit it gives way: a wreck holds still, and a unit fighting an ally out of the player's reach
// faces the ally.
#include "engine/core/World.h"

class LooatPlayer : public rw::Component {
  RW_COMPONENT(LooatPlayer)
 public:
  static constexpr float kPullRange = 25;  // metres
  static constexpr float kPullSpeed = 80;  // metres per second

  bool IsTurret = false, IsSoldier = false, IsSupplies = false, IsStar = false;
  rw::Weak<rw::Object> Player;  // the object tagged "Player"

  void onFixedUpdate() override;

  static void describe(rw::TypeBuilder<LooatPlayer>& t);

 private:
  bool busy() const;
  void face(const rw::Object& player);
  void pull(const rw::Object& player);
};
