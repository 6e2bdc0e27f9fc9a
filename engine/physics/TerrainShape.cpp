#include "engine/physics/TerrainShapeImpl.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/TerrainRay.h"
#include "engine/scene/HeightField.h"

#include <algorithm>
#include <cmath>

namespace rw::detail {

namespace {

// Hands hits over as Bullet's concave ray test does (normal turned to world space, the cell as
// part and triangle index) and keeps the nearest fraction seen, whatever the result keeps.
struct TerrainRayCallback : btTriangleRaycastCallback {
  TerrainRayCallback(const btVector3& from, const btVector3& to,
                     btCollisionWorld::RayResultCallback& r, const btCollisionObject& o)
      : btTriangleRaycastCallback(from, to, r.m_flags), result(r), object(o) {}
  btCollisionWorld::RayResultCallback& result;
  const btCollisionObject& object;
  btScalar nearest = 1;

  btScalar reportHit(const btVector3& hitNormalLocal, btScalar hitFraction, int partId,
                     int triangleIndex) override {
    btCollisionWorld::LocalShapeInfo info;
    info.m_shapePart = partId;
    info.m_triangleIndex = triangleIndex;
    const btVector3 normal = object.getWorldTransform().getBasis() * hitNormalLocal;
    btCollisionWorld::LocalRayResult r(&object, &info, normal, hitFraction);
    nearest = std::min(nearest, hitFraction);
    return result.addSingleResult(r, true);
  }
};

// Cells a ray may still hit once it has a hit: the triangle test accepts points a hair outside
// a triangle, so the walk goes on a little past the hit's cell.
constexpr btScalar kCellsPastHit = 1.5f;
// Height margin of the above/below test, in raw height units, for the same hair.
constexpr btScalar kHeightMargin = 1e-2f;

}  // namespace

TerrainShape::TerrainShape(int samplesX, int samplesZ, const float* heights, float minHeight,
                           float maxHeight)
    : btHeightfieldTerrainShape(samplesX, samplesZ, heights, minHeight, maxHeight, 1, false),
      heights_(heights) {}

void TerrainShape::raycast(const btCollisionObject& object, const btVector3& fromWorld,
                           const btVector3& toWorld,
                           btCollisionWorld::RayResultCallback& result) const {
  // The local ray as btCollisionWorld::rayTestSingle computes it.
  const btTransform toLocal = object.getWorldTransform().inverse();
  const btVector3 from = toLocal * fromWorld, to = toLocal * toWorld;
  TerrainRayCallback cb(from, to, result, object);
  cb.m_hitFraction = result.m_closestHitFraction;

  // Grid space: one unit per cell on x and z, raw heights on y.
  btVector3 begin = from / m_localScaling, end = to / m_localScaling;
  begin += m_localOrigin;
  end += m_localOrigin;
  const int cellsX = m_heightStickWidth - 1, cellsZ = m_heightStickLength - 1;

  // The cell's two triangles, as Bullet makes them, unless the ray's height over the cell
  // (between yIn and yOut) clears its four samples.
  auto cell = [&](int x, int z, btScalar yIn, btScalar yOut) {
    if (x < 0 || z < 0 || x >= cellsX || z >= cellsZ) return;
    const float* row = heights_ + z * m_heightStickWidth + x;
    const float h00 = row[0], h10 = row[1], h01 = row[m_heightStickWidth],
                h11 = row[m_heightStickWidth + 1];
    const btScalar lo = std::min(std::min(h00, h10), std::min(h01, h11)) - kHeightMargin;
    const btScalar hi = std::max(std::max(h00, h10), std::max(h01, h11)) + kHeightMargin;
    if (std::min(yIn, yOut) > hi || std::max(yIn, yOut) < lo) return;
    btVector3 v[3];
    getVertex(x, z, v[0]);
    getVertex(x, z + 1, v[1]);
    getVertex(x + 1, z, v[2]);
    cb.processTriangle(v, x, z);
    getVertex(x + 1, z, v[0]);
    getVertex(x, z + 1, v[1]);
    getVertex(x + 1, z + 1, v[2]);
    cb.processTriangle(v, x, z);
  };

  const int beginX = static_cast<int>(std::floor(begin.x())),
            beginZ = static_cast<int>(std::floor(begin.z()));
  if (beginX == static_cast<int>(std::floor(end.x())) &&
      beginZ == static_cast<int>(std::floor(end.z()))) {
    cell(beginX, beginZ, begin.y(), end.y());
    return;
  }

  // Bullet's grid walk (cells in the order the ray's flat projection crosses them).
  if (begin.distance(end) < 0.0001f) return;
  btScalar dirX = end.x() - begin.x(), dirZ = end.z() - begin.z();
  const btScalar flat = btSqrt(dirX * dirX + dirZ * dirZ);
  const bool vertical = flat < 0.0001f;
  if (vertical) {
    dirX = dirZ = 0;
  } else {
    dirX /= flat;
    dirZ /= flat;
  }
  const int stepX = dirX > 0 ? 1 : dirX < 0 ? -1 : 0;
  const int stepZ = dirZ > 0 ? 1 : dirZ < 0 ? -1 : 0;
  const float infinite = 9999999;
  const btScalar deltaX = stepX != 0 ? 1.f / btFabs(dirX) : infinite;
  const btScalar deltaZ = stepZ != 0 ? 1.f / btFabs(dirZ) : infinite;
  btScalar crossX = stepX == 0   ? infinite
                    : stepX == 1 ? (std::ceil(begin.x()) - begin.x()) * deltaX
                                 : (begin.x() - std::floor(begin.x())) * deltaX;
  btScalar crossZ = stepZ == 0   ? infinite
                    : stepZ == 1 ? (std::ceil(begin.z()) - begin.z()) * deltaZ
                                 : (begin.z() - std::floor(begin.z())) * deltaZ;
  int x = beginX, z = beginZ;
  if (crossX == 0.0f) {
    crossX += deltaX;
    if (stepX == -1) x -= 1;
  }
  if (crossZ == 0.0f) {
    crossZ += deltaZ;
    if (stepZ == -1) z -= 1;
  }
  // Height along the ray at a flat distance, for the above/below test.
  const btScalar rise = vertical ? 0 : (end.y() - begin.y()) / flat;
  auto heightAt = [&](btScalar t) { return begin.y() + rise * t; };
  btScalar param = 0;
  for (;;) {
    const int cx = x, cz = z;
    const btScalar enter = param;
    if (cb.nearest < 1 && enter > cb.nearest * flat + kCellsPastHit) return;
    if (crossX < crossZ) {
      x += stepX;
      param = crossX;
      crossX += deltaX;
    } else {
      z += stepZ;
      param = crossZ;
      crossZ += deltaZ;
    }
    const bool last = param > flat;
    if (last) param = flat;
    // Slightly wider than the cell on both sides, for the triangle test's tolerance.
    if (vertical)
      cell(cx, cz, begin.y(), end.y());
    else
      cell(cx, cz, heightAt(enter - 0.05f), heightAt(param + 0.05f));
    if (last) return;
  }
}

const TerrainShape* terrainShapeOf(const btCollisionObject* o) {
  const btCollisionShape* s = o ? o->getCollisionShape() : nullptr;
  if (!s || s->getShapeType() != TERRAIN_SHAPE_PROXYTYPE) return nullptr;
  return dynamic_cast<const TerrainShape*>(s);
}

}  // namespace rw::detail

