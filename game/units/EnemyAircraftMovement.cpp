/*
 * Flies an aircraft toward a moving target point, a world object it creates and owns.
 * CreateNextTargetPoint places that point at a random offset ahead of the player; onUpdate turns
 * the aircraft toward it, moves it forward and asks for a new point when it is reached or too far
 * from the player. Obstacles, break-aways and attack runs all steer the same way, by moving the
 * point and not the aircraft. onFixedUpdate measures the player's distance and raises
 * TogglingTheTarget, which onUpdate acts on.
 */
#include "game/units/EnemyAircraftMovement.h"

#include "engine/core/Layers.h"
#include "engine/math/MathUtil.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/frontend/Handoff.h"
#include "game/mission/GameManager.h"
#include "game/mission/ValuesSettingScript.h"
#include "game/player/HelicopterController.h"
#include "game/units/EnemyTankAI.h"

// onUpdate and onFixedUpdate use Player without a check of their own and rely on this test for it.
bool EnemyAircraftMovement::playing() const {
  const GameManager* gm = gameManager.get();
  return gm && Player && gm->CurrentGameState == GameManager::GameState::GamePlay;
}

// [SECTION] Start

void EnemyAircraftMovement::onStart() {
  // Kept before any flight, since avoidObstacle overwrites RaycastLength and needs the configured
  // value to restore it.
  OrgRayLenght = RaycastLength;
  if (!gameManager) gameManager = world().findObjectOfType<GameManager>();
  GameManager* gm = gameManager.get();
  if (gm) Player = gm->MyPlayer;
  if (rw::Object* p = Player.get()) heliController = p->getComponent<HelicopterController>();
  enemyTankAI = getComponent<EnemyTankAI>();
  // Must follow the Player and heliController lookups: pointAhead reads both, and without them the
  // first point would be laid out from the aircraft's own position.
  CreateNextTargetPoint();
  transform().setLocalScale(transform().localScale() * kStartScale);
  ValuesSettingScript* v = gm ? gm->getComponent<ValuesSettingScript>() : nullptr;
  if (!v) v = ValuesSettingScript::instance.get();
  // Rows count from 0 and levels from 1, so level 1 reads row 0. With no settings object found,
  // HeliMaxHeight keeps its value.
  if (v) HeliMaxHeight = static_cast<float>(v->heightRow(Handoff::SelectedLevel - 1).maxHeliHeight);
}

// The base of each new target point lies half of LimitDistanceMax.x ahead: a limit of 200 gives
// 100. CreateNextTargetPoint adds its random offset to this.
rw::Vec3 EnemyAircraftMovement::pointAhead() const {
  const float ahead = LimitDistanceMax.x * 0.5f;
  if (HelicopterController* h = heliController.get()) return h->ForRay(ahead);
  // Without the player's controller: the same point from the player's own position.
  if (const rw::Object* p = Player.get()) return p->transform().position() + rw::Vec3(0, 0, ahead);
  return transform().position() + rw::Vec3(0, 0, ahead);
}

// [SECTION] Target points

void EnemyAircraftMovement::CreateNextTargetPoint() {
  rw::Random& r = world().random(rw::World::RandomStream::Units);
  auto draw = [&] {
    ++WPIndex;
    const rw::Vec3 offset(r.range(LimitDistanceMin.x, LimitDistanceMax.x),
                          r.range(LimitDistanceMin.y, LimitDistanceMax.y),
                          r.range(LimitDistanceMin.z, LimitDistanceMax.z));
    return pointAhead() + offset;
  };
  rw::Vec3 candidate = draw();
  // One redraw when the point lands too close to the last one; the redrawn point stands.
  if (rw::Object* t = target.get();
      t && glm::distance(candidate, t->transform().position()) < kMinPointSpacing)
    candidate = draw();
  if (!target) {
    // WPIndex counts draws plus this one creation, so it is not a count of points: starting from
    // 0, the first call draws (1), then creates and names the object with 2. Later calls move that
    // same object.
    ++WPIndex;
    target = world().createObject("EnemyWaypoint (" + std::to_string(WPIndex) + ")")->weak();
  }
  target->transform().setPosition(candidate);
}

// Moves the target point relative to the aircraft's current position; the turn itself comes from
// the steering in onUpdate. Does nothing when there is no point.
void EnemyAircraftMovement::ChangeDirectionOnAttack() {
  rw::Object* t = target.get();
  if (!t) return;
  ray.origin = transform().position();
  ray.direction = rw::Vec3(0, 0, 1);
  const rw::Vec3 across = ray.point(kBreakAwayAcross);
  const rw::Vec3 along = ray.point(kBreakAwayForward);
  const float y = transform().position().y;
  // Goes down only when both limits are passed. At a height above kBreakAwayHeight but not above
  // HeliMaxHeight the point still goes up.
  const bool lower = y >= kBreakAwayHeight && y > HeliMaxHeight;
  const float dy = lower ? -kBreakAwayVertical : kBreakAwayVertical;
  t->transform().setPosition(rw::Vec3(across.x, across.y + dy, along.z));
}

// [SECTION] Per frame

