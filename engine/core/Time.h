#pragma once
// Frame clock. All values in seconds. "Game" time is scaled by timeScale; unscaled time follows
// the frames the platform (or the simulator's --fps) delivers. Only the World writes it.
#include <cstdint>

namespace rw {

class Time {
 public:
  static constexpr float kFixedStep = 0.02f;

  // Inside a physics step this is the fixed step, as the step's code expects.
  float deltaTime() const {
    return inFixedStep_ ? kFixedStep * (timeScale_ > 0 ? 1.f : 0.f) : deltaTime_;
  }
  float unscaledDeltaTime() const { return unscaledDeltaTime_; }
  float fixedDeltaTime() const { return kFixedStep; }
  float timeScale() const { return timeScale_; }
  void setTimeScale(float s) { timeScale_ = s < 0 ? 0 : s; }
  double time() const { return time_; }                  // game seconds since start
  double unscaledTime() const { return unscaledTime_; }  // seconds since start
  double fixedTime() const { return fixedTime_; }
  double sinceLevelLoad() const { return time_ - levelLoadTime_; }
  int64_t frameCount() const { return frameCount_; }
  bool inFixedStep() const { return inFixedStep_; }

 private:
  friend class World;
  float deltaTime_ = 0, unscaledDeltaTime_ = 0, timeScale_ = 1;
  double time_ = 0, unscaledTime_ = 0, fixedTime_ = 0, levelLoadTime_ = 0;
  double fixedAccumulator_ = 0;
  int64_t frameCount_ = 0;
  bool inFixedStep_ = false;
};

}  // namespace rw
