#pragma once
// Private to engine/physics: Bullet's height field with a ray walk that stops at the first hit.
//
// Bullet walks the grid along the whole ray and tests both triangles of every cell it crosses,
// even far past a hit, so a long ray over land costs its length. raycast() walks the same cells
// in the same order and hands the same triangles to Bullet's own triangle test (so every hit
// has the same bits), but skips cells the ray passes wholly above or below, and stops once the
// cells left all lie beyond the nearest hit.
#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

namespace rw::detail {

class TerrainShape : public btHeightfieldTerrainShape {
 public:
  // The samples are row after row along x (as HeightField keeps them); they must outlive the
  // shape. Up is y, quads are not flipped.
  TerrainShape(int samplesX, int samplesZ, const float* heights, float minHeight, float maxHeight);

  // What btCollisionWorld::rayTest reports for this shape on `object` (world-space ray ends),
  // bit for bit: hits go to `result` as Bullet's own concave ray test hands them over.
  void raycast(const btCollisionObject& object, const btVector3& fromWorld,
               const btVector3& toWorld, btCollisionWorld::RayResultCallback& result) const;

 private:
  const float* heights_;
};

// The terrain shape of a collision object, or null (any other shape, terrain in a compound).
const TerrainShape* terrainShapeOf(const btCollisionObject* o);

}  // namespace rw::detail
