#pragma once
// Moves its object along a path in game time. The path is an object whose children, in order,
// are the waypoints (their world positions, captured when the follower starts a run). The curve
// passes through every waypoint: centripetal Catmull-Rom (no cusps or loops between unevenly
// spaced points), or straight lines when the path object carries a SplinePath with smooth off.
// Speed is constant along the curve (arc-length sampled).
//
// Loop types: none stops at the last waypoint (reachedEnd, onPathEnd once); loop closes the curve
// from the last waypoint back to the first and goes round (onPathEnd each lap); pingpong runs back
// and forth (onPathEnd at each end).
#include <functional>
#include <vector>

#include "engine/core/World.h"

namespace rw {

enum class PathLoop { None, Loop, PingPong };

// Optional, on a path object: how the follower draws the curve through its children.
class SplinePath : public Component {
  RW_COMPONENT(SplinePath)
 public:
  bool smooth = true;  // false: straight lines between waypoints

  // World positions of the children, in order, active or not.
  std::vector<Vec3> points() const;

  static void describe(TypeBuilder<SplinePath>& t) { t.field("smooth", &SplinePath::smooth); }
};

class SplineFollower : public Component {
  RW_COMPONENT(SplineFollower)
 public:
  Weak<Object> path;
  float speed = 5;  // metres per second along the curve
  PathLoop loopType = PathLoop::None;
  bool startOnEnable = true;  // runs play() when enabled while stopped
  // True: first travel in a straight line from where the object is to the path's start.
  // False: jump onto the start.
  bool moveToPath = false;
  bool orientToPath = true;  // face along the direction of travel

  // Called after the object was placed at an end (see loop types). May call any method here.
  std::function<void()> onPathEnd;

  // Starts a run from the beginning of the path. The run takes the waypoints and the settings at
  // this follower's next per-frame step, so fields set in the same frame as play() count.
  void play();
  void pause();
  void resume();
  // Ends the run where the object is; the next play() starts from the beginning.
  void stop();
  // A new path; a follower that is running (or would start on enable) restarts on it.
  void setPath(Object* pathObject);

  bool isPlaying() const;  // running and not paused
  bool isPaused() const { return paused_; }
  bool reachedEnd() const { return reachedEnd_; }
  float progress() const;                       // 0..1 along the path
  float distance() const { return distance_; }  // metres along the path
  float pathLength() const { return cumulative_.empty() ? 0.f : cumulative_.back(); }
  // Index of the last waypoint at or before the follower's place on the path.
  int waypointIndex() const;
  // A point at `metres` along the current run's curve (clamped; wraps for loop type loop).
  Vec3 pointAt(float metres) const;

  void onEnable() override;
  void onUpdate() override;

  static void describe(TypeBuilder<SplineFollower>& t) {
    t.field("path", &SplineFollower::path)
        .field("speed", &SplineFollower::speed)
        .field("loopType", &SplineFollower::loopType, {"none", "loop", "pingpong"})
        .field("startOnEnable", &SplineFollower::startOnEnable)
        .field("moveToPath", &SplineFollower::moveToPath)
        .field("orientToPath", &SplineFollower::orientToPath)
        .method("play", &SplineFollower::play)
        .method("pause", &SplineFollower::pause)
        .method("resume", &SplineFollower::resume)
        .method("stop", &SplineFollower::stop);
  }

 private:
  enum class State { Stopped, Starting, MovingToPath, Following, Finished };
  bool begin();  // samples the path; false when it has no waypoints
  void advance(float metres, int& ends);
  void place();
  float sampleIndex(float metres, size_t& i) const;

  State state_ = State::Stopped;
  bool paused_ = false;
  bool reachedEnd_ = false;
  bool closed_ = false;
  float distance_ = 0;
  int direction_ = 1;
  std::vector<Vec3> samples_;
  std::vector<float> cumulative_;  // metres from the start to each sample
  std::vector<int> sampleWaypoint_;
};

}  // namespace rw
