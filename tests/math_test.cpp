// Expected values are worked by hand from the world's conventions (+Y up, +Z forward, +X right,
// Euler applied Z, then X, then Y) with the rotation matrices
//   Rx(a) = [1 0 0; 0 c -s; 0 s c]   Ry(a) = [c 0 s; 0 1 0; -s 0 c]   Rz(a) = [c -s 0; s c 0; 0 0
//   1]
// so Ry(90) * +Z = +X, Rx(90) * +Z = -Y, Rz(90) * +X = +Y.
#include "engine/math/MathUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "tests/near.h"

namespace rw::math {
namespace {

constexpr float kPi = 3.14159265358979f;
const Vec3 kX(1, 0, 0), kY(0, 1, 0), kZ(0, 0, 1);

using rwtest::str;
constexpr float kNear = 1e-5f;

bool isUnit(const Quat& q) { return std::fabs(glm::length(q) - 1.f) < 1e-5f; }

// ---- Scalars ----

TEST(MathScalar, LerpsClampTheirFactor) {
  EXPECT_FLOAT_EQ(lerp(0.f, 10.f, 0.25f), 2.5f);
  EXPECT_FLOAT_EQ(lerp(0.f, 10.f, 1.5f), 10.f);
  EXPECT_FLOAT_EQ(lerp(0.f, 10.f, -1.f), 0.f);
  EXPECT_FLOAT_EQ(lerpUnclamped(0.f, 10.f, 1.5f), 15.f);
  EXPECT_FLOAT_EQ(lerpUnclamped(0.f, 10.f, -0.5f), -5.f);
  EXPECT_TRUE(rwtest::isNear(lerp(Vec3(0), Vec3(2, 4, -6), 0.5f), Vec3(1, 2, -3), kNear));
  EXPECT_TRUE(rwtest::isNear(lerp(Vec3(0), Vec3(2, 4, -6), 7.f), Vec3(2, 4, -6), kNear));
  EXPECT_TRUE(rwtest::isNear(lerp(Vec3(1), Vec3(2, 4, -6), -7.f), Vec3(1), kNear));

  const Color black{0, 0, 0, 0}, white{1, 1, 1, 1};
  const Color half = lerp(black, white, 0.5f);
  EXPECT_FLOAT_EQ(half.r, 0.5f);
  EXPECT_FLOAT_EQ(half.a, 0.5f);
  EXPECT_EQ(lerp(black, white, 3.f), white);
  EXPECT_EQ(lerp(black, white, -3.f), black);
}

TEST(MathScalar, InverseLerp) {
  EXPECT_FLOAT_EQ(inverseLerp(10, 20, 15), 0.5f);
  EXPECT_FLOAT_EQ(inverseLerp(20, 10, 15), 0.5f);
  EXPECT_FLOAT_EQ(inverseLerp(20, 10, 12), 0.8f);
  EXPECT_FLOAT_EQ(inverseLerp(10, 20, 25), 1.f);
  EXPECT_FLOAT_EQ(inverseLerp(10, 20, 5), 0.f);
  EXPECT_FLOAT_EQ(inverseLerp(5, 5, 5), 0.f);
  EXPECT_FLOAT_EQ(inverseLerp(5, 5, 9), 0.f);
}

TEST(MathScalar, SmoothStepEasesBetweenEnds) {
  // 3t^2 - 2t^3 at t = 0.25 is 0.15625.
  EXPECT_FLOAT_EQ(smoothStep(0, 10, 0.25f), 1.5625f);
  EXPECT_FLOAT_EQ(smoothStep(0, 10, 0.5f), 5.f);
  EXPECT_FLOAT_EQ(smoothStep(10, 0, 0.25f), 8.4375f);
  EXPECT_FLOAT_EQ(smoothStep(2, 7, -1.f), 2.f);
  EXPECT_FLOAT_EQ(smoothStep(2, 7, 2.f), 7.f);
  EXPECT_FLOAT_EQ(smoothStep(2, 7, 1.f), 7.f);
}

TEST(MathScalar, SaturatingCastNeverOverflows) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  struct Case {
    double v;
    long long asLong;
    int asInt;
  };
  const Case cases[] = {
      {std::nan(""), 0, 0},
      {kInf, std::numeric_limits<long long>::max(), std::numeric_limits<int>::max()},
      {-kInf, std::numeric_limits<long long>::min(), std::numeric_limits<int>::min()},
      {1e39, std::numeric_limits<long long>::max(), std::numeric_limits<int>::max()},
      {9.3e18, std::numeric_limits<long long>::max(), std::numeric_limits<int>::max()},
      {-2.5, -2, -2},
      {2147483647.9, 2147483647, std::numeric_limits<int>::max()},
      {3e9, 3000000000LL, std::numeric_limits<int>::max()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.v);
    EXPECT_EQ(saturatingCast<long long>(c.v), c.asLong);
    EXPECT_EQ(saturatingCast<int>(c.v), c.asInt);
  }
  EXPECT_EQ(saturatingCast<uint8_t>(-1.0), 0);
  EXPECT_EQ(saturatingCast<uint8_t>(300.0), 255);
}

// Stepping a per-frame share at 30, 60 or 120 fps covers the same ground per second, and a 60 fps
// frame takes the tuned share itself.
TEST(MathScalar, PerFrameShareIsTheSamePerSecondAtAnyRate) {
  EXPECT_FLOAT_EQ(perFrameShare(0.1f, 1.f / 60), 0.1f);
  EXPECT_EQ(perFrameShare(1.5f, 1.f / 120), 1.f);
  EXPECT_EQ(perFrameShare(0.1f, 0), 0.f);
  EXPECT_EQ(perFrameShare(0.1f, std::nanf("")), 0.f);
  for (int fps : {30, 60, 120, 144}) {
    float left = 1;
    for (int i = 0; i < fps; ++i) left *= 1 - perFrameShare(0.1f, 1.f / fps);
    EXPECT_NEAR(left, std::pow(0.9f, 60.f), 1e-4f) << fps;
  }
}

// A restarted cooldown keeps what it ran over, but never more than one frame: the rate holds at
// any frame rate and a long idle spell banks no extra shots.
TEST(MathScalar, CooldownCarryKeepsAtMostOneFrameOfOvershoot) {
  struct Case {
    float elapsed, period, dt, kept;
  };
  const Case cases[] = {
      {0.16f, 0.14f, 1.f / 30, 0.02f},   // ran over by less than a frame
      {5.f, 0.14f, 1.f / 30, 1.f / 30},  // idle for seconds: one frame at most
      {0.14f, 0.14f, 1.f / 60, 0.f},     // exactly on time
      {0.2f, -1.f, 1.f / 60, 1.f / 60},  // no period: as if zero
      {0.2f, 0.1f, -1.f, 0.f},           // no time passed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.elapsed);
    EXPECT_NEAR(cooldownCarry(c.elapsed, c.period, c.dt), c.kept, 1e-6f);
  }
}

TEST(MathScalar, Approximately) {
  EXPECT_TRUE(approximately(1.f, 1.f + 1e-7f));
  EXPECT_TRUE(approximately(0.f, 1e-7f));
  EXPECT_TRUE(approximately(0.1f + 0.2f, 0.3f));
  EXPECT_TRUE(approximately(1e6f, 1e6f + 0.5f));  // relative part
  EXPECT_FALSE(approximately(1e6f, 1e6f + 2.f));
  EXPECT_FALSE(approximately(0.f, 1e-4f));
  EXPECT_FALSE(approximately(1.f, 1.001f));
  EXPECT_FALSE(approximately(-1.f, 1.f));
}

TEST(MathScalar, MoveTowardsStopsExactlyAtTarget) {
  EXPECT_FLOAT_EQ(moveTowards(0, 10, 3), 3.f);
  EXPECT_FLOAT_EQ(moveTowards(10, 0, 3), 7.f);
  EXPECT_EQ(moveTowards(0.f, 10.f, 20.f), 10.f);
  EXPECT_EQ(moveTowards(9.5f, 10.f, 0.5f), 10.f);
  EXPECT_EQ(moveTowards(4.f, 10.f, -1.f), 4.f);  // never moves away

  EXPECT_TRUE(rwtest::isNear(moveTowards(Vec3(0), Vec3(3, 4, 0), 1.f), Vec3(0.6f, 0.8f, 0), kNear));
  EXPECT_EQ(moveTowards(Vec3(0), Vec3(3, 4, 0), 5.f), Vec3(3, 4, 0));
  EXPECT_EQ(moveTowards(Vec3(0), Vec3(3, 4, 0), 50.f), Vec3(3, 4, 0));
  EXPECT_EQ(moveTowards(Vec3(1), Vec3(1), 0.f), Vec3(1));
  EXPECT_EQ(moveTowards(Vec3(1), Vec3(3, 4, 0), -2.f), Vec3(1));
}

// ---- Vectors ----

TEST(MathVector, LengthsAndProjections) {
  EXPECT_TRUE(rwtest::isNear(clampLength(Vec3(3, 4, 0), 2.5f), Vec3(1.5f, 2, 0), kNear));
  EXPECT_EQ(clampLength(Vec3(3, 4, 0), 10.f), Vec3(3, 4, 0));
  EXPECT_EQ(clampLength(Vec3(3, 4, 0), 0.f), Vec3(0));
  EXPECT_EQ(clampLength(Vec3(0), 1.f), Vec3(0));

  EXPECT_TRUE(rwtest::isNear(normalizeSafe(Vec3(0, 3, 4)), Vec3(0, 0.6f, 0.8f), kNear));
  EXPECT_EQ(normalizeSafe(Vec3(0)), Vec3(0));
  EXPECT_EQ(normalizeSafe(Vec3(1e-7f, 0, 0)), Vec3(0));

  // Normals need not be unit.
  EXPECT_TRUE(rwtest::isNear(project(Vec3(1, 2, 3), Vec3(0, 2, 0)), Vec3(0, 2, 0), kNear));
  EXPECT_TRUE(rwtest::isNear(project(Vec3(1, 1, 0), Vec3(3, 3, 3)), Vec3(2.f / 3), kNear));
  EXPECT_TRUE(rwtest::isNear(projectOnPlane(Vec3(1, 2, 3), Vec3(0, 2, 0)), Vec3(1, 0, 3), kNear));
  EXPECT_EQ(project(Vec3(1, 2, 3), Vec3(0)), Vec3(0));
  EXPECT_EQ(projectOnPlane(Vec3(1, 2, 3), Vec3(0)), Vec3(1, 2, 3));
}

TEST(MathVector, AngleBetweenDirections) {
  EXPECT_NEAR(angle(kZ, kX), 90.f, 1e-4f);
  EXPECT_NEAR(angle(kZ, -kZ), 180.f, 1e-4f);
  EXPECT_NEAR(angle(kZ, Vec3(0, 0, 5)), 0.f, 1e-4f);
  EXPECT_NEAR(angle(Vec3(2, 2, 0), kX), 45.f, 1e-4f);
  EXPECT_EQ(angle(Vec3(0), kX), 0.f);
  EXPECT_EQ(angle(kX, Vec3(1e-8f, 0, 0)), 0.f);
  // 1e-4 rad; a dot-product acos rounds this to 0 in float.
  EXPECT_NEAR(angle(kX, Vec3(1, 1e-4f, 0)), 0.0057295780f, 1e-6f);

  EXPECT_NEAR(signedAngle(kZ, kX, kY), 90.f, 1e-4f);  // +90 about Y turns +Z to +X
  EXPECT_NEAR(signedAngle(kX, kZ, kY), -90.f, 1e-4f);
  EXPECT_NEAR(signedAngle(kX, kZ, Vec3(0, -3, 0)), 90.f, 1e-4f);
  EXPECT_NEAR(signedAngle(kX, kY, kZ), 90.f, 1e-4f);  // Rz(90) * +X = +Y
}

TEST(MathVector, RotateTowardsTurnsAndScales) {
  // 45 degrees of a 90 degree turn, length 1 -> 1.5.
  const float h = 1.5f * std::sqrt(0.5f);
  EXPECT_TRUE(
      rwtest::isNear(rotateTowards(kZ, Vec3(2, 0, 0), kPi / 4, 0.5f), Vec3(h, 0, h), kNear));
  EXPECT_EQ(rotateTowards(kZ, Vec3(2, 0, 0), kPi, 10.f), Vec3(2, 0, 0));
  EXPECT_TRUE(rwtest::isNear(rotateTowards(kZ, Vec3(2, 0, 0), 0.f, 0.f), kZ, kNear));
  // Opposite: turns about +Y, the way fromToRotation does (Ry(90) * +Z = +X).
  EXPECT_TRUE(rwtest::isNear(rotateTowards(kZ, -kZ, kPi / 2, 0.f), kX, kNear));
  // A zero vector has no direction and moves as a point.
  EXPECT_TRUE(rwtest::isNear(rotateTowards(Vec3(0), Vec3(3, 0, 0), 0.1f, 1.f), kX, kNear));

  // Stepping never passes the target, in angle or length, and arrives exactly (this target's
  // direction times its length does not round back to it).
  Vec3 v(0, 0, 4);
  const Vec3 target(0.245481491f, 1.85219526f, -1.86726475f);
  float lastAngle = angle(v, target);
  for (int i = 0; i < 40; ++i) {
    v = rotateTowards(v, target, 0.1f, 0.2f);
    const float a = angle(v, target);
    EXPECT_LE(a, lastAngle + 1e-4f);
    EXPECT_GE(glm::length(v), glm::length(target) - 1e-5f);
    lastAngle = a;
  }
  EXPECT_EQ(v, target);
}

// ---- Angles ----

TEST(MathAngle, RepeatWrapsIntoHalfOpenRange) {
  EXPECT_FLOAT_EQ(repeat(370, 360), 10.f);
  EXPECT_FLOAT_EQ(repeat(-10, 360), 350.f);
  EXPECT_FLOAT_EQ(repeat(720, 360), 0.f);
  EXPECT_FLOAT_EQ(repeat(2.5f, 1), 0.5f);
  const float tiny = repeat(-1e-7f, 360);  // rounds to 360 unless guarded
  EXPECT_GE(tiny, 0.f);
  EXPECT_LT(tiny, 360.f);
  EXPECT_EQ(repeat(5, 0), 0.f);
}

TEST(MathAngle, DeltaAngleIsShortestSignedTurn) {
  struct Case {
    float a, b, expected;
  };
  const Case cases[] = {
      {10, 350, -20}, {350, 10, 20},    {0, 180, 180},  {180, 0, 180},
      {0, -180, 180}, {0, 540, 180},    {1080, 5, 5},   {-720.5f, 0, 0.5f},
      {90, -90, 180}, {-170, 170, -20}, {0, 181, -179}, {30, 30 + 360 * 3, 0},
  };
  for (const Case& c : cases) {
    const float d = deltaAngle(c.a, c.b);
    EXPECT_NEAR(d, c.expected, 1e-3f) << c.a << " -> " << c.b;
    EXPECT_GT(d, -180.f);
    EXPECT_LE(d, 180.f);
  }
}

TEST(MathAngle, LerpAndMoveTowardsAngleCrossZero) {
  EXPECT_FLOAT_EQ(lerpAngle(350, 10, 0.5f), 360.f);
  EXPECT_FLOAT_EQ(lerpAngle(10, 350, 0.5f), 0.f);
  EXPECT_FLOAT_EQ(lerpAngle(350, 10, 2.f), 370.f);
  EXPECT_FLOAT_EQ(lerpAngle(350, 10, -2.f), 350.f);

  EXPECT_FLOAT_EQ(moveTowardsAngle(350, 10, 5), 355.f);
  EXPECT_FLOAT_EQ(moveTowardsAngle(10, 350, 5), 5.f);
  EXPECT_EQ(moveTowardsAngle(350.f, 10.f, 30.f), 10.f);
  EXPECT_EQ(moveTowardsAngle(350.f, 10.f, -30.f), 350.f);
}

// ---- Smoothing ----

TEST(MathSmoothDamp, ApproachesWithoutOvershoot) {
  for (float target : {10.f, -10.f}) {
    float x = 0, v = 0;
    for (int i = 0; i < 180; ++i) {  // 3 s at 60 fps, ten smooth times
      const float prev = x;
      x = smoothDamp(x, target, v, 0.3f, 1.f / 60);
      EXPECT_GE((x - prev) * target, 0.f);         // only ever towards the target
      EXPECT_LE(std::fabs(x), std::fabs(target));  // never past it
    }
    EXPECT_NEAR(x, target, 1e-2f);
  }
}

TEST(MathSmoothDamp, SnapsInsteadOfOvershooting) {
  // A fast approach would land at ~5.3 (worked from the formula); it stops at the target.
  float v = 100;
  EXPECT_EQ(smoothDamp(0.f, 1.f, v, 0.3f, 0.1f), 1.f);
  EXPECT_EQ(v, 0.f);
  v = -100;
  EXPECT_EQ(smoothDamp(0.f, -1.f, v, 0.3f, 0.1f), -1.f);
  EXPECT_EQ(v, 0.f);
  // A long step with a tiny smooth time.
  v = 0;
  const float x = smoothDamp(0.f, 1.f, v, 1e-3f, 1.f);
  EXPECT_GE(x, 0.f);
  EXPECT_LE(x, 1.f);

  Vec3 vel(0, 0, 100);
  EXPECT_EQ(smoothDamp(Vec3(0), Vec3(0, 0, 1), vel, 0.3f, 0.1f), Vec3(0, 0, 1));
  EXPECT_EQ(vel, Vec3(0));
}

TEST(MathSmoothDamp, Vec3ArrivesAlongItsApproach) {
  const Vec3 target(10, 0, -5);
  Vec3 p(0), v(0);
  float lastDist = glm::length(target);
  for (int i = 0; i < 300; ++i) {
    p = smoothDamp(p, target, v, 0.5f, 0.02f);
    const float d = glm::length(target - p);
    EXPECT_LE(d, lastDist + 1e-5f);
    EXPECT_GE(glm::dot(target - p, target), 0.f);
    lastDist = d;
  }
  EXPECT_LT(lastDist, 1e-2f);
}

TEST(MathSmoothDamp, MaxSpeedCapsTheChase) {
  float x = 0, v = 0;
  for (int i = 0; i < 500; ++i) {  // 10 s
    x = smoothDamp(x, 100.f, v, 1.f, 0.02f, 5.f);
    EXPECT_LE(v, 5.f * 1.01f);
  }
  EXPECT_GT(x, 30.f);
  EXPECT_LE(x, 50.f);
}

TEST(MathSmoothDamp, ZeroOrNegativeStepChangesNothing) {
  float v = 3;
  EXPECT_EQ(smoothDamp(2.f, 2.f, v, 0.3f, 0.f), 2.f);
  EXPECT_EQ(v, 3.f);
  Vec3 vel(1, 2, 3);
  EXPECT_EQ(smoothDamp(Vec3(1), Vec3(5), vel, 0.3f, 0.f), Vec3(1));
  EXPECT_EQ(vel, Vec3(1, 2, 3));
  // A negative step (a clock stepping back) must not run the spring backwards.
  v = 0;
  EXPECT_EQ(smoothDamp(0.f, 10.f, v, 0.3f, -0.1f), 0.f);
  EXPECT_EQ(v, 0.f);
}

// ---- Euler angles ----

TEST(MathEuler, SingleAndCombinedAxes) {
  struct Case {
    Vec3 euler, in, out;
  };
  const float r = std::sqrt(0.5f);
  const Case cases[] = {
      {{0, 90, 0}, kZ, kX},  // yaw right
      {{0, 90, 0}, kX, -kZ},
      {{90, 0, 0}, kZ, -kY},  // pitch down: Rx(90) * +Z = (0, -1, 0)
      {{90, 0, 0}, kY, kZ},
      {{0, 0, 90}, kX, kY},  // Rz(90) * +X = +Y
      {{30, 0, 0}, kZ, {0, -0.5f, 0.8660254f}},
      {{0, -90, 0}, kZ, -kX},
      // Order matters in each of these; the reverse order's answer is in the comment.
      {{90, 0, 90}, kX, kZ},          // Rx(Rz(+X)) = Rx(+Y) = +Z; Z after X gives +Y
      {{90, 90, 0}, kZ, -kY},         // Ry(Rx(+Z)) = Ry(-Y) = -Y; X after Y gives +X
      {{0, 90, 90}, kX, kY},          // Ry(Rz(+X)) = Ry(+Y) = +Y; Z after Y gives -Z
      {{0, 90, 45}, kX, {0, r, -r}},  // Ry(90) * (r, r, 0)
      {{90, 90, 90}, kY, kZ},         // Rz: -X, Rx: -X, Ry: +Z
  };
  for (const Case& c : cases) {
    const Quat q = fromEuler(c.euler);
    EXPECT_TRUE(isUnit(q));
    EXPECT_TRUE(rwtest::isNear(q * c.in, c.out, kNear))
        << "euler " << str(c.euler) << " on " << str(c.in);
  }
}

TEST(MathEuler, MatchesMatrixProductYXZ) {
  // Ry * Rx * Rz written out from the matrices at the top, for an asymmetric triple.
  const Vec3 e(30, 45, 60);
  const float cx = std::cos(glm::radians(e.x)), sx = std::sin(glm::radians(e.x));
  const float cy = std::cos(glm::radians(e.y)), sy = std::sin(glm::radians(e.y));
  const float cz = std::cos(glm::radians(e.z)), sz = std::sin(glm::radians(e.z));
  // glm matrices are built column by column.
  const glm::mat3 rx(Vec3(1, 0, 0), Vec3(0, cx, sx), Vec3(0, -sx, cx));
  const glm::mat3 ry(Vec3(cy, 0, -sy), Vec3(0, 1, 0), Vec3(sy, 0, cy));
  const glm::mat3 rz(Vec3(cz, sz, 0), Vec3(-sz, cz, 0), Vec3(0, 0, 1));
  const glm::mat3 m = ry * rx * rz;
  const Quat q = fromEuler(e);
  for (const Vec3& axis : {kX, kY, kZ}) EXPECT_TRUE(rwtest::isNear(q * axis, m * axis, kNear));
  EXPECT_TRUE(
      rwtest::isNear(q, angleAxis(e.y, kY) * angleAxis(e.x, kX) * angleAxis(e.z, kZ), kNear));
}

TEST(MathEuler, ToEulerRoundTrips) {
  struct Case {
    Vec3 in, expected;
    float eps;
  };
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 0}, 1e-3f},
      {{30, 45, 60}, {30, 45, 60}, 1e-3f},
      {{-45, 200, -30}, {315, 200, 330}, 1e-3f},
      {{10, -170, 179}, {10, 190, 179}, 1e-3f},
      {{0, 359.5f, 0}, {0, 359.5f, 0}, 1e-3f},
      {{45, 0, 180}, {45, 0, 180}, 1e-3f},
      {{-60, 90, 90}, {300, 90, 90}, 1e-3f},
      {{89, 10, 20}, {89, 10, 20}, 1e-2f},
      {{-89.9f, 300, 5}, {270.1f, 300, 5}, 5e-2f},
      {{0, 720 + 15, -360 - 15}, {0, 15, 345}, 1e-3f},
  };
  for (const Case& c : cases) {
    const Vec3 out = toEuler(fromEuler(c.in));
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(out[i], 0.f);
      EXPECT_LT(out[i], 360.f);
      EXPECT_NEAR(deltaAngle(out[i], c.expected[i]), 0.f, c.eps)
          << "axis " << i << " of " << str(c.in) << " gave " << str(out);
    }
  }
}

