// Geometry of the collider kinds, the Bullet shapes built from it (height fields included), the
// objects of static colliders and triggers, and the bodies' compound shapes and mass properties.
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/TerrainShapeImpl.h"
#include "engine/scene/HeightField.h"

namespace rw {

namespace detail {

// Closest point of the shape (in its local frame) to a local point.
Vec3 closestLocal(const Geo& g, Vec3 p) {
  // A point inside a box, sphere or capsule comes back unchanged, so sphereTouches sees a distance
  // of zero there.
  switch (g.kind) {
    case Collider::Kind::Box:
      return glm::clamp(p, -g.half, g.half);
    case Collider::Kind::Sphere: {
      const float d = glm::length(p);
      // The inside test also keeps the division away from d = 0, since geoOf holds the radius at
      // 1e-4 or more.
      return d <= g.radius ? p : p * (g.radius / d);
    }
    case Collider::Kind::Capsule: {
      Vec3 c(0.f);
      // c is the nearest point of the capsule's inner segment; from there it is the sphere case.
      // With axis y, halfLength 1 and radius 0.5, the point (2, 3, 0) gives c = (0, 1, 0).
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
      // Terrain answers with the surface straight above or below p, not the nearest slope, and a
      // point under the ground is moved up to it. The shape frame has its origin midway between
      // lowest and highest ground: with heights 0 to 10 at scale 1, ground at 8 lies at local y =
      // 3.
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
    // Ground counts as solid all the way down, so a sphere wholly below the surface touches too.
    // Only the height at the sphere's centre is compared.
    return corner.y - r <= h;
  }
  const Vec3 d = c - closestLocal(g, c);
  // Squared lengths avoid a root, and <= lets a radius of zero work as a point test.
  return glm::dot(d, d) <= r * r;
}

// The collider's settings as they stand, before any scale; buildCollider and measureParts store
// them beside the shape made from them. The scale is kept apart, in the slot's own field.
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
      // Just the address is noted here; the slot's share of the height data comes through geoOf's
      // keep.
      s.ptr = static_cast<const TerrainCollider&>(c).data().get();
      break;
  }
  return s;
}

// Geometry of a collider at a world scale, and the offset of its shape frame from the object's
// origin (object-local, unrotated, scaled).
Geo geoOf(const Collider& c, Vec3 scale, Vec3& offset, std::shared_ptr<const HeightField>* keep) {
  Geo g;
  g.kind = c.kind();
  // Sizes use the scale without its sign, while the offset keeps it: a box of size 2 with centre x
  // = 1 under scale x = -3 gets half extent 3 and sits at x = -3.
  const Vec3 s = absv(scale);
  offset = c.center * scale;
  switch (g.kind) {
    case Collider::Kind::Box:
      g.half = glm::max(absv(static_cast<const BoxCollider&>(c).size) * s * 0.5f, Vec3(1e-4f));
      break;
    case Collider::Kind::Sphere:
      // A sphere cannot stretch, so the largest axis scale wins: radius 0.5 at scale (1, 2, 3)
      // becomes 1.5. The floor keeps a zero radius or scale from giving a degenerate shape.
      g.radius = std::max(std::fabs(static_cast<const SphereCollider&>(c).radius) * maxc(s), 1e-4f);
      break;
    case Collider::Kind::Capsule: {
      auto& cap = static_cast<const CapsuleCollider&>(c);
      g.axis = std::clamp(cap.direction, 0, 2);
      // The radius follows the larger scale of the two axes across the capsule; the scale along it
      // affects the height alone.
      const float across = std::max(s[(g.axis + 1) % 3], s[(g.axis + 2) % 3]);
      g.radius = std::max(std::fabs(cap.radius) * across, 1e-4f);
      // The height includes both caps: height 2 and radius 0.5 leave halfLength 0.5. A height
      // below twice the radius ends at 0, which is a sphere.
      g.halfLength = std::max(0.f, std::fabs(cap.height) * s[g.axis] * 0.5f - g.radius);
      break;
    }
    case Collider::Kind::Terrain: {
      auto field = static_cast<const TerrainCollider&>(c).data();
      // Without usable data g.field stays null: makeShape then builds an empty shape and
      // sphereTouches reports no contact.
      if (field && !field->empty()) {
        g.field = field.get();
        g.fieldScale = Vec3(field->cellSize() * s.x, s.y, field->cellSize() * s.z);
        const Vec3 centre(field->sizeX() * 0.5f * s.x,
                          (field->minHeight() + field->maxHeight()) * 0.5f * s.y,
                          field->sizeZ() * 0.5f * s.z);
        g.cornerOffset = centre;
        offset += centre;
      }
      // g.field is a raw pointer. A caller that holds on to the Geo must take this share; one that
      // passes no keep relies on the collider still holding its data while the Geo is in use.
      if (keep) *keep = std::move(field);
      break;
    }
  }
  return g;
}

}  // namespace detail

