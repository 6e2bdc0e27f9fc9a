/*
 * Finds the player, then on a fixed step turns the object toward it, moves it closer, or does
 * both, as the role flags say. The player is kept through a weak handle, so once that handle is
 * empty the next step searches again. busy() is asked before the roles and can hold back both
 * actions.
 */
#include "game/units/LooatPlayer.h"

#include "engine/math/MathUtil.h"
#include "game/units/EnemyTankAI.h"
#include "game/units/UnitHelpers.h"

void LooatPlayer::face(const rw::Object& player) {
  const rw::Vec3 p = player.transform().position();
  const rw::Vec3 here = transform().position();
  if (p.x == here.x && p.z == here.z) return;  // straight above: no heading to take
  transform().lookAt(rw::Vec3(p.x, here.y, p.z));
}

void LooatPlayer::pull(const rw::Object& player) {
  const rw::Vec3 p = player.transform().position();
  const rw::Vec3 here = transform().position();
  if (glm::distance(here, p) > kPullRange) return;
  transform().setPosition(rw::math::moveTowards(here, p, kPullSpeed * time().fixedDeltaTime()));
}

bool LooatPlayer::busy() const {
  const EnemyTankAI* u = getComponent<EnemyTankAI>();
  if (!u) return false;
  if (u->isDestroyed) return true;
  // At exactly the firing distance the player already counts as out of reach. Just the first ally
  // in the list is looked at.
  return u->distance >= u->FiringDistanceFromPlayer && !u->AlliesObjects.empty() &&
         !units::gone(u->AlliesObjects.front().get());
}

void LooatPlayer::onFixedUpdate() {
  if (!Player)
    if (rw::Object* p = world().findWithTag("Player")) Player = p->weak();
  const rw::Object* player = Player.get();
  if (!player || busy()) return;
  if (IsTurret) {
    face(*player);
  } else if (IsSupplies) {
    pull(*player);
  } else if (IsSoldier) {
    face(*player);
  } else if (IsStar) {
    face(*player);
    pull(*player);
  }
}

void LooatPlayer::describe(rw::TypeBuilder<LooatPlayer>& t) {
  using C = LooatPlayer;
  t.field("IsTurret", &C::IsTurret)
      .field("IsSoldier", &C::IsSoldier)
      .field("IsSupplies", &C::IsSupplies)
      .field("IsStar", &C::IsStar)
      .field("Player", &C::Player);
}