TEST(MathEuler, GimbalLockPutsTheTurnInYaw) {
  // At pitch +90, Ry(y) Rx(90) Rz(z) == Ry(y - z) Rx(90); at -90 it is Ry(y + z) Rx(-90).
  struct Case {
    Vec3 in, expected;
  };
  const Case cases[] = {
      {{90, 30, 20}, {90, 10, 0}},
      {{-90, 30, 20}, {270, 50, 0}},
      {{90, 0, 0}, {90, 0, 0}},
      {{-90, 0, 45}, {270, 45, 0}},
  };
  for (const Case& c : cases) {
    const Quat q = fromEuler(c.in);
    const Vec3 out = toEuler(q);
    for (int i = 0; i < 3; ++i) {
      EXPECT_TRUE(std::isfinite(out[i]));
      EXPECT_NEAR(deltaAngle(out[i], c.expected[i]), 0.f, 1e-2f) << str(c.in) << " " << str(out);
    }
    EXPECT_TRUE(rwtest::isNear(fromEuler(out), q, 1e-4f));
  }
}

// ---- Rotations ----

TEST(MathRotation, AngleAxisAndLocalAxes) {
  EXPECT_TRUE(rwtest::isNear(angleAxis(90, Vec3(0, 2, 0)) * kZ, kX, kNear));
  EXPECT_TRUE(rwtest::isNear(angleAxis(-90, kX) * kZ, kY, kNear));
  EXPECT_TRUE(rwtest::isNear(angleAxis(45, Vec3(0)), kIdentity, kNear));
  EXPECT_TRUE(isUnit(angleAxis(45, Vec3(0))));

  const Quat yaw = fromEuler({0, 90, 0});
  EXPECT_TRUE(rwtest::isNear(forward(yaw), kX, kNear));
  EXPECT_TRUE(rwtest::isNear(right(yaw), -kZ, kNear));
  EXPECT_TRUE(rwtest::isNear(up(yaw), kY, kNear));
  const Quat roll = fromEuler({0, 0, 90});
  EXPECT_TRUE(rwtest::isNear(right(roll), kY, kNear));
  EXPECT_TRUE(rwtest::isNear(up(roll), -kX, kNear));
  EXPECT_TRUE(rwtest::isNear(forward(roll), kZ, kNear));
}

