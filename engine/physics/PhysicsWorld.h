#pragma once
// The physics of one World, over Bullet (hidden behind this header). Made on first use by
// world.system<PhysicsWorld>() (colliders and bodies do it when enabled).
//
// Each fixed step (World::frame calls fixedStep after the behaviours' onFixedUpdate):
//   1. picks up changes: colliders and bodies enabled or removed, edited fields, layers, moved
//      or re-parented Transforms (static colliders and kinematic bodies follow them);
//   2. advances Bullet by exactly one step of dt;
//   3. writes the awake dynamic bodies' poses to their Transforms;
//   4. reports the contact and trigger pairs that began or ended in this step:
//      onCollisionEnter/Exit(const Collision&) and onTriggerEnter/Exit(Collider& other) go to
//      every enabled component of the collider's object and, when different, of the object that
//      owns its Rigidbody. Each pair is reported once when it starts and once when it ends.
//      Collision pairs need a dynamic body on one side; trigger pairs a body (dynamic or
//      kinematic) on one side. Parts of one body never report against each other.
// At time scale 0 the World runs no fixed steps, so bodies freeze and nothing is reported.
//
// Report order, the same in every run. Each collider has a serial: the order in which it joined
// this world (was enabled with its object active; a collider enabled again joins anew). A pair
// is ordered by its earlier serial, then its later one. After a step come first all exits, then
// all enters, each in pair order. Within one pair the side of the earlier collider hears first,
// then the other side; within a side the components of the collider's object run in their
// order, then those of its body's object. Positions in memory and handle slots play no part.
//
// Changes made by hooks during the reports affect only the reports after them (nothing is
// re-ordered or re-sent):
//   - no report reaches a component that is disabled or destroyed, whose object is inactive, or
//     whose object or an ancestor of it is marked for destruction (World::destroy), nor any
//     component of a side whose collider is in one of those states;
//   - a collider disabled or deactivated by a hook leaves the world at once: the enters of its
//     pairs still to come are dropped for both sides, and pairs already entered end as below;
//   - reports about a collider whose object is marked for destruction, or about one that left
//     during the report under way, still reach the other side: `other` stays valid until the
//     end of the frame.
//
// Colliders that go away: when a collider is disabled or its object deactivated while touching,
// the other side gets its exit report at the next step (with the still-existing collider as
// `other`); the collider's own side gets nothing. When the collider is destroyed, nobody gets
// an exit for it.
//
// Queries see the world as of the last fixed step, plus colliders and bodies added or removed
// since (Transforms moved since the step are not seen until the next one). Triggers are hit by
// rays and casts only when asked, and always listed by overlapSphere unless excluded. Layer
// masks: bit i selects layer i. Calls come from the main loop only.
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Layers.h"
#include "engine/core/World.h"
#include "engine/physics/Collision.h"

namespace rw {

class Collider;
class Rigidbody;

class PhysicsWorld : public System {
 public:
  static constexpr float kInfinity = INFINITY;

  explicit PhysicsWorld(World& world);
  ~PhysicsWorld() override;

  World& world() const { return world_; }

  // m/s^2; applies to bodies with useGravity from the next step. Default (0, -9.81, 0).
  Vec3 gravity() const;
  void setGravity(Vec3 g);
  // Layers a and b (0..31) pass through each other; queries are not affected.
  void ignoreLayerCollision(int a, int b, bool ignore = true);
  bool isIgnoringLayerCollision(int a, int b) const;

  void fixedStep(float dt) override;

