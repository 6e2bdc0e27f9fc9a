// Contact and trigger reports after each fixed step: the pairs Bullet found touching, compared
// with the step before, reported in the order PhysicsWorld.h promises.
#include "engine/physics/PhysicsWorldImpl.h"

namespace rw {

using namespace detail;

namespace {

using Event = PhysicsWorld::Impl::Event;
using PairKey = PhysicsWorld::Impl::PairKey;

bool keyBelow(const Event& e, const PairKey& k) { return e.key < k; }
bool keyBelowEvent(const Event& l, const Event& r) { return l.key < r.key; }

// Marked for destruction, itself or with an ancestor: the subtree goes at the end of the frame.
bool goingAway(const Object& o) {
  for (const Object* a = &o; a; a = a->parent())
    if (a->destroying()) return true;
  return false;
}

bool receives(const Component& c) {
  return !c.destroyed() && c.isActiveAndEnabled() && !goingAway(c.object());
}

}  // namespace

PhysicsWorld::Impl::PairKey PhysicsWorld::Impl::keyOf(const ColliderSlot& x, const ColliderSlot& y,
                                                      HandleId& a, HandleId& b) {
  const bool xFirst = x.serial < y.serial;
  a = xFirst ? x.handle : y.handle;
  b = xFirst ? y.handle : x.handle;
  PairKey k;
  k.trigger = x.trigger || y.trigger;
  k.a = std::min(x.serial, y.serial);
  k.b = std::max(x.serial, y.serial);
  return k;
}

Vec3 PhysicsWorld::Impl::preVelocityOf(const ColliderSlot* s) const {
  return s && s->body ? s->body->preVelocity : Vec3(0.f);
}
Vec3 PhysicsWorld::Impl::velocityOf(const Collider* c) const {
  if (!c || !c->slot_ || !c->slot_->body || !c->slot_->body->inWorld) return Vec3(0.f);
  return rw3(c->slot_->body->body->getLinearVelocity());
}

void PhysicsWorld::Impl::collectPairs(std::vector<Pair>& out) {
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

// Contact points and impulses of the pairs that began this step (events from `first` on, in key
// order), seen from each pair's `a`.
void PhysicsWorld::Impl::fillContacts(std::vector<Event>& events, size_t first) {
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
      auto it = std::lower_bound(events.begin() + first, events.end(), k, keyBelow);
      if (it == events.end() || !(it->key == k)) continue;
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

// Calls fn(component) on every enabled component of the collider's object, then of its body's
// object. Everything is checked again before each call: a hook may disable or destroy anything,
// and a side whose collider is gone from play hears nothing more.
template <class F>
void PhysicsWorld::Impl::deliver(Collider& self, F&& fn) {
  Object* targets[2] = {&self.object(), nullptr};
  if (Rigidbody* rb = self.attachedRigidbody(); rb && &rb->object() != targets[0])
    targets[1] = &rb->object();
  for (Object* t : targets) {
    if (!t) continue;
    Weak<Object> wt = t;
    for (size_t i = 0; wt && i < t->components().size(); ++i) {
      Component* c = t->components()[i].get();
      if (!receives(self) || !receives(*c)) continue;
      fn(*c);
    }
  }
}

Collider* PhysicsWorld::Impl::liveCollider(HandleId id) const {
  if (HandleTable::kind(id) != HandleKind::Component) return nullptr;
  return dynamic_cast<Collider*>(static_cast<Component*>(HandleTable::get(id)));
}

void PhysicsWorld::Impl::reportSide(Collider& self, Collider& other, bool enter, bool trigger,
                                    const Event& e, bool selfIsA) {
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
bool PhysicsWorld::Impl::markEntered(const PairKey& k) {
  auto it = std::lower_bound(pairs.begin(), pairs.end(), k,
                             [](const Pair& p, const PairKey& x) { return p.key < x; });
  if (it == pairs.end() || !(it->key == k)) return false;
  it->entered = true;
  return true;
}

// The step's reports: exits (including those owed by colliders that went away), then enters,
// each in key order.
std::vector<PhysicsWorld::Impl::Event> PhysicsWorld::Impl::diffPairs() {
  collectPairs(scratchPairs);
  std::vector<Event> events = std::move(deferred);
  deferred.clear();
  std::vector<Event> enters;
  // Walk both sorted lists: pairs only in the old one ended, only in the new one began.
  size_t i = 0, j = 0;
  while (i < pairs.size() || j < scratchPairs.size()) {
    if (j == scratchPairs.size() || (i < pairs.size() && pairs[i].key < scratchPairs[j].key)) {
      if (pairs[i].entered)
        events.push_back({Event::Exit, pairs[i].key, pairs[i].a, pairs[i].b, {}, {}, {}, {}});
      ++i;
    } else if (i == pairs.size() || scratchPairs[j].key < pairs[i].key) {
      const Pair& p = scratchPairs[j];
      enters.push_back({Event::Enter, p.key, p.a, p.b, {}, {}, {}, {}});
      ++j;
    } else {
      scratchPairs[j].entered = pairs[i].entered;
      ++i;
      ++j;
    }
  }
  std::swap(pairs, scratchPairs);
  // The owed exits came in the order their colliders left.
  std::stable_sort(events.begin(), events.end(), keyBelowEvent);
  const size_t firstEnter = events.size();
  for (Event& e : enters) events.push_back(std::move(e));
  fillContacts(events, firstEnter);
  return events;
}

// Both sides of a pair, `a` first; an owed exit to its surviving side only.
void PhysicsWorld::Impl::report(const Event& e) {
  Collider* a = liveCollider(e.a);
  Collider* b = liveCollider(e.b);
  if (!a || !b) return;
  const bool enter = e.kind == Event::Enter;
  // A hook earlier in this batch may have removed either collider.
  if (enter && !markEntered(e.key)) return;
  reportSide(*a, *b, enter, e.key.trigger, e, true);
  if (e.kind != Event::ExitOnlyToA && liveCollider(e.a) && liveCollider(e.b))
    reportSide(*b, *a, enter, e.key.trigger, e, false);
}

void PhysicsWorld::Impl::updateContacts() {
  for (const Event& e : diffPairs()) report(e);
}

// A collider leaves: its pairs end now; the other sides hear of it at the next step.
void PhysicsWorld::Impl::dropPairsOf(const ColliderSlot& s) {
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
}  // namespace rw
