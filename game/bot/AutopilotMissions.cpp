// The autopilot's skills for missions with allies on the move and enemy lanes: escorts,
// allies brought home and the defence of a base; and jets, fought as they pass.
#include <cmath>
#include <vector>

#include "engine/math/MathUtil.h"
#include "game/bot/Autopilot.h"
#include "game/bot/AutopilotShared.h"
#include "game/mission/GameManager.h"
#include "game/units/AlliesScript.h"
#include "game/units/EnemyTankAI.h"
#include "game/units/MovementScript.h"

using autopilot::flatDistance;
using autopilot::isJet;
using autopilot::kEnemyTags;
using rw::Vec3;

namespace {

// An enemy this close (flat metres) to a moving ally, or to the point it heads for, is
// fought before anything else.
constexpr float kGuard = 170;
// Farther than this from the allies' lead, the autopilot flies back to them.
constexpr float kStayWith = 200;
// How far ahead of the lead it watches the road when nothing threatens.
constexpr float kLookAhead = 90;
// A shooter this close to the helicopter is fought first whatever the mission.
constexpr float kSelfDefence = 90;
// Lane units farther than this from their lane's end leave time for a close fight.
constexpr float kLaneSlack = 260;
// A jet is taken on inside this flat distance (the missiles' reach) and this many degrees
// off the nose, and kept on while it stays inside the wider cone.
constexpr float kJetReach = 200;
constexpr float kJetCone = 25;
constexpr float kJetKeepCone = 50;
// A pass lasts at most this long (game seconds) and ends this far (flat metres) from where it
// began; then jets are left alone for a rest, so a jet never draws the helicopter away.
constexpr double kPassSeconds = 6;
constexpr float kPassLeash = 150;
constexpr double kPassRest = 15;
// Holding a zone or closing on a crate this near is not broken off for a jet.
constexpr float kBusy = 60;

// The next halt point of a unit on a route, or its own position at the end.
Vec3 nextPoint(const MovementScript& m) {
  const rw::Object* points = m.WayPointsparent.get();
  const int count = points ? static_cast<int>(points->childCount()) : 0;
  if (count == 0) return m.transform().position();
  const int i = std::min(std::max(m.Stoppoints, 0), count - 1);
  return points->child(static_cast<size_t>(i))->transform().position();
}

// Flat metres left along a unit's route, through its remaining halt points.
float routeLeft(const MovementScript& m) {
  const rw::Object* points = m.WayPointsparent.get();
  const int count = points ? static_cast<int>(points->childCount()) : 0;
  Vec3 at = m.transform().position();
  float left = 0;
  for (int i = std::max(m.Stoppoints, 0); i < count; ++i) {
    const Vec3 p = points->child(static_cast<size_t>(i))->transform().position();
    left += flatDistance(at, p);
    at = p;
  }
  return left;
}

bool liveEnemy(const rw::Object& o, const EnemyTankAI* e) {
  return e && !e->isDestroyed && o.activeInHierarchy() && !o.destroying();
}

}  // namespace

bool Autopilot::finishEscort(const GameManager& gm) {
  rw::Object* button = gm.GameCompleteButton.get();
  if (!button || !button->activeInHierarchy() || clock_ - lastStartPress_ < 30) return false;
  activity_ = "finish escort";
  lastStartPress_ = clock_;
  return tap(gm, MissionButton::Complete);
}

Autopilot::Goal Autopilot::guardAlliesGoal(GameManager& gm, const Goal& usual) const {
  rw::Object* player = gm.MyPlayer.get();
  if (!player) return {};
  // The allies still on their way, and the one furthest along.
  std::vector<Vec3> guarded;
  const MovementScript* lead = nullptr;
  float leadLeft = INFINITY;
  for (AlliesScript* a : world_.findObjectsOfType<AlliesScript>()) {
    const MovementScript* m = a->getComponent<MovementScript>();
    if (!m || !m->IsAlly || !m->enabled() || !a->IsAlive || a->reachedHome ||
        !a->object().activeInHierarchy())
      continue;
    guarded.push_back(a->transform().position());
    guarded.push_back(nextPoint(*m));
    if (const float left = routeLeft(*m); left < leadLeft) {
      leadLeft = left;
      lead = m;
    }
  }
  if (!lead) return {};
  const Vec3 me = player->transform().position();
  // A shooter at the helicopter's side comes first: the allies are no help to a wreck.
  if (usual.kind == Goal::Enemy && usual.object &&
      flatDistance(me, usual.object->transform().position()) < kSelfDefence)
    return {};

  Goal threat;
  float nearest = INFINITY;
  for (const char* tag : kEnemyTags)
    for (rw::Object* o : world_.findAllWithTag(tag)) {
      const EnemyTankAI* e = o->getComponent<EnemyTankAI>();
      if (!liveEnemy(*o, e) || !e->IsFire || isJet(*o)) continue;  // jets follow the helicopter
      const Vec3 at = o->transform().position();
      bool close = false;
      for (const Vec3& g : guarded) close = close || flatDistance(at, g) < kGuard;
      if (!close) continue;
      if (const float d = flatDistance(me, at); d < nearest) {
        nearest = d;
        threat = {o, Goal::Enemy};
      }
    }
  if (threat.kind != Goal::None) return threat;

  // Nothing near them: keep to the allies, over the road a little ahead of the lead.
  const Vec3 leadAt = lead->transform().position();
  if (usual.kind != Goal::None && usual.object &&
      flatDistance(leadAt, usual.object->transform().position()) < kStayWith &&
      flatDistance(me, leadAt) < kStayWith)
    return {};
  const Vec3 next = nextPoint(*lead);
  const Vec3 ahead = next - leadAt;
  const float len = glm::length(rw::Vec2(ahead.x, ahead.z));
  Goal stay;
  stay.kind = Goal::Point;
  stay.at = len > 1 ? leadAt + ahead * (std::min(len, kLookAhead) / len) : leadAt;
  return stay;
}

