// The only translation unit that sees Bullet. Everything that touches a Bullet object lives here:
// the world, the slots that mirror colliders and bodies, and the Bullet-facing methods of
// Collider and Rigidbody.
//
// [SECTION] Conversions and geometry
// [SECTION] Slots
// [SECTION] Impl: filters and bookkeeping
// [SECTION] Impl: building shapes, objects and bodies
// [SECTION] Impl: polling changes
// [SECTION] Impl: contacts and reports
// [SECTION] PhysicsWorld
// [SECTION] Queries
// [SECTION] Collider
// [SECTION] Rigidbody
// [SECTION] Scene settings
#include "engine/physics/PhysicsWorld.h"

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Content.h"
#include "engine/scene/HeightField.h"

namespace rw {

// [SECTION] Conversions and geometry

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kDegToRad = kPi / 180.f;
constexpr float kRadToDeg = 180.f / kPi;
constexpr float kMaxQueryDistance = 1e5f;  // metres; longer rays lose float precision
constexpr int kStaticIdleSteps = 50;       // steps a moved static collider stays awake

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
Vec3 closestLocal(const Geo& g, Vec3 p) {
  switch (g.kind) {
    case Collider::Kind::Box:
      return glm::clamp(p, -g.half, g.half);
    case Collider::Kind::Sphere: {
      const float d = glm::length(p);
      return d <= g.radius ? p : p * (g.radius / d);
    }
    case Collider::Kind::Capsule: {
      Vec3 c(0.f);
      c[g.axis] = std::clamp(p[g.axis], -g.halfLength, g.halfLength);
      const Vec3 d = p - c;
      const float len = glm::length(d);
      return len <= g.radius ? p : c + d * (g.radius / len);
    }
    case Collider::Kind::Terrain: {
      if (!g.field) return p;
      const Vec3 corner = p + g.cornerOffset;
      const float h =
          g.field->heightAt(corner.x / g.fieldScale.x, corner.z / g.fieldScale.z) * g.fieldScale.y;
      return Vec3(p.x, h - g.cornerOffset.y, p.z);
    }
  }
  return p;
}

// Does a sphere (local centre c, radius r) touch the shape?
bool sphereTouches(const Geo& g, Vec3 c, float r) {
  if (g.kind == Collider::Kind::Terrain) {
    if (!g.field) return false;
    const Vec3 corner = c + g.cornerOffset;
    const float sx = g.field->sizeX() * g.fieldScale.x, sz = g.field->sizeZ() * g.fieldScale.z;
    if (corner.x < -r || corner.z < -r || corner.x > sx + r || corner.z > sz + r) return false;
    const float h =
        g.field->heightAt(corner.x / g.fieldScale.x, corner.z / g.fieldScale.z) * g.fieldScale.y;
    return corner.y - r <= h;
  }
  const Vec3 d = c - closestLocal(g, c);
  return glm::dot(d, d) <= r * r;
}

Vec3 toLocal(const btTransform& t, Vec3 p) { return rw3(t.invXform(bt(p))); }

uint64_t mix(uint64_t h, uint64_t v) {
  h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
  return h;
}

// Identity of an object's ancestry (pointers) and of every transform change along it (stamps).
// stampsBelow covers the levels below `stop` (exclusive); the whole chain when stop is null.
struct Chain {
  uint64_t ptrs = 0, stamps = 0, stampsBelow = 0;
  bool operator==(const Chain&) const = default;
};
Chain chainOf(const Object& o, const Object* stop) {
  Chain c;
  bool below = true;
  for (const Object* a = &o; a; a = a->parent()) {
    if (a == stop) below = false;
    c.ptrs = mix(c.ptrs, reinterpret_cast<uintptr_t>(a));
    c.stamps = mix(c.stamps, a->transform().changeStamp() ^ (reinterpret_cast<uintptr_t>(a) << 20));
    if (below) c.stampsBelow = mix(c.stampsBelow, a->transform().changeStamp());
  }
  return c;
}

Pose poseOf(const Object& o) { return {o.transform().position(), o.transform().rotation()}; }

// Changes of these mean the Bullet shape must be rebuilt.
struct ShapeParams {
  Collider::Kind kind = Collider::Kind::Box;
  Vec3 center{0.f};
  Vec3 a{0.f};
  int i = 0;
  const void* ptr = nullptr;
  bool operator==(const ShapeParams&) const = default;
};

ShapeParams paramsOf(const Collider& c) {
  ShapeParams s;
  s.kind = c.kind();
  s.center = c.center;
  switch (s.kind) {
    case Collider::Kind::Box:
      s.a = static_cast<const BoxCollider&>(c).size;
      break;
    case Collider::Kind::Sphere:
      s.a.x = static_cast<const SphereCollider&>(c).radius;
      break;
    case Collider::Kind::Capsule: {
      auto& cap = static_cast<const CapsuleCollider&>(c);
      s.a = Vec3(cap.radius, cap.height, 0);
      s.i = cap.direction;
      break;
    }
    case Collider::Kind::Terrain:
      s.ptr = static_cast<const TerrainCollider&>(c).data().get();
      break;
  }
  return s;
}

// Geometry of a collider at a world scale, and the offset of its shape frame from the object's
// origin (object-local, unrotated, scaled).
Geo geoOf(const Collider& c, Vec3 scale, Vec3& offset,
          std::shared_ptr<const HeightField>* keep = nullptr) {
  Geo g;
  g.kind = c.kind();
  const Vec3 s = absv(scale);
  offset = c.center * scale;
  switch (g.kind) {
    case Collider::Kind::Box:
      g.half = glm::max(absv(static_cast<const BoxCollider&>(c).size) * s * 0.5f, Vec3(1e-4f));
      break;
    case Collider::Kind::Sphere:
      g.radius = std::max(std::fabs(static_cast<const SphereCollider&>(c).radius) * maxc(s), 1e-4f);
      break;
    case Collider::Kind::Capsule: {
      auto& cap = static_cast<const CapsuleCollider&>(c);
      g.axis = std::clamp(cap.direction, 0, 2);
      const float across = std::max(s[(g.axis + 1) % 3], s[(g.axis + 2) % 3]);
      g.radius = std::max(std::fabs(cap.radius) * across, 1e-4f);
      g.halfLength = std::max(0.f, std::fabs(cap.height) * s[g.axis] * 0.5f - g.radius);
      break;
    }
    case Collider::Kind::Terrain: {
      auto field = static_cast<const TerrainCollider&>(c).data();
      if (field && !field->empty()) {
        g.field = field.get();
        g.fieldScale = Vec3(field->cellSize() * s.x, s.y, field->cellSize() * s.z);
        const Vec3 centre(field->sizeX() * 0.5f * s.x,
                          (field->minHeight() + field->maxHeight()) * 0.5f * s.y,
                          field->sizeZ() * 0.5f * s.z);
        g.cornerOffset = centre;
        offset += centre;
      }
      if (keep) *keep = std::move(field);
      break;
    }
  }
  return g;
}

Pose colliderPose(const Object& o, Vec3 offset) {
  Pose p = poseOf(o);
  p.p += p.q * offset;
  return p;
}

}  // namespace

// [SECTION] Slots

namespace detail {

enum ProxyKind : int { kProxyCollider = 1, kProxyBody = 2 };

struct BodySlot;

struct ColliderSlot {
  PhysicsWorld::Impl* impl = nullptr;
  Collider* collider = nullptr;
  HandleId handle;
  size_t index = 0;  // in Impl::colliders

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

}  // namespace detail

using detail::BodySlot;
using detail::ColliderSlot;

// [SECTION] Impl: filters and bookkeeping

namespace {

ColliderSlot* ownerSlot(const btCollisionObject* o) {
  return o->getUserIndex() == detail::kProxyCollider
             ? static_cast<ColliderSlot*>(o->getUserPointer())
             : nullptr;
}
BodySlot* bodySlotOf(const btCollisionObject* o) {
  return o->getUserIndex() == detail::kProxyBody ? static_cast<BodySlot*>(o->getUserPointer())
                                                 : nullptr;
}
// The collider behind a Bullet object; `part` is the compound child index for bodies.
ColliderSlot* colliderAt(const btCollisionObject* o, int part) {
  if (ColliderSlot* s = ownerSlot(o)) return s;
  if (BodySlot* b = bodySlotOf(o)) {
    if (!b->compound) return b->children.size() == 1 ? b->children[0] : nullptr;
    if (part >= 0 && part < static_cast<int>(b->children.size())) return b->children[part];
  }
  return nullptr;
}

bool isDynamic(const BodySlot* b) { return b && !b->kinematic; }

}  // namespace

struct PhysicsWorld::Impl {
  struct Filter : btOverlapFilterCallback {
    Impl* impl = nullptr;
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
      return impl->wantsPair(static_cast<const btCollisionObject*>(p0->m_clientObject),
                             static_cast<const btCollisionObject*>(p1->m_clientObject));
    }
  };

