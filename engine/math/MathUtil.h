#pragma once
// Scalar, vector and rotation helpers over glm, in the world's conventions: +Y up, +Z forward,
// +X right (left-handed). Euler angles are degrees applied Z, then X, then Y (q = Ry * Rx * Rz),
// so +90 about Y turns +Z into +X and +90 about X pitches +Z down to -Y. Rotate a vector with
// plain glm: q * v. Every interpolation clamps its factor to [0, 1].
//
// All functions are pure, allocation-free and safe to call from any thread. Degenerate input
// (zero-length vectors, parallel axes) gives a defined result, never NaN.
#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

#include "engine/math/Types.h"

namespace rw::math {

// A vector shorter than this counts as zero length (metres or unit-less).
inline constexpr float kZeroLength = 1e-6f;

// ---- Scalars and interpolation (factors are unit-less; clamped to [0, 1]) ----

inline float clamp01(float t) { return t < 0.f ? 0.f : (t > 1.f ? 1.f : t); }
inline float lerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
inline float lerp(float a, float b, float t) { return lerpUnclamped(a, b, clamp01(t)); }
// Where v lies between a and b, clamped to [0, 1]; 0 when a == b.
inline float inverseLerp(float a, float b, float v) {
  return a == b ? 0.f : clamp01((v - a) / (b - a));
}
inline Vec3 lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * clamp01(t); }
inline Color lerp(const Color& a, const Color& b, float t) {
  t = clamp01(t);
  return {lerpUnclamped(a.r, b.r, t), lerpUnclamped(a.g, b.g, t), lerpUnclamped(a.b, b.b, t),
          lerpUnclamped(a.a, b.a, t)};
}
// Hermite ease of clamped t; the result stays between from and to and hits both exactly.
inline float smoothStep(float from, float to, float t) {
  t = clamp01(t);
  t = t * t * (3.f - 2.f * t);
  return from * (1.f - t) + to * t;
}

// The factor for a frame of dt seconds of an interpolation tuned as `share` of the way per 60 fps
// frame: a 60 fps frame takes exactly that share, other steps the same share per second.
inline float perFrameShare(float share, float dt) {
  constexpr float kRef = 1.f / 60;
  if (!(dt > 0)) return 0;
  share = clamp01(share);
  return share >= 1 ? 1.f : 1.f - std::pow(1.f - share, dt / kRef);
}

// A per-frame smoothStep(from, to, dt x rate) made independent of the frame rate: a 60 fps frame
// takes exactly that share of the way, other frame steps the same share per second.
inline float smoothStepPerFrame(float from, float to, float dt, float rate) {
  constexpr float kRef = 1.f / 60;
  if (dt <= 0) return from;
  float t = clamp01(kRef * rate);
  t = t * t * (3.f - 2.f * t);
  return from + (to - from) * perFrameShare(t, dt);
}

// What a cooldown clock keeps when it has run `elapsed` seconds past its start and acts now on a
// `period`: the overshoot, at most one frame of dt. The rate then does not round up to whole
// frames (a 0.14 s reload is 0.17 s at 30 fps when the clock restarts at 0), and a long wait
// banks nothing.
inline float cooldownCarry(float elapsed, float period, float dt) {
  const float over = elapsed - std::max(period, 0.f);
  return over > 0 ? std::min(over, std::max(dt, 0.f)) : 0.f;
}

// A float to an integer type, truncated toward zero, saturating at the type's limits; NaN gives 0.
// Every float-to-integer conversion of the game goes through it: a plain cast of an
// out-of-range value is undefined.
template <class I>
constexpr I saturatingCast(double v) {
  static_assert(std::is_integral_v<I>);
  if (v != v) return 0;
  if (v >= static_cast<double>(std::numeric_limits<I>::max())) return std::numeric_limits<I>::max();
  if (v <= static_cast<double>(std::numeric_limits<I>::min())) return std::numeric_limits<I>::min();
  return static_cast<I>(v);
}

// True when a and b differ by at most 1e-6 absolute or 1e-6 relative to the larger magnitude.
inline bool approximately(float a, float b) {
  const float scale = std::max(std::fabs(a), std::fabs(b));
  return std::fabs(a - b) <= std::max(1e-6f, 1e-6f * scale);
}

// ---- Stepping towards a target (same units as the values; per call, not per second) ----
// A negative max delta counts as zero: these never move away. Reaching the target returns it
// exactly.

inline float moveTowards(float current, float target, float maxDelta) {
  maxDelta = std::max(maxDelta, 0.f);
  const float d = target - current;
  if (std::fabs(d) <= maxDelta) return target;
  return current + (d > 0.f ? maxDelta : -maxDelta);
}
Vec3 moveTowards(const Vec3& current, const Vec3& target, float maxDistanceDelta);

// Critically damped spring towards target (Game Programming Gems 4, 1.10). smoothTime is the
// rough time to arrive in seconds, dt the step in seconds, maxSpeed caps units per second.
// velocity is the caller's state between calls. Never overshoots the target; dt <= 0 leaves
// current and velocity unchanged.
float smoothDamp(float current, float target, float& velocity, float smoothTime, float dt,
                 float maxSpeed = std::numeric_limits<float>::infinity());
Vec3 smoothDamp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime, float dt,
                float maxSpeed = std::numeric_limits<float>::infinity());

