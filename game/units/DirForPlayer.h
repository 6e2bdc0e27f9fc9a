#pragma once
// Points its arrow (first child) at the nearest remaining pickup among the children of ParentObj,
// and collects (removes) every pickup that comes within 2 m of the object it is attached to (its
// parent). Hides itself once there is nothing left to collect. While the mission is played and
// the pickup is off screen, a green marker at the screen edge points to it as well.
#include "engine/core/World.h"

class GameManager;

class DirForPlayer : public rw::Component {
  RW_COMPONENT(DirForPlayer)
 public:
  static constexpr float kCollect = 2;  // metres

  rw::Weak<rw::Object> ParentObj;  // its children are the pickups
  rw::Weak<rw::Object> Child;      // the arrow
  rw::Weak<rw::Object> parent;     // what collects: this object's parent (else this object)
  rw::Weak<rw::Object> targetObject;

  // The pickup nearest to `parent` among the children of `pickups`; the first in child order on
  // equal distances. Null when none is left.
  rw::Object* checkObject(const rw::Object& pickups) const;
  // Removes every pickup within kCollect of `parent`.
  void ObjectDistanceCheck(const rw::Object& pickups);

  void onStart() override;
  void onUpdate() override;
  void onFixedUpdate() override;
  void onOverlay() override;

  static void describe(rw::TypeBuilder<DirForPlayer>& t);

 private:
  rw::Vec3 collector() const;
  rw::Weak<GameManager> gameManager_;
};