  struct PairKey {
    uint32_t a = 0, b = 0;  // handle indices of the two colliders, a < b
    bool trigger = false;
    bool operator==(const PairKey&) const = default;
    bool operator<(const PairKey& o) const {
      return a != o.a ? a < o.a : (b != o.b ? b < o.b : trigger < o.trigger);
    }
  };
  struct Pair {
    PairKey key;
    HandleId a, b;
    bool entered = false;  // enter was reported (exit is owed)
  };
  struct Event {
    enum Kind { Enter, Exit, ExitOnlyToA } kind;
    PairKey key;
    HandleId a, b;
    std::vector<ContactPoint> contactsForA;  // normals towards a; enter only
    Vec3 velA{0.f}, velB{0.f};
    Vec3 impulseOnA{0.f};
  };

  Impl(PhysicsWorld& o, World& w) : owner(o), world(w) {
    filter.impl = this;
    dyn.getPairCache()->setOverlapFilterCallback(&filter);
    broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&ghostCallback);
    dyn.setGravity(bt(gravity));
    dyn.setForceUpdateAllAabbs(false);
    for (auto& m : collides) m = Layers::kAll;
    gCompoundChildShapePairCallback = &childPairAllowed;
    gCompoundCompoundChildShapePairCallback = &childPairAllowed;
    stack.reserve(128);
  }

  ~Impl() {
    for (auto& b : bodies)
      if (b->inWorld) dyn.removeRigidBody(b->body.get());
    for (auto& c : colliders)
      if (c->own) dyn.removeCollisionObject(c->own.get());
    if (gCompoundChildShapePairCallback == &childPairAllowed)
      gCompoundChildShapePairCallback = nullptr;
    if (gCompoundCompoundChildShapePairCallback == &childPairAllowed)
      gCompoundCompoundChildShapePairCallback = nullptr;
  }

  PhysicsWorld& owner;
  World& world;
  btDefaultCollisionConfiguration config;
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

  std::vector<Pair> pairs;  // touching after the last step, sorted by key
  std::vector<Pair> scratchPairs;
  std::vector<Event> deferred;  // exits owed by colliders that went away
  btNodeStack stack;            // overlap queries

  // Layers of a Bullet object: its collider's layer bit, or the union of a body's parts.
  uint32_t layersOf(const btCollisionObject* o) const {
    if (ColliderSlot* s = ownerSlot(o)) return 1u << (s->layer & 31);
    if (BodySlot* b = bodySlotOf(o)) return b->layerSet;
    return 0;
  }
  bool layersCollide(uint32_t a, uint32_t b) const {
    for (uint32_t m = a; m; m &= m - 1)
      if (collides[__builtin_ctz(m)] & b) return true;
    return false;
  }

  static bool childPairAllowed(const btCollisionShape* s0, const btCollisionShape* s1) {
    auto* a = static_cast<const ColliderSlot*>(s0->getUserPointer());
    auto* b = static_cast<const ColliderSlot*>(s1->getUserPointer());
    if (!a || !b) return true;
    return (a->impl->collides[a->layer & 31] >> (b->layer & 31)) & 1u;
  }

  bool wantsPair(const btCollisionObject* o0, const btCollisionObject* o1) const {
    ColliderSlot* c0 = ownerSlot(o0);
    ColliderSlot* c1 = ownerSlot(o1);
    BodySlot* b0 = c0 ? c0->body : bodySlotOf(o0);
    BodySlot* b1 = c1 ? c1->body : bodySlotOf(o1);
    if (!b0 && !b1) return false;  // static against static
    if (b0 == b1) return false;    // parts of one body
    const bool trigger = (c0 && c0->trigger) || (c1 && c1->trigger);
    if (!trigger && !isDynamic(b0) && !isDynamic(b1)) return false;
    return layersCollide(layersOf(o0), layersOf(o1));
  }

  // Sleeping bodies skip collision detection, so they would neither notice a support that
  // went away nor rebuild contacts that a re-inserted object lost: wake the ones near `o`.
  void wakeAround(const btCollisionObject* o) {
    const btBroadphaseProxy* h = o->getBroadphaseHandle();
    if (!h) return;
    struct Wake : btDbvt::ICollide {
      const btCollisionObject* self;
      void Process(const btDbvtNode* leaf) override {
        auto* proxy = static_cast<btBroadphaseProxy*>(leaf->data);
        auto* obj = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (obj == self) return;
        if (BodySlot* b = bodySlotOf(obj); b && b->inWorld && !b->kinematic)
          b->body->activate(true);
      }
    } wake;
    wake.self = o;
    const btVector3 pad(0.1f, 0.1f, 0.1f);
    const btDbvtVolume vol = btDbvtVolume::FromMM(h->m_aabbMin - pad, h->m_aabbMax + pad);
    for (auto& set : broadphase.m_sets) set.collideTVNoStackAlloc(set.m_root, vol, stack, wake);
  }

  // Makes the filter decide again about every pair of the object (its layer or a rule changed).
  // Dropping its pairs is not enough: the broadphase only looks for new pairs of proxies that
  // move, so a resting object would never get them back. A fresh proxy is matched at once.
  void refilter(btCollisionObject* o) {
    if (!o->getBroadphaseHandle()) return;
    wakeAround(o);
    if (auto* rb = btRigidBody::upcast(o)) {
      dyn.removeRigidBody(rb);
      dyn.addRigidBody(rb, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    } else {
      dyn.removeCollisionObject(o);
      dyn.addCollisionObject(o, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    }
  }

  // [SECTION] Impl: building shapes, objects and bodies

  BodySlot* resolveBody(const ColliderSlot& s) const {
    if (s.collider->kind() == Collider::Kind::Terrain) return nullptr;
    for (const Object* o = &s.collider->object(); o; o = o->parent())
      for (auto& c : o->components())
        if (auto* rb = dynamic_cast<Rigidbody*>(c.get()); rb && rb->slot_) return rb->slot_;
    return nullptr;
  }

  void removeOwn(ColliderSlot& s) {
    if (!s.own) return;
    if (!s.trigger) wakeAround(s.own.get());
    dyn.removeCollisionObject(s.own.get());
    s.own.reset();
  }

  void leaveBody(ColliderSlot& s) {
    if (s.child >= 0 && s.body) {
      s.body->children[s.child] = nullptr;
      if (s.shape) s.body->retired.push_back(std::move(s.shape));
      s.body->build = true;
      structureDirty = true;
    }
    s.child = -1;
    s.body = nullptr;
  }

  void attach(ColliderSlot& s) {
    s.resolve = false;
    BodySlot* nb = resolveBody(s);
    const bool wantPart = nb && !s.collider->isTrigger;
    s.chain = chainOf(s.collider->object(), nb ? &nb->rb->object() : nullptr);
    if (nb == s.body && wantPart == (s.child >= 0)) return;
    leaveBody(s);
    s.body = nb;
    if (wantPart) {
      removeOwn(s);
      s.child = static_cast<int>(nb->children.size());
      nb->children.push_back(&s);
      nb->build = true;
    }
    s.build = true;
  }

  void makeShape(ColliderSlot& s) {
    // A compound part's old shape may still be referenced by the body's compound until rebuilt.
    if (s.shape && s.child >= 0 && s.body) s.body->retired.push_back(std::move(s.shape));
    s.shape.reset();
    s.scale = s.collider->transform().lossyScale();
    s.geo = geoOf(*s.collider, s.scale, s.offset, &s.field);
    const Geo& g = s.geo;
    switch (g.kind) {
      case Collider::Kind::Box:
        s.shape = std::make_unique<btBoxShape>(bt(g.half));
        break;
      case Collider::Kind::Sphere:
        s.shape = std::make_unique<btSphereShape>(g.radius);
        break;
      case Collider::Kind::Capsule:
        if (g.axis == 0)
          s.shape = std::make_unique<btCapsuleShapeX>(g.radius, 2 * g.halfLength);
        else if (g.axis == 2)
          s.shape = std::make_unique<btCapsuleShapeZ>(g.radius, 2 * g.halfLength);
        else
          s.shape = std::make_unique<btCapsuleShape>(g.radius, 2 * g.halfLength);
        break;
      case Collider::Kind::Terrain:
        if (g.field) {
          const HeightField& f = *g.field;
          auto hf = std::make_unique<btHeightfieldTerrainShape>(f.samplesX(), f.samplesZ(),
                                                                f.heights().data(), f.minHeight(),
                                                                f.maxHeight(), 1, false);
          hf->setLocalScaling(btVector3(g.fieldScale.x, g.fieldScale.y, g.fieldScale.z));
          s.shape = std::move(hf);
        } else {
          s.shape = std::make_unique<btEmptyShape>();
        }
        break;
    }
    s.shape->setUserPointer(&s);
  }

  // A static collider or a trigger as its own Bullet object.
  void buildOwn(ColliderSlot& s) {
    removeOwn(s);
    std::unique_ptr<btCollisionObject> o;
    if (s.trigger) {
      o = std::make_unique<btPairCachingGhostObject>();
      o->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE |
                           btCollisionObject::CF_KINEMATIC_OBJECT);
    } else {
      o = std::make_unique<btCollisionObject>();
      o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    }
    o->setCollisionShape(s.shape.get());
    o->setUserPointer(&s);
    o->setUserIndex(detail::kProxyCollider);
    o->setWorldTransform(bt(colliderPose(s.collider->object(), s.offset)));
    // Statics sleep so sleeping bodies resting on them cost nothing; triggers riding on a body
    // stay awake so they notice sleeping bodies.
    o->forceActivationState(s.body ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    s.awakeStatic = false;
    s.moved = false;
    s.own = std::move(o);
    dyn.addCollisionObject(s.own.get(), btBroadphaseProxy::DefaultFilter,
                           btBroadphaseProxy::AllFilter);
    wakeAround(s.own.get());
  }

  // Static colliders and triggers; compound parts are built by their body's rebuild.
  void buildCollider(ColliderSlot& s) {
    s.build = false;
    s.params = paramsOf(*s.collider);
    s.trigger = s.collider->isTrigger;
    s.layer = s.collider->object().layer;
    removeOwn(s);  // before its shape goes
    makeShape(s);
    buildOwn(s);
  }

  Pose bodyPose(const BodySlot& b) const {
    Pose p = poseOf(b.rb->object());
    p.p += p.q * b.com;
    return p;
  }

  void updatePartPose(ColliderSlot& s, const Pose& bodyObj) {
    const Pose w = colliderPose(s.collider->object(), s.offset);
    const Quat inv = glm::inverse(bodyObj.q);
    s.rel.p = inv * (w.p - bodyObj.p);
    s.rel.q = glm::normalize(inv * w.q);
  }

  static float dampingFor(float drag) {
    // Bullet scales velocity by (1 - d)^dt; pick d so one fixed step gives 1 / (1 + drag * dt).
    const float dt = Time::kFixedStep;
    if (!(drag > 0)) return 0;
    return std::clamp(1.f - std::pow(1.f / (1.f + drag * dt), 1.f / dt), 0.f, 1.f);
  }

  void applyMass(BodySlot& b) {
    btRigidBody& body = *b.body;
    b.mass = b.rb->mass;
    if (b.kinematic) {
      body.setMassProps(0, btVector3(0, 0, 0));
    } else {
      const float m = std::max(b.mass, 1e-4f);
      body.setMassProps(m, bt(b.unitInertia * m));
    }
    body.updateInertiaTensor();
  }

  void applyConstraints(BodySlot& b) {
    b.constraints = b.rb->constraints;
    const uint32_t c = static_cast<uint32_t>(b.constraints);
    const btVector3 lin(c & 2 ? 0 : 1, c & 4 ? 0 : 1, c & 8 ? 0 : 1);
    const btVector3 ang(c & 16 ? 0 : 1, c & 32 ? 0 : 1, c & 64 ? 0 : 1);
    btRigidBody& body = *b.body;
    body.setLinearFactor(lin);
    body.setAngularFactor(ang);
    body.setLinearVelocity(body.getLinearVelocity() * lin);
    body.setAngularVelocity(body.getAngularVelocity() * ang);
  }

  void applyDetection(BodySlot& b) {
    b.detection = b.rb->collisionDetection;
    float minExtent = 0;
    for (ColliderSlot* s : b.children)
      if (s)
        minExtent = minExtent == 0 ? s->geo.minExtent() : std::min(minExtent, s->geo.minExtent());
    const bool ccd = b.detection == CollisionDetection::Continuous && minExtent > 0;
    b.body->setCcdMotionThreshold(ccd ? minExtent * 0.5f : 0.f);
    b.body->setCcdSweptSphereRadius(ccd ? minExtent * 0.4f : 0.f);
  }

  void applyGravity(BodySlot& b) {
    b.gravity = b.rb->useGravity ? gravity : Vec3(0.f);
    b.body->setGravity(bt(b.gravity));
  }

  void applyDamping(BodySlot& b) {
    b.drag = b.rb->drag;
    b.angularDrag = b.rb->angularDrag;
    b.body->setDamping(dampingFor(b.drag), dampingFor(b.angularDrag));
  }

  void rebuildBody(BodySlot& b) {
    b.build = false;
    b.partsMoved = false;
    Object& obj = b.rb->object();
    if (b.inWorld) {
      wakeAround(b.body.get());
      dyn.removeRigidBody(b.body.get());
      b.inWorld = false;
    }
    // Compact the parts.
    std::vector<ColliderSlot*> parts;
    for (ColliderSlot* s : b.children)
      if (s) parts.push_back(s);
    b.children = parts;
    const Pose objPose = poseOf(obj);
    float totalVolume = 0;
    Vec3 weighted(0.f);
    b.layerSet = 0;
    for (size_t i = 0; i < parts.size(); ++i) {
      ColliderSlot& s = *parts[i];
      s.child = static_cast<int>(i);
      // A scale change of the body's object reaches its parts only here.
      if (s.build || !s.shape || s.collider->transform().lossyScale() != s.scale) {
        s.build = false;
        s.params = paramsOf(*s.collider);
        s.trigger = s.collider->isTrigger;
        s.layer = s.collider->object().layer;
        makeShape(s);
      }
      updatePartPose(s, objPose);
      const float v = std::max(s.geo.volume(), 1e-9f);
      totalVolume += v;
      weighted += s.rel.p * v;
      b.layerSet |= 1u << (s.layer & 31);
    }
    b.com = totalVolume > 0 ? weighted / totalVolume : Vec3(0.f);

    // Inertia for 1 kg: each part's own inertia turned into the body frame, plus its offset.
    Vec3 inertia(0.f);
    // A lone unrotated part needs no compound: the centre of mass sits at its centre.
    const bool direct = !b.movingParts && parts.size() == 1 &&
                        std::fabs(std::fabs(parts[0]->rel.q.w) - 1.f) < 1e-6f;
    auto compound =
        direct ? nullptr : std::make_unique<btCompoundShape>(true, static_cast<int>(parts.size()));
    for (ColliderSlot* s : parts) {
      const float m = std::max(s->geo.volume(), 1e-9f) / totalVolume;
      btVector3 li(0, 0, 0);
      s->shape->calculateLocalInertia(m, li);
      const glm::mat3 r = glm::mat3_cast(s->rel.q);
      const Vec3 d = s->rel.p - b.com;
      for (int k = 0; k < 3; ++k) {
        float v = 0;
        for (int j = 0; j < 3; ++j) v += r[j][k] * r[j][k] * li[j];  // r[col][row]
        inertia[k] += v + m * (glm::dot(d, d) - d[k] * d[k]);
      }
      if (compound)
        compound->addChildShape(btTransform(bt(s->rel.q), bt(s->rel.p - b.com)), s->shape.get());
    }
    b.unitInertia = parts.empty() ? Vec3(0.1f) : glm::max(inertia, Vec3(1e-6f));

    btRigidBody& body = *b.body;
    btCollisionShape* shape = &b.empty;
    if (compound)
      shape = compound.get();
    else if (direct)
      shape = parts[0]->shape.get();
    body.setCollisionShape(shape);
    b.compound = std::move(compound);
    b.retired.clear();
    b.scale = obj.transform().lossyScale();

    b.kinematic = b.rb->isKinematic;
    int flags = body.getCollisionFlags() &
                ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (b.kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    body.setCollisionFlags(flags);
    applyMass(b);
    applyConstraints(b);
    applyDamping(b);
    applyGravity(b);
    applyDetection(b);

    const btTransform t = bt(bodyPose(b));
    body.setWorldTransform(t);
    body.setInterpolationWorldTransform(t);
    b.chain = chainOf(obj, nullptr);
    if (b.kinematic) {
      body.forceActivationState(DISABLE_DEACTIVATION);
    } else if (body.getActivationState() == DISABLE_DEACTIVATION) {
      body.forceActivationState(ACTIVE_TAG);
    }
    dyn.addRigidBody(&body, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    b.inWorld = true;
    if (!b.kinematic) body.activate(true);  // its contacts are gone until detection runs again
  }

  // Attachments, shapes and bodies brought up to date. Cheap when nothing changed; run before
  // every step and every query.
  void flushStructure() {
    if (!structureDirty) return;
    structureDirty = false;
    for (auto& c : colliders)
      if (c->resolve) attach(*c);
    for (auto& c : colliders) {
      if (!c->build) continue;
      if (c->child >= 0)
        c->body->build = true;
      else
        buildCollider(*c);
    }
    for (auto& b : bodies)
      if (b->build) rebuildBody(*b);
  }

  // [SECTION] Impl: polling changes

  void pollCollider(ColliderSlot& s) {
    Collider& c = *s.collider;
    const Object* stop = s.body ? &s.body->rb->object() : nullptr;
    const Chain ch = chainOf(c.object(), stop);
    if (ch.ptrs != s.chain.ptrs) {
      s.resolve = true;
      structureDirty = true;
    }
    if (c.isTrigger != s.trigger) {
      s.resolve = s.build = true;
      structureDirty = true;
    }
    if (!(paramsOf(c) == s.params)) {
      s.build = true;
      structureDirty = true;
    }
    if (c.object().layer != s.layer) {
      s.layer = c.object().layer;
      if (s.child >= 0) {
        s.body->build = true;
        structureDirty = true;
      } else if (s.own) {
        refilter(s.own.get());
      }
    }
    if (s.child >= 0) {
      if (ch.stampsBelow != s.chain.stampsBelow) {
        if (c.transform().lossyScale() != s.scale) {
          s.build = true;
          structureDirty = true;
        } else {
          s.body->partsMoved = true;
        }
      }
    } else if (ch.stamps != s.chain.stamps) {
      if (c.transform().lossyScale() != s.scale) {
        s.build = true;
        structureDirty = true;
      }
      s.moved = true;
    }
    s.chain.stamps = ch.stamps;
    s.chain.stampsBelow = ch.stampsBelow;
  }

  void pollBodyFields(BodySlot& b) {
    Rigidbody& rb = *b.rb;
    if (rb.isKinematic != b.kinematic) {
      b.build = true;
      structureDirty = true;
      return;  // the rebuild applies everything
    }
    if (!b.inWorld) return;
    if (rb.mass != b.mass) applyMass(b);
    if (rb.drag != b.drag || rb.angularDrag != b.angularDrag) applyDamping(b);
    if (rb.constraints != b.constraints) applyConstraints(b);
    if (rb.collisionDetection != b.detection) applyDetection(b);
    const Vec3 g = rb.useGravity ? gravity : Vec3(0.f);
    if (g != b.gravity) applyGravity(b);
  }

  // Teleports, kinematic moves and moved parts; after the structure is up to date.
  void syncBodyPose(BodySlot& b) {
    btRigidBody& body = *b.body;
    Object& obj = b.rb->object();
    const Chain ch = chainOf(obj, nullptr);
    if (ch.stamps != b.chain.stamps) {
      if (obj.transform().lossyScale() != b.scale) {
        rebuildBody(b);  // shapes scale with the object
      } else {
        const btTransform t = bt(bodyPose(b));
        body.setWorldTransform(t);
        body.setInterpolationWorldTransform(t);
        if (!b.kinematic) body.activate(true);
      }
      b.chain = ch;
    }
    if (b.partsMoved && !b.compound) {
      b.movingParts = true;
      rebuildBody(b);
    } else if (b.partsMoved) {
      b.partsMoved = false;
      const Pose objPose = poseOf(obj);
      for (ColliderSlot* s : b.children) {
        if (!s) continue;
        updatePartPose(*s, objPose);
        b.compound->updateChildTransform(s->child, btTransform(bt(s->rel.q), bt(s->rel.p - b.com)),
                                         false);
      }
      b.compound->recalculateLocalAabb();
      body.activate(true);
    }
    if (b.hasMovePosition || b.hasMoveRotation) {
      Pose target = poseOf(obj);
      if (b.hasMovePosition) target.p = b.movePosition;
      if (b.hasMoveRotation) target.q = glm::normalize(b.moveRotation);
      target.p += target.q * b.com;
      body.setWorldTransform(bt(target));
      if (!b.kinematic) {
        body.setInterpolationWorldTransform(bt(target));
        body.activate(true);
      }
    }
  }

  void pushPose(ColliderSlot& s) {
    s.moved = false;
    if (!s.own) return;
    s.own->setWorldTransform(bt(colliderPose(s.collider->object(), s.offset)));
    if (!s.body) {
      // A static collider that moves behaves as kinematic for a while: it wakes what it touches.
      s.idleSteps = 0;
      if (!s.awakeStatic) {
        s.awakeStatic = true;
        s.own->setCollisionFlags(
            (s.own->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
            btCollisionObject::CF_KINEMATIC_OBJECT);
        s.own->forceActivationState(DISABLE_DEACTIVATION);
      }
    }
    dyn.updateSingleAabb(s.own.get());
  }

  void settleStatic(ColliderSlot& s) {
    if (!s.awakeStatic || ++s.idleSteps < kStaticIdleSteps) return;
    s.awakeStatic = false;
    if (s.trigger) {
      s.own->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE |
                               btCollisionObject::CF_KINEMATIC_OBJECT);
    } else {
      s.own->setCollisionFlags(
          (s.own->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT) |
          btCollisionObject::CF_STATIC_OBJECT);
    }
    s.own->forceActivationState(ISLAND_SLEEPING);
  }

  void writeBack() {
    for (auto& bp : bodies) {
      BodySlot& b = *bp;
      if (!b.inWorld) continue;
      btRigidBody& body = *b.body;
      Object& obj = b.rb->object();
      if (b.kinematic) {
        if (b.hasMovePosition || b.hasMoveRotation) {
          const btTransform& t = body.getWorldTransform();
          const Quat q = rwq(t.getRotation());
          obj.transform().setPositionAndRotation(rw3(t.getOrigin()) - q * b.com, q);
          b.chain = chainOf(obj, nullptr);
        }
      } else if (b.wasActive || body.isActive() || b.hasMovePosition || b.hasMoveRotation) {
        const btTransform& t = body.getWorldTransform();
        const Quat q = rwq(t.getRotation());
        obj.transform().setPositionAndRotation(rw3(t.getOrigin()) - q * b.com, q);
        b.chain = chainOf(obj, nullptr);
      }
      b.hasMovePosition = b.hasMoveRotation = false;
    }
  }

  // [SECTION] Impl: contacts and reports

  static PairKey keyOf(const ColliderSlot& x, const ColliderSlot& y, HandleId& a, HandleId& b) {
    PairKey k;
    k.trigger = x.trigger || y.trigger;
    if (x.handle.index < y.handle.index) {
      a = x.handle;
      b = y.handle;
    } else {
      a = y.handle;
      b = x.handle;
    }
    k.a = a.index;
    k.b = b.index;
    return k;
  }

  Vec3 preVelocityOf(const ColliderSlot* s) const {
    return s && s->body ? s->body->preVelocity : Vec3(0.f);
  }
  Vec3 velocityOf(const Collider* c) const {
    if (!c || !c->slot_ || !c->slot_->body || !c->slot_->body->inWorld) return Vec3(0.f);
    return rw3(c->slot_->body->body->getLinearVelocity());
  }

  void collectPairs(std::vector<Pair>& out) {
    out.clear();
    const int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
      btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
      const int points = m->getNumContacts();
      if (points == 0) continue;
      // Only a compound's points can name different parts; elsewhere the first point says all.
      const BodySlot* b0 = bodySlotOf(m->getBody0());
      const BodySlot* b1 = bodySlotOf(m->getBody1());
      const int scan = (b0 && b0->compound) || (b1 && b1->compound) ? points : 1;
      int last0 = -2, last1 = -2;
      for (int p = 0; p < scan; ++p) {
        const btManifoldPoint& pt = m->getContactPoint(p);
        if (pt.m_index0 == last0 && pt.m_index1 == last1) continue;
        last0 = pt.m_index0;
        last1 = pt.m_index1;
        ColliderSlot* x = colliderAt(m->getBody0(), pt.m_index0);
        ColliderSlot* y = colliderAt(m->getBody1(), pt.m_index1);
        if (!x || !y || x == y) continue;
        Pair pr;
        pr.key = keyOf(*x, *y, pr.a, pr.b);
        out.push_back(pr);
      }
    }
    std::sort(out.begin(), out.end(), [](const Pair& l, const Pair& r) { return l.key < r.key; });
    out.erase(std::unique(out.begin(), out.end(),
                          [](const Pair& l, const Pair& r) { return l.key == r.key; }),
              out.end());
  }

  // Contact points and impulses of the pairs that began this step, seen from each pair's `a`.
  void fillContacts(std::vector<Event>& events, size_t first) {
    if (first == events.size()) return;
    const int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
      btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
      for (int p = 0; p < m->getNumContacts(); ++p) {
        const btManifoldPoint& pt = m->getContactPoint(p);
        ColliderSlot* x = colliderAt(m->getBody0(), pt.m_index0);
        ColliderSlot* y = colliderAt(m->getBody1(), pt.m_index1);
        if (!x || !y || x == y) continue;
        HandleId a, b;
        const PairKey k = keyOf(*x, *y, a, b);
        auto it = std::find_if(events.begin() + first, events.end(),
                               [&](const Event& e) { return e.key == k; });
        if (it == events.end()) continue;
        const bool xIsA = x->handle == a;
        const Vec3 nOnB = rw3(pt.m_normalWorldOnB);  // from body1 towards body0
        const Vec3 towardsA = xIsA ? nOnB : -nOnB;
        ContactPoint cp;
        cp.point = (rw3(pt.getPositionWorldOnA()) + rw3(pt.getPositionWorldOnB())) * 0.5f;
        cp.normal = towardsA;
        cp.separation = pt.getDistance();
        cp.thisCollider = (xIsA ? x : y)->collider;
        cp.otherCollider = (xIsA ? y : x)->collider;
        it->contactsForA.push_back(cp);
        it->impulseOnA += towardsA * pt.getAppliedImpulse();
        it->velA = preVelocityOf(xIsA ? x : y);
        it->velB = preVelocityOf(xIsA ? y : x);
      }
    }
  }

  static bool receives(const Component& c) {
    return !c.destroyed() && c.enabled() && !c.object().destroying() &&
           c.object().activeInHierarchy();
  }

  // Calls fn(component) on every enabled component of the collider's object and of its body's
  // object. Handles are checked before each call: a hook may disable or destroy anything.
  template <class F>
  void deliver(Collider& self, F&& fn) {
    Object* targets[2] = {&self.object(), nullptr};
    if (Rigidbody* rb = self.attachedRigidbody(); rb && &rb->object() != targets[0])
      targets[1] = &rb->object();
    for (Object* t : targets) {
      if (!t) continue;
      Weak<Object> wt = t;
      for (size_t i = 0; wt && i < t->components().size(); ++i) {
        Component* c = t->components()[i].get();
        if (!receives(*c)) continue;
        fn(*c);
      }
    }
  }

  Collider* liveCollider(HandleId id) const {
    if (HandleTable::kind(id) != HandleKind::Component) return nullptr;
    return dynamic_cast<Collider*>(static_cast<Component*>(HandleTable::get(id)));
  }

  void reportSide(Collider& self, Collider& other, bool enter, bool trigger, const Event& e,
                  bool selfIsA) {
    if (trigger) {
      Weak<Collider> wo = &other;
      deliver(self, [&](Component& c) {
        if (!wo) return;
        if (enter)
          c.onTriggerEnter(other);
        else
          c.onTriggerExit(other);
      });
      return;
    }
    Collision col;
    col.collider = &other;
    col.object = &other.object();
    col.rigidbody = other.attachedRigidbody();
    col.thisCollider = &self;
    const Vec3 vSelf = enter ? (selfIsA ? e.velA : e.velB) : velocityOf(&self);
    const Vec3 vOther = enter ? (selfIsA ? e.velB : e.velA) : velocityOf(&other);
    col.relativeVelocity = vOther - vSelf;
    col.impulse = selfIsA ? e.impulseOnA : -e.impulseOnA;
    col.contacts = e.contactsForA;
    if (!selfIsA)
      for (ContactPoint& cp : col.contacts) {
        cp.normal = -cp.normal;
        std::swap(cp.thisCollider, cp.otherCollider);
      }
    deliver(self, [&](Component& c) {
      if (enter)
        c.onCollisionEnter(col);
      else
        c.onCollisionExit(col);
    });
  }

  // Marks the pair entered; false when it is gone already.
  bool markEntered(const PairKey& k) {
    auto it = std::lower_bound(pairs.begin(), pairs.end(), k,
                               [](const Pair& p, const PairKey& x) { return p.key < x; });
    if (it == pairs.end() || !(it->key == k)) return false;
    it->entered = true;
    return true;
  }

  void updateContacts() {
    collectPairs(scratchPairs);
    std::vector<Event> events = std::move(deferred);
    deferred.clear();
    // Walk both sorted lists: pairs only in the old one ended, only in the new one began.
    size_t i = 0, j = 0;
    std::vector<Event> enters;
    while (i < pairs.size() || j < scratchPairs.size()) {
      if (j == scratchPairs.size() || (i < pairs.size() && pairs[i].key < scratchPairs[j].key)) {
        if (pairs[i].entered)
          events.push_back({Event::Exit, pairs[i].key, pairs[i].a, pairs[i].b, {}, {}, {}, {}});
        ++i;
      } else if (i == pairs.size() || scratchPairs[j].key < pairs[i].key) {
        enters.push_back({Event::Enter,
                          scratchPairs[j].key,
                          scratchPairs[j].a,
                          scratchPairs[j].b,
                          {},
                          {},
                          {},
                          {}});
        ++j;
      } else {
        scratchPairs[j].entered = pairs[i].entered;
        ++i;
        ++j;
      }
    }
    std::swap(pairs, scratchPairs);
    const size_t firstEnter = events.size();
    for (Event& e : enters) events.push_back(std::move(e));
    fillContacts(events, firstEnter);

    for (const Event& e : events) {
      Collider* a = liveCollider(e.a);
      Collider* b = liveCollider(e.b);
      if (!a || !b) continue;
      switch (e.kind) {
        case Event::ExitOnlyToA:
          reportSide(*a, *b, false, e.key.trigger, e, true);
          break;
        case Event::Exit:
          reportSide(*a, *b, false, e.key.trigger, e, true);
          if (liveCollider(e.a) && liveCollider(e.b))
            reportSide(*b, *a, false, e.key.trigger, e, false);
          break;
        case Event::Enter:
          // A hook earlier in this list may have removed either collider.
          if (!markEntered(e.key)) break;
          reportSide(*a, *b, true, e.key.trigger, e, true);
          if (liveCollider(e.a) && liveCollider(e.b))
            reportSide(*b, *a, true, e.key.trigger, e, false);
          break;
      }
    }
  }

  // A collider leaves: its pairs end now; the other sides hear of it at the next step.
  void dropPairsOf(const ColliderSlot& s) {
    auto out = pairs.begin();
    for (auto it = pairs.begin(); it != pairs.end(); ++it) {
      if (it->a == s.handle || it->b == s.handle) {
        if (it->entered) {
          const HandleId survivor = it->a == s.handle ? it->b : it->a;
          Event e{Event::ExitOnlyToA, it->key, survivor, s.handle, {}, {}, {}, {}};
          deferred.push_back(std::move(e));
        }
        continue;
      }
      *out++ = *it;
    }
    pairs.erase(out, pairs.end());
  }

  // [SECTION] The step

  void step(float dt) {
    for (auto& c : colliders) pollCollider(*c);
    for (auto& b : bodies) pollBodyFields(*b);
    flushStructure();
    for (auto& b : bodies)
      if (b->inWorld) syncBodyPose(*b);
    for (auto& c : colliders) {
      if (c->moved)
        pushPose(*c);
      else if (c->own)
        settleStatic(*c);
    }
    for (auto& b : bodies) {
      b->preVelocity = b->inWorld ? rw3(b->body->getLinearVelocity()) : Vec3(0.f);
      b->wasActive = b->inWorld && b->body->isActive();
    }
    dyn.stepSimulation(dt, 0);
    writeBack();
    updateContacts();
  }
};

// [SECTION] PhysicsWorld

PhysicsWorld::PhysicsWorld(World& world)
    : world_(world), impl_(std::make_unique<Impl>(*this, world)) {}

PhysicsWorld::~PhysicsWorld() = default;

Vec3 PhysicsWorld::gravity() const { return impl_->gravity; }
void PhysicsWorld::setGravity(Vec3 g) {
  impl_->gravity = g;
  impl_->dyn.setGravity(bt(g));
  for (auto& b : impl_->bodies)
    if (b->inWorld) b->body->activate(true);
}

void PhysicsWorld::ignoreLayerCollision(int a, int b, bool ignore) {
  if (a < 0 || b < 0 || a >= Layers::kMax || b >= Layers::kMax) return;
  auto& m = impl_->collides;
  if (ignore) {
    m[a] &= ~(1u << b);
    m[b] &= ~(1u << a);
  } else {
    m[a] |= 1u << b;
    m[b] |= 1u << a;
  }
  // Existing pairs were admitted under the old rule.
  for (auto& c : impl_->colliders)
    if (c->own) impl_->refilter(c->own.get());
  for (auto& bd : impl_->bodies)
    if (bd->inWorld) impl_->refilter(bd->body.get());
}

bool PhysicsWorld::isIgnoringLayerCollision(int a, int b) const {
  if (a < 0 || b < 0 || a >= Layers::kMax || b >= Layers::kMax) return false;
  return !((impl_->collides[a] >> b) & 1u);
}

void PhysicsWorld::fixedStep(float dt) { impl_->step(dt); }

int PhysicsWorld::bodyCount() const { return static_cast<int>(impl_->bodies.size()); }
int PhysicsWorld::awakeBodyCount() const {
  int n = 0;
  for (auto& b : impl_->bodies) n += b->inWorld && b->body->isActive();
  return n;
}
int PhysicsWorld::colliderCount() const { return static_cast<int>(impl_->colliders.size()); }
int PhysicsWorld::contactPairCount() const { return static_cast<int>(impl_->pairs.size()); }

void PhysicsWorld::addCollider(Collider& c) {
  if (c.slot_) return;
  auto s = std::make_unique<ColliderSlot>();
  s->impl = impl_.get();
  s->collider = &c;
  s->handle = c.handleId();
  s->index = impl_->colliders.size();
  s->trigger = c.isTrigger;
  s->layer = c.object().layer;
  c.slot_ = s.get();
  impl_->colliders.push_back(std::move(s));
  impl_->structureDirty = true;
}

void PhysicsWorld::removeCollider(Collider& c) {
  ColliderSlot* s = c.slot_;
  if (!s) return;
  Impl& im = *impl_;
  im.dropPairsOf(*s);
  im.leaveBody(*s);
  im.removeOwn(*s);
  c.slot_ = nullptr;
  const size_t i = s->index;
  auto& v = im.colliders;
  std::swap(v[i], v.back());
  v[i]->index = i;
  v.pop_back();  // frees the slot and its shape (a part's shape went to the body's retired list)
}

void PhysicsWorld::addBody(Rigidbody& rb) {
  if (rb.slot_) return;
  auto b = std::make_unique<BodySlot>();
  b->impl = impl_.get();
  b->rb = &rb;
  b->handle = rb.handleId();
  b->index = impl_->bodies.size();
  btRigidBody::btRigidBodyConstructionInfo info(std::max(rb.mass, 1e-4f), nullptr, &b->empty,
                                                btVector3(0.1f, 0.1f, 0.1f));
  info.m_linearSleepingThreshold = 0.1f;
  info.m_angularSleepingThreshold = 0.1f;
  b->body = std::make_unique<btRigidBody>(info);
  b->body->setUserPointer(b.get());
  b->body->setUserIndex(detail::kProxyBody);
  b->body->setFlags(b->body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
  b->kinematic = rb.isKinematic;
  rb.slot_ = b.get();
  impl_->bodies.push_back(std::move(b));
  // Only colliders below the new body can change hands.
  std::vector<Collider*> below;
  rb.object().getComponentsInChildren<Collider>(below, false);
  for (Collider* c : below)
    if (c->slot_) c->slot_->resolve = true;
  impl_->structureDirty = true;
}

void PhysicsWorld::removeBody(Rigidbody& rb) {
  BodySlot* b = rb.slot_;
  if (!b) return;
  Impl& im = *impl_;
  for (auto& c : im.colliders) {
    if (c->body != b) continue;
    c->child = -1;  // the compound dies below; the part's shape is its slot's own
    c->body = nullptr;
    c->resolve = true;
    c->build = true;
  }
  if (b->inWorld) {
    im.wakeAround(b->body.get());
    im.dyn.removeRigidBody(b->body.get());
  }
  rb.slot_ = nullptr;
  const size_t i = b->index;
  auto& v = im.bodies;
  std::swap(v[i], v.back());
  v[i]->index = i;
  v.pop_back();
  im.structureDirty = true;  // its colliders were marked above
}

PhysicsWorld& physics::world() { return World::current()->system<PhysicsWorld>(); }

// [SECTION] Queries

namespace {

struct QueryFilter {
  uint32_t mask;
  bool triggers;
  bool objectMayPass(const btCollisionObject* o) const {
    if (ColliderSlot* s = ownerSlot(o)) return accept(s);
    if (BodySlot* b = bodySlotOf(o)) return (b->layerSet & mask) != 0;
    return false;
  }
  bool accept(const ColliderSlot* s) const {
    if (!s) return false;
    if (s->collider->isTrigger && !triggers) return false;
    return (mask >> (s->collider->object().layer & 31)) & 1u;
  }
};

int partOf(const btCollisionWorld::LocalShapeInfo* info) {
  return info ? info->m_triangleIndex : -1;
}

RaycastHit makeHit(const ColliderSlot& s, Vec3 point, Vec3 normal, float distance) {
  RaycastHit h;
  h.point = point;
  h.normal = normal;
  h.distance = distance;
  h.collider = s.collider;
  h.object = &s.collider->object();
  h.rigidbody = s.body ? s.body->rb : nullptr;
  return h;
}

// Bullet's default ray test against convex shapes is an approximate cast whose error grows with
// the shape's size (a 1 km ground slab misses short rays); the GJK cast is exact enough.
constexpr unsigned kRayFlags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;

struct ClosestRay : btCollisionWorld::RayResultCallback {
  ClosestRay() { m_flags = kRayFlags; }
  QueryFilter filter;
  ColliderSlot* slot = nullptr;
  btVector3 normal;
  bool needsCollision(btBroadphaseProxy* p) const override {
    return filter.objectMayPass(static_cast<const btCollisionObject*>(p->m_clientObject));
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    ColliderSlot* s = colliderAt(r.m_collisionObject, partOf(r.m_localShapeInfo));
    if (!filter.accept(s) || r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    slot = s;
    normal = normalInWorldSpace
                 ? r.m_hitNormalLocal
                 : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    return r.m_hitFraction;
  }
};

struct AllRay : btCollisionWorld::RayResultCallback {
  AllRay() { m_flags = kRayFlags; }
  QueryFilter filter;
  struct Hit {
    ColliderSlot* slot;
    float fraction;
    btVector3 normal;
  };
  std::vector<Hit> hits;
  bool needsCollision(btBroadphaseProxy* p) const override {
    return filter.objectMayPass(static_cast<const btCollisionObject*>(p->m_clientObject));
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    ColliderSlot* s = colliderAt(r.m_collisionObject, partOf(r.m_localShapeInfo));
    if (!filter.accept(s)) return m_closestHitFraction;
    const btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                           : r.m_collisionObject->getWorldTransform().getBasis() *
                                                 r.m_hitNormalLocal;
    m_collisionObject = r.m_collisionObject;
    for (Hit& h : hits)
      if (h.slot == s) {
        if (r.m_hitFraction < h.fraction) h = {s, r.m_hitFraction, n};
        return m_closestHitFraction;
      }
    hits.push_back({s, r.m_hitFraction, n});
    return m_closestHitFraction;
  }
};

struct ClosestSweep : btCollisionWorld::ConvexResultCallback {
  QueryFilter filter;
  ColliderSlot* slot = nullptr;
  btVector3 point, normal;
  bool needsCollision(btBroadphaseProxy* p) const override {
    return filter.objectMayPass(static_cast<const btCollisionObject*>(p->m_clientObject));
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r,
                           bool normalInWorldSpace) override {
    const btCollisionObject* o = r.m_hitCollisionObject;
    ColliderSlot* s = colliderAt(o, partOf(r.m_localShapeInfo));
    // Overlaps at the start (fraction 0) are not hits.
    if (!filter.accept(s) || r.m_hitFraction <= 0 || r.m_hitFraction >= m_closestHitFraction)
      return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    slot = s;
    point = r.m_hitPointLocal;
    normal = normalInWorldSpace ? r.m_hitNormalLocal
                                : o->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    return r.m_hitFraction;
  }
};

bool rayEnds(Vec3 direction, float maxDistance, Vec3& dirUnit, float& length) {
  const float len = glm::length(direction);
  if (!(len > 1e-9f) || !(maxDistance > 0)) return false;
  dirUnit = direction / len;
  length = std::min(maxDistance, kMaxQueryDistance);
  return true;
}

Vec3 facing(Vec3 n, Vec3 dir) {
  n = glm::length(n) > 0 ? glm::normalize(n) : -dir;
  return glm::dot(n, dir) > 0 ? -n : n;
}

}  // namespace

bool PhysicsWorld::raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance,
                           uint32_t layerMask, bool hitTriggers) {
  Vec3 dir;
  float len;
  if (!rayEnds(direction, maxDistance, dir, len)) return false;
  impl_->flushStructure();
  ClosestRay cb;
  cb.filter = {layerMask, hitTriggers};
  const btVector3 from = bt(origin), to = bt(origin + dir * len);
  impl_->dyn.rayTest(from, to, cb);
  if (!cb.slot) return false;
  const float f = cb.m_closestHitFraction;
  hit = makeHit(*cb.slot, origin + dir * (len * f), facing(rw3(cb.normal), dir), len * f);
  return true;
}

bool PhysicsWorld::raycast(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask,
                           bool hitTriggers) {
  RaycastHit h;
  return raycast(origin, direction, h, maxDistance, layerMask, hitTriggers);
}

bool PhysicsWorld::linecast(Vec3 from, Vec3 to, RaycastHit& hit, uint32_t layerMask,
                            bool hitTriggers) {
  const Vec3 d = to - from;
  const float len = glm::length(d);
  if (!(len > 1e-9f)) return false;
  return raycast(from, d, hit, len, layerMask, hitTriggers);
}

std::vector<RaycastHit> PhysicsWorld::raycastAll(Vec3 origin, Vec3 direction, float maxDistance,
                                                 uint32_t layerMask, bool hitTriggers) {
  std::vector<RaycastHit> out;
  Vec3 dir;
  float len;
  if (!rayEnds(direction, maxDistance, dir, len)) return out;
  impl_->flushStructure();
  AllRay cb;
  cb.filter = {layerMask, hitTriggers};
  impl_->dyn.rayTest(bt(origin), bt(origin + dir * len), cb);
  std::sort(cb.hits.begin(), cb.hits.end(),
            [](const AllRay::Hit& a, const AllRay::Hit& b) { return a.fraction < b.fraction; });
  out.reserve(cb.hits.size());
  for (auto& h : cb.hits)
    out.push_back(makeHit(*h.slot, origin + dir * (len * h.fraction), facing(rw3(h.normal), dir),
                          len * h.fraction));
  return out;
}

bool PhysicsWorld::sphereCast(Vec3 origin, float radius, Vec3 direction, RaycastHit& hit,
                              float maxDistance, uint32_t layerMask, bool hitTriggers) {
  Vec3 dir;
  float len;
  if (!rayEnds(direction, maxDistance, dir, len) || !(radius > 0)) return false;
  impl_->flushStructure();
  btSphereShape sphere(radius);
  ClosestSweep cb;
  cb.filter = {layerMask, hitTriggers};
  const btTransform from(btQuaternion::getIdentity(), bt(origin));
  const btTransform to(btQuaternion::getIdentity(), bt(origin + dir * len));
  impl_->dyn.convexSweepTest(&sphere, from, to, cb, 0.f);
  if (!cb.slot) return false;
  const float f = cb.m_closestHitFraction;
  hit = makeHit(*cb.slot, rw3(cb.point), facing(rw3(cb.normal), dir), len * f);
  return true;
}

std::vector<Collider*> PhysicsWorld::overlapSphere(Vec3 center, float radius, uint32_t layerMask,
                                                   bool includeTriggers) {
  std::vector<Collider*> out;
  overlapSphere(center, radius, out, layerMask, includeTriggers);
  return out;
}

size_t PhysicsWorld::overlapSphere(Vec3 center, float radius, std::vector<Collider*>& out,
                                   uint32_t layerMask, bool includeTriggers) {
  out.clear();
  if (!(radius >= 0)) return 0;
  Impl& im = *impl_;
  im.flushStructure();
  struct Collect : btDbvt::ICollide {
    QueryFilter filter;
    Vec3 c;
    float r;
    std::vector<Collider*>* out;
    void Process(const btDbvtNode* leaf) override {
      auto* proxy = static_cast<btBroadphaseProxy*>(leaf->data);
      auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      if (ColliderSlot* s = ownerSlot(o)) {
        if (filter.accept(s) && sphereTouches(s->geo, toLocal(o->getWorldTransform(), c), r))
          out->push_back(s->collider);
        return;
      }
      BodySlot* b = bodySlotOf(o);
      if (!b || !(b->layerSet & filter.mask)) return;
      const btTransform& bodyT = o->getWorldTransform();
      const Vec3 local = toLocal(bodyT, c);
      for (ColliderSlot* s : b->children) {
        if (!s || !filter.accept(s)) continue;
        const btTransform ct = b->partTransform(s->child);
        if (sphereTouches(s->geo, toLocal(ct, local), r)) out->push_back(s->collider);
      }
    }
  } collect;
  collect.filter = {layerMask, includeTriggers};
  collect.c = center;
  collect.r = radius;
  collect.out = &out;
  const btDbvtVolume volume = btDbvtVolume::FromCR(bt(center), radius);
  for (int set = 0; set < 2; ++set)
    im.broadphase.m_sets[set].collideTVNoStackAlloc(im.broadphase.m_sets[set].m_root, volume,
                                                    im.stack, collect);
  return out.size();
}

// [SECTION] Collider

namespace {
PhysicsWorld* physicsOf(const Component& c) { return c.world().findSystem<PhysicsWorld>(); }
}  // namespace

void Collider::onEnable() { world().system<PhysicsWorld>().addCollider(*this); }

void Collider::onDisable() {
  if (PhysicsWorld* p = physicsOf(*this)) p->removeCollider(*this);
}

Collider::~Collider() {
  if (slot_)
    if (PhysicsWorld* p = physicsOf(*this)) p->removeCollider(*this);
}

Rigidbody* Collider::attachedRigidbody() const {
  if (slot_) {
    slot_->impl->flushStructure();
    return slot_->body ? slot_->body->rb : nullptr;
  }
  for (const Object* o = &object(); o; o = o->parent())
    for (auto& c : o->components())
      if (auto* rb = dynamic_cast<Rigidbody*>(c.get()); rb && !rb->destroyed() && rb->enabled())
        return rb;
  return nullptr;
}

Bounds Collider::bounds() const {
  btVector3 lo, hi;
  if (slot_) {
    slot_->impl->flushStructure();
    const ColliderSlot& s = *slot_;
    if (s.own) {
      s.shape->getAabb(s.own->getWorldTransform(), lo, hi);
      return {rw3(lo), rw3(hi)};
    }
    if (s.child >= 0 && s.body && s.body->inWorld) {
      const btTransform t = s.body->body->getWorldTransform() * s.body->partTransform(s.child);
      s.shape->getAabb(t, lo, hi);
      return {rw3(lo), rw3(hi)};
    }
  }
  // Not in the world: a box around the shape at the current Transform.
  Vec3 offset;
  const Geo g = geoOf(*this, transform().lossyScale(), offset);
  const Pose p = colliderPose(object(), offset);
  Vec3 ext(0.f);
  switch (g.kind) {
    case Kind::Box:
      ext = g.half;
      break;
    case Kind::Sphere:
      ext = Vec3(g.radius);
      break;
    case Kind::Capsule:
      ext = Vec3(g.radius);
      ext[g.axis] += g.halfLength;
      break;
    case Kind::Terrain:
      if (g.field)
        ext = Vec3(g.cornerOffset.x,
                   (g.field->maxHeight() - g.field->minHeight()) * 0.5f * g.fieldScale.y,
                   g.cornerOffset.z);
      break;
  }
  const glm::mat3 r = glm::mat3_cast(p.q);
  Vec3 world(0.f);
  for (int k = 0; k < 3; ++k)
    world[k] = std::fabs(r[0][k]) * ext.x + std::fabs(r[1][k]) * ext.y + std::fabs(r[2][k]) * ext.z;
  return {p.p - world, p.p + world};
}

Vec3 Collider::closestPoint(Vec3 point) const {
  Vec3 offset;
  const Geo g = geoOf(*this, transform().lossyScale(), offset);
  const Pose p = colliderPose(object(), offset);
  const Quat inv = glm::inverse(p.q);
  return p.p + p.q * closestLocal(g, inv * (point - p.p));
}

// [SECTION] Rigidbody

namespace {
// The body, brought up to date for a call from game code; null when not simulated.
btRigidBody* live(BodySlot* b) {
  if (!b) return nullptr;
  b->impl->flushStructure();
  b->impl->pollBodyFields(*b);
  b->impl->flushStructure();
  return b->inWorld ? b->body.get() : nullptr;
}
btRigidBody* liveDynamic(BodySlot* slot) {
  btRigidBody* b = live(slot);
  return b && !slot->kinematic ? b : nullptr;
}
Vec3 worldInertiaTimes(const btRigidBody& body, Vec3 v) {
  // I_world * v with I = R diag(I_local) R^T; I_local from Bullet's inverse.
  const btVector3 inv = body.getInvInertiaDiagLocal();
  const btMatrix3x3& r = body.getWorldTransform().getBasis();
  btVector3 local = r.transpose() * bt(v);
  for (int k = 0; k < 3; ++k) local[k] = inv[k] > 0 ? local[k] / inv[k] : 0;
  return rw3(r * local);
}
}  // namespace

void Rigidbody::onEnable() { world().system<PhysicsWorld>().addBody(*this); }

void Rigidbody::onDisable() {
  if (PhysicsWorld* p = physicsOf(*this)) p->removeBody(*this);
}

Rigidbody::~Rigidbody() {
  if (slot_)
    if (PhysicsWorld* p = physicsOf(*this)) p->removeBody(*this);
}

Vec3 Rigidbody::velocity() const {
  btRigidBody* b = live(slot_);
  return b ? rw3(b->getLinearVelocity()) : Vec3(0.f);
}

void Rigidbody::setVelocity(Vec3 v) {
  if (btRigidBody* b = liveDynamic(slot_)) {
    b->setLinearVelocity(bt(v) * b->getLinearFactor());
    b->activate(true);
  }
}

Vec3 Rigidbody::angularVelocity() const {
  btRigidBody* b = live(slot_);
  return b ? rw3(b->getAngularVelocity()) * kRadToDeg : Vec3(0.f);
}

void Rigidbody::setAngularVelocity(Vec3 degreesPerSecond) {
  if (btRigidBody* b = liveDynamic(slot_)) {
    b->setAngularVelocity(bt(degreesPerSecond * kDegToRad) * b->getAngularFactor());
    b->activate(true);
  }
}

Vec3 Rigidbody::pointVelocity(Vec3 worldPoint) const {
  btRigidBody* b = live(slot_);
  return b ? rw3(b->getVelocityInLocalPoint(bt(worldPoint) - b->getCenterOfMassPosition()))
           : Vec3(0.f);
}

Vec3 Rigidbody::worldCenterOfMass() const {
  if (btRigidBody* b = live(slot_)) return rw3(b->getCenterOfMassPosition());
  return transform().position();
}

void Rigidbody::addForce(Vec3 f, ForceMode mode) {
  btRigidBody* b = liveDynamic(slot_);
  if (!b) return;
  const float m = b->getInvMass() > 0 ? 1.f / b->getInvMass() : 0.f;
  switch (mode) {
    case ForceMode::Force:
      b->applyCentralForce(bt(f));
      break;
    case ForceMode::Acceleration:
      b->applyCentralForce(bt(f * m));
      break;
    case ForceMode::Impulse:
      b->applyCentralImpulse(bt(f));
      break;
    case ForceMode::VelocityChange:
      b->applyCentralImpulse(bt(f * m));
      break;
  }
  b->activate(true);
}

void Rigidbody::addRelativeForce(Vec3 f, ForceMode mode) {
  addForce(transform().rotation() * f, mode);
}

void Rigidbody::addTorque(Vec3 t, ForceMode mode) {
  btRigidBody* b = liveDynamic(slot_);
  if (!b) return;
  switch (mode) {
    case ForceMode::Force:
      b->applyTorque(bt(t));
      break;
    case ForceMode::Acceleration:
      b->applyTorque(bt(worldInertiaTimes(*b, t * kDegToRad)));
      break;
    case ForceMode::Impulse:
      b->applyTorqueImpulse(bt(t));
      break;
    case ForceMode::VelocityChange:
      b->setAngularVelocity(b->getAngularVelocity() + bt(t * kDegToRad) * b->getAngularFactor());
      break;
  }
  b->activate(true);
}

void Rigidbody::addRelativeTorque(Vec3 t, ForceMode mode) {
  addTorque(transform().rotation() * t, mode);
}

void Rigidbody::addForceAtPosition(Vec3 f, Vec3 p, ForceMode mode) {
  btRigidBody* b = liveDynamic(slot_);
  if (!b) return;
  const btVector3 rel = bt(p) - b->getCenterOfMassPosition();
  const float m = b->getInvMass() > 0 ? 1.f / b->getInvMass() : 0.f;
  switch (mode) {
    case ForceMode::Force:
      b->applyForce(bt(f), rel);
      break;
    case ForceMode::Acceleration:
      b->applyForce(bt(f * m), rel);
      break;
    case ForceMode::Impulse:
      b->applyImpulse(bt(f), rel);
      break;
    case ForceMode::VelocityChange:
      b->applyImpulse(bt(f * m), rel);
      break;
  }
  b->activate(true);
}

void Rigidbody::addExplosionForce(float force, Vec3 position, float radius, float upwardsModifier,
                                  ForceMode mode) {
  btRigidBody* b = liveDynamic(slot_);
  if (!b) return;
  const Vec3 com = rw3(b->getCenterOfMassPosition());
  Vec3 nearest = com;
  float best = INFINITY;
  for (ColliderSlot* s : slot_->children) {
    if (!s) continue;
    const Vec3 p = s->collider->closestPoint(position);
    const float d = glm::length(p - position);
    if (d < best) {
      best = d;
      nearest = p;
    }
  }
  const float dist = glm::length(nearest - position);
  if (radius > 0 && dist > radius) return;
  const float wear = radius > 0 ? 1.f - dist / radius : 1.f;
  const Vec3 from = position - Vec3(0.f, upwardsModifier, 0.f);
  Vec3 dir = com - from;
  const float len = glm::length(dir);
  dir = len > 1e-6f ? dir / len : Vec3(0.f, 1.f, 0.f);
  addForce(dir * (force * wear), mode);
}

void Rigidbody::sleep() {
  btRigidBody* b = liveDynamic(slot_);
  if (!b) return;
  b->setLinearVelocity(btVector3(0, 0, 0));
  b->setAngularVelocity(btVector3(0, 0, 0));
  b->clearForces();
  b->forceActivationState(ISLAND_SLEEPING);
}

void Rigidbody::wakeUp() {
  if (btRigidBody* b = live(slot_)) b->activate(true);
}

bool Rigidbody::isSleeping() const {
  btRigidBody* b = live(slot_);
  return b && b->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::movePosition(Vec3 p) {
  if (!slot_) return;
  slot_->hasMovePosition = true;
  slot_->movePosition = p;
}

void Rigidbody::moveRotation(Quat q) {
  if (!slot_) return;
  slot_->hasMoveRotation = true;
  slot_->moveRotation = q;
}

// [SECTION] Scene settings
// "settings": { "physics": { "gravity": [0, -9.81, 0],
//                            "ignoreLayerCollision": [["player", "playerShots"], ...] } }

namespace {
[[maybe_unused]] const bool kPhysicsSettings = [] {
  Content::addSettingsHandler("physics", [](const Json& v, ReadContext& ctx) {
    if (!v.is_object()) ctx.fail("\"physics\": expected an object");
    PhysicsWorld& pw = World::current()->system<PhysicsWorld>();
    const int blockLine = ctx.line;
    forEachMember(v, [&](const std::string& key, const Json& value) {
      ctx.line = lineOf(v, key);
      if (key == "gravity") {
        Vec3 g;
        FieldCodec<Vec3>::read(value, g, ctx);
        pw.setGravity(g);
      } else if (key == "ignoreLayerCollision") {
        if (!value.is_array())
          ctx.fail("\"ignoreLayerCollision\": expected a list of [layer, layer] pairs");
        for (const Json& p : value) {
          if (!p.is_array() || p.size() != 2 || !p[0].is_string() || !p[1].is_string())
            ctx.fail("\"ignoreLayerCollision\": each entry is [\"layerA\", \"layerB\"]");
          const int a = Layers::index(p[0].get<std::string>()),
                    b = Layers::index(p[1].get<std::string>());
          if (a < 0) ctx.fail("unknown layer \"" + p[0].get<std::string>() + "\"");
          if (b < 0) ctx.fail("unknown layer \"" + p[1].get<std::string>() + "\"");
          pw.ignoreLayerCollision(a, b, true);
        }
      } else {
        ctx.fail("\"physics\": unknown key \"" + key + "\"");
      }
    });
    ctx.line = blockLine;
  });
  return true;
}();
}  // namespace

}  // namespace rw
