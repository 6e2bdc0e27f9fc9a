// Rays, sphere casts and overlaps against the world of the last fixed step (plus colliders
// added or removed since), filtered by layer and trigger.
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/TerrainShapeImpl.h"

namespace rw {

using namespace detail;

namespace {

constexpr float kMaxQueryDistance = 1e5f;  // metres; longer rays lose float precision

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

// Ray callbacks test height fields themselves (a walk that stops at the first hit), in the
// broadphase's own order, and let Bullet test everything else.
struct RayCallback : btCollisionWorld::RayResultCallback {
  RayCallback(const btVector3& f, const btVector3& t) : from(f), to(t) { m_flags = kRayFlags; }
  QueryFilter filter;
  btVector3 from, to;
  bool needsCollision(btBroadphaseProxy* p) const override {
    const auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
    if (!filter.objectMayPass(o)) return false;
    const TerrainShape* terrain = terrainShapeOf(o);
    if (!terrain) return true;
    // Bullet asks here just before it would test the object itself; the callback is ours.
    terrain->raycast(*o, from, to, const_cast<RayCallback&>(*this));
    return false;
  }
};

struct ClosestRay : RayCallback {
  using RayCallback::RayCallback;
  ColliderSlot* slot = nullptr;
  btVector3 normal;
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

struct AllRay : RayCallback {
  using RayCallback::RayCallback;
  struct Hit {
    ColliderSlot* slot;
    float fraction;
    btVector3 normal;
  };
  std::vector<Hit> hits;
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

bool inHierarchy(const Object& o, const Object& root) { return &o == &root || o.isChildOf(root); }

// AllRay without the colliders of one hierarchy: what it collects of the others is the same.
struct PastRay : AllRay {
  PastRay(const btVector3& f, const btVector3& t, const Object& s) : AllRay(f, t), self(&s) {}
  const Object* self;
  bool own(const ColliderSlot* s) const { return s && inHierarchy(s->collider->object(), *self); }
  bool needsCollision(btBroadphaseProxy* p) const override {
    const auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
    if (ColliderSlot* s = ownerSlot(o); s && own(s)) return false;
    if (BodySlot* b = bodySlotOf(o)) {
      bool allOwn = !b->children.empty();
      for (const ColliderSlot* s : b->children) allOwn = allOwn && (!s || own(s));
      if (allOwn) return false;
    }
    return AllRay::needsCollision(p);
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    if (own(colliderAt(r.m_collisionObject, partOf(r.m_localShapeInfo))))
      return m_closestHitFraction;
    return AllRay::addSingleResult(r, normalInWorldSpace);
  }
};

struct ClosestSweep : btCollisionWorld::ConvexResultCallback {
  QueryFilter filter;
  ColliderSlot* slot = nullptr;
  btVector3 point, normal;
  btVector3 from, to;
  btScalar radius = 0;
  bool needsCollision(btBroadphaseProxy* p) const override {
    const auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
    return filter.objectMayPass(o) && mayTouch(*o);
  }
  // The broadphase passes what the sweep's box crosses; a wide sphere's box takes in much that
  // the sphere never comes near, and each costs a time-of-impact search. One whose bounding
  // sphere stays clear of the swept sphere cannot be hit (the pad covers GJK's tolerance).
  bool mayTouch(const btCollisionObject& o) const {
    btVector3 centre;
    btScalar bound;
    o.getCollisionShape()->getBoundingSphere(centre, bound);
    centre = o.getWorldTransform() * centre;
    const btVector3 d = to - from;
    const btScalar dd = d.length2();
    btScalar t = dd > 0 ? d.dot(centre - from) / dd : 0;
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    const btScalar reach = radius + bound + 0.05f + 1e-3f * (radius + bound);
    return (from + d * t - centre).length2() <= reach * reach;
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

// Bullet walks a height field's grid cell by cell along the whole ray, so a ray longer than the
// world costs its full length for nothing. Whatever the broadphase can report lies inside its
// trees' bounds: end the ray where it leaves them (pad: the swept radius, plus a metre so a
// surface lying on the bounds is still crossed). False when the ray cannot reach the bounds.
bool clipToWorld(const btDbvtBroadphase& bp, Vec3 origin, Vec3 dir, float pad, float& length) {
  btDbvtVolume box;
  bool any = false;
  for (const btDbvt& set : bp.m_sets) {
    if (!set.m_root) continue;
    if (any)
      Merge(box, set.m_root->volume, box);
    else
      box = set.m_root->volume;
    any = true;
  }
  if (!any) return false;
  const Vec3 lo = rw3(box.Mins()) - (pad + 1.f), hi = rw3(box.Maxs()) + (pad + 1.f);
  float t0 = 0, t1 = length;
  for (int a = 0; a < 3; ++a) {
    if (std::abs(dir[a]) < 1e-12f) {
      if (origin[a] < lo[a] || origin[a] > hi[a]) return false;
      continue;
    }
    float ta = (lo[a] - origin[a]) / dir[a], tb = (hi[a] - origin[a]) / dir[a];
    if (ta > tb) std::swap(ta, tb);
    t0 = std::max(t0, ta);
    t1 = std::min(t1, tb);
    if (t0 > t1) return false;
  }
  length = t1;
  return true;
}

Vec3 facing(Vec3 n, Vec3 dir) {
  n = glm::length(n) > 0 ? glm::normalize(n) : -dir;
  return glm::dot(n, dir) > 0 ? -n : n;
}

// A ray query's unit direction and length, clipped to what the world holds; false when it
// can meet nothing.
bool rayInWorld(PhysicsWorld::Impl& im, Vec3 origin, Vec3 direction, float maxDistance, Vec3& dir,
                float& len) {
  if (!rayEnds(direction, maxDistance, dir, len)) return false;
  im.flushStructure();
  return clipToWorld(im.broadphase, origin, dir, 0.f, len);
}

RaycastHit rayHit(const ColliderSlot& s, Vec3 origin, Vec3 dir, float len, float fraction,
                  const btVector3& normal) {
  return makeHit(s, origin + dir * (len * fraction), facing(rw3(normal), dir), len * fraction);
}

}  // namespace

bool PhysicsWorld::raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance,
                           uint32_t layerMask, bool hitTriggers) {
  Vec3 dir;
  float len;
  if (!rayInWorld(*impl_, origin, direction, maxDistance, dir, len)) return false;
  const btVector3 from = bt(origin), to = bt(origin + dir * len);
  ClosestRay cb(from, to);
  cb.filter = {layerMask, hitTriggers};
  impl_->dyn.rayTest(from, to, cb);
  if (!cb.slot) return false;
  hit = rayHit(*cb.slot, origin, dir, len, cb.m_closestHitFraction, cb.normal);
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
  if (!rayInWorld(*impl_, origin, direction, maxDistance, dir, len)) return out;
  const btVector3 from = bt(origin), to = bt(origin + dir * len);
  AllRay cb(from, to);
  cb.filter = {layerMask, hitTriggers};
  impl_->dyn.rayTest(from, to, cb);
  std::sort(cb.hits.begin(), cb.hits.end(),
            [](const AllRay::Hit& a, const AllRay::Hit& b) { return a.fraction < b.fraction; });
  out.reserve(cb.hits.size());
  for (auto& h : cb.hits) out.push_back(rayHit(*h.slot, origin, dir, len, h.fraction, h.normal));
  return out;
}

bool PhysicsWorld::raycastPast(const Object& self, Vec3 origin, Vec3 direction, RaycastHit& hit,
                               float maxDistance, uint32_t layerMask, bool hitTriggers) {
  Vec3 dir;
  float len;
  if (!rayInWorld(*impl_, origin, direction, maxDistance, dir, len)) return false;
  const btVector3 from = bt(origin), to = bt(origin + dir * len);
  PastRay cb(from, to, self);
  cb.filter = {layerMask, hitTriggers};
  impl_->dyn.rayTest(from, to, cb);
  const AllRay::Hit* first = nullptr;
  bool tie = false, nan = false;
  for (const AllRay::Hit& h : cb.hits) {
    if (std::isnan(h.fraction)) {
      nan = true;
    } else if (!first || h.fraction < first->fraction) {
      first = &h;
      tie = false;
    } else if (h.fraction == first->fraction) {
      tie = true;
    }
  }
  if (tie || nan) {
    // Which of equal fractions comes first is up to raycastAll's sort: take its answer.
    for (const RaycastHit& h : raycastAll(origin, direction, maxDistance, layerMask, hitTriggers))
      if (h.object && !inHierarchy(*h.object, self)) {
        hit = h;
        return true;
      }
    return false;
  }
  if (!first) return false;
  hit = rayHit(*first->slot, origin, dir, len, first->fraction, first->normal);
  return true;
}

bool PhysicsWorld::sphereCast(Vec3 origin, float radius, Vec3 direction, RaycastHit& hit,
                              float maxDistance, uint32_t layerMask, bool hitTriggers) {
  Vec3 dir;
  float len;
  if (!rayEnds(direction, maxDistance, dir, len) || !(radius > 0)) return false;
  impl_->flushStructure();
  if (!clipToWorld(impl_->broadphase, origin, dir, radius, len)) return false;
  btSphereShape sphere(radius);
  ClosestSweep cb;
  cb.filter = {layerMask, hitTriggers};
  const btTransform from(btQuaternion::getIdentity(), bt(origin));
  const btTransform to(btQuaternion::getIdentity(), bt(origin + dir * len));
  cb.from = from.getOrigin();
  cb.to = to.getOrigin();
  cb.radius = radius;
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

}  // namespace rw
