#pragma once
// Stand-in for a navigation-mesh agent: moves straight toward its destination on the XZ plane in
// game time (height is left alone) and turns to face where it goes. No obstacle avoidance.
#include "engine/core/World.h"

namespace rw {

class NavAgent : public Component {
  RW_COMPONENT(NavAgent)
 public:
  float speed = 3.5f;          // metres per second
  float angularSpeed = 120;    // degrees per second of turn toward the direction of travel
  float stoppingDistance = 0;  // metres short of the destination where it stops
  bool isStopped = false;      // holds still, keeping the destination
  bool updateRotation = true;

  // Always succeeds here (there is no mesh to miss); returns true for callers that check.
  bool setDestination(Vec3 destination);
  void resetPath();
  Vec3 destination() const { return destination_; }
  bool hasPath() const { return hasPath_; }
  // Horizontal distance to the destination; 0 without one.
  float remainingDistance() const;
  Vec3 velocity() const { return velocity_; }  // metres per second, last frame

  void onUpdate() override;

  static void describe(TypeBuilder<NavAgent>& t) {
    t.field("speed", &NavAgent::speed)
        .field("angularSpeed", &NavAgent::angularSpeed)
        .field("stoppingDistance", &NavAgent::stoppingDistance)
        .field("isStopped", &NavAgent::isStopped)
        .field("updateRotation", &NavAgent::updateRotation)
        .method("resetPath", &NavAgent::resetPath);
  }

 private:
  Vec3 destination_{0, 0, 0};
  Vec3 velocity_{0, 0, 0};
  bool hasPath_ = false;
};

}  // namespace rw
