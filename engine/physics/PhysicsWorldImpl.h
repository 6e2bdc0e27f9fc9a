#pragma once
// Private to engine/physics: the Bullet side of PhysicsWorld, shared by its source files.
//   PhysicsWorld.cpp     the world's own settings, registration of colliders and bodies
//   PhysicsShapes.cpp    geometry, shapes (height fields included), collider objects, bodies
//   PhysicsSync.cpp      bodies and colliders <-> Transforms and component fields
//   PhysicsContacts.cpp  contact and trigger reports
//   PhysicsQueries.cpp   rays, sphere casts, overlaps
//   PhysicsStep.cpp      the Bullet world, pair filters, the fixed step
//   Rigidbody.cpp        the Rigidbody's Bullet-facing methods
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace rw {

class HeightField;

namespace detail {

// [SECTION] Conversions and geometry

constexpr float kPi = 3.14159265358979f;
constexpr float kDegToRad = kPi / 180.f;
constexpr float kRadToDeg = 180.f / kPi;

inline btVector3 bt(Vec3 v) { return btVector3(v.x, v.y, v.z); }
inline Vec3 rw3(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
inline btQuaternion bt(Quat q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quat rwq(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

struct Pose {
  Vec3 p{0.f};
  Quat q{1, 0, 0, 0};
};
inline btTransform bt(const Pose& p) { return btTransform(bt(p.q), bt(p.p)); }

inline Vec3 absv(Vec3 v) { return Vec3(std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)); }
inline float maxc(Vec3 v) { return std::max(v.x, std::max(v.y, v.z)); }

// Shape dimensions in world units (scale applied), about the shape's own frame.
struct Geo {
  Collider::Kind kind = Collider::Kind::Box;
  Vec3 half{0.f};        // box half extents
  float radius = 0;      // sphere, capsule
  float halfLength = 0;  // capsule: half the straight part
  int axis = 1;          // capsule axis
  // Terrain: the field, its local scale (metres per grid step on x/z, height factor on y) and
  // the offset from the shape frame (the field's centre) to the field's corner.
  const HeightField* field = nullptr;
  Vec3 fieldScale{1.f};
  Vec3 cornerOffset{0.f};

  float volume() const {
    switch (kind) {
      case Collider::Kind::Box:
        return 8.f * half.x * half.y * half.z;
      case Collider::Kind::Sphere:
        return 4.f / 3.f * kPi * radius * radius * radius;
      case Collider::Kind::Capsule:
        return kPi * radius * radius * 2.f * halfLength +
               4.f / 3.f * kPi * radius * radius * radius;
      case Collider::Kind::Terrain:
        return 0;
    }
    return 0;
  }
  float minExtent() const {
    switch (kind) {
      case Collider::Kind::Box:
        return 2.f * std::min(half.x, std::min(half.y, half.z));
      case Collider::Kind::Sphere:
      case Collider::Kind::Capsule:
        return 2.f * radius;
      case Collider::Kind::Terrain:
        return 0;
    }
    return 0;
  }
};

// Closest point of the shape (in its local frame) to a local point.
Vec3 closestLocal(const Geo& g, Vec3 p);
// Does a sphere (local centre c, radius r) touch the shape?
bool sphereTouches(const Geo& g, Vec3 c, float r);

inline Vec3 toLocal(const btTransform& t, Vec3 p) { return rw3(t.invXform(bt(p))); }

// Identity of an object's ancestry (pointers) and of every transform change along it (stamps).
// stampsBelow covers the levels below `stop` (exclusive); the whole chain when stop is null.
struct Chain {
  uint64_t ptrs = 0, stamps = 0, stampsBelow = 0;
  bool operator==(const Chain&) const = default;
};
Chain chainOf(const Object& o, const Object* stop);

inline Pose poseOf(const Object& o) { return {o.transform().position(), o.transform().rotation()}; }

inline Pose colliderPose(const Object& o, Vec3 offset) {
  Pose p = poseOf(o);
  p.p += p.q * offset;
  return p;
}

// Changes of these mean the Bullet shape must be rebuilt.
struct ShapeParams {
  Collider::Kind kind = Collider::Kind::Box;
  Vec3 center{0.f};
  Vec3 a{0.f};
  int i = 0;
  const void* ptr = nullptr;
  bool operator==(const ShapeParams&) const = default;
};
ShapeParams paramsOf(const Collider& c);

// Geometry of a collider at a world scale, and the offset of its shape frame from the object's
// origin (object-local, unrotated, scaled).
Geo geoOf(const Collider& c, Vec3 scale, Vec3& offset,
          std::shared_ptr<const HeightField>* keep = nullptr);

// [SECTION] Slots

enum ProxyKind : int { kProxyCollider = 1, kProxyBody = 2 };

struct BodySlot;

struct ColliderSlot {
  PhysicsWorld::Impl* impl = nullptr;
  Collider* collider = nullptr;
  HandleId handle;
  size_t index = 0;     // in Impl::colliders
  uint64_t serial = 0;  // when it joined the world: orders contact reports

  BodySlot* body = nullptr;  // attached body (compound part, or a trigger riding on it)
  int child = -1;            // index among body->children while a compound part
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btCollisionObject> own;  // static collider or trigger
  std::shared_ptr<const HeightField> field;
  Geo geo;
  Vec3 offset{0.f};
  Pose rel;  // compound part: shape frame relative to the body object's (unscaled) frame

  // Polled state.
  ShapeParams params;
  bool trigger = false;
  int layer = 0;
  Vec3 scale{1.f};
  Chain chain;
  bool resolve = true;  // find the attached body again
  bool build = true;    // rebuild the shape (and own object)
  bool moved = false;   // own object's pose must follow the Transform
  bool awakeStatic = false;
  int idleSteps = 0;
};

struct BodySlot {
  PhysicsWorld::Impl* impl = nullptr;
  Rigidbody* rb = nullptr;
  HandleId handle;
  size_t index = 0;

  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<btCompoundShape> compound;  // null when the body uses its only part's shape
  btEmptyShape empty;
  std::vector<ColliderSlot*> children;                     // compound order; null where a part left
  std::vector<std::unique_ptr<btCollisionShape>> retired;  // parts' shapes until the rebuild
  uint32_t layerSet = 0;                                   // layers of the parts
  Vec3 com{0.f};                                           // body-object frame
  Vec3 unitInertia{0.1f};                                  // inertia for 1 kg
  bool inWorld = false;
  bool build = true;
  bool partsMoved = false;
  bool movingParts = false;  // a part moved once: keep a compound so moves stay cheap

  // Polled state.
  float mass = -1, drag = -1, angularDrag = -1;
  bool kinematic = false;
  RigidbodyConstraints constraints = RigidbodyConstraints::None;
  CollisionDetection detection = CollisionDetection::Discrete;
  Vec3 gravity{NAN};
  Vec3 scale{1.f};
  Chain chain;

  bool hasMovePosition = false, hasMoveRotation = false;
  Vec3 movePosition{0.f};
  Quat moveRotation{1, 0, 0, 0};
  Vec3 preVelocity{0.f};
  bool wasActive = false;

  // Frame of a part relative to the body (Bullet's frame, at the centre of mass).
  btTransform partTransform(int child) const {
    return compound ? compound->getChildTransform(child) : btTransform::getIdentity();
  }
};

inline ColliderSlot* ownerSlot(const btCollisionObject* o) {
  return o->getUserIndex() == kProxyCollider ? static_cast<ColliderSlot*>(o->getUserPointer())
                                             : nullptr;
}
inline BodySlot* bodySlotOf(const btCollisionObject* o) {
  return o->getUserIndex() == kProxyBody ? static_cast<BodySlot*>(o->getUserPointer()) : nullptr;
}
// The collider behind a Bullet object; `part` is the compound child index for bodies.
inline ColliderSlot* colliderAt(const btCollisionObject* o, int part) {
  if (ColliderSlot* s = ownerSlot(o)) return s;
  if (BodySlot* b = bodySlotOf(o)) {
    if (!b->compound) return b->children.size() == 1 ? b->children[0] : nullptr;
    if (part >= 0 && part < static_cast<int>(b->children.size())) return b->children[part];
  }
  return nullptr;
}

inline bool isDynamic(const BodySlot* b) { return b && !b->kinematic; }

// The physics of a component's World, if it has been made.
inline PhysicsWorld* physicsOf(const Component& c) { return c.world().findSystem<PhysicsWorld>(); }

}  // namespace detail

using detail::BodySlot;
using detail::ColliderSlot;

struct PhysicsWorld::Impl {
  struct Filter : btOverlapFilterCallback {
    Impl* impl = nullptr;
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
      return impl->wantsPair(static_cast<const btCollisionObject*>(p0->m_clientObject),
                             static_cast<const btCollisionObject*>(p1->m_clientObject));
    }
  };

  // Pairs are known by their colliders' join serials, so their order depends neither on where
  // anything sits in memory nor on which handle slot a collider reused.
  struct PairKey {
    uint64_t a = 0, b = 0;  // serials of the two colliders, a < b
    bool trigger = false;
    bool operator==(const PairKey&) const = default;
    bool operator<(const PairKey& o) const {
      return a != o.a ? a < o.a : (b != o.b ? b < o.b : trigger < o.trigger);
    }
  };
  struct Pair {
    PairKey key;
    HandleId a, b;         // the colliders of key.a and key.b
    bool entered = false;  // enter was reported (exit is owed)
  };
  struct Event {
    enum Kind { Enter, Exit, ExitOnlyToA } kind;
    PairKey key;
    HandleId a, b;  // ExitOnlyToA: a is the side that stays, whichever serial it has
    std::vector<ContactPoint> contactsForA;  // normals towards a; enter only
    Vec3 velA{0.f}, velB{0.f};
    Vec3 impulseOnA{0.f};
  };

  Impl(PhysicsWorld& o, World& w);
  ~Impl();

  PhysicsWorld& owner;
  World& world;
  // Bullet's pools hold 4096 contact manifolds and pair algorithms by default, 4.4 MB touched
  // up front; the 1000-unit stress scene peaks under 100 manifolds, and past the pool Bullet
  // allocates from the heap.
  static btDefaultCollisionConstructionInfo poolSizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 256;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
    return info;
  }
  btDefaultCollisionConfiguration config{poolSizes()};
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld dyn{&dispatcher, &broadphase, &solver, &config};
  btGhostPairCallback ghostCallback;
  Filter filter;

  Vec3 gravity{0.f, -9.81f, 0.f};
  uint32_t collides[Layers::kMax];  // bit j of collides[i]: layers i and j collide

  std::vector<std::unique_ptr<ColliderSlot>> colliders;
  std::vector<std::unique_ptr<BodySlot>> bodies;
  bool structureDirty = true;
  uint64_t nextSerial = 1;

  std::vector<Pair> pairs;  // touching after the last step, sorted by key
  std::vector<Pair> scratchPairs;
  std::vector<Event> deferred;  // exits owed by colliders that went away
  btNodeStack stack;            // overlap queries

  // [SECTION] Filters and waking (PhysicsStep.cpp)
  // Layers of a Bullet object: its collider's layer bit, or the union of a body's parts.
  uint32_t layersOf(const btCollisionObject* o) const;
  bool layersCollide(uint32_t a, uint32_t b) const;
  static bool childPairAllowed(const btCollisionShape* s0, const btCollisionShape* s1);
  bool wantsPair(const btCollisionObject* o0, const btCollisionObject* o1) const;
  void wakeAround(const btCollisionObject* o);
  void refilter(btCollisionObject* o);

  // [SECTION] Shapes, collider objects and bodies (PhysicsShapes.cpp)
  BodySlot* resolveBody(const ColliderSlot& s) const;
  void removeOwn(ColliderSlot& s);
  void leaveBody(ColliderSlot& s);
  void attach(ColliderSlot& s);
  void makeShape(ColliderSlot& s);
  void buildOwn(ColliderSlot& s);
  void buildCollider(ColliderSlot& s);
  detail::Pose bodyPose(const BodySlot& b) const;
  void updatePartPose(ColliderSlot& s, const detail::Pose& bodyObj);
  static float dampingFor(float drag);
  void applyMass(BodySlot& b);
  void applyConstraints(BodySlot& b);
  void applyDetection(BodySlot& b);
  void applyGravity(BodySlot& b);
  void applyDamping(BodySlot& b);
  void rebuildBody(BodySlot& b);
  float measureParts(BodySlot& b);
  void shapeBody(BodySlot& b, float totalVolume);
  void insertBody(BodySlot& b);
  void flushStructure();

  // [SECTION] Sync with Transforms and fields (PhysicsSync.cpp)
  void pollCollider(ColliderSlot& s);
  void pollBodyFields(BodySlot& b);
  void syncBodyPose(BodySlot& b);
  void followParts(BodySlot& b);
  void pushPose(ColliderSlot& s);
  void settleStatic(ColliderSlot& s);
  void writeBack();

  // [SECTION] Contacts and reports (PhysicsContacts.cpp)
  static PairKey keyOf(const ColliderSlot& x, const ColliderSlot& y, HandleId& a, HandleId& b);
  Vec3 preVelocityOf(const ColliderSlot* s) const;
  Vec3 velocityOf(const Collider* c) const;
  void collectPairs(std::vector<Pair>& out);
  void fillContacts(std::vector<Event>& events, size_t first);
  std::vector<Event> diffPairs();
  template <class F>
  void deliver(Collider& self, F&& fn);
  Collider* liveCollider(HandleId id) const;
  void reportSide(Collider& self, Collider& other, bool enter, bool trigger, const Event& e,
                  bool selfIsA);
  bool markEntered(const PairKey& k);
  void report(const Event& e);
  void updateContacts();
  void dropPairsOf(const ColliderSlot& s);

  // [SECTION] The step (PhysicsStep.cpp)
  void step(float dt);
};

}  // namespace rw
