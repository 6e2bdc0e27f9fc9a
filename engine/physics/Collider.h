#pragma once
// Collision shapes. A collider belongs to the nearest enabled Rigidbody on its own object or an
// ancestor; with none it is static (it still follows its Transform if code moves it, like a
// kinematic body that never reports contacts with other static colliders). Non-trigger colliders
// of a body form one compound shape; triggers stay separate volumes that follow the body.
//
// Sizes are in the object's local units and scaled by its lossy (world) scale: boxes per axis,
// spheres by the largest axis, capsules by the largest of the two axes across their length for
// the radius and by their own axis for the height. Every field may be changed at run time; the
// physics step picks the change up at its next fixed step (shapes are rebuilt).
//
// The collider uses its object's layer (bit `layer` of every query's mask), re-read each step.
#include <memory>
#include <string>

#include "engine/core/Reflection.h"
#include "engine/physics/Collision.h"

namespace rw {

class HeightField;
class Rigidbody;
namespace detail {
struct ColliderSlot;
}

class Collider : public Component {
  RW_COMPONENT(Collider)
 public:
  enum class Kind { Box, Sphere, Capsule, Terrain };

  // Triggers report onTriggerEnter/Exit instead of colliding; switchable at run time.
  bool isTrigger = false;
  // Offset of the shape from the object's origin, in local units (scaled like the shape).
  Vec3 center{0.f};

  static void describe(TypeBuilder<Collider>& t) {
    t.field("isTrigger", &Collider::isTrigger).field("center", &Collider::center);
  }

  virtual Kind kind() const = 0;
  // The body this collider is part of, or null when static. Follows run-time changes (a body
  // enabled, removed or re-parented) once the next step or query has seen them.
  Rigidbody* attachedRigidbody() const;
  // World box around the shape as the physics world last placed it (the current Transform when
  // the collider is not yet in the world).
  Bounds bounds() const;
  // Nearest point of the shape to `point` (world); the point itself when it is inside. Uses
  // the current Transform. Terrain: the surface point straight below or above.
  Vec3 closestPoint(Vec3 point) const;

  void onEnable() override;
  void onDisable() override;
  ~Collider() override;

 private:
  friend class PhysicsWorld;
  detail::ColliderSlot* slot_ = nullptr;  // set while registered with the physics world
};

class BoxCollider : public Collider {
  RW_COMPONENT(BoxCollider)
 public:
  Vec3 size{1.f, 1.f, 1.f};  // full edge lengths, local units
  static void describe(TypeBuilder<BoxCollider>& t) {
    t.template base<Collider>();
    t.field("size", &BoxCollider::size);
  }
  Kind kind() const override { return Kind::Box; }
};

class SphereCollider : public Collider {
  RW_COMPONENT(SphereCollider)
 public:
  float radius = 0.5f;
  static void describe(TypeBuilder<SphereCollider>& t) {
    t.template base<Collider>();
    t.field("radius", &SphereCollider::radius);
  }
  Kind kind() const override { return Kind::Sphere; }
};

class CapsuleCollider : public Collider {
  RW_COMPONENT(CapsuleCollider)
 public:
  float radius = 0.5f;
  float height = 2.f;  // end to end, caps included; below 2 * radius it is a sphere
  int direction = 1;   // axis along the length: 0 = X, 1 = Y, 2 = Z
  static void describe(TypeBuilder<CapsuleCollider>& t) {
    t.template base<Collider>();
    t.field("radius", &CapsuleCollider::radius)
        .field("height", &CapsuleCollider::height)
        .field("direction", &CapsuleCollider::direction);
  }
  Kind kind() const override { return Kind::Capsule; }
};

// A height field. The object's position is the terrain's corner: sample (0, 0) at local
// (0, 0, 0), the grid along +X and +Z (see HeightField.h). Terrain objects are expected upright
// (turned about Y only). A terrain collider is always static, even under a Rigidbody.
class TerrainCollider : public Collider {
  RW_COMPONENT(TerrainCollider)
 public:
  // Content path of the height field ("terrain/level1"); loaded when the collider is enabled.
  std::string heightField;
  static void describe(TypeBuilder<TerrainCollider>& t) {
    t.template base<Collider>();
    t.field("heightField", &TerrainCollider::heightField);
  }
  Kind kind() const override { return Kind::Terrain; }

  // A field built in code; takes precedence over the path.
  void setHeightField(std::shared_ptr<const HeightField> field);
  // The field in use: the one set in code, else the one loaded from `heightField` (null when
  // the path is empty or failed to load; the failure is logged once).
  std::shared_ptr<const HeightField> data() const;
  // World height of the surface below or above the world point's x and z (edges extend
  // outwards); the object's own y when there is no field.
  float sampleHeight(Vec3 worldPoint) const;

 private:
  std::shared_ptr<const HeightField> field_;
  mutable std::shared_ptr<const HeightField> loaded_;
  mutable std::string loadedPath_;
};

}  // namespace rw
