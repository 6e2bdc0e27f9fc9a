/*
 * Builds hits and brings them to the components that can take them. A hit starts in shot,
 * enemyBullet or touch, receiverOf finds a component that accepts it, and deliver applies it
 * unless that receiver is dead. Single strikes, blasts, hazard volumes and enemy fire differ in
 * how they choose the receiver, but all end in deliver.
 */
#include "game/units/Damage.h"

#include <algorithm>
#include <vector>

#include "engine/core/Reflection.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/mission/ValuesSettingScript.h"

namespace damage {

namespace {

// Receiver is a separate base class, so this casts across to the component side, which weak
// references need; null gives null.
rw::Component* componentOf(Receiver* r) { return dynamic_cast<rw::Component*>(r); }

ValuesSettingScript* levelValues(rw::World& w) {
  if (ValuesSettingScript* v = ValuesSettingScript::instance.get()) return v;
  return w.findObjectOfType<ValuesSettingScript>();
}

// Volumes that hurt a receiver they touch, by tag: the hit they deal.
struct Hazard {
  const char* tag;
  const char* ammo;
  // A pointer to member lets the table stay constant while the power is read from the current
  // level's values at the moment of contact.
  float ValuesSettingScript::*power;
};
constexpr Hazard kHazards[] = {
    {"enemymissile", kEnemyRocket, &ValuesSettingScript::EnemyMissilePower},
};

}  // namespace

Hit shot(const std::string& ammo, Side from, rw::Vec3 point, rw::Object* source) {
  Hit h;
  h.ammo = ammo;
  h.point = point;
  h.source = source;
  h.from = from;
  return h;
}

Hit enemyBullet(float power, rw::Vec3 point, rw::Object* source) {
  Hit h = shot(kEnemyBullet, Side::Enemy, point, source);
  h.amount = power;
  return h;
}

Hit touch(const std::string& ammo, rw::Vec3 point, rw::Object* source) {
  Hit h = shot(ammo, Side::Unknown, point, source);
  h.reach = Reach::Touch;
  return h;
}

// The first accepting component wins, so component order matters. It may be a dead one, which
// deliver then refuses.
Receiver* receiverOf(rw::Object& o, const Hit& hit) {
  for (const auto& c : o.components()) {
    if (c->destroyed()) continue;
    if (auto* r = rw::componentAs<Receiver>(c.get()); r && r->accepts(hit)) return r;
  }
  return nullptr;
}

// One dead receiver is enough, and an object without receivers does not count as destroyed.
bool destroyed(const rw::Object& o) {
  for (const auto& c : o.components())
    if (auto* r = rw::componentAs<Receiver>(c.get()); r && !c->destroyed() && !r->alive())
      return true;
  return false;
}

bool deliver(Receiver& r, const Hit& hit) {
  if (!r.alive()) return false;
  r.takeHit(hit);
  return true;
}

bool strike(rw::Object& struck, const Hit& hit) {
  Receiver* r = receiverOf(struck, hit);
  return r && deliver(*r, hit);
}

// Returns how many receivers took the hit. Say A and C were struck and the sphere finds A and B: A
// gets the full amount as Direct, B the full amount as Area, and C, outside the query, a Glance of
// 0, which makes 3.
int area(const AreaHit& a, const std::vector<rw::Object*>& struck) {
  Hit h = a.hit;
  h.reach = Reach::Area;
  h.point = a.centre;
  std::vector<rw::Component*> direct;
  for (rw::Object* o : struck)
    if (rw::Component* t = o ? componentOf(receiverOf(*o, h)) : nullptr;
        t && std::find(direct.begin(), direct.end(), t) == direct.end())
      direct.push_back(t);
  // Held weakly because a delivery in the first loop may remove a receiver that is still waiting
  // for its turn.
  const std::vector<rw::Weak<rw::Component>> glancing(direct.begin(), direct.end());

  // Receivers first, each once, in the order the query lists their first collider: any
  // delivery may remove or change what the others are.
  std::vector<rw::Component*> seen;
  std::vector<rw::Weak<rw::Component>> targets;
  for (rw::Collider* c : rw::physics::overlapSphere(a.centre, a.radius)) {
    rw::Component* t = componentOf(receiverOf(c->object(), h));
    if (!t || std::find(seen.begin(), seen.end(), t) != seen.end()) continue;
    seen.push_back(t);
    targets.emplace_back(t);
  }
  int n = 0;
  std::vector<rw::Component*> reached;
  for (const auto& t : targets) {
    rw::Component* c = t.get();
    if (!c) continue;
    Hit x = h;
    if (std::find(direct.begin(), direct.end(), c) != direct.end()) {
      x.reach = Reach::Direct;
      reached.push_back(c);
    }
    n += deliver(*dynamic_cast<Receiver*>(c), x);
  }
  for (const auto& t : glancing) {
    rw::Component* c = t.get();
    if (!c || std::find(reached.begin(), reached.end(), c) != reached.end()) continue;
    Hit g = h;
    g.reach = Reach::Glance;
    // The receiver learns that it was struck but loses nothing by the amount.
    g.amount = 0.f;
    n += deliver(*dynamic_cast<Receiver*>(c), g);
  }
  return n;
}

bool alliedFire(rw::Object& struck, const std::string& ammo, rw::Vec3 point, rw::Object* source) {
  return strike(struck, shot(ammo, Side::Ally, point, source));
}

bool touchedBy(Receiver& r, rw::Object& volume) {
  for (const Hazard& z : kHazards) {
    if (volume.tag != z.tag) continue;
    const ValuesSettingScript* v = levelValues(volume.world());
    Hit h = touch(z.ammo, volume.transform().position(), &volume);
    // Without level values the contact is still delivered, with a power of 0.
    h.amount = v ? v->*z.power : 0.f;
    h.from = Side::Enemy;
    return deliver(r, h);
  }
  return false;
}

// Only the struck object's own tag is tested. The climb ends at the nearest object with an
// accepting receiver, even if that one is dead and the hit is refused.
bool enemyFire(rw::Object& struck, const Hit& hit) {
  if (struck.tag != "Player" && struck.tag != "allies") return false;
  // The collider may sit on a child of the object that takes its hits.
  for (rw::Object* o = &struck; o; o = o->parent())
    if (Receiver* r = receiverOf(*o, hit)) return deliver(*r, hit);
  return false;
}

}  // namespace damage
