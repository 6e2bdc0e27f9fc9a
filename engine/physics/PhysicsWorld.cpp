// The physics world's own settings, the registration of colliders and bodies, the colliders'
// enable hooks and the scene settings block. The Bullet work is in the files listed in
// PhysicsWorldImpl.h.
#include "engine/physics/PhysicsWorld.h"

#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/scene/Content.h"

namespace rw {

using namespace detail;

// [SECTION] PhysicsWorld

PhysicsWorld::PhysicsWorld(World& world)
    : world_(world), impl_(std::make_unique<Impl>(*this, world)) {}

// Defined here because destroying the unique_ptr needs the complete Impl, which the public header
// just declares.
PhysicsWorld::~PhysicsWorld() = default;

Vec3 PhysicsWorld::gravity() const { return impl_->gravity; }
// Bodies ignore Bullet's world gravity, so each gets the new value when pollBodyFields() compares
// it at the next step. They are woken now because a sleeping body would not start to fall.
void PhysicsWorld::setGravity(Vec3 g) {
  impl_->gravity = g;
  impl_->dyn.setGravity(bt(g));
  for (auto& b : impl_->bodies)
    if (b->inWorld) b->body->activate(true);
}

// Keeps the table symmetric, since the filters look up just one side's row. Ignoring layers 2 and
// 5 clears bit 5 of row 2 and bit 2 of row 5. Out-of-range layers are silently skipped.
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

// Out-of-range layers count as not ignored.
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

// Only registers the slot; finding the body and building the shape wait for the structure flush. A
// second call for the same collider does nothing.
void PhysicsWorld::addCollider(Collider& c) {
  if (c.slot_) return;
  auto s = std::make_unique<ColliderSlot>();
  s->impl = impl_.get();
  s->collider = &c;
  s->handle = c.handleId();
  // The slot's position in the vector, kept current so that removal needs no search.
  s->index = impl_->colliders.size();
  s->serial = impl_->nextSerial++;
  s->trigger = c.isTrigger;
  s->layer = c.object().layer;
  c.slot_ = s.get();
  impl_->colliders.push_back(std::move(s));
  impl_->structureDirty = true;
}

// Pairs, body and Bullet object are let go while the slot is still alive, because each of those
// steps works on it.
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
  // The last slot fills the gap: removing index 1 of 4 moves slot 3 to 1 and corrects its index.
  // Removing the last one swaps it with itself. Vector order is therefore not joining order;
  // `serial` is.
  std::swap(v[i], v.back());
  v[i]->index = i;
  v.pop_back();  // frees the slot and its shape (a part's shape went to the body's retired list)
}

// Creates the Bullet body with a placeholder shape but does not put it into the world; that is
// left to the structure flush.
void PhysicsWorld::addBody(Rigidbody& rb) {
  if (rb.slot_) return;
  auto b = std::make_unique<BodySlot>();
  b->impl = impl_.get();
  b->rb = &rb;
  b->handle = rb.handleId();
  b->index = impl_->bodies.size();
  // Bullet treats zero mass as static, hence the lower limit. There is no motion state, because
  // syncBodyPose() and writeBack() carry the poses.
  btRigidBody::btRigidBodyConstructionInfo info(std::max(rb.mass, 1e-4f), nullptr, &b->empty,
                                                btVector3(0.1f, 0.1f, 0.1f));
  // Well below Bullet's defaults of 0.8 and 1.0, so a body must be nearly still before it may
  // sleep.
  info.m_linearSleepingThreshold = 0.1f;
  info.m_angularSleepingThreshold = 0.1f;
  b->body = std::make_unique<btRigidBody>(info);
  // Leads from the Bullet object back to its slot. The slot is held by unique_ptr, so its address
  // survives growth and swaps of the vector.
  b->body->setUserPointer(b.get());
  b->body->setUserIndex(detail::kProxyBody);
  // Without this flag, adding the body to the world, which refilter() also does, would overwrite
  // its own gravity and make bodies without useGravity fall.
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

// Colliders are detached before the slot is freed, so none keeps a pointer to it, and are marked
// to find another body or stand alone at the next flush.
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
    // Must come before the removal, which takes away the broadphase handle that wakeAround()
    // searches from.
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

// [SECTION] Collider

void Collider::onEnable() { world().system<PhysicsWorld>().addCollider(*this); }

void Collider::onDisable() {
  if (PhysicsWorld* p = physicsOf(*this)) p->removeCollider(*this);
}

// Covers a collider destroyed while still registered; after onDisable() has removed it, `slot_` is
// null and nothing happens.
Collider::~Collider() {
  if (slot_)
    if (PhysicsWorld* p = physicsOf(*this)) p->removeCollider(*this);
}

// A registered collider applies pending structure changes first, so a body added just before is
// taken into account. An unregistered one searches from its own object upwards and takes the
// nearest enabled Rigidbody not yet destroyed.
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

// [SECTION] Scene settings
// "settings": { "physics": { "gravity": [0, -9.81, 0],
//                            "ignoreLayerCollision": [["player", "playerShots"], ...] } }

namespace {
// Initialising this constant registers the handler during static initialisation, before any scene
// is read; the value itself is not used.
[[maybe_unused]] const bool kPhysicsSettings = [] {
  Content::addSettingsHandler("physics", [](const Json& v, ReadContext& ctx) {
    if (!v.is_object()) ctx.fail("\"physics\": expected an object");
    PhysicsWorld& pw = World::current()->system<PhysicsWorld>();
    const int blockLine = ctx.line;
    forEachMember(v, [&](const std::string& key, const Json& value) {
      // Points error messages at the member being read; the block's own line is restored after the
      // loop.
      ctx.line = lineOf(v, key);
      if (key == "gravity") {
        Vec3 g;
        FieldCodec<Vec3>::read(value, g, ctx);
        pw.setGravity(g);
      } else if (key == "ignoreLayerCollision") {
        if (!value.is_array())
          ctx.fail("\"ignoreLayerCollision\": expected a list of [layer, layer] pairs");
        for (const Json& p : value) {
          // The order matters: the size is checked before the two elements are touched.
          if (!p.is_array() || p.size() != 2 || !p[0].is_string() || !p[1].is_string())
            ctx.fail("\"ignoreLayerCollision\": each entry is [\"layerA\", \"layerB\"]");
          const int a = Layers::index(p[0].get<std::string>()),
                    b = Layers::index(p[1].get<std::string>());
          if (a < 0) ctx.fail("unknown layer \"" + p[0].get<std::string>() + "\"");
          if (b < 0) ctx.fail("unknown layer \"" + p[1].get<std::string>() + "\"");
          // Entries only add ignored pairs; a pair missing from the list keeps its present rule.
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