TEST(MathRotation, LookRotation) {
  const float r = std::sqrt(0.5f);
  EXPECT_TRUE(rwtest::isNear(lookRotation(kZ), kIdentity, kNear));
  EXPECT_TRUE(rwtest::isNear(lookRotation(Vec3(0, 0, 5)), kIdentity, kNear));
  EXPECT_TRUE(rwtest::isNear(lookRotation(kX), fromEuler({0, 90, 0}), kNear));
  EXPECT_TRUE(rwtest::isNear(lookRotation(-kZ), fromEuler({0, 180, 0}), kNear));
  EXPECT_TRUE(
      rwtest::isNear(lookRotation(Vec3(0, -1, 1)), fromEuler({45, 0, 0}), kNear));  // down 45
  // Up is only a hint: it is squared against forward.
  EXPECT_TRUE(rwtest::isNear(lookRotation(kZ, Vec3(0, 1, 1)), kIdentity, kNear));
  // Up leaning right at 45 degrees: Rz(-45) * +Y = (r, r, 0).
  const Quat rolled = lookRotation(kZ, Vec3(1, 1, 0));
  EXPECT_TRUE(rwtest::isNear(up(rolled), Vec3(r, r, 0), kNear));
  EXPECT_TRUE(rwtest::isNear(rolled, fromEuler({0, 0, -45}), kNear));
  // A general case keeps forward exact and up perpendicular, on up's side.
  const Vec3 f = glm::normalize(Vec3(1, 2, 3));
  const Quat g = lookRotation(Vec3(1, 2, 3), Vec3(0, 1, 0));
  EXPECT_TRUE(rwtest::isNear(forward(g), f, kNear));
  EXPECT_NEAR(glm::dot(up(g), f), 0.f, 1e-5f);
  EXPECT_GT(up(g).y, 0.f);
  EXPECT_NEAR(right(g).y, 0.f, 1e-5f);  // no roll against world up
}

