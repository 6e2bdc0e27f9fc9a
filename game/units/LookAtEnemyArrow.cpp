/*
 * Steers a 3D arrow and a screen marker from one shared target handle. onStart looks up the game
 * manager, the player and the visible child; onUpdate places and aims the arrow, and onLateUpdate
 * then shows or hides the child or removes the whole object. Hiding touches the child alone, so
 * the component's own object stays active.
 */
#include "game/units/LookAtEnemyArrow.h"

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "game/units/EdgeMarker.h"
#include "game/units/EnemyTankAI.h"
#include "game/units/UnitHelpers.h"

namespace {

const rw::Color kEnemyMarker{1, 0.27f, 0.2f, 1};

}  // namespace

bool LookAtEnemyArrow::playing() const {
  const GameManager* gm = gameManager.get();
  return gm && gm->CurrentGameState == GameManager::GameState::GamePlay;
}

void LookAtEnemyArrow::onStart() {
  gameManager = world().findObjectOfType<GameManager>();
  if (const GameManager* gm = gameManager.get()) player = gm->MyPlayer;
  if (rw::Object* c = object().child(0)) childObject = c->weak();
  if (rw::Object* t = TargetObject.get()) transform().lookAt(t->transform().position());
}

bool LookAtEnemyArrow::onScreen(const rw::Object& target) const {
  // Without a mission camera the answer is false, so onLateUpdate shows the arrow.
  const rw::Camera* cam = units::missionCamera(gameManager.get());
  return cam && units::inView(*cam, target.transform().position());
}

void LookAtEnemyArrow::onUpdate() {
  if (!playing()) return;
  rw::Object* t = TargetObject.get();
  rw::Object* p = player.get();
  if (!t || !p) return;
  transform().setPosition(p->transform().position() + kAbovePlayer);
  transform().setLocalScale(rw::Vec3(kScale));
  transform().lookAt(t->transform().position());
}

void LookAtEnemyArrow::onLateUpdate() {
  rw::Object* arrow = childObject.get();
  // This returns before the target is looked at, so an arrow whose target is lost during a pause
  // goes once play resumes.
  if (!playing()) {
    if (arrow && arrow->activeSelf()) arrow->setActive(false);
    return;
  }
  rw::Object* t = TargetObject.get();
  const EnemyTankAI* unit = t ? t->getComponent<EnemyTankAI>() : nullptr;
  if (!unit || unit->isDestroyed || t->destroying()) {
    // A target that is gone, destroyed, or was never a unit: nothing left to point at.
    if (t && !unit) rw::log::warn("{}: target {} is not a unit", object().name, t->name);
    world().destroy(&object());
    return;
  }
  const bool show = !onScreen(*t);
  if (arrow && arrow->activeSelf() != show) arrow->setActive(show);
}

void LookAtEnemyArrow::onOverlay() {
  if (!playing()) return;
  const rw::Object* t = TargetObject.get();
  const rw::Camera* cam = units::missionCamera(gameManager.get());
  // gone() is also true for a null target, so the dereference below needs no test of its own.
  if (!cam || units::gone(t)) return;
  units::edgeMarker(*cam, units::aimPoint(*t), kEnemyMarker);
}

void LookAtEnemyArrow::describe(rw::TypeBuilder<LookAtEnemyArrow>& t) {
  using C = LookAtEnemyArrow;
  t.field("TargetObject", &C::TargetObject)
      .field("childObject", &C::childObject)
      .field("player", &C::player)
      .field("gameManager", &C::gameManager);
}
