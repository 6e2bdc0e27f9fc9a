#pragma once
// Timed halts along a unit's route, and what the end of the route means for the mission. Rides
// on a unit with a SplineFollower; the halt points are the children of WayPointsparent (usually
// the route itself). Child 0 is the start and never a halt; at each later one the unit waits 2 to
// 5 s. The route pauses whenever the mission is not being played and resumes on return (which
// also ends a halt early). A destroyed enemy or a dead ally stops for good.
//
// At the route's end, once per unit, the mission controller applies the level's rule
// (GameManager::RouteEnded) to what arrived: an enemy unit, an ally or a protected ally.
#include "engine/core/World.h"
#include "game/mission/GameManager.h"

namespace rw {
class SplineFollower;
}

class MovementScript : public rw::Component {
  RW_COMPONENT(MovementScript)
 public:
  static constexpr float kArrived = 4;  // metres from the last point an ally counts as there

  rw::Weak<rw::Object> WayPointsparent;
  int Stoppoints = 1;         // next halt point
  float distanceOfPoint = 0;  // metres to it
  rw::Weak<GameManager> gameManager;
  bool oneTime = false;                      // finished: destroyed, dead or home
  float MinStayValue = 2, MaxStayValue = 5;  // seconds of a halt
  bool IsAlly = false;
  bool shouldMove = false;  // paused because the mission was not being played
  int currentLevel = 0;

  // Resumes the route after a halt, unless the unit has finished meanwhile.
  void StartMove();

  void onStart() override;
  void onUpdate() override;
  void onDestroy() override;

  static void describe(rw::TypeBuilder<MovementScript>& t);

 private:
  float haltRadius_ = -1;  // metres from the next halt point at which it stops; drawn per point
  rw::SplineFollower* path() const;
  bool finishedUnit() const;
  void routeEnd();
  void finishWay();        // an enemy on its way no longer is
  bool ended_ = false;     // the route's outcome has been applied
  bool onTheWay_ = false;  // an enemy counted by the mission controller as coming
};
