/*
 * Runs a play-time timer that copies a tank template onto a randomly chosen lane and sets it
 * moving. onUpdate counts only during GamePlay and calls SpawnTank when the wait is over.
 * SpawnTank then arms the copy, starts a spline follower along the lane and adds a MovementScript
 * bound to the same lane.
 */
#include "game/units/EnemiesSpawning.h"

#include "engine/core/Log.h"
#include "engine/ext/SplineFollower.h"
#include "engine/math/MathUtil.h"
#include "game/units/EnemyTankAI.h"
#include "game/units/MovementScript.h"
#include "game/units/UnitHelpers.h"

void EnemiesSpawning::onStart() {
  gameManager = findMission(world());
  NewTankTime = world().random().range(1.f, 4.f);
}

void EnemiesSpawning::onUpdate() {
  if (missionState(gameManager) != GameState::GamePlay) return;
  TankDaltaTime += time().deltaTime();
  if (TankDaltaTime <= NewTankTime) return;
  TankDaltaTime = rw::math::cooldownCarry(TankDaltaTime, NewTankTime, time().deltaTime());
  // The next wait is drawn before the spawn, so a spawn that fails is tried again only after a
  // full wait of 9 to 13 s.
  NewTankTime = world().random().range(9.f, 13.f);
  SpawnTank();
}

void EnemiesSpawning::SpawnTank() {
  // Lanes whose objects are gone are left out first, so the random index below cannot pick a dead
  // handle.
  std::vector<rw::Object*> lanes;
  for (auto& p : SpawnPoints)
    if (rw::Object* o = p.get()) lanes.push_back(o);
  rw::Object* tmpl = EnemyTank.get();
  if (lanes.empty() || !tmpl) {
    if (!warned_)
      rw::log::warn("{}: no {} to spawn tanks from", object().name,
                    lanes.empty() ? "spawn point" : "tank template");
    warned_ = true;
    return;
  }
  rw::Object* lane = lanes[world().random().range(0, static_cast<int>(lanes.size()))];
  rw::Object* tank =
      units::spawnCopy(*tmpl, lane->transform().position(), lane->transform().rotation());
  if (!tank) return;
  if (!targetTag.empty()) tank->tag = targetTag;
  if (auto* ai = tank->getComponent<EnemyTankAI>()) {
    ai->IsFire = true;
    ai->currentWeapon = EnemyTankAI::Weapon::Rocket;
  }
  auto* path = tank->getComponent<rw::SplineFollower>();
  // A follower the template already carries is reused, so the tank does not end up with two moving
  // it.
  if (!path) path = tank->addComponent<rw::SplineFollower>();
  path->moveToPath = false;
  path->loopType = rw::PathLoop::None;
  path->speed = kLaneSpeed;
  // The path and its settings must be in place before play() starts the run.
  path->setPath(lane);
  path->play();
  auto* move = tank->addComponent<MovementScript>();
  move->WayPointsparent = lane->weak();
}

void EnemiesSpawning::describe(rw::TypeBuilder<EnemiesSpawning>& t) {
  using C = EnemiesSpawning;
  t.field("EnemyTank", &C::EnemyTank)
      .field("EnemySoldier", &C::EnemySoldier)
      .field("SpawnPoints", &C::SpawnPoints)
      .field("targetTag", &C::targetTag)
      .field("tempEnemy", &C::tempEnemy)
      .field("TankDaltaTime", &C::TankDaltaTime)
      .field("NewTankTime", &C::NewTankTime)
      .field("gameManager", &C::gameManager)
      .method("SpawnTank", &C::SpawnTank);
}
