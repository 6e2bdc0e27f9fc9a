// The parts of the colliders that need no physics engine; the rest is in PhysicsWorld.cpp.
#include "engine/physics/Collider.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/scene/Content.h"
#include "engine/scene/HeightField.h"

namespace rw {

void TerrainCollider::setHeightField(std::shared_ptr<const HeightField> field) {
  field_ = std::move(field);
}

std::shared_ptr<const HeightField> TerrainCollider::data() const {
  if (field_) return field_;
  if (heightField != loadedPath_) {
    // Recorded before the load is tried, so a path that throws leaves loaded_ null and is neither
    // read nor logged again until heightField changes.
    loadedPath_ = heightField;
    loaded_.reset();
    if (!heightField.empty()) {
      std::filesystem::path root;
      if (const Content* c = world().findSystem<Content>()) root = c->root();
      try {
        loaded_ = HeightField::load(heightField, root);
      } catch (const std::exception& e) {
        log::error("{}: TerrainCollider: {}", object().path(), e.what());
      }
    }
  }
  return loaded_;
}

float TerrainCollider::sampleHeight(Vec3 worldPoint) const {
  auto field = data();
  if (!field) return transform().position().y;
  // The field's samples start at center in local space, so the offset comes off here and goes back
  // on before the return to world space. The point's own height plays no part: h replaces it.
  const Vec3 local = transform().inverseTransformPoint(worldPoint) - center;
  const float h = field->heightAt(local.x, local.z);
  return transform().transformPoint(Vec3(local.x, h, local.z) + center).y;
}

}  // namespace rw
