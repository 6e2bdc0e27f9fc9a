#include "engine/render/Geometry.h"

#include <cmath>

namespace rw {

void Aabb::encapsulate(Vec3 p) {
  if (!valid) {
    min = max = p;
    valid = true;
    return;
  }
  min = glm::min(min, p);
  max = glm::max(max, p);
}

void Aabb::encapsulate(const Aabb& b) {
  if (!b.valid) return;
  encapsulate(b.min);
  encapsulate(b.max);
}

bool Aabb::contains(Vec3 p) const {
  return valid && p.x >= min.x && p.y >= min.y && p.z >= min.z && p.x <= max.x && p.y <= max.y &&
         p.z <= max.z;
}

Aabb Aabb::transformed(const Mat4& m) const {
  Aabb out;
  if (!valid) return out;
  for (int i = 0; i < 8; ++i) {
    Vec3 c((i & 1) ? max.x : min.x, (i & 2) ? max.y : min.y, (i & 4) ? max.z : min.z);
    out.encapsulate(Vec3(m * Vec4(c, 1)));
  }
  return out;
}

Frustum Frustum::fromViewProjection(const Mat4& m) {
  // Gribb and Hartmann: each plane is the sum or difference of the last row and one other.
  auto row = [&](int i) { return Vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
  const Vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
  Frustum f;
  f.planes_ = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
  for (Vec4& p : f.planes_) {
    const float len = glm::length(Vec3(p));
    if (len > 0) p /= len;
  }
  return f;
}

bool Frustum::contains(Vec3 p) const {
  for (const Vec4& pl : planes_)
    if (glm::dot(Vec3(pl), p) + pl.w < 0) return false;
  return true;
}

bool Frustum::intersects(const Aabb& b) const {
  if (!b.valid) return false;
  for (const Vec4& pl : planes_) {
    // The corner furthest along the plane's normal: if even it is outside, the box is.
    const Vec3 p(pl.x >= 0 ? b.max.x : b.min.x, pl.y >= 0 ? b.max.y : b.min.y,
                 pl.z >= 0 ? b.max.z : b.min.z);
    if (glm::dot(Vec3(pl), p) + pl.w < 0) return false;
  }
  return true;
}

}  // namespace rw
