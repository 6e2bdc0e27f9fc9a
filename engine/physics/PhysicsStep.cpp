// The Bullet world's life, the pair filters that keep Bullet to the pairs the game wants, and
// the fixed step that ties shapes, sync and reports together.
#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

#include "engine/physics/PhysicsWorldImpl.h"

namespace rw {

using namespace detail;

PhysicsWorld::Impl::Impl(PhysicsWorld& o, World& w) : owner(o), world(w) {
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

PhysicsWorld::Impl::~Impl() {
  for (auto& b : bodies)
    if (b->inWorld) dyn.removeRigidBody(b->body.get());
  for (auto& c : colliders)
    if (c->own) dyn.removeCollisionObject(c->own.get());
  if (gCompoundChildShapePairCallback == &childPairAllowed)
    gCompoundChildShapePairCallback = nullptr;
  if (gCompoundCompoundChildShapePairCallback == &childPairAllowed)
    gCompoundCompoundChildShapePairCallback = nullptr;
}

// [SECTION] Filters and waking

uint32_t PhysicsWorld::Impl::layersOf(const btCollisionObject* o) const {
  if (ColliderSlot* s = ownerSlot(o)) return 1u << (s->layer & 31);
  if (BodySlot* b = bodySlotOf(o)) return b->layerSet;
  return 0;
}
bool PhysicsWorld::Impl::layersCollide(uint32_t a, uint32_t b) const {
  for (uint32_t m = a; m; m &= m - 1)
    if (collides[__builtin_ctz(m)] & b) return true;
  return false;
}

bool PhysicsWorld::Impl::childPairAllowed(const btCollisionShape* s0, const btCollisionShape* s1) {
  auto* a = static_cast<const ColliderSlot*>(s0->getUserPointer());
  auto* b = static_cast<const ColliderSlot*>(s1->getUserPointer());
  if (!a || !b) return true;
  return (a->impl->collides[a->layer & 31] >> (b->layer & 31)) & 1u;
}

bool PhysicsWorld::Impl::wantsPair(const btCollisionObject* o0, const btCollisionObject* o1) const {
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
void PhysicsWorld::Impl::wakeAround(const btCollisionObject* o) {
  const btBroadphaseProxy* h = o->getBroadphaseHandle();
  if (!h) return;
  struct Wake : btDbvt::ICollide {
    const btCollisionObject* self;
    void Process(const btDbvtNode* leaf) override {
      auto* proxy = static_cast<btBroadphaseProxy*>(leaf->data);
      auto* obj = static_cast<btCollisionObject*>(proxy->m_clientObject);
      if (obj == self) return;
      if (BodySlot* b = bodySlotOf(obj); b && b->inWorld && !b->kinematic) b->body->activate(true);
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
void PhysicsWorld::Impl::refilter(btCollisionObject* o) {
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

// [SECTION] The step

void PhysicsWorld::Impl::step(float dt) {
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

}  // namespace rw
