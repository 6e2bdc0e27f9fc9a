/*
 * Runs a small state machine over the spline follower: travel, halt at a point, resume by a
 * delayed call, and settle the outcome at the end. onUpdate checks in a fixed order: route
 * present, mission in play, unit finished, then the next halt point. An enemy enters the mission
 * controller's count in onStart and leaves it through finishWay(), which several paths share.
 */
#include "game/units/MovementScript.h"

#include "engine/ext/SplineFollower.h"
#include "game/frontend/Handoff.h"
#include "game/units/AlliesScript.h"
#include "game/units/EnemyTankAI.h"

namespace {

constexpr const char* kResume = "StartMove";

}  // namespace

rw::SplineFollower* MovementScript::path() const { return getComponent<rw::SplineFollower>(); }

void MovementScript::onStart() {
  Stoppoints = 1;
  gameManager = world().findObjectOfType<GameManager>();
  if (!WayPointsparent)
    if (rw::SplineFollower* p = path()) WayPointsparent = p->path;
  GameManager* gm = gameManager.get();
  // The controller's level wins when it is above 0; otherwise the level chosen in the menu handoff
  // is used.
  currentLevel = gm && gm->CurrentLvl > 0 ? gm->CurrentLvl : Handoff::SelectedLevel;
  if (gm && WayPointsparent && !IsAlly && getComponent<EnemyTankAI>()) {
    onTheWay_ = true;
    gm->EnemyOnTheWay(true);
  }
}

void MovementScript::onDestroy() { finishWay(); }

void MovementScript::finishWay() {
  // The flag makes this safe to call repeatedly: destruction, route end and removal may follow one
  // another, yet the count is lowered once.
  if (!onTheWay_) return;
  onTheWay_ = false;
  if (GameManager* gm = gameManager.get()) gm->EnemyOnTheWay(false);
}

bool MovementScript::finishedUnit() const {
  if (!IsAlly) {
    const EnemyTankAI* u = getComponent<EnemyTankAI>();
    return u && u->isDestroyed;
  }
  const AlliesScript* a = getComponent<AlliesScript>();
  return a && !a->IsAlive;
}

void MovementScript::onUpdate() {
  rw::Object* points = WayPointsparent.get();
  if (!points) {
    finishWay();
    setEnabled(false);
    return;
  }
  rw::SplineFollower* route = path();
  const GameManager* gm = gameManager.get();
  if (!gm || gm->CurrentGameState != GameManager::GameState::GamePlay) {
    if (route) route->pause();
    shouldMove = true;
    return;
  }
  if (oneTime) return;
  // Checked before the resume below, so a unit that died during a pause is not set moving again.
  if (finishedUnit()) {
    if (route) route->pause();
    oneTime = true;
    finishWay();
    cancelInvoke(kResume);
    return;
  }
  if (shouldMove) {
    if (route) route->resume();
    shouldMove = false;
  }
  const int count = static_cast<int>(points->childCount());
  if (Stoppoints < count) {
    distanceOfPoint =
        glm::distance(transform().position(), points->child(Stoppoints)->transform().position());
    // Drawn once a point: a roll every frame would stop further out the higher the frame rate.
    rw::Random& r = world().random(rw::World::RandomStream::Units);
    if (haltRadius_ < 0) haltRadius_ = r.range(1.f, 2.f);
    if (distanceOfPoint < haltRadius_) {
      haltRadius_ = -1;
      if (route) route->pause();
      // The last point halts too. With 4 children Stoppoints runs 1, 2, 3 and then 4, and at 4 the
      // next update ends the route.
      Stoppoints += 1;
      invoke(kResume, r.range(MinStayValue, MaxStayValue));
    }
    return;
  }
  if (route) route->stop();
  routeEnd();
}

void MovementScript::StartMove() {
  if (oneTime || ended_ || finishedUnit()) return;
  if (rw::SplineFollower* route = path()) route->resume();
}

void MovementScript::routeEnd() {
  if (ended_) return;
  // Set before the arrival checks, so an ally turned away below is not tried again.
  ended_ = true;
  // The halt at the last point left a resume pending; it must not restart the stopped route.
  cancelInvoke(kResume);
  GameManager* gm = gameManager.get();
  if (!gm) return;
  AlliesScript* ally = getComponent<AlliesScript>();
  if (ally) {
    // Only an ally standing at the end of a route it travelled counts: a route of one point
    // (or none) would show the escort's complete button, or count one home, at the start.
    const rw::Object* points = WayPointsparent.get();
    const size_t count = points ? points->childCount() : 0;
    if (!ally->IsAlive || count < 2 ||
        glm::distance(transform().position(), points->child(count - 1)->transform().position()) >
            kArrived)
      return;
    ally->reachedHome = true;
    gm->RouteEnded(ally->ProtectMe ? GameManager::RouteArrival::ProtectedAlly
                                   : GameManager::RouteArrival::Ally,
                   currentLevel);
  } else if (!IsAlly && getComponent<EnemyTankAI>()) {
    // Lowers the count first, so RouteEnded() already sees this enemy as no longer coming.
    finishWay();
    gm->RouteEnded(GameManager::RouteArrival::Enemy, currentLevel);
  }
}

void MovementScript::describe(rw::TypeBuilder<MovementScript>& t) {
  using C = MovementScript;
  t.field("WayPointsparent", &C::WayPointsparent)
      .field("Stoppoints", &C::Stoppoints)
      .field("distanceOfPoint", &C::distanceOfPoint)
      .field("gameManager", &C::gameManager)
      .field("oneTime", &C::oneTime)
      .field("MinStayValue", &C::MinStayValue)
      .field("MaxStayValue", &C::MaxStayValue)
      .field("IsAlly", &C::IsAlly)
      .field("shouldMove", &C::shouldMove)
      .field("currentLevel", &C::currentLevel)
      .method("StartMove", &C::StartMove);
}
