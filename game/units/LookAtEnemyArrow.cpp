#include "game/units/LookAtEnemyArrow.h"

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "game/units/EnemyTankAI.h"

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
  const GameManager* gm = gameManager.get();
  const rw::Object* camObj = gm ? gm->MyCamera.get() : nullptr;
  const rw::Camera* cam = camObj ? camObj->getComponent<rw::Camera>() : nullptr;
  if (!cam) return false;
  const rw::Vec3 p = cam->worldToScreenPoint(target.transform().position());
  const rw::Vec2 size = rw::Screen::size();
  return p.z > 0 && p.x >= 0 && p.x <= size.x && p.y >= 0 && p.y <= size.y;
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

void LookAtEnemyArrow::describe(rw::TypeBuilder<LookAtEnemyArrow>& t) {
  using C = LookAtEnemyArrow;
  t.field("TargetObject", &C::TargetObject)
      .field("childObject", &C::childObject)
      .field("player", &C::player)
      .field("gameManager", &C::gameManager);
}