using namespace detail;

// [SECTION] Shapes and collider objects

BodySlot* PhysicsWorld::Impl::resolveBody(const ColliderSlot& s) const {
  // Terrain stays out of bodies even below a Rigidbody. For the rest the search starts at the
  // collider's own object and the nearest Rigidbody wins; one without a slot is passed over and
  // the climb goes on.
  if (s.collider->kind() == Collider::Kind::Terrain) return nullptr;
  for (const Object* o = &s.collider->object(); o; o = o->parent())
    for (auto& c : o->components())
      if (auto* rb = dynamic_cast<Rigidbody*>(c.get()); rb && rb->slot_) return rb->slot_;
  return nullptr;
}

// Neighbours are woken while the object still exists, as they may have rested on it; a trigger
// supports nothing. The world holds a plain pointer, so the object leaves it before being freed.
void PhysicsWorld::Impl::removeOwn(ColliderSlot& s) {
  if (!s.own) return;
  if (!s.trigger) wakeAround(s.own.get());
  dyn.removeCollisionObject(s.own.get());
  s.own.reset();
}

// The part's place becomes null instead of being erased, so the other parts' child indices stay
// valid until rebuildBody closes the gaps. The shape is parked in retired because the body's
// current shape may still point to it.
void PhysicsWorld::Impl::leaveBody(ColliderSlot& s) {
  if (s.child >= 0 && s.body) {
    s.body->children[s.child] = nullptr;
    if (s.shape) s.body->retired.push_back(std::move(s.shape));
    s.body->build = true;
    structureDirty = true;
  }
  s.child = -1;
  s.body = nullptr;
}

void PhysicsWorld::Impl::attach(ColliderSlot& s) {
  s.resolve = false;
  BodySlot* nb = resolveBody(s);
  // A trigger remembers its body but is no part of it: it has s.body set, child at -1 and an
  // object of its own.
  const bool wantPart = nb && !s.collider->isTrigger;
  s.chain = chainOf(s.collider->object(), nb ? &nb->rb->object() : nullptr);
  // Same body and same role means shape and object can stay; the chain above is refreshed either
  // way.
  if (nb == s.body && wantPart == (s.child >= 0)) return;
  leaveBody(s);
  s.body = nb;
  if (wantPart) {
    removeOwn(s);
    // The index is the place at the end of the list. It holds until measureParts numbers the
    // compacted list again.
    s.child = static_cast<int>(nb->children.size());
    nb->children.push_back(&s);
    nb->build = true;
  }
  s.build = true;
}

// The caller must have taken the slot's own object out of the world first, as buildCollider does,
// since that object points at the shape freed here.
void PhysicsWorld::Impl::makeShape(ColliderSlot& s) {
  // A compound part's old shape may still be referenced by the body's compound until rebuilt.
  if (s.shape && s.child >= 0 && s.body) s.body->retired.push_back(std::move(s.shape));
  // The old shape goes before geoOf replaces s.field, because a terrain shape is built on a
  // pointer into that data.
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
      // Bullet's capsule height is the straight section without the caps, hence 2 * halfLength;
      // its plain capsule type runs along y.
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
        auto hf = std::make_unique<TerrainShape>(f.samplesX(), f.samplesZ(), f.heights().data(),
                                                 f.minHeight(), f.maxHeight());
        hf->setLocalScaling(btVector3(g.fieldScale.x, g.fieldScale.y, g.fieldScale.z));
        s.shape = std::move(hf);
      } else {
        // An empty shape stands in so that the slot still has something to give its collision
        // object.
        s.shape = std::make_unique<btEmptyShape>();
      }
      break;
  }
  s.shape->setUserPointer(&s);
}

