#pragma once
// The one path of damage. Every weapon ends here: the player's bullets and bombs (their hit ray
// and their splash), the player's missiles (contact and blast), enemy bullets, enemy rockets
// (through the volume they touch), allied fire, and the contact and particle reports a target
// gets of things with no weapon behaviour of their own. A weapon describes what it did as a Hit
// or an AreaHit; the target reacts through its own Receiver, found on the struck object. No
// weapon knows a target's class and no target calls a weapon.
//
// Contract, checked here:
//   - an area hit reaches each receiver once, however many of its colliders are in range;
//   - a receiver that is no longer alive (a destroyed unit) takes no further hits;
//   - a weapon that struck an object inside its own area hit deals that object one hit, not a
//     contact hit plus an area hit.
// All calls run on the main loop, inside hooks; a receiver may destroy or change anything (the
// struck object included), so nothing is held across a delivery but weak handles.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/World.h"

namespace damage {

// Ammunition tags. Player projectiles use their object's tag ("bullet", "bomb").
inline constexpr const char* kBullet = "bullet";
inline constexpr const char* kBomb = "bomb";
inline constexpr const char* kMissile = "missile";
inline constexpr const char* kEnemyBullet = "enemybullet";
inline constexpr const char* kEnemyRocket = "enemyrocket";
inline constexpr const char* kParticle = "particle";

// Who fired. Receivers read it (enemy units ignore enemy fire; allied bullets count for less).
enum class Side { Unknown, Player, Ally, Enemy };

enum class Reach {
  Direct,  // the weapon struck this object (a hit ray; a missile's contact inside its blast)
  Area,    // a blast or a splash reached it
  Glance,  // struck, but the weapon's blast did not reach its colliders: reactions, no damage
  Touch,   // the engine reported a touch by something without weapon behaviour of its own
};

struct Hit {
  // Health points. Empty: the target's own price for `ammo` (a unit prices the player's bullets
  // and bombs from its own fields, which content may set).
  std::optional<float> amount;
  std::string ammo;
  rw::Vec3 point{0.f};          // world point where it struck, or the blast centre
  rw::Weak<rw::Object> source;  // the projectile (or emitter, or volume); may be gone
  Side from = Side::Unknown;
  Reach reach = Reach::Direct;
};

// A hit from `from` with ammunition `ammo` at `point`, priced by its target, Reach::Direct.
Hit shot(const std::string& ammo, Side from, rw::Vec3 point, rw::Object* source = nullptr);
// An enemy bullet of `power` health points.
Hit enemyBullet(float power, rw::Vec3 point, rw::Object* source = nullptr);
// A touch the engine reported (Reach::Touch) by `source`, of no known side.
Hit touch(const std::string& ammo, rw::Vec3 point, rw::Object* source);

// A blast or splash: every receiver with a collider within `radius` metres of `centre` takes
// `hit` (with Reach::Area; `hit.point` becomes the centre).
struct AreaHit {
  rw::Vec3 centre{0.f};
  float radius = 0;
  Hit hit;
};

// What a target implements, next to its behaviour base. Called by this module only.
class Receiver {
 public:
  // Whether this receiver is the one that takes `hit` (an object may carry several).
  virtual bool accepts(const Hit& hit) const {
    (void)hit;
    return true;
  }
  // False once it takes no further hits at all.
  virtual bool alive() const { return true; }
  // The reaction: health, effects, counting. May destroy its own object.
  virtual void takeHit(const Hit& hit) = 0;

 protected:
  ~Receiver() = default;
};

// The first receiver on `o`, in component order, that accepts `hit`; else that of the nearest
// ancestor. Null when there is none.
Receiver* receiverOf(rw::Object& o, const Hit& hit);

// True when `o` carries a receiver that is no longer alive: weapons drop such a target.
bool destroyed(const rw::Object& o);

// Delivers `hit` to `r` when it is alive. True when it was delivered.
bool deliver(Receiver& r, const Hit& hit);

// A weapon struck `struck`: delivers to its receiver. True when one took the hit.
bool strike(rw::Object& struck, const Hit& hit);

// A blast or splash. The receivers of `struck` (what the weapon itself hit: a collider's object
// and the object of the body it belongs to, as contacts report to both) take the hit as Direct
// when a collider of theirs is in range, else as Glance (after the others). Returns the number
// of receivers that took a hit.
int area(const AreaHit& a, const std::vector<rw::Object*>& struck = {});

// Allied fire: an ally's shot struck `struck` at `point` (the allies' behaviour calls this too).
bool alliedFire(rw::Object& struck, const std::string& ammo, rw::Vec3 point, rw::Object* source);

// A receiver was touched by `volume` (a trigger or contact report). Volumes that hurt are named
// by tag: an enemy rocket ("enemymissile") deals the level's EnemyMissilePower. True when the
// volume hurts and the hit was delivered.
bool touchedBy(Receiver& r, rw::Object& volume);

// Enemy fire on the player's side: only objects tagged "Player" or "allies" take it, through the
// receiver on that object or its nearest ancestor. True when something took the hit.
bool enemyFire(rw::Object& struck, const Hit& hit);

}  // namespace damage
