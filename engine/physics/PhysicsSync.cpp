// Keeping Bullet and the scene in step: fields, Transforms and hierarchy changes polled before
// each step, and dynamic bodies' poses written back after it.
#include "engine/physics/PhysicsWorldImpl.h"

namespace rw {

namespace detail {

namespace {
// The result depends on the order of the calls as well as on the values, so the same ancestors in
// a different order give a different hash.
uint64_t mix(uint64_t h, uint64_t v) {
  h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
  return h;
}

}  // namespace

// Walks from `o` to the root and folds the way into three hashes: who the ancestors are, their
// change stamps, and the stamps strictly below `stop`. With a null `stop` the last covers the
// whole chain. Comparing hashes with stored ones spares keeping a list of ancestors.
Chain chainOf(const Object& o, const Object* stop) {
  Chain c;
  bool below = true;
  for (const Object* a = &o; a; a = a->parent()) {
    if (a == stop) below = false;
    c.ptrs = mix(c.ptrs, reinterpret_cast<uintptr_t>(a));
    // The address goes in with the stamp, so a new parent whose stamp happens to equal the old
    // one's still changes the hash.
    c.stamps = mix(c.stamps, a->transform().changeStamp() ^ (reinterpret_cast<uintptr_t>(a) << 20));
    if (below) c.stampsBelow = mix(c.stampsBelow, a->transform().changeStamp());
  }
  return c;
}

}  // namespace detail

using namespace detail;

namespace {
constexpr int kStaticIdleSteps = 50;  // steps a moved static collider stays awake
}  // namespace

// Compares the collider with what its slot last recorded and mostly just raises flags; step()
// calls flushStructure() once all colliders and bodies are polled. A layer change on a separate
// collision object is the exception and refilters at once.
void PhysicsWorld::Impl::pollCollider(ColliderSlot& s) {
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
    // A part is filtered through its body, so the body is rebuilt; a collider with its own object
    // needs just a new proxy.
    if (s.child >= 0) {
      s.body->build = true;
      structureDirty = true;
    } else if (s.own) {
      refilter(s.own.get());
    }
  }
  if (s.child >= 0) {
    // Moving the whole body leaves this hash alone, since the body's object and its ancestors are
    // left out. Just a move relative to the body counts here.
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
  // The `ptrs` hash is not stored here, so a changed parent chain keeps asking for a resolve until
  // the new value is recorded elsewhere.
  s.chain.stamps = ch.stamps;
  s.chain.stampsBelow = ch.stampsBelow;
}

void PhysicsWorld::Impl::pollBodyFields(BodySlot& b) {
  Rigidbody& rb = *b.rb;
  if (rb.isKinematic != b.kinematic) {
    b.build = true;
    structureDirty = true;
    return;  // the rebuild applies everything
  }
  // Comes after the kinematic test, so that switch is noticed even for a body outside the world.
  if (!b.inWorld) return;
  if (rb.mass != b.mass) applyMass(b);
  if (rb.drag != b.drag || rb.angularDrag != b.angularDrag) applyDamping(b);
  if (rb.constraints != b.constraints) applyConstraints(b);
  if (rb.collisionDetection != b.detection) applyDetection(b);
  // This is the gravity the body should feel, so a toggled useGravity and a new world gravity are
  // both caught by one comparison.
  const Vec3 g = rb.useGravity ? gravity : Vec3(0.f);
  if (g != b.gravity) applyGravity(b);
}

// Teleports, kinematic moves and moved parts; after the structure is up to date.
void PhysicsWorld::Impl::syncBodyPose(BodySlot& b) {
  btRigidBody& body = *b.body;
  Object& obj = b.rb->object();
  const Chain ch = chainOf(obj, nullptr);
  if (ch.stamps != b.chain.stamps) {
    if (obj.transform().lossyScale() != b.scale) {
      rebuildBody(b);  // shapes scale with the object
    } else {
      const btTransform t = bt(bodyPose(b));
      body.setWorldTransform(t);
      // Moving both transforms makes this a teleport: Bullet derives a kinematic body's velocity
      // from the difference between them, which is now zero.
      body.setInterpolationWorldTransform(t);
      if (!b.kinematic) body.activate(true);
    }
    b.chain = ch;
  }
  if (b.partsMoved) followParts(b);
  if (b.hasMovePosition || b.hasMoveRotation) {
    // The current pose fills in whichever half was not requested.
    Pose target = poseOf(obj);
    if (b.hasMovePosition) target.p = b.movePosition;
    if (b.hasMoveRotation) target.q = glm::normalize(b.moveRotation);
    // Bullet places a body by its centre of mass. With an unrotated target at (3, 0, 0) and `com`
    // (0, 1, 0), the body goes to (3, 1, 0); writeBack() subtracts the same offset.
    target.p += target.q * b.com;
    body.setWorldTransform(bt(target));
    // A kinematic body keeps its old interpolation transform, so Bullet sees the move as velocity
    // and contacts respond to it. A dynamic one is teleported and must be awake to react.
    if (!b.kinematic) {
      body.setInterpolationWorldTransform(bt(target));
      body.activate(true);
    }
  }
}

// Parts moved within the body: a compound moves them in place; a lone part becomes one.
void PhysicsWorld::Impl::followParts(BodySlot& b) {
  if (!b.compound) {
    b.movingParts = true;
    rebuildBody(b);
    return;
  }
  b.partsMoved = false;
  const Pose objPose = poseOf(b.rb->object());
  for (ColliderSlot* s : b.children) {
    if (!s) continue;
    updatePartPose(*s, objPose);
    // Child poses are relative to the centre of mass: a part at x = 2 with `com` at x = 0.5 lands
    // at 1.5. Passing false puts off the bounds update, done once after the loop.
    b.compound->updateChildTransform(s->child, btTransform(bt(s->rel.q), bt(s->rel.p - b.com)),
                                     false);
  }
  b.compound->recalculateLocalAabb();
  b.body->activate(true);
}

void PhysicsWorld::Impl::pushPose(ColliderSlot& s) {
  s.moved = false;
  if (!s.own) return;
  s.own->setWorldTransform(bt(colliderPose(s.collider->object(), s.offset)));
  if (!s.body) {
    // A static collider that moves behaves as kinematic for a while: it wakes what it touches.
    s.idleSteps = 0;
    if (!s.awakeStatic) {
      s.awakeStatic = true;
      s.own->setCollisionFlags((s.own->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                               btCollisionObject::CF_KINEMATIC_OBJECT);
      s.own->forceActivationState(DISABLE_DEACTIVATION);
    }
  }
  // The world is set not to refresh the bounds of inactive objects, so the moved one is refreshed
  // here.
  dyn.updateSingleAabb(s.own.get());
}

// step() calls this for colliders that did not move, and pushPose() zeroes the count, so the steps
// must be consecutive: calls 1 to 49 return early and the 50th settles the collider.
void PhysicsWorld::Impl::settleStatic(ColliderSlot& s) {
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
  // Must be forced: setActivationState() ignores requests while the state is DISABLE_DEACTIVATION.
  s.own->forceActivationState(ISLAND_SLEEPING);
}

void PhysicsWorld::Impl::writeBack() {
  for (auto& bp : bodies) {
    BodySlot& b = *bp;
    if (!b.inWorld) continue;
    btRigidBody& body = *b.body;
    Object& obj = b.rb->object();
    // Kinematic bodies follow their Transforms, except where moved by movePosition/Rotation.
    const bool moved = b.hasMovePosition || b.hasMoveRotation;
    // `wasActive` catches a body that fell asleep during this step, whose last movement would
    // otherwise not reach its Transform.
    if (moved || (!b.kinematic && (b.wasActive || body.isActive()))) {
      const btTransform& t = body.getWorldTransform();
      const Quat q = rwq(t.getRotation());
      obj.transform().setPositionAndRotation(rw3(t.getOrigin()) - q * b.com, q);
      // Records the stamps this write just changed; otherwise the next syncBodyPose() would take
      // it for a teleport and wake the body again.
      b.chain = chainOf(obj, nullptr);
    }
    // A move request lasts for one step. Bodies outside the world were skipped above and keep
    // theirs.
    b.hasMovePosition = b.hasMoveRotation = false;
  }
}

}  // namespace rw
