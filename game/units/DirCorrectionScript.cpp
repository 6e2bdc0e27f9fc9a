/*
 * Sets an arrow object's visibility and aim from the player's distance to a start point looked up
 * once. onStart copies that point out of the mission data, onLateUpdate decides whether the arrow
 * shows, and onOverlay draws a matching screen marker. The arrow's active flag carries the
 * decision from one to the other, so the distance is tested in one place.
 */
#include "game/units/DirCorrectionScript.h"

#include "engine/core/Log.h"
#include "game/units/EdgeMarker.h"

namespace {

const rw::Color kReturnMarker{1, 0.82f, 0.12f, 1};  // the 3D return arrow's yellow

void showArrow(rw::Object* o, bool on) {
  if (o && o->activeSelf() != on) o->setActive(on);
}

}  // namespace

// An early return without a GameManager leaves hasStart_ false, which keeps the arrow hidden in
// onLateUpdate.
void DirCorrectionScript::onStart() {
  if (rw::Object* c = object().child(0)) ChildArrow = c->weak();
  gameManager = world().findObjectOfType<GameManager>();
  const GameManager* gm = gameManager.get();
  if (!gm) return;
  Player = gm->MyPlayer;
  // The mission's own level: 1-based, one start point per level.
  const int level = gm->CurrentLvl;
  // Level 3 reads PlayerPosition[2]; level 0, or one above the list's size, gives null instead of
  // an index out of range.
  const rw::Object* start = level >= 1 && level <= static_cast<int>(gm->PlayerPosition.size())
                                ? gm->PlayerPosition[level - 1].get()
                                : nullptr;
  hasStart_ = start != nullptr;
  if (start)
    PlayerStartpoint = start->transform().position();
  else
    rw::log::info("{}: no start point for level {}; no return arrow", object().name, level);
}

void DirCorrectionScript::onLateUpdate() {
  rw::Object* arrow = ChildArrow.get();
  const GameManager* gm = gameManager.get();
  const rw::Object* p = Player.get();
  if (!hasStart_ || !p || !gm || gm->CurrentGameState != GameManager::GameState::GamePlay) {
    showArrow(arrow, false);
    return;
  }
  distance = glm::distance(p->transform().position(), PlayerStartpoint);
  // Strictly greater: at exactly 1500 m the arrow is still hidden.
  const bool stray = distance > kStrayDistance;
  showArrow(arrow, stray);
  if (stray && arrow) arrow->transform().lookAt(PlayerStartpoint);
}

void DirCorrectionScript::onOverlay() {
  const rw::Object* arrow = ChildArrow.get();
  if (!arrow || !arrow->activeSelf()) return;
  if (const rw::Camera* cam = units::missionCamera(gameManager.get()))
    units::edgeMarker(*cam, PlayerStartpoint, kReturnMarker, "RETURN");
}

void DirCorrectionScript::describe(rw::TypeBuilder<DirCorrectionScript>& t) {
  using C = DirCorrectionScript;
  t.field("ChildArrow", &C::ChildArrow)
      .field("Player", &C::Player)
      .field("PlayerStartpoint", &C::PlayerStartpoint)
      .field("gameManager", &C::gameManager)
      .field("distance", &C::distance);
}