// A static collider or a trigger as its own Bullet object.
void PhysicsWorld::Impl::buildOwn(ColliderSlot& s) {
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
  // The object borrows the shape; s.shape has to outlive s.own.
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
  // Bullet's own filter groups are left wide open and carry no layer information; the layer is
  // kept in the slot.
  dyn.addCollisionObject(s.own.get(), btBroadphaseProxy::DefaultFilter,
                         btBroadphaseProxy::AllFilter);
  wakeAround(s.own.get());
}

// Static colliders and triggers; compound parts are built by their body's rebuild.
void PhysicsWorld::Impl::buildCollider(ColliderSlot& s) {
  s.build = false;
  s.params = paramsOf(*s.collider);
  s.trigger = s.collider->isTrigger;
  s.layer = s.collider->object().layer;
  removeOwn(s);  // before its shape goes
  makeShape(s);
  buildOwn(s);
}

// Bullet places a body by its centre of mass, not by the object's origin. With the object at
// height 1 and com (0, 0.5, 0) the body sits at 1.5, or at 0.5 when turned upside down.
Pose PhysicsWorld::Impl::bodyPose(const BodySlot& b) const {
  Pose p = poseOf(b.rb->object());
  p.p += p.q * b.com;
  return p;
}

// The result is relative to the object's origin, not the centre of mass, which is unknown until
// every part is measured; shapeBody subtracts it later. Scale is already in the offset and the
// geometry, so a rigid transform is enough.
void PhysicsWorld::Impl::updatePartPose(ColliderSlot& s, const Pose& bodyObj) {
  const Pose w = colliderPose(s.collider->object(), s.offset);
  const Quat inv = glm::inverse(bodyObj.q);
  s.rel.p = inv * (w.p - bodyObj.p);
  s.rel.q = glm::normalize(inv * w.q);
}

float PhysicsWorld::Impl::dampingFor(float drag) {
  // Bullet scales velocity by (1 - d)^dt; pick d so one fixed step gives 1 / (1 + drag * dt).
  const float dt = Time::kFixedStep;
  // Written this way round, the test also turns a NaN drag into no damping. For a step of 0.02 and
  // drag 1, the line below gives about 0.63, and (1 - 0.63)^0.02 is about 1 / 1.02.
  if (!(drag > 0)) return 0;
  return std::clamp(1.f - std::pow(1.f / (1.f + drag * dt), 1.f / dt), 0.f, 1.f);
}