TEST(MathRotation, LookRotationDegenerateInput) {
  EXPECT_TRUE(rwtest::isNear(lookRotation(Vec3(0)), kIdentity, kNear));
  EXPECT_TRUE(rwtest::isNear(lookRotation(Vec3(0), Vec3(0)), kIdentity, kNear));
  // Forward parallel to up: pitch straight up/down from level, Rx(-90) * +Y = -Z.
  const Quat skyward = lookRotation(kY);
  EXPECT_TRUE(rwtest::isNear(forward(skyward), kY, kNear));
  EXPECT_TRUE(rwtest::isNear(up(skyward), -kZ, kNear));
  const Quat ground = lookRotation(Vec3(0, -3, 0), kY);
  EXPECT_TRUE(rwtest::isNear(forward(ground), -kY, kNear));
  EXPECT_TRUE(rwtest::isNear(up(ground), kZ, kNear));
  // Zero up: any sane answer that looks along forward.
  EXPECT_TRUE(rwtest::isNear(forward(lookRotation(kX, Vec3(0))), kX, kNear));
}

TEST(MathRotation, FromToRotation) {
  struct Case {
    Vec3 from, to;
  };
  const Case cases[] = {
      {kX, kY},
      {kZ, kZ},
      {Vec3(1, 2, 3), Vec3(-2, 0.5f, 1)},
      {Vec3(0, 0, 3), Vec3(0.001f, 0, -1)},  // nearly opposite
      {Vec3(0, 0, 1), Vec3(0, 1e-3f, -1)},
      {Vec3(1, 1, 0), Vec3(-1, -1, 1e-5f)},
      {Vec3(0.3f, -0.2f, 0.9f), Vec3(-0.3f, 0.2f, -0.9f)},  // exactly opposite
  };
  for (const Case& c : cases) {
    const Quat q = fromToRotation(c.from, c.to);
    EXPECT_TRUE(isUnit(q));
    EXPECT_TRUE(rwtest::isNear(q * glm::normalize(c.from), glm::normalize(c.to), 2e-5f))
        << str(c.from) << " -> " << str(c.to);
    // The smallest such rotation turns by exactly the angle between them.
    EXPECT_NEAR(angle(kIdentity, q), angle(c.from, c.to), 1e-2f);
  }
}

