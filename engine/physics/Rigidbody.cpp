// The Rigidbody's state, forces, sleep and kinematic moves, read from and applied to its Bullet
// body after bringing the world's structure up to date.
#include "engine/physics/PhysicsWorldImpl.h"

namespace rw {

using namespace detail;

namespace {
// The body, brought up to date for a call from game code; null when not simulated.
btRigidBody* live(BodySlot* b) {
  // No slot means the component isn't registered with the physics world, so setters do nothing and
  // getters fall back to their defaults.
  if (!b) return nullptr;
  b->impl->flushStructure();
  b->impl->pollBodyFields(*b);
  // Flushed again in case the poll left structural work pending. The body pointer is read only
  // after this, because a rebuild may replace the object.
  b->impl->flushStructure();
  return b->inWorld ? b->body.get() : nullptr;
}
btRigidBody* liveDynamic(BodySlot* slot) {
  btRigidBody* b = live(slot);
  // The kinematic flag is polled state, so it is tested only after live() has refreshed it. A null
  // slot never reaches the test.
  return b && !slot->kinematic ? b : nullptr;
}
Vec3 worldInertiaTimes(const btRigidBody& body, Vec3 v) {
  // I_world * v with I = R diag(I_local) R^T; I_local from Bullet's inverse.
  const btVector3 inv = body.getInvInertiaDiagLocal();
  const btMatrix3x3& r = body.getWorldTransform().getBasis();
  // The basis is a pure rotation, so its transpose is its inverse and takes v into the body's
  // inertia frame.
  btVector3 local = r.transpose() * bt(v);
  // Dividing by the inverse multiplies by the inertia: 3 with an inverse of 0.5 gives 6. An
  // inverse of 0 means the axis can't be turned, and yields 0 instead of a division by zero.
  for (int k = 0; k < 3; ++k) local[k] = inv[k] > 0 ? local[k] / inv[k] : 0;
  return rw3(r * local);
}
}  // namespace

void Rigidbody::onEnable() { world().system<PhysicsWorld>().addBody(*this); }

void Rigidbody::onDisable() {
  // Looks up an existing physics world only, so disabling a component never creates one.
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
    // Bullet's setter doesn't apply the linear factor itself. With a factor of (1, 0, 1), a
    // velocity of (3, 4, 0) becomes (3, 0, 0).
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
    // Bullet works in radians: 180 degrees per second is stored as about 3.14.
    b->setAngularVelocity(bt(degreesPerSecond * kDegToRad) * b->getAngularFactor());
    b->activate(true);
  }
}

Vec3 Rigidbody::pointVelocity(Vec3 worldPoint) const {
  btRigidBody* b = live(slot_);
  // Despite its name, the Bullet call takes an offset from the centre of mass along world axes,
  // and adds the spin's share to the linear velocity.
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
  // Bullet stores the inverse mass. Where that is 0, m is 0 too and the mass-independent modes add
  // nothing.
  const float m = b->getInvMass() > 0 ? 1.f / b->getInvMass() : 0.f;
  switch (mode) {
    case ForceMode::Force:
      b->applyCentralForce(bt(f));
      break;
    case ForceMode::Acceleration:
      // Scaling by mass cancels Bullet's division by it: 3 m/s² on a 2 kg body becomes a force of
      // 6 N.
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
      // Degrees become radians, then the inertia product gives the torque whose angular
      // acceleration is t, whatever the body's shape.
      b->applyTorque(bt(worldInertiaTimes(*b, t * kDegToRad)));
      break;
    case ForceMode::Impulse:
      b->applyTorqueImpulse(bt(t));
      break;
    case ForceMode::VelocityChange:
      // Changes the spin directly, so no inertia is needed, but the angular factor must be applied
      // by hand.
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
    // Only the mass is cancelled here; the spin gained from the offset still depends on the body's
    // inertia.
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
    // Parts that left the compound leave null entries behind.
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
  // At 4 m from a blast of radius 10, 0.6 of the force remains. The radius test also avoids
  // dividing by zero.
  const float wear = radius > 0 ? 1.f - dist / radius : 1.f;
  // Only the direction uses the lowered point; distance and falloff were measured from the real
  // one.
  const Vec3 from = position - Vec3(0.f, upwardsModifier, 0.f);
  Vec3 dir = com - from;
  const float len = glm::length(dir);
  // With the centre of mass on the blast point there is no direction to normalise, so the push
  // goes straight up.
  dir = len > 1e-6f ? dir / len : Vec3(0.f, 1.f, 0.f);
  addForce(dir * (force * wear), mode);
}

void Rigidbody::sleep() {
  btRigidBody* b = liveDynamic(slot_);
  if (!b) return;
  b->setLinearVelocity(btVector3(0, 0, 0));
  b->setAngularVelocity(btVector3(0, 0, 0));
  // Forces already accumulated would otherwise act once the body wakes.
  b->clearForces();
  // The forced call sets the state even where Bullet's ordinary setter would refuse, as when
  // deactivation is disabled.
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
  // Only records the request, without touching the Bullet body; a later call before it is consumed
  // replaces the target. Position and rotation have separate flags, so either can be moved alone.
  slot_->hasMovePosition = true;
  slot_->movePosition = p;
}

void Rigidbody::moveRotation(Quat q) {
  if (!slot_) return;
  slot_->hasMoveRotation = true;
  slot_->moveRotation = q;
}

}  // namespace rw