Autopilot::Goal Autopilot::defenceGoal(GameManager& gm, const Goal& usual) const {
  if (!GameManager::isDefenceLevel(gm.CurrentLvl)) return {};
  rw::Object* player = gm.MyPlayer.get();
  if (!player) return {};
  Goal best;
  float bestLeft = INFINITY;
  for (MovementScript* m : world_.findObjectsOfType<MovementScript>()) {
    if (m->IsAlly || m->oneTime || !m->enabled()) continue;
    rw::Object& o = m->object();
    if (!liveEnemy(o, o.getComponent<EnemyTankAI>())) continue;
    if (const float left = routeLeft(*m); left < bestLeft) {
      bestLeft = left;
      best = {&o, Goal::Enemy};
    }
  }
  if (best.kind == Goal::None) return {};
  // With time in hand, the mission's helicopters and a shooter close by come first.
  if (bestLeft > kLaneSlack && usual.kind == Goal::Enemy && usual.object &&
      usual.object->tag == "enemyheli")
    return {};
  const Vec3 me = player->transform().position();
  for (const char* tag : kEnemyTags)
    for (rw::Object* o : world_.findAllWithTag(tag)) {
      const EnemyTankAI* e = o->getComponent<EnemyTankAI>();
      if (bestLeft > kLaneSlack && liveEnemy(*o, e) && e->IsFire && !isJet(*o) &&
          flatDistance(me, o->transform().position()) < kSelfDefence)
        return {};
    }
  return best;
}

Autopilot::Goal Autopilot::interceptGoal(GameManager& gm, const Goal& usual) {
  rw::Object* player = gm.MyPlayer.get();
  if (!player) return {};
  const Vec3 me = player->transform().position();
  const float heading = rw::math::toEuler(player->transform().rotation()).y;
  const double now = world_.time().time();
  auto offNose = [&](const rw::Object& o) {
    const Vec3 at = o.transform().position();
    const float bearing = glm::degrees(std::atan2(at.x - me.x, at.z - me.z));
    return std::fabs(rw::math::deltaAngle(heading, bearing));
  };
  auto inReach = [&](const rw::Object& o) {
    return flatDistance(me, o.transform().position()) < kJetReach;
  };

  if (rw::Object* jet = intercept_.jet.get()) {
    const bool alive = liveEnemy(*jet, jet->getComponent<EnemyTankAI>());
    if (alive && inReach(*jet) && offNose(*jet) < kJetKeepCone &&
        now - intercept_.since < kPassSeconds && flatDistance(me, intercept_.from) < kPassLeash)
      return {jet, Goal::Enemy};
    // A pass that ran out of time or room rests; one that merely lost the jet does not.
    if (alive &&
        (now - intercept_.since >= kPassSeconds || flatDistance(me, intercept_.from) >= kPassLeash))
      intercept_.restUntil = now + kPassRest;
    intercept_.jet = nullptr;
  }
  if (now < intercept_.restUntil) return {};
  if ((usual.kind == Goal::Zone || usual.kind == Goal::Crate) && usual.object &&
      flatDistance(me, usual.object->transform().position()) < kBusy)
    return {};

  rw::Object* best = nullptr;
  float bestOff = kJetCone;
  for (rw::Object* o : world_.findAllWithTag("enemyheli")) {
    // A jet still parked (its unit not yet switched on) is no threat and cannot be hit.
    const EnemyTankAI* e = o->getComponent<EnemyTankAI>();
    if (!isJet(*o) || !liveEnemy(*o, e) || !e->enabled() || !inReach(*o)) continue;
    if (const float off = offNose(*o); off < bestOff) {
      bestOff = off;
      best = o;
    }
  }
  if (!best) return {};
  intercept_.jet = best->weak();
  intercept_.since = now;
  intercept_.from = me;
  return {best, Goal::Enemy};
}