TEST(MathRotation, FromToOppositeTurnsAboutUp) {
  // +Z to -Z is an about-face: 180 about +Y, so +X goes to -X and up stays up.
  const Quat about = fromToRotation(kZ, -kZ);
  EXPECT_TRUE(rwtest::isNear(about * kX, -kX, kNear));
  EXPECT_TRUE(rwtest::isNear(about * kY, kY, kNear));
  // Vertical vectors turn about +X instead.
  const Quat flip = fromToRotation(kY, -kY);
  EXPECT_TRUE(rwtest::isNear(flip * kY, -kY, kNear));
  EXPECT_TRUE(rwtest::isNear(flip * kX, kX, kNear));
  EXPECT_TRUE(rwtest::isNear(fromToRotation(Vec3(0), kX), kIdentity, kNear));
}

TEST(MathRotation, InterpolationsClampAndTakeTheShortArc) {
  using Interp = Quat (*)(const Quat&, const Quat&, float);
  const Quat a = kIdentity, b = angleAxis(90, kY);
  for (Interp f : {Interp(&slerp), Interp(&nlerp)}) {
    EXPECT_TRUE(rwtest::isNear(f(a, b, 0.5f), angleAxis(45, kY), kNear));
    EXPECT_TRUE(rwtest::isNear(f(a, b, -1.f), a, kNear));
    EXPECT_TRUE(rwtest::isNear(f(a, b, 2.f), b, kNear));
    EXPECT_TRUE(rwtest::isNear(f(a, b, 1.f), b, kNear));
    // -b is the same rotation from the other hemisphere; still the 45 degree midpoint.
    EXPECT_TRUE(rwtest::isNear(f(a, -b, 0.5f), angleAxis(45, kY), kNear));
    // 270 about +Y is -90: the short way is the other side.
    EXPECT_TRUE(rwtest::isNear(f(a, angleAxis(270, kY), 0.5f), angleAxis(-45, kY), kNear));
    EXPECT_TRUE(rwtest::isNear(f(b, b, 0.3f), b, kNear));
    EXPECT_TRUE(isUnit(f(a, b, 0.37f)));
  }
  // Slerp turns at constant speed; nlerp does not (about 27.8 of 120 degrees at t = 0.25).
  const Quat wide = angleAxis(120, kX);
  EXPECT_TRUE(rwtest::isNear(slerp(a, wide, 0.25f), angleAxis(30, kX), kNear));
  EXPECT_GT(std::fabs(angle(nlerp(a, wide, 0.25f), angleAxis(30, kX))), 1.f);
  EXPECT_TRUE(rwtest::isNear(lerp(a, wide, 0.25f), nlerp(a, wide, 0.25f), kNear));
}