  // [SECTION] Queries. direction need not be unit length (a zero one hits nothing).
  bool raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance = kInfinity,
               uint32_t layerMask = Layers::kAll, bool hitTriggers = false);
  bool raycast(Vec3 origin, Vec3 direction, float maxDistance = kInfinity,
               uint32_t layerMask = Layers::kAll, bool hitTriggers = false);
  // The segment from -> to.
  bool linecast(Vec3 from, Vec3 to, RaycastHit& hit, uint32_t layerMask = Layers::kAll,
                bool hitTriggers = false);
  // Every collider the ray crosses, nearest first, one hit per collider.
  std::vector<RaycastHit> raycastAll(Vec3 origin, Vec3 direction, float maxDistance = kInfinity,
                                     uint32_t layerMask = Layers::kAll, bool hitTriggers = false);
  // raycastAll's first hit outside `self` and its children, for a ray that starts inside its
  // own body; colliders of `self` are not tested at all.
  bool raycastPast(const Object& self, Vec3 origin, Vec3 direction, RaycastHit& hit,
                   float maxDistance = kInfinity, uint32_t layerMask = Layers::kAll,
                   bool hitTriggers = false);
  // A sphere of `radius` swept from origin along direction; colliders the sphere already
  // overlaps at the start are not reported.
  bool sphereCast(Vec3 origin, float radius, Vec3 direction, RaycastHit& hit,
                  float maxDistance = kInfinity, uint32_t layerMask = Layers::kAll,
                  bool hitTriggers = false);
  // Colliders touching or inside the sphere, one entry per collider (the parts of a compound
  // body count separately), in no particular order. Terrain counts when the sphere reaches
  // below the surface under its centre.
  std::vector<Collider*> overlapSphere(Vec3 center, float radius, uint32_t layerMask = Layers::kAll,
                                       bool includeTriggers = true);
  // The same into a caller's vector (cleared first), so repeated queries allocate nothing.
  // Returns the count.
  size_t overlapSphere(Vec3 center, float radius, std::vector<Collider*>& out,
                       uint32_t layerMask = Layers::kAll, bool includeTriggers = true);

  // [SECTION] Counters, for tools and benchmarks.
  int bodyCount() const;
  int awakeBodyCount() const;
  int colliderCount() const;
  int contactPairCount() const;  // touching pairs after the last step

  // [SECTION] Engine-internal: called by the components' enable hooks.
  void addCollider(Collider& c);
  void removeCollider(Collider& c);
  void addBody(Rigidbody& b);
  void removeBody(Rigidbody& b);
  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  World& world_;
  std::unique_ptr<Impl> impl_;
};

// Free helpers on the current World's physics (World::current()), for game code.
namespace physics {
PhysicsWorld& world();
inline bool raycast(Vec3 origin, Vec3 direction, RaycastHit& hit,
                    float maxDistance = PhysicsWorld::kInfinity, uint32_t layerMask = Layers::kAll,
                    bool hitTriggers = false) {
  return world().raycast(origin, direction, hit, maxDistance, layerMask, hitTriggers);
}
inline bool raycast(Vec3 origin, Vec3 direction, float maxDistance = PhysicsWorld::kInfinity,
                    uint32_t layerMask = Layers::kAll, bool hitTriggers = false) {
  return world().raycast(origin, direction, maxDistance, layerMask, hitTriggers);
}
inline bool linecast(Vec3 from, Vec3 to, RaycastHit& hit, uint32_t layerMask = Layers::kAll,
                     bool hitTriggers = false) {
  return world().linecast(from, to, hit, layerMask, hitTriggers);
}
inline std::vector<RaycastHit> raycastAll(Vec3 origin, Vec3 direction,
                                          float maxDistance = PhysicsWorld::kInfinity,
                                          uint32_t layerMask = Layers::kAll,
                                          bool hitTriggers = false) {
  return world().raycastAll(origin, direction, maxDistance, layerMask, hitTriggers);
}
inline bool raycastPast(const Object& self, Vec3 origin, Vec3 direction, RaycastHit& hit,
                        float maxDistance = PhysicsWorld::kInfinity,
                        uint32_t layerMask = Layers::kAll, bool hitTriggers = false) {
  return world().raycastPast(self, origin, direction, hit, maxDistance, layerMask, hitTriggers);
}
inline bool sphereCast(Vec3 origin, float radius, Vec3 direction, RaycastHit& hit,
                       float maxDistance = PhysicsWorld::kInfinity,
                       uint32_t layerMask = Layers::kAll, bool hitTriggers = false) {
  return world().sphereCast(origin, radius, direction, hit, maxDistance, layerMask, hitTriggers);
}
inline std::vector<Collider*> overlapSphere(Vec3 center, float radius,
                                            uint32_t layerMask = Layers::kAll,
                                            bool includeTriggers = true) {
  return world().overlapSphere(center, radius, layerMask, includeTriggers);
}
inline size_t overlapSphere(Vec3 center, float radius, std::vector<Collider*>& out,
                            uint32_t layerMask = Layers::kAll, bool includeTriggers = true) {
  return world().overlapSphere(center, radius, out, layerMask, includeTriggers);
}
}  // namespace physics

}  // namespace rw
