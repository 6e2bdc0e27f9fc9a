#pragma once
// A simulated body. Its colliders are the non-trigger colliders on its object and on children
// that have no nearer Rigidbody. A dynamic body's pose is written to its object's Transform after
// every fixed step; setting the Transform yourself teleports it (velocity kept). A kinematic body
// follows its Transform (a teleport) or movePosition / moveRotation (a move that pushes others).
//
// Units: metres, seconds, kilograms, world axes. Angular velocity is in DEGREES per second about
// world axes (the engine's "degrees at every API"); torques are N*m.
//
// Drag: each fixed step of dt seconds scales the velocity by 1 / (1 + drag * dt) (angularDrag
// likewise for spin), so drag is roughly "1/seconds": 0 is none, 1 loses about half the speed in
// a second at 50 steps a second.
//
// The centre of mass is the volume-weighted centre of the body's collider shapes (the object's
// origin without colliders); the inertia is summed from the shapes. A body without colliders
// still falls, collides with nothing and is found by no query.
//
// Calls made while the component is disabled or its object inactive do nothing and getters
// return zero.
#include <cstdint>

#include "engine/core/Reflection.h"
#include "engine/physics/Collision.h"

namespace rw {

namespace detail {
struct BodySlot;
}

// Bit flags, combinable; the numbers are what content files give as "constraints".
enum class RigidbodyConstraints : uint32_t {
  None = 0,
  FreezePositionX = 2,
  FreezePositionY = 4,
  FreezePositionZ = 8,
  FreezeRotationX = 16,  // about the world X axis
  FreezeRotationY = 32,
  FreezeRotationZ = 64,
  FreezePosition = 14,
  FreezeRotation = 112,
  FreezeAll = 126,
};
inline RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
inline RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<uint32_t>(a) & static_cast<uint32_t>(b));
}
inline RigidbodyConstraints operator~(RigidbodyConstraints a) {
  return static_cast<RigidbodyConstraints>(~static_cast<uint32_t>(a) & 126u);
}
inline bool any(RigidbodyConstraints a) { return static_cast<uint32_t>(a) != 0; }

// Continuous sweeps stop fast, small bodies (projectiles) tunnelling through thin colliders.
enum class CollisionDetection { Discrete = 0, Continuous = 1 };

class Rigidbody : public Component {
  RW_COMPONENT(Rigidbody)
 public:
  float mass = 1;             // kg, at least 1e-4
  float drag = 0;             // 1/s, see above
  float angularDrag = 0.05f;  // 1/s
  bool useGravity = true;
  bool isKinematic = false;
  RigidbodyConstraints constraints = RigidbodyConstraints::None;
  CollisionDetection collisionDetection = CollisionDetection::Discrete;

  static void describe(TypeBuilder<Rigidbody>& t) {
    t.field("mass", &Rigidbody::mass)
        .field("drag", &Rigidbody::drag)
        .field("angularDrag", &Rigidbody::angularDrag)
        .field("useGravity", &Rigidbody::useGravity)
        .field("isKinematic", &Rigidbody::isKinematic)
        .field("constraints", &Rigidbody::constraints)
        .field("collisionDetection", &Rigidbody::collisionDetection, {"Discrete", "Continuous"})
        .method("sleep", &Rigidbody::sleep)
        .method("wakeUp", &Rigidbody::wakeUp);
  }

  // [SECTION] State (world frame)
  Vec3 velocity() const;  // m/s
  void setVelocity(Vec3 v);
  Vec3 angularVelocity() const;  // deg/s
  void setAngularVelocity(Vec3 degreesPerSecond);
  // Velocity of the body's material at a world point, m/s.
  Vec3 pointVelocity(Vec3 worldPoint) const;
  Vec3 position() const { return transform().position(); }
  Quat rotation() const { return transform().rotation(); }
  void setPosition(Vec3 p) { transform().setPosition(p); }  // teleport
  void setRotation(Quat q) { transform().setRotation(q); }
  Vec3 worldCenterOfMass() const;

  // [SECTION] Forces. Ignored by kinematic bodies. Each wakes the body.
  void addForce(Vec3 force, ForceMode mode = ForceMode::Force);
  void addRelativeForce(Vec3 localForce, ForceMode mode = ForceMode::Force);
  void addTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
  void addRelativeTorque(Vec3 localTorque, ForceMode mode = ForceMode::Force);
  void addForceAtPosition(Vec3 force, Vec3 worldPosition, ForceMode mode = ForceMode::Force);
  // A blast at `position` with reach `radius` metres (0: unlimited, full strength everywhere).
  // The push falls off linearly from `force` at the blast to 0 at `radius`, measured to the
  // nearest point of the body's colliders (its centre of mass without colliders); nothing
  // happens beyond the radius. It acts at the centre of mass (no spin), directed from the blast
  // point moved down by `upwardsModifier` metres, so a positive modifier lifts as it pushes.
  void addExplosionForce(float force, Vec3 position, float radius, float upwardsModifier = 0,
                         ForceMode mode = ForceMode::Force);

  // [SECTION] Sleep. A sleeping body costs nearly nothing and keeps its contacts; it wakes when
  // touched by something moving, pushed, or given a velocity.
  void sleep();
  void wakeUp();
  bool isSleeping() const;

  // [SECTION] Kinematic moves: the body travels to the pose over the next fixed step, pushing
  // dynamic bodies on the way. On a dynamic body these teleport at the next step.
  void movePosition(Vec3 position);
  void moveRotation(Quat rotation);

  void onEnable() override;
  void onDisable() override;
  ~Rigidbody() override;

 private:
  friend class PhysicsWorld;
  detail::BodySlot* slot_ = nullptr;  // set while registered with the physics world
};

}  // namespace rw
