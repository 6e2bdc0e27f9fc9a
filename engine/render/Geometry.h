#pragma once
// Rays, axis-aligned boxes and view frustums in world space (metres). Pure value types.
#include <array>

#include "engine/math/Types.h"

namespace rw {

struct Ray {
  Vec3 origin{0, 0, 0};
  Vec3 direction{0, 0, 1};  // unit length when built by the engine
  Vec3 getPoint(float distance) const { return origin + direction * distance; }
};

struct Aabb {
  Vec3 min{0, 0, 0};
  Vec3 max{0, 0, 0};
  bool valid = false;  // false: empty, holds no point yet

  Vec3 center() const { return (min + max) * 0.5f; }
  Vec3 size() const { return max - min; }
  void encapsulate(Vec3 p);
  void encapsulate(const Aabb& b);
  bool contains(Vec3 p) const;
  // The box around this one after an affine transform (its 8 corners).
  Aabb transformed(const Mat4& m) const;
};

// Six planes facing inwards: a point p is inside plane (n, d) when dot(n, p) + d >= 0.
class Frustum {
 public:
  enum Plane { kLeft, kRight, kBottom, kTop, kNear, kFar };
  // From a view-projection matrix with GL clip space (x, y, z in -1..1).
  static Frustum fromViewProjection(const Mat4& viewProjection);
  bool contains(Vec3 p) const;
  // Conservative: may keep a box that lies just outside near a corner, never drops a visible one.
  bool intersects(const Aabb& box) const;
  const std::array<Vec4, 6>& planes() const { return planes_; }

 private:
  std::array<Vec4, 6> planes_{};
};

}  // namespace rw
