/*
 * Compares numbers, vectors and rotations for tests. The isNear() overloads build a gtest result
 * that carries its own explanation, and the rotation overload works by passing rotated axes to the
 * vector one. Each expectNear() runs the matching isNear() and hands the result to reportNear().
 * No state is kept between calls.
 */
#pragma once
// The one comparison within a tolerance for floats, vectors and rotations. isNear() is a
// predicate for EXPECT_TRUE (so a test can stream more context); expectNear() reports at the
// caller's line with both values and the difference.
#include <gtest/gtest.h>

#include <cmath>
#include <source_location>
#include <sstream>
#include <string>

#include "engine/math/MathUtil.h"

namespace rwtest {

inline std::string str(const rw::Vec3& v) {
  std::ostringstream s;
  s << "(" << v.x << ", " << v.y << ", " << v.z << ")";
  return s.str();
}
inline std::string str(const rw::Quat& q) {
  std::ostringstream s;
  s << "(" << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ")";
  return s.str();
}

// The limit itself counts as near. NaN fails because its comparison is false, and so do two equal
// infinities, whose difference is NaN.
inline ::testing::AssertionResult isNear(float a, float b, float eps) {
  if (std::fabs(a - b) <= eps) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << a << " is not within " << eps << " of " << b << " (off by " << a - b << ")";
}

// Each component is held to eps on its own, not the distance. With eps 1, an offset of (1, 1, 1)
// passes although its length is about 1.73.
inline ::testing::AssertionResult isNear(const rw::Vec3& a, const rw::Vec3& b, float eps) {
  if (std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps && std::fabs(a.z - b.z) <= eps)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << str(a) << " is not within " << eps << " of " << str(b)
                                       << " (off by " << str(a - b) << ")";
}

// The same rotation, q and -q alike: compares the images of the three axes.
inline ::testing::AssertionResult isNear(const rw::Quat& a, const rw::Quat& b, float eps) {
  const bool finite = std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z) &&
                      std::isfinite(a.w) && std::isfinite(b.x) && std::isfinite(b.y) &&
                      std::isfinite(b.z) && std::isfinite(b.w);
  if (!finite)
    return ::testing::AssertionFailure() << "non-finite quaternion " << str(a) << " or " << str(b);
  // Here eps limits the components of the turned unit axes, not an angle, though for small turns
  // the two are close: 0.01 rad moves an axis by about 0.01.
  for (const rw::Vec3& axis : {rw::Vec3(1, 0, 0), rw::Vec3(0, 1, 0), rw::Vec3(0, 0, 1)}) {
    auto r = isNear(a * axis, b * axis, eps);
    if (!r) return r << " for axis " << str(axis) << ": rotation " << str(a) << " vs " << str(b);
  }
  return ::testing::AssertionSuccess();
}

namespace detail {
// The failure is not fatal, so the calling test carries on.
inline void reportNear(const ::testing::AssertionResult& r, const std::source_location& at) {
  if (!r) ADD_FAILURE_AT(at.file_name(), static_cast<int>(at.line())) << r.message();
}
}  // namespace detail

// The default argument is evaluated where the call is written, which gives the test's line. A
// helper that wraps this must pass its own caller's location on.
inline void expectNear(float actual, float expected, float eps,
                       std::source_location at = std::source_location::current()) {
  detail::reportNear(isNear(actual, expected, eps), at);
}
inline void expectNear(const rw::Vec3& actual, const rw::Vec3& expected, float eps,
                       std::source_location at = std::source_location::current()) {
  detail::reportNear(isNear(actual, expected, eps), at);
}
inline void expectNear(const rw::Quat& actual, const rw::Quat& expected, float eps,
                       std::source_location at = std::source_location::current()) {
  detail::reportNear(isNear(actual, expected, eps), at);
}

}  // namespace rwtest
