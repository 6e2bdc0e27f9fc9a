#pragma once
// Plain results of the physics module: contact reports and query hits. Pointers in them are
// raw and valid for the call that hands them out (objects are removed only at the end of a
// frame, so they also stay valid until then); keep Weak handles to hold on longer.
#include <vector>

#include "engine/math/Types.h"

namespace rw {

class Collider;
class Rigidbody;
class Object;

// How addForce and addTorque read their argument (world units, per body).
//   Force           N (or N*m): applied over the next fixed step, scaled by 1/mass.
//   Acceleration    m/s^2 (or deg/s^2): applied over the next step, mass ignored.
//   Impulse         N*s (or N*m*s): an instant change of momentum.
//   VelocityChange  m/s (or deg/s): an instant change of velocity, mass ignored.
enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

// World axis-aligned box.
struct Bounds {
  Vec3 min{0.f}, max{0.f};
  Vec3 center() const { return (min + max) * 0.5f; }
  Vec3 size() const { return max - min; }
  Vec3 extents() const { return (max - min) * 0.5f; }
  bool contains(Vec3 p) const {
    return p.x >= min.x && p.y >= min.y && p.z >= min.z && p.x <= max.x && p.y <= max.y &&
           p.z <= max.z;
  }
  bool intersects(const Bounds& o) const {
    return min.x <= o.max.x && max.x >= o.min.x && min.y <= o.max.y && max.y >= o.min.y &&
           min.z <= o.max.z && max.z >= o.min.z;
  }
};

struct ContactPoint {
  Vec3 point{0.f};       // world, midway between the two surfaces
  Vec3 normal{0.f};      // world unit vector from the other collider towards this one
  float separation = 0;  // metres; negative while penetrating
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
};

// What onCollisionEnter / onCollisionExit receive, seen from the receiving side.
struct Collision {
  Collider* collider = nullptr;      // the other collider
  Object* object = nullptr;          // the other collider's object
  Rigidbody* rigidbody = nullptr;    // the other collider's body, null for a static collider
  Collider* thisCollider = nullptr;  // the receiving side's collider
  // Contact points at the start of contact; empty in exit reports.
  std::vector<ContactPoint> contacts;
  // Velocity of the other body minus this one's, m/s, from before the step that made the contact
  // (exit reports: after the step that ended it). Static colliders count as still.
  Vec3 relativeVelocity{0.f};
  // Total impulse the solver applied along the contact normals in that step, N*s, towards this
  // side.
  Vec3 impulse{0.f};
};

struct RaycastHit {
  Vec3 point{0.f};     // world
  Vec3 normal{0.f};    // world unit surface normal at the point
  float distance = 0;  // metres along the ray (sphere casts: how far the sphere's centre travelled)
  Collider* collider = nullptr;
  Object* object = nullptr;        // the collider's object
  Rigidbody* rigidbody = nullptr;  // the collider's body, null for a static collider
};

}  // namespace rw