void EnemyAircraftMovement::avoidObstacle() {
  const rw::Vec3 origin = transform().position() + rw::Vec3(1, 0, 4);
  // The ray starts inside the aircraft's own body; its own colliders are not obstacles, nor are
  // shots in flight (met by one frame's ray or not, by the frame rate).
  rw::RaycastHit hit;
  if (!rw::physics::raycastPast(object(), origin, transform().forward(), hit, RaycastLength,
                                rw::Layers::kAll & ~rw::Layers::mask({"Ignore Raycast"})))
    return;
  // Any hit switches the ray to kObstacleRayLength, and only a hit on one of the two tags below
  // puts the configured length back.
  RaycastLength = kObstacleRayLength;
  const std::string& tag = hit.object->tag;
  if (tag == "Untagged" || tag == "enemyheli") {
    // Nearness is measured from the aircraft's position, not from the offset ray origin. The point
    // is lifted above the place that was hit, so the aircraft climbs over it.
    if (glm::distance(hit.point, transform().position()) < kObstacleNear && target)
      target->transform().setPosition(rw::Vec3(hit.point.x, hit.point.y + kObstacleClimb,
                                               hit.object->transform().position().z));
    RaycastLength = OrgRayLenght;
  }
}

void EnemyAircraftMovement::onUpdate() {
  if (!playing()) return;
  const float dt = time().deltaTime();
  if (EnemyTankAI* ai = enemyTankAI.get(); ai && ai->isDestroyed) {
    if (rw::Object* t = target.get()) world().destroy(t);
    setEnabled(false);
  }
  // Runs before the steering, so a point moved for an obstacle already turns the aircraft in this
  // frame.
  avoidObstacle();

  // A point already marked for destruction is neither steered to nor replaced; only a missing one
  // gets a new draw.
  if (rw::Object* t = target.get(); t && !t->destroying()) {
    const rw::Vec3 here = transform().position();
    const rw::Vec3 to = t->transform().position() - here;
    // A zero vector has no direction to look along. The limit is on the squared length, so it
    // stands for a distance of 0.0001.
    if (glm::dot(to, to) > 1e-8f)
      transform().setRotation(rw::math::slerp(transform().rotation(), rw::math::lookRotation(to),
                                              rw::math::perFrameShare(homingSensitivity / 60, dt)));
    DistanceFormtarget = glm::length(to);
    if (DistanceFormtarget < kReachedTarget) CreateNextTargetPoint();
    // Read again through target, because the call above may just have moved the point.
    EnemyTargetDistanceFromPlayer =
        glm::distance(target->transform().position(), Player->transform().position());
    if (EnemyTargetDistanceFromPlayer > MaxDistanceFromPlayer) CreateNextTargetPoint();
  } else if (!t) {
    CreateNextTargetPoint();
  }

  // Moves along the nose, not straight at the point, so the aircraft flies a curve while its
  // rotation catches up.
  transform().translate(transform().forward() * (FinalSpeed * dt), rw::Space::World);

  // Comes after steering and movement, so the aircraft starts turning to the player's position in
  // the next frame. The flag is lowered at once: each raise moves the point a single time.
  if (TogglingTheTarget) {
    if (rw::Object* t = target.get()) t->transform().setPosition(Player->transform().position());
    TogglingTheTarget = false;
  }
}

void EnemyAircraftMovement::onFixedUpdate() {
  if (!playing()) return;
  DistanceFromPlayer = glm::distance(transform().position(), Player->transform().position());
  if (TogglingTheTarget && DistanceFromPlayer < kAttackRunEnd) {
    TogglingTheTarget = false;
    CreateNextTargetPoint();
  } else if (DistanceFromPlayer > TogglingTargetDistance) {
    // While the aircraft stays beyond TogglingTargetDistance, each fixed step raises the flag
    // again, so the point keeps being put back on the player as he moves.
    TogglingTheTarget = true;
  }
}

void EnemyAircraftMovement::onDestroy() {
  // The target point belongs to this aircraft alone.
  if (rw::Object* t = target.get()) world().destroy(t);
}

void EnemyAircraftMovement::describe(rw::TypeBuilder<EnemyAircraftMovement>& t) {
  using C = EnemyAircraftMovement;
  t.field("target", &C::target)
      .field("Player", &C::Player)
      .field("LimitDistanceMax", &C::LimitDistanceMax)
      .field("LimitDistanceMin", &C::LimitDistanceMin)
      .field("homingSensitivity", &C::homingSensitivity)
      .field("FinalSpeed", &C::FinalSpeed)
      .field("RaycastLength", &C::RaycastLength)
      .field("MaxDistanceFromPlayer", &C::MaxDistanceFromPlayer)
      .field("TogglingTargetDistance", &C::TogglingTargetDistance)
      .field("DistanceFormtarget", &C::DistanceFormtarget)
      .field("DistanceFromPlayer", &C::DistanceFromPlayer)
      .field("EnemyTargetDistanceFromPlayer", &C::EnemyTargetDistanceFromPlayer)
      .field("OrgRayLenght", &C::OrgRayLenght)
      .field("HeliMaxHeight", &C::HeliMaxHeight)
      .field("WPIndex", &C::WPIndex)
      .field("gameManager", &C::gameManager)
      .field("enemyTankAI", &C::enemyTankAI)
      .field("heliController", &C::heliController)
      .field("TogglingTheTarget", &C::TogglingTheTarget)
      .field("ray", &C::ray)
      .method("CreateNextTargetPoint", &C::CreateNextTargetPoint)
      .method("ChangeDirectionOnAttack", &C::ChangeDirectionOnAttack);
}