TEST(MathRotation, AngleBetweenRotations) {
  EXPECT_NEAR(angle(kIdentity, angleAxis(90, kX)), 90.f, 1e-3f);
  EXPECT_NEAR(angle(kIdentity, angleAxis(270, kX)), 90.f, 1e-3f);
  EXPECT_NEAR(angle(angleAxis(30, kY), angleAxis(-50, kY)), 80.f, 1e-3f);
  EXPECT_NEAR(angle(angleAxis(30, kY), -angleAxis(30, kY)), 0.f, 1e-3f);
  EXPECT_NEAR(angle(kIdentity, angleAxis(180, kZ)), 180.f, 1e-3f);
  // Small angles stay precise (acos of the dot product would be off by ~15% here).
  EXPECT_NEAR(angle(kIdentity, angleAxis(0.01f, kY)), 0.01f, 1e-4f);
}

TEST(MathRotation, RotateTowardsNeverOvershoots) {
  const Quat to = angleAxis(90, kY);
  EXPECT_TRUE(rwtest::isNear(rotateTowards(kIdentity, to, 30), angleAxis(30, kY), kNear));
  EXPECT_EQ(rotateTowards(kIdentity, to, 100), to);
  EXPECT_TRUE(rwtest::isNear(rotateTowards(kIdentity, to, -10), kIdentity, kNear));
  EXPECT_TRUE(rwtest::isNear(rotateTowards(kIdentity, to, 0), kIdentity, kNear));

  Quat q = fromEuler({10, 20, 30});
  const Quat target = fromEuler({-40, 200, 5});
  float last = angle(q, target);
  for (int i = 0; i < 20; ++i) {
    q = rotateTowards(q, target, 25);
    const float a = angle(q, target);
    EXPECT_LE(a, last);
    if (last > 25) {
      EXPECT_NEAR(last - a, 25.f, 1e-2f);
    }
    last = a;
  }
  EXPECT_EQ(q, target);
}

}  // namespace
}  // namespace rw::math
