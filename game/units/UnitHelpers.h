#pragma once
// Small shared helpers of the unit and projectile behaviours: copies of templates and effects,
// the point enemy fire aims at, and components of other subsystems found by their described
// names (so a unit works with them as soon as they exist, and without them until then).
#include <string_view>

#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "game/units/Damage.h"
#include "game/units/EnemyTankAI.h"

namespace units {

// Spawned effects (explosions, impacts) are removed after this many seconds of game time, so a
// long mission does not pile them up; an effect that removes itself earlier is not affected.
inline constexpr float kEffectSeconds = 5;

// A copy of `source` at a pose, active even when the source is a hidden scene object (a
// template kept in the scene as an inactive child).
inline rw::Object* spawnCopy(const rw::Object& source, rw::Vec3 position, rw::Quat rotation) {
  rw::Object* copy = source.world().instantiate(source, position, rotation);
  if (copy && !copy->activeSelf()) copy->setActive(true);
  return copy;
}

// An effect copy that goes away after kEffectSeconds. Null when there is no template.
inline rw::Object* spawnEffect(const rw::Weak<rw::Object>& source, rw::Vec3 position,
                               rw::Quat rotation = rw::Quat(1, 0, 0, 0)) {
  rw::Object* s = source.get();
  if (!s) return nullptr;
  rw::Object* copy = spawnCopy(*s, position, rotation);
  if (copy) copy->world().destroy(copy, kEffectSeconds);
  return copy;
}

// Where enemy fire aims at a target: the centre of its solid collider (the helicopter's origin
// sits at its skids, below its body), else its position.
inline rw::Vec3 aimPoint(const rw::Object& target) {
  for (const auto& c : target.components())
    if (const auto* col = rw::componentAs<rw::Collider>(c.get());
        col && !col->destroyed() && col->enabled() && !col->isTrigger)
      return col->bounds().center();
  return target.transform().position();
}

// The component of the described type `type` on `o`, or null (also when the type is not built).
inline rw::Component* componentNamed(const rw::Object& o, std::string_view type) {
  const rw::TypeInfo* t = rw::Registry::find(type);
  return t ? o.getComponent(*t) : nullptr;
}

// Out of the fight: missing, being removed, or carrying a receiver that takes no more hits (a
// wreck that keeps its collider, a dead ally).
inline bool gone(const rw::Object* o) { return !o || o->destroying() || damage::destroyed(*o); }

// An enemy unit that still fights.
// The type test first: most objects a scan meets are no enemy at all.
inline bool liveEnemy(const rw::Object* o) {
  return o && o->getComponent<EnemyTankAI>() && !gone(o);
}

}  // namespace units