// Bullet takes mass 0 as immovable, which suits kinematic bodies; a dynamic one is held at 1e-4 or
// more so that it still moves. Inertia grows linearly with mass, so a new mass needs only the
// stored 1 kg inertia and no new shape.
void PhysicsWorld::Impl::applyMass(BodySlot& b) {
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

void PhysicsWorld::Impl::applyConstraints(BodySlot& b) {
  b.constraints = b.rb->constraints;
  const uint32_t c = static_cast<uint32_t>(b.constraints);
  // A set bit freezes its axis with factor 0: 2, 4, 8 for movement along x, y, z and 16, 32, 64
  // for turning about them. A value of 10 (2 + 8) leaves movement along y only.
  const btVector3 lin(c & 2 ? 0 : 1, c & 4 ? 0 : 1, c & 8 ? 0 : 1);
  const btVector3 ang(c & 16 ? 0 : 1, c & 32 ? 0 : 1, c & 64 ? 0 : 1);
  btRigidBody& body = *b.body;
  body.setLinearFactor(lin);
  body.setAngularFactor(ang);
  // The factors act on later forces and impulses, so speed already present along a frozen axis is
  // removed here.
  body.setLinearVelocity(body.getLinearVelocity() * lin);
  body.setAngularVelocity(body.getAngularVelocity() * ang);
}

void PhysicsWorld::Impl::applyDetection(BodySlot& b) {
  b.detection = b.rb->collisionDetection;
  // Zero means no part seen yet. A body without parts keeps it and gets no continuous detection.
  float minExtent = 0;
  for (ColliderSlot* s : b.children)
    if (s)
      minExtent = minExtent == 0 ? s->geo.minExtent() : std::min(minExtent, s->geo.minExtent());
  const bool ccd = b.detection == CollisionDetection::Continuous && minExtent > 0;
  // A threshold of 0 switches Bullet's continuous detection off. With a thinnest part of 0.5, it
  // starts once a step moves the body more than 0.25, sweeping a sphere of radius 0.2 that fits
  // inside the part.
  b.body->setCcdMotionThreshold(ccd ? minExtent * 0.5f : 0.f);
  b.body->setCcdSweptSphereRadius(ccd ? minExtent * 0.4f : 0.f);
}

void PhysicsWorld::Impl::applyGravity(BodySlot& b) {
  b.gravity = b.rb->useGravity ? gravity : Vec3(0.f);
  b.body->setGravity(bt(b.gravity));
}

void PhysicsWorld::Impl::applyDamping(BodySlot& b) {
  b.drag = b.rb->drag;
  b.angularDrag = b.rb->angularDrag;
  b.body->setDamping(dampingFor(b.drag), dampingFor(b.angularDrag));
}

// The body leaves the world before its shape changes, as its broadphase entry and contacts belong
// to the old one. The three calls at the end depend on their order: measureParts supplies poses
// and centre of mass, shapeBody the inertia, and insertBody applies both.
void PhysicsWorld::Impl::rebuildBody(BodySlot& b) {
  b.build = false;
  b.partsMoved = false;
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
  const float totalVolume = measureParts(b);
  shapeBody(b, totalVolume);
  insertBody(b);
}

// Parts' shapes brought up to date, their poses relative to the body, the centre of mass and
// the layers the body is on. Returns the parts' total volume.
float PhysicsWorld::Impl::measureParts(BodySlot& b) {
  const Pose objPose = poseOf(b.rb->object());
  float totalVolume = 0;
  Vec3 weighted(0.f);
  b.layerSet = 0;
  for (size_t i = 0; i < b.children.size(); ++i) {
    ColliderSlot& s = *b.children[i];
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
    // The floor gives even an empty shape some weight, so the total cannot be zero once there is a
    // part.
    const float v = std::max(s.geo.volume(), 1e-9f);
    totalVolume += v;
    weighted += s.rel.p * v;
    // One bit per layer in use: parts on layers 0 and 3 give 9. Queries test this set first to
    // skip a whole body, then check each part.
    b.layerSet |= 1u << (s.layer & 31);
  }
  // Parts count as equally dense: volume 1 at x = 0 and volume 3 at x = 4 put the centre at x = 3.
  // Without parts it is the object's origin.
  b.com = totalVolume > 0 ? weighted / totalVolume : Vec3(0.f);
  return totalVolume;
}

// The body's collision shape and its inertia for 1 kg: each part's own inertia turned into the
// body frame, plus its offset.
void PhysicsWorld::Impl::shapeBody(BodySlot& b, float totalVolume) {
  const std::vector<ColliderSlot*>& parts = b.children;
  Vec3 inertia(0.f);
  // A lone unrotated part needs no compound: the centre of mass sits at its centre.
  const bool direct =
      !b.movingParts && parts.size() == 1 && std::fabs(std::fabs(parts[0]->rel.q.w) - 1.f) < 1e-6f;
  auto compound =
      direct ? nullptr : std::make_unique<btCompoundShape>(true, static_cast<int>(parts.size()));
  for (ColliderSlot* s : parts) {
    // Each part's share of 1 kg by volume; the shares add up to 1.
    const float m = std::max(s->geo.volume(), 1e-9f) / totalVolume;
    btVector3 li(0, 0, 0);
    s->shape->calculateLocalInertia(m, li);
    const glm::mat3 r = glm::mat3_cast(s->rel.q);
    const Vec3 d = s->rel.p - b.com;
    // Only the diagonal of the turned inertia is kept, as Bullet's mass properties take three
    // values. The second term moves it to the body's centre: a share of 0.5 at d = (2, 0, 0) adds
    // nothing about x and 2 about y and z.
    for (int k = 0; k < 3; ++k) {
      float v = 0;
      for (int j = 0; j < 3; ++j) v += r[j][k] * r[j][k] * li[j];  // r[col][row]
      inertia[k] += v + m * (glm::dot(d, d) - d[k] * d[k]);
    }
    if (compound)
      compound->addChildShape(btTransform(bt(s->rel.q), bt(s->rel.p - b.com)), s->shape.get());
  }
  b.unitInertia = parts.empty() ? Vec3(0.1f) : glm::max(inertia, Vec3(1e-6f));

  btCollisionShape* shape = &b.empty;
  if (compound)
    shape = compound.get();
  else if (direct)
    shape = parts[0]->shape.get();
  // The order matters: the body gets its new shape first, then the old compound is freed, and last
  // the retired shapes it pointed to.
  b.body->setCollisionShape(shape);
  b.compound = std::move(compound);
  b.retired.clear();
  b.scale = b.rb->object().transform().lossyScale();
}

// Kind, mass properties and pose applied, and the body put back into the world.
void PhysicsWorld::Impl::insertBody(BodySlot& b) {
  btRigidBody& body = *b.body;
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
  // Both transforms are set, so that a shift of the centre of mass is not taken for movement when
  // Bullet works out a kinematic body's velocity.
  body.setWorldTransform(t);
  body.setInterpolationWorldTransform(t);
  b.chain = chainOf(b.rb->object(), nullptr);
  // Kinematic bodies are kept from falling asleep. One turned dynamic must lose that state or it
  // would stay awake for good, and Bullet's ordinary setter refuses to leave it, hence the forced
  // call.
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
void PhysicsWorld::Impl::flushStructure() {
  if (!structureDirty) return;
  structureDirty = false;
  // Attaching comes first because it marks what needs building. The next loop passes a part's mark
  // on to its body, so bodies are rebuilt last, once each however many parts changed.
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

// [SECTION] Collider

Bounds Collider::bounds() const {
  btVector3 lo, hi;
  if (slot_) {
    slot_->impl->flushStructure();
    const ColliderSlot& s = *slot_;
    if (s.own) {
      s.shape->getAabb(s.own->getWorldTransform(), lo, hi);
      return {rw3(lo), rw3(hi)};
    }
    // A compound part has no object of its own: its place is the body's pose in the physics world
    // combined with the part's pose in the body.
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
  // Each world axis sums the box's extents weighted by the absolute rotation entries. A box with
  // half extents 1 turned 45 degrees about y reaches about 1.41 along x and z.
  const glm::mat3 r = glm::mat3_cast(p.q);
  Vec3 world(0.f);
  for (int k = 0; k < 3; ++k)
    world[k] = std::fabs(r[0][k]) * ext.x + std::fabs(r[1][k]) * ext.y + std::fabs(r[2][k]) * ext.z;
  return {p.p - world, p.p + world};
}

// Works from the current Transform and settings, so it needs neither a slot nor a flush and may
// differ from the pose the physics world holds. The scale is already in the geometry, so lengths
// survive the trip into the local frame and back.
Vec3 Collider::closestPoint(Vec3 point) const {
  Vec3 offset;
  const Geo g = geoOf(*this, transform().lossyScale(), offset);
  const Pose p = colliderPose(object(), offset);
  const Quat inv = glm::inverse(p.q);
  return p.p + p.q * closestLocal(g, inv * (point - p.p));
}

}  // namespace rw
