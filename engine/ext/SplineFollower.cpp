/*
 * Moves an object along a curve by distance rather than by curve parameter. play() only marks a
 * run as starting; the next update samples the waypoints into points with running lengths, and
 * each update then advances the distance by loop type and places the object there. samples_,
 * cumulative_ and sampleWaypoint_ are parallel and are filled together by begin(). The end
 * callback comes last in an update, so it can restart or stop the run.
 */
#include "engine/ext/SplineFollower.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/math/MathUtil.h"

namespace rw {

namespace {

// Lengths are summed over these straight pieces, so the count sets how closely speed and shape
// follow the true curve.
constexpr int kSamplesPerSegment = 16;

// Centripetal Catmull-Rom between p1 and p2 (Barry and Goldman's pyramid), u in 0..1.
Vec3 catmullRom(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, float u) {
  // Knot spacing is the square root of the chord (4 m gives 2), which makes the curve centripetal.
  // The floor keeps coincident waypoints from causing a division by zero below.
  auto knot = [](Vec3 a, Vec3 b) { return std::max(std::sqrt(glm::length(b - a)), 1e-3f); };
  const float t0 = 0, t1 = knot(p0, p1), t2 = t1 + knot(p1, p2), t3 = t2 + knot(p2, p3);
  // At u = 0 the blends below reduce to p1 and at u = 1 to p2, so segments meet at the waypoints.
  const float t = t1 + (t2 - t1) * u;
  const Vec3 a1 = ((t1 - t) * p0 + (t - t0) * p1) / (t1 - t0);
  const Vec3 a2 = ((t2 - t) * p1 + (t - t1) * p2) / (t2 - t1);
  const Vec3 a3 = ((t3 - t) * p2 + (t - t2) * p3) / (t3 - t2);
  const Vec3 b1 = ((t2 - t) * a1 + (t - t0) * a2) / (t2 - t0);
  const Vec3 b2 = ((t3 - t) * a2 + (t - t1) * a3) / (t3 - t1);
  return ((t2 - t) * b1 + (t - t1) * b2) / (t2 - t1);
}

}  // namespace

std::vector<Vec3> SplinePath::points() const {
  std::vector<Vec3> out;
  for (const Object* c : object().children()) out.push_back(c->transform().position());
  return out;
}

// [SECTION] Control

void SplineFollower::play() {
  state_ = State::Starting;
  paused_ = false;
  reachedEnd_ = false;
}

void SplineFollower::pause() {
  // A run that is still starting can be paused too; it samples its path after resume().
  if (state_ != State::Stopped && state_ != State::Finished) paused_ = true;
}

void SplineFollower::resume() { paused_ = false; }

void SplineFollower::stop() {
  state_ = State::Stopped;
  paused_ = false;
  distance_ = 0;
  direction_ = 1;
}

void SplineFollower::setPath(Object* pathObject) {
  path = pathObject;
  if (state_ != State::Stopped || startOnEnable) {
    // play() clears the pause, so it is put back: a paused follower stays paused on the new path.
    const bool wasPaused = paused_;
    play();
    paused_ = wasPaused;
  }
}

bool SplineFollower::isPlaying() const {
  return !paused_ &&
         (state_ == State::Starting || state_ == State::MovingToPath || state_ == State::Following);
}

float SplineFollower::progress() const {
  const float length = pathLength();
  // A path without length has no fraction to report, so it reads 0 until the end is reached, then
  // 1.
  if (length <= 0) return reachedEnd_ ? 1.f : 0.f;
  return std::clamp(distance_ / length, 0.f, 1.f);
}

void SplineFollower::onEnable() {
  if (startOnEnable && state_ == State::Stopped) play();
}

// [SECTION] Path sampling

bool SplineFollower::begin() {
  samples_.clear();
  cumulative_.clear();
  sampleWaypoint_.clear();
  Object* p = path.get();
  if (!p) return false;
  std::vector<Vec3> pts;
  for (const Object* c : p->children()) pts.push_back(c->transform().position());
  if (pts.empty()) return false;
  const SplinePath* shape = p->getComponent<SplinePath>();
  const bool smooth = shape ? shape->smooth : true;
  const int n = static_cast<int>(pts.size());
  // A closed path has one more segment than an open one, from the last waypoint back to the first.
  // A single waypoint gives no segments and just one sample.
  closed_ = loopType == PathLoop::Loop && n >= 2;
  const int segments = closed_ ? n : n - 1;
  auto at = [&](int i) {
    // Adding n handles the negative remainder: with four waypoints, -1 becomes 3.
    if (closed_) return pts[static_cast<size_t>((i % n + n) % n)];
    // Runs only when there is a segment, so pts[1] exists. Points at 0 and 10 on an axis give a
    // phantom at -10.
    if (i < 0) return 2.f * pts[0] - pts[1];  // phantom ends keep the curve straight out of them
    if (i >= n) return 2.f * pts[n - 1] - pts[n - 2];
    return pts[static_cast<size_t>(i)];
  };
  for (int s = 0; s < segments; ++s) {
    const int steps = smooth ? kSamplesPerSegment : 1;
    for (int k = 0; k < steps; ++k) {
      const float u = static_cast<float>(k) / steps;
      samples_.push_back(smooth ? catmullRom(at(s - 1), at(s), at(s + 1), at(s + 2), u)
                                : math::lerp(at(s), at(s + 1), u));
      sampleWaypoint_.push_back(s);
    }
  }
  // Each segment leaves out its own end because the next one starts there, so the final point is
  // added here. Three waypoints, open and smooth, give 2 * 16 + 1 = 33 samples.
  samples_.push_back(closed_ ? pts[0] : pts[static_cast<size_t>(n - 1)]);
  sampleWaypoint_.push_back(n - 1);
  float total = 0;
  cumulative_.push_back(0);
  for (size_t i = 1; i < samples_.size(); ++i) {
    total += glm::length(samples_[i] - samples_[i - 1]);
    cumulative_.push_back(total);
  }
  return true;
}

// Finds the piece containing m and returns how far along it m lies. With lengths {0, 2, 5}, m = 3
// gives i = 1 and 1/3. Needs at least two samples.
float SplineFollower::sampleIndex(float m, size_t& i) const {
  auto it = std::upper_bound(cumulative_.begin(), cumulative_.end(), m);
  i = it == cumulative_.begin() ? 0 : static_cast<size_t>(it - cumulative_.begin()) - 1;
  // At the full length the search lands on the last sample; stepping back keeps i + 1 valid, with
  // a fraction of 1.
  if (i + 1 >= cumulative_.size()) i = cumulative_.size() - 2;
  const float span = cumulative_[i + 1] - cumulative_[i];
  return span > 0 ? std::clamp((m - cumulative_[i]) / span, 0.f, 1.f) : 0.f;
}

Vec3 SplineFollower::pointAt(float m) const {
  if (samples_.empty()) return transform().position();
  if (samples_.size() == 1) return samples_[0];
  const float length = pathLength();
  // Wrapping lets place() sample on both sides of the seam of a closed curve.
  if (closed_ && length > 0)
    m = math::repeat(m, length);
  else
    m = std::clamp(m, 0.f, length);
  size_t i = 0;
  const float f = sampleIndex(m, i);
  return math::lerp(samples_[i], samples_[i + 1], f);
}

int SplineFollower::waypointIndex() const {
  if (sampleWaypoint_.empty()) return 0;
  // sampleIndex() would step back to the last piece here, which belongs to the waypoint before the
  // end.
  if (samples_.size() == 1 || (!closed_ && distance_ >= pathLength()))
    return sampleWaypoint_.back();
  size_t i = 0;
  sampleIndex(distance_, i);
  return sampleWaypoint_[i];
}

// [SECTION] Motion

void SplineFollower::advance(float metres, int& ends) {
  const float length = pathLength();
  // One waypoint, or several at one spot: a run without looping finishes at once, while the
  // looping types stay there and count no ends.
  if (length <= 0) {
    distance_ = 0;
    if (loopType == PathLoop::None && state_ != State::Finished) {
      state_ = State::Finished;
      reachedEnd_ = true;
      ++ends;
    }
    return;
  }
  switch (loopType) {
    case PathLoop::None:
      distance_ += metres;
      if (distance_ >= length) {
        distance_ = length;
        state_ = State::Finished;
        reachedEnd_ = true;
        ++ends;
      }
      break;
    case PathLoop::Loop:
      distance_ += metres;
      if (distance_ >= length) {
        // Keeps the overshoot: length 10, distance 9 and a step of 25 give 34, then 4. It counts
        // as one end however many laps were passed.
        distance_ = math::repeat(distance_, length);
        ++ends;
      }
      break;
    case PathLoop::PingPong: {
      float d = distance_ + static_cast<float>(direction_) * metres;
      // A frame longer than several round trips only needs the last of them.
      if (std::fabs(d) > 4 * length) d = math::repeat(d, 2 * length);
      while (d > length || d < 0) {
        if (d > length) {
          // Reflects the overshoot: length 10, at 8 and moving forward 5 gives 13, then 7 heading
          // back.
          d = 2 * length - d;
          direction_ = -1;
        } else {
          d = -d;
          direction_ = 1;
        }
        ++ends;
      }
      distance_ = std::clamp(d, 0.f, length);
      break;
    }
  }
}

void SplineFollower::place() {
  transform().setPosition(pointAt(distance_));
  if (!orientToPath) return;
  const float h = 0.25f;
  // The direction comes from points a little behind and ahead. At an open end one of them clamps
  // to the end itself, and the difference still points along the path.
  Vec3 tangent = pointAt(distance_ + h) - pointAt(distance_ - h);
  if (direction_ < 0) tangent = -tangent;
  if (glm::length(tangent) > 1e-4f) transform().setRotation(math::lookRotation(tangent));
}

void SplineFollower::onUpdate() {
  if (paused_ || state_ == State::Stopped || state_ == State::Finished) return;
  float travel = std::max(speed, 0.f) * time().deltaTime();
  if (state_ == State::Starting) {
    if (!begin()) {
      log::warn("{}: SplineFollower has no path waypoints", object().path());
      // Leaving the starting state keeps the warning from repeating every frame.
      state_ = State::Stopped;
      return;
    }
    distance_ = 0;
    direction_ = 1;
    reachedEnd_ = false;
    if (moveToPath) {
      state_ = State::MovingToPath;
    } else {
      state_ = State::Following;
      place();
    }
  }
  if (state_ == State::MovingToPath) {
    const Vec3 pos = transform().position();
    const Vec3 gap = pointAt(0) - pos;
    const float len = glm::length(gap);
    // Since travel is not negative, passing this test also means len is above zero for the
    // division.
    if (travel < len) {
      transform().setPosition(pos + gap * (travel / len));
      if (orientToPath) transform().setRotation(math::lookRotation(gap));
      return;
    }
    // The rest of the step is spent on the curve in this same update: travel 2 with a gap of 0.5
    // leaves 1.5.
    travel -= len;
    state_ = State::Following;
  }
  int ends = 0;
  advance(travel, ends);
  place();
  // One call per update, even if several ends were passed.
  if (ends > 0 && onPathEnd) {
    auto callback = onPathEnd;  // it may replace onPathEnd
    callback();
  }
}

}  // namespace rw
