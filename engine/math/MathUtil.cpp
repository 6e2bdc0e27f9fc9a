#include "engine/math/MathUtil.h"

namespace rw::math {

namespace {

constexpr float kZeroLength2 = kZeroLength * kZeroLength;

// Unit vector perpendicular to the unit vector v, as close to world +Y as possible (+X if v is
// vertical). Turning around about it keeps a level heading level.
Vec3 perpendicularNearUp(const Vec3& v) {
  Vec3 p = Vec3(0.f, 1.f, 0.f) - v * v.y;
  float len2 = glm::dot(p, p);
  if (len2 < 1e-6f) {
    p = Vec3(1.f, 0.f, 0.f) - v * v.x;
    len2 = glm::dot(p, p);
  }
  return p * (1.f / std::sqrt(len2));
}

// Angle in [0, 360) with no -0 or 360 from rounding.
float wrap360(float degrees) { return repeat(degrees, 360.f) + 0.f; }

}  // namespace

Vec3 moveTowards(const Vec3& current, const Vec3& target, float maxDistanceDelta) {
  maxDistanceDelta = std::max(maxDistanceDelta, 0.f);
  const Vec3 d = target - current;
  const float dist2 = glm::dot(d, d);
  if (dist2 <= maxDistanceDelta * maxDistanceDelta) return target;
  return current + d * (maxDistanceDelta / std::sqrt(dist2));
}

float smoothDamp(float current, float target, float& velocity, float smoothTime, float dt,
                 float maxSpeed) {
  if (!(dt > 0.f)) return current;
  smoothTime = std::max(smoothTime, 1e-4f);
  const float omega = 2.f / smoothTime;
  const float x = omega * dt;
  // Cheap, accurate-enough exp(-x) for the step sizes games use.
  const float decay = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float maxChange = std::max(maxSpeed, 0.f) * smoothTime;
  const float change = std::clamp(current - target, -maxChange, maxChange);
  const float goal = current - change;
  const float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * decay;
  float out = goal + (change + temp) * decay;
  const float before = target - current, after = target - out;
  if ((before > 0.f && after <= 0.f) || (before < 0.f && after >= 0.f)) {
    out = target;
    velocity = 0.f;
  }
  return out;
}

Vec3 smoothDamp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime, float dt,
                float maxSpeed) {
  if (!(dt > 0.f)) return current;
  smoothTime = std::max(smoothTime, 1e-4f);
  const float omega = 2.f / smoothTime;
  const float x = omega * dt;
  const float decay = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
  const Vec3 change = clampLength(current - target, std::max(maxSpeed, 0.f) * smoothTime);
  const Vec3 goal = current - change;
  const Vec3 temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * decay;
  Vec3 out = goal + (change + temp) * decay;
  // Passing the plane through the target, across the approach, counts as arriving.
  const Vec3 before = target - current;
  if (glm::dot(before, before) > 0.f && glm::dot(before, target - out) <= 0.f) {
    out = target;
    velocity = Vec3(0.f);
  }
  return out;
}

float angle(const Vec3& from, const Vec3& to) {
  if (glm::dot(from, from) < kZeroLength2 || glm::dot(to, to) < kZeroLength2) return 0.f;
  // atan2 keeps small angles exact where acos of the dot product rounds them to zero.
  return glm::degrees(std::atan2(glm::length(glm::cross(from, to)), glm::dot(from, to)));
}

float signedAngle(const Vec3& from, const Vec3& to, const Vec3& axis) {
  const float a = angle(from, to);
  return glm::dot(axis, glm::cross(from, to)) < 0.f ? -a : a;
}

Vec3 rotateTowards(const Vec3& current, const Vec3& target, float maxRadiansDelta,
                   float maxMagnitudeDelta) {
  const float lenC = glm::length(current), lenT = glm::length(target);
  if (lenC < kZeroLength || lenT < kZeroLength)
    return moveTowards(current, target, maxMagnitudeDelta);
  const Vec3 c = current / lenC, t = target / lenT;
  const float newLen = moveTowards(lenC, lenT, maxMagnitudeDelta);
  const float cosAngle = glm::dot(c, t);
  const Vec3 perp = t - c * cosAngle;  // in the turning plane, towards t
  const float perpLen = glm::length(perp);
  const float turn = std::atan2(perpLen, cosAngle);
  const float step = std::max(maxRadiansDelta, 0.f);
  if (turn <= step) return newLen == lenT ? target : t * newLen;
  Vec3 w;
  if (perpLen >= kZeroLength) {
    w = perp / perpLen;
  } else if (cosAngle > 0.f) {
    return c * newLen;  // same direction within rounding
  } else {
    w = glm::cross(perpendicularNearUp(c), c);  // opposite: turn the way fromToRotation does
  }
  return (c * std::cos(step) + w * std::sin(step)) * newLen;
}

