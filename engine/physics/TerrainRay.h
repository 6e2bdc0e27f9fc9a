#pragma once
// A height field's ray test both ways, for tests: the engine's walk (which stops at the first
// hit) and Bullet's own, which must agree bit for bit.
#include "engine/math/Types.h"

namespace rw {

class HeightField;

struct TerrainRayAnswer {
  bool hit = false;
  float fraction = 1;  // along from..to
  Vec3 normal{0.f};    // world space, as Bullet reports it
  int cellX = -1, cellZ = -1;
};

// The field is scaled by `scale` (metres per grid step on x and z, a height factor on y) and
// its shape frame (the field's centre) placed at `position`, turned by `rotation`; the ray's
// ends are in world space.
void terrainRayBothWays(const HeightField& field, Vec3 scale, Vec3 position, Quat rotation,
                        Vec3 from, Vec3 to, TerrainRayAnswer& own, TerrainRayAnswer& bullet);

}  // namespace rw
