#pragma once
// Flight of enemy helicopters and aircraft. The aircraft steers toward an invisible target point
// that it keeps moving around the player: random points ahead of the player while it is within
// TogglingTargetDistance (each new one at least 30 m from the last, replaced when reached within
// 12 m or when it is more than MaxDistanceFromPlayer from the player); beyond that distance the
// point is put on the player every physics step, so the aircraft turns and makes an attack run.
// An obstacle seen ahead lifts the point over it; a hit (ChangeDirectionOnAttack) throws it 30 m
// along the world forward axis and 5 m up (down when flying above the level's ceiling).
//
// Sits on the same object as the unit's EnemyTankAI, which fires and takes the hits.
// Lifecycle: onStart makes the target point and scales the object to 0.7; onUpdate turns and
// moves (mission state GamePlay with a player); onFixedUpdate measures the player distance and
// requests attack runs. When the unit is destroyed the target point is removed and this
// component disables itself.
#include <string>

#include "engine/core/World.h"

class GameManager;
class EnemyTankAI;
class HelicopterController;

// A ray as the break-away manoeuvre keeps it.
struct AircraftRay {
  RW_STRUCT(AircraftRay)
  rw::Vec3 origin{0.f};
  rw::Vec3 direction{0, 0, 1};
  rw::Vec3 point(float distance) const { return origin + direction * distance; }
  static void describe(rw::TypeBuilder<AircraftRay>& t) {
    t.field("origin", &AircraftRay::origin).field("direction", &AircraftRay::direction);
  }
};

class EnemyAircraftMovement : public rw::Component {
  RW_COMPONENT(EnemyAircraftMovement)
 public:
  static constexpr float kReachedTarget = 12;      // metres: a new point once this close
  static constexpr float kMinPointSpacing = 30;    // metres between successive points
  static constexpr float kAttackRunEnd = 10;       // metres from the player
  static constexpr float kObstacleRayLength = 15;  // after a hit
  static constexpr float kObstacleNear = 25;       // metres: only close obstacles lift the point
  static constexpr float kObstacleClimb = 10;      // metres above the hit
  static constexpr float kBreakAwayHeight = 70;    // below it a hit always climbs
  static constexpr float kBreakAwayVertical = 5;   // metres up or down
  static constexpr float kBreakAwayAcross = 20;    // metres along world forward for x and y
  static constexpr float kBreakAwayForward = 30;   // metres along world forward for z
  static constexpr float kStartScale = 0.7f;

  rw::Weak<rw::Object> target;  // "EnemyWaypoint (N)", made at start
  rw::Weak<rw::Object> Player;
  rw::Vec3 LimitDistanceMax{40, 20, 40};  // offset bounds of a new point
  rw::Vec3 LimitDistanceMin{-40, -20, -40};
  float homingSensitivity = 1.2f;  // turn factor per second toward the point
  float FinalSpeed = 0.3f;         // metres per second, along the unit's forward
  float RaycastLength = 20;        // obstacle ray, metres
  float MaxDistanceFromPlayer = 80;
  float TogglingTargetDistance = 50;
  float DistanceFormtarget = 0;
  float DistanceFromPlayer = 0;  // measured each physics step
  float EnemyTargetDistanceFromPlayer = 0;
  float OrgRayLenght = 0;  // the scene's ray length, restored after an obstacle
  float HeliMaxHeight = 0;
  int WPIndex = 0;
  rw::Weak<GameManager> gameManager;
  rw::Weak<EnemyTankAI> enemyTankAI;
  rw::Weak<HelicopterController> heliController;
  bool TogglingTheTarget = false;  // an attack run is requested
  AircraftRay ray;                 // the break-away ray

  // Picks a new target point ahead of the player; makes the target object when there is none.
  void CreateNextTargetPoint();
  // Break-away after a hit; see the header comment.
  void ChangeDirectionOnAttack();

  void onStart() override;
  void onUpdate() override;
  void onFixedUpdate() override;
  void onDestroy() override;

  static void describe(rw::TypeBuilder<EnemyAircraftMovement>& t);

 private:
  bool playing() const;
  rw::Vec3 pointAhead() const;  // base point of new targets
  void avoidObstacle();
};