namespace rw {

void terrainRayBothWays(const HeightField& field, Vec3 scale, Vec3 position, Quat rotation,
                        Vec3 from, Vec3 to, TerrainRayAnswer& own, TerrainRayAnswer& bullet) {
  using namespace detail;
  TerrainShape shape(field.samplesX(), field.samplesZ(), field.heights().data(), field.minHeight(),
                     field.maxHeight());
  shape.setLocalScaling(bt(scale));
  btCollisionObject object;
  object.setCollisionShape(&shape);
  object.setWorldTransform(btTransform(bt(rotation), bt(position)));
  struct Nearest : btCollisionWorld::RayResultCallback {
    TerrainRayAnswer* answer;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool) override {
      if (r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
      m_closestHitFraction = r.m_hitFraction;
      *answer = {true, r.m_hitFraction, rw3(r.m_hitNormalLocal), r.m_localShapeInfo->m_shapePart,
                 r.m_localShapeInfo->m_triangleIndex};
      return r.m_hitFraction;
    }
  };
  own = bullet = {};
  Nearest a, b;
  a.answer = &own;
  b.answer = &bullet;
  a.m_flags = b.m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
  shape.raycast(object, bt(from), bt(to), a);
  btTransform rayFrom, rayTo;
  rayFrom.setIdentity();
  rayTo.setIdentity();
  rayFrom.setOrigin(bt(from));
  rayTo.setOrigin(bt(to));
  btCollisionWorld::rayTestSingle(rayFrom, rayTo, &object, &shape, object.getWorldTransform(), b);
}

}  // namespace rw