// ---- Vectors (lengths in the vectors' own units) ----

inline Vec3 normalizeSafe(const Vec3& v) {
  const float len2 = glm::dot(v, v);
  return len2 < kZeroLength * kZeroLength ? Vec3(0.f) : v * (1.f / std::sqrt(len2));
}
// v shortened to at most maxLength (direction kept); maxLength <= 0 gives zero.
inline Vec3 clampLength(const Vec3& v, float maxLength) {
  if (maxLength <= 0.f) return Vec3(0.f);
  const float len2 = glm::dot(v, v);
  if (len2 <= maxLength * maxLength) return v;
  return v * (maxLength / std::sqrt(len2));
}
// Component of v along onNormal (need not be unit); zero if onNormal is ~zero.
inline Vec3 project(const Vec3& v, const Vec3& onNormal) {
  const float n2 = glm::dot(onNormal, onNormal);
  if (n2 < kZeroLength * kZeroLength) return Vec3(0.f);
  return onNormal * (glm::dot(v, onNormal) / n2);
}
// v with its component along normal removed (normal need not be unit); v itself if normal ~zero.
inline Vec3 projectOnPlane(const Vec3& v, const Vec3& normal) {
  const float n2 = glm::dot(normal, normal);
  if (n2 < kZeroLength * kZeroLength) return v;
  return v - normal * (glm::dot(v, normal) / n2);
}

// ---- Angles (degrees) ----

// t wrapped into [0, length); 0 when length <= 0.
inline float repeat(float t, float length) {
  if (!(length > 0.f)) return 0.f;
  const float r = t - std::floor(t / length) * length;
  return (r >= length || r < 0.f) ? 0.f : r;
}
// Shortest signed turn from a to b, in (-180, 180].
inline float deltaAngle(float a, float b) {
  const float d = repeat(b - a, 360.f);
  return d > 180.f ? d - 360.f : d;
}
// Interpolates along the shortest turn; the result is not wrapped (lerpAngle(350, 10, 1) == 370).
inline float lerpAngle(float a, float b, float t) { return a + deltaAngle(a, b) * clamp01(t); }
// Steps current by at most maxDelta degrees along the shortest turn; returns target once within.
inline float moveTowardsAngle(float current, float target, float maxDelta) {
  maxDelta = std::max(maxDelta, 0.f);
  const float d = deltaAngle(current, target);
  if (std::fabs(d) <= maxDelta) return target;
  return current + (d > 0.f ? maxDelta : -maxDelta);
}
// Unsigned angle between two directions, 0..180; 0 if either is ~zero length.
float angle(const Vec3& from, const Vec3& to);
// angle() signed by the turn's sense about axis: positive when turning from -> to is a positive
// rotation about axis (signedAngle(+Z, +X, +Y) == +90).
float signedAngle(const Vec3& from, const Vec3& to, const Vec3& axis);
// Turns current towards target by at most maxRadiansDelta (RADIANS, the one exception) and moves
// its length by at most maxMagnitudeDelta. A ~zero current or target moves as a point instead.
Vec3 rotateTowards(const Vec3& current, const Vec3& target, float maxRadiansDelta,
                   float maxMagnitudeDelta);

// ---- Rotations (degrees; results are unit quaternions) ----

// Euler angles (x pitch, y yaw, z roll) in degrees, applied Z, then X, then Y.
Quat fromEuler(const Vec3& degrees);
// Inverse of fromEuler with each angle in [0, 360). Exact round trip for pitch in (-90, 90); at
// pitch +-90 yaw and roll are one freedom, so roll is reported 0 and yaw carries the turn.
Vec3 toEuler(const Quat& q);
// Rotation of degrees about axis (any length); identity if axis is ~zero.
Quat angleAxis(float degrees, const Vec3& axis);
// Rotation whose +Z is forward and whose +Y is as close to up as possible. Identity if forward
// is ~zero; if forward is parallel to up, the smallest turn from +Z to forward.
Quat lookRotation(const Vec3& forward, const Vec3& up = Vec3(0.f, 1.f, 0.f));
// Smallest rotation taking direction from to direction to. Opposite directions turn 180 degrees
// about the axis perpendicular to from nearest world +Y (about +X if from is vertical).
Quat fromToRotation(const Vec3& from, const Vec3& to);
// Spherical interpolation along the shorter arc; t clamped to [0, 1].
Quat slerp(const Quat& a, const Quat& b, float t);
// Normalised linear interpolation along the shorter arc; t clamped to [0, 1]. Cheaper than slerp,
// uneven in speed over large angles.
Quat nlerp(const Quat& a, const Quat& b, float t);
inline Quat lerp(const Quat& a, const Quat& b, float t) { return nlerp(a, b, t); }
// Angle in degrees (0..180) of the rotation taking a to b.
float angle(const Quat& a, const Quat& b);
// Turns from towards to by at most maxDegreesDelta; returns to once within reach.
Quat rotateTowards(const Quat& from, const Quat& to, float maxDegreesDelta);

// Local axes of a rotation in world space.
inline Vec3 forward(const Quat& q) { return q * Vec3(0.f, 0.f, 1.f); }
inline Vec3 right(const Quat& q) { return q * Vec3(1.f, 0.f, 0.f); }
inline Vec3 up(const Quat& q) { return q * Vec3(0.f, 1.f, 0.f); }

}  // namespace rw::math