Quat fromEuler(const Vec3& degrees) {
  const Vec3 h = glm::radians(degrees) * 0.5f;
  const float cx = std::cos(h.x), sx = std::sin(h.x);
  const float cy = std::cos(h.y), sy = std::sin(h.y);
  const float cz = std::cos(h.z), sz = std::sin(h.z);
  // Expanded product Ry * Rx * Rz.
  return Quat(cy * cx * cz + sy * sx * sz, cy * sx * cz + sy * cx * sz, sy * cx * cz - cy * sx * sz,
              cy * cx * sz - sy * sx * cz);
}

Vec3 toEuler(const Quat& qIn) {
  const Quat q = glm::normalize(qIn);
  const float x = q.x, y = q.y, z = q.z, w = q.w;
  // Entries of R = Ry * Rx * Rz (row, column) that the angles are read from:
  // m12 = -sin(pitch), m10/m11 = cos(pitch) * sin/cos(roll), m02/m22 = cos(pitch) * sin/cos(yaw).
  const float m12 = 2.f * (y * z - w * x);
  const float m10 = 2.f * (x * y + w * z);
  const float m11 = 1.f - 2.f * (x * x + z * z);
  const float cosPitch = std::hypot(m10, m11);
  // Below this, rounding noise in the entries would swamp yaw and roll (pitch within ~0.01 deg
  // of +-90): only yaw -/+ roll is defined, so roll is set to 0.
  if (cosPitch < 2e-4f) {
    const float m00 = 1.f - 2.f * (y * y + z * z);
    const float m20 = 2.f * (x * z - w * y);
    return Vec3(m12 < 0.f ? 90.f : 270.f, wrap360(glm::degrees(std::atan2(-m20, m00))), 0.f);
  }
  const float m02 = 2.f * (x * z + w * y);
  const float m22 = 1.f - 2.f * (x * x + y * y);
  return Vec3(wrap360(glm::degrees(std::atan2(-m12, cosPitch))),
              wrap360(glm::degrees(std::atan2(m02, m22))),
              wrap360(glm::degrees(std::atan2(m10, m11))));
}

Quat angleAxis(float degrees, const Vec3& axis) {
  const Vec3 a = normalizeSafe(axis);
  if (a == Vec3(0.f)) return kIdentity;
  const float half = glm::radians(degrees) * 0.5f;
  const float s = std::sin(half);
  return Quat(std::cos(half), a.x * s, a.y * s, a.z * s);
}

Quat lookRotation(const Vec3& forward, const Vec3& up) {
  const Vec3 f = normalizeSafe(forward);
  if (f == Vec3(0.f)) return kIdentity;
  Vec3 r = glm::cross(normalizeSafe(up), f);
  const float r2 = glm::dot(r, r);
  if (r2 < 1e-10f) return fromToRotation(Vec3(0.f, 0.f, 1.f), f);
  r *= 1.f / std::sqrt(r2);
  return glm::normalize(glm::quat_cast(glm::mat3(r, glm::cross(f, r), f)));
}

Quat fromToRotation(const Vec3& from, const Vec3& to) {
  const Vec3 f = normalizeSafe(from), t = normalizeSafe(to);
  if (f == Vec3(0.f) || t == Vec3(0.f)) return kIdentity;
  const float d = glm::dot(f, t);
  const Vec3 c = glm::cross(f, t);
  if (d >= 0.f) return glm::normalize(Quat(1.f + d, c.x, c.y, c.z));
  const float s = glm::length(c);
  if (s < kZeroLength) {
    const Vec3 axis = perpendicularNearUp(f);
    return Quat(0.f, axis.x, axis.y, axis.z);
  }
  // Past 90 degrees the half-way form (1 + d, c) loses precision; these half-angle terms do not.
  const float sinHalf = std::sqrt((1.f - d) * 0.5f);
  const float cosHalf = s / (2.f * sinHalf);
  const Vec3 v = c * (sinHalf / s);
  return glm::normalize(Quat(cosHalf, v.x, v.y, v.z));
}

Quat slerp(const Quat& a, const Quat& bIn, float t) {
  t = clamp01(t);
  Quat b = bIn;
  float c = glm::dot(a, b);
  if (c < 0.f) {
    b = -b;
    c = -c;
  }
  if (c > 0.9995f) return glm::normalize(a * (1.f - t) + b * t);  // sin(theta) ~ 0
  const float theta = std::acos(c);
  const float s = 1.f / std::sin(theta);
  return glm::normalize(a * (std::sin((1.f - t) * theta) * s) + b * (std::sin(t * theta) * s));
}

Quat nlerp(const Quat& a, const Quat& b, float t) {
  t = clamp01(t);
  const float sign = glm::dot(a, b) < 0.f ? -1.f : 1.f;
  return glm::normalize(a * (1.f - t) + b * (t * sign));
}

float angle(const Quat& a, const Quat& b) {
  const Quat r = glm::conjugate(glm::normalize(a)) * glm::normalize(b);
  const float v = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
  return glm::degrees(2.f * std::atan2(v, std::fabs(r.w)));
}

Quat rotateTowards(const Quat& from, const Quat& to, float maxDegreesDelta) {
  const float a = angle(from, to);
  if (a <= std::max(maxDegreesDelta, 0.f)) return to;
  return slerp(from, to, maxDegreesDelta / a);
}

}  // namespace rw::math
