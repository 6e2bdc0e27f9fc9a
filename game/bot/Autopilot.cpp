#include "game/bot/Autopilot.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Globals.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/math/MathUtil.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/services/Services.h"
#include "engine/ui/UiSystem.h"
#include "game/bot/AutopilotShared.h"
#include "game/frontend/Handoff.h"
#include "game/frontend/MainMenuManagerNew.h"
#include "game/mission/EnemyTargetGameOver.h"
#include "game/mission/GameManager.h"
#include "game/mission/NextWaveForLevel.h"
#include "game/mission/ValuesSettingScript.h"
#include "game/player/HeliController.h"
#include "game/player/HeliWeapons.h"
#include "game/units/EnemyTankAI.h"

using rw::Vec3;
namespace m = rw::math;

bool Autopilot::enabled = false;

namespace {

using autopilot::flatDistance;
using autopilot::kEnemyTags;

// The switch is registered before main(), so `--bot` and `bot on` find it in every build.
const bool kInstalled = (Autopilot::install(), true);

// Inside this flat distance a crate is flown to slowly.
constexpr float kCrateApproach = 60;
// A warship this close (flat metres) to the zone it must not reach is sunk first.
constexpr float kWarshipAlarm = 300;
// Under fire from this many enemies at once, with health low, the autopilot pulls away.
constexpr int kCrowd = 2;
// A shooter within this many flat metres is fought before the mission's own targets.
constexpr float kInTheWay = 120;
// A goal's score must be below this share of the best so far to replace it.
constexpr float kClearWin = 0.97f;
// Closer than this to a helicopter it fights, it backs off to keep it in front of the gun.
constexpr float kTooClose = 35;

// The top of the highest fixed thing (ground, a shed, a crane) on the line ahead, so the
// autopilot climbs over it instead of pressing against its wall at cruise height. Moving bodies
// (units) are left out: it fights those, it does not climb over them.
float obstacleTopAhead(rw::PhysicsWorld& physics, Vec3 me, float headingDegrees) {
  const float h = glm::radians(headingDegrees);
  const Vec3 fwd(std::sin(h), 0, std::cos(h));
  float top = -INFINITY;
  for (const float ahead : {6.f, 16.f, 30.f}) {
    const Vec3 from = me + fwd * ahead + Vec3(0, 40, 0);
    for (const rw::RaycastHit& hit : physics.raycastAll(from, Vec3(0, -1, 0), 80))
      if (!hit.rigidbody) top = std::max(top, hit.point.y);
  }
  return top;
}

// True when a click on the widget calls the mission controller `gm` with `button`.
bool sends(const rw::UiEvent<>& onClick, const GameManager& gm, MissionButton button) {
  for (const rw::UiCall& c : onClick.calls)
    if (c.method == "OnBtnClick" && c.intArg == static_cast<int>(button) &&
        (c.component.empty() || c.component == GameManager::kTypeName) &&
        c.target.get() == &gm.object())
      return true;
  return false;
}

// A warship is worth the trip when the wave gate waits for it, and urgent near a zone it must
// never reach; otherwise it is one more ground unit.
float warshipWeight(const rw::Object& ship, int owed,
                    const std::vector<EnemyTargetGameOver*>& failZones) {
  const Vec3 at = ship.transform().position();
  for (const EnemyTargetGameOver* z : failZones)
    if (z->object().activeInHierarchy() &&
        flatDistance(at, z->transform().position()) < kWarshipAlarm)
      return 0.3f;
  return owed > 0 ? 0.5f : 3.f;
}

}  // namespace

void Autopilot::install() {
  rw::Automation::setBot([](bool on) {
    enabled = on;
    if (rw::World* w = rw::World::current()) w->system<Autopilot>();
  });
}

void Autopilot::key(const char* name, bool down) {
  auto it = std::find(held_.begin(), held_.end(), name);
  if (down == (it != held_.end())) return;
  rw::input().feedKey(name, down);
  if (down)
    held_.push_back(name);
  else
    held_.erase(it);
}

void Autopilot::press(const char* name) {
  for (auto& t : taps_)
    if (t.first == name) return;
  key(name, true);
  // Two ticks: at least two frames at any rate, as the HUD reads keys once a frame.
  taps_.push_back({name, clock_ + 2 * 60 / kTicksPerSecond});
}

bool Autopilot::tap(const GameManager& gm, MissionButton button) {
  for (rw::Button* b : world_.findObjectsOfType<rw::Button>()) {
    if (!sends(b->onClick, gm, button)) continue;
    // The path names this button, not a namesake earlier in the scene.
    const std::string path = b->object().path();
    if (world_.objectAtPath(path) == &b->object() && rw::clickWidget(world_, path, nullptr))
      return true;
  }
  return false;
}

void Autopilot::releaseAll() {
  for (const std::string& k : std::vector<std::string>(held_)) key(k.c_str(), false);
  taps_.clear();
  tilt(0, 0);
}

// Dead astern the sign of the error flips from frame to frame and the two turns cancel: the
// helicopter would fly on straight away from its goal for ever. It keeps turning the way it began.
float Autopilot::steerError(float heading, float bearing) {
  const float error = m::deltaAngle(heading, bearing);
  if (std::fabs(error) > 165) return std::copysign(std::fabs(error), turnSide_);
  turnSide_ = error < 0 ? -1.f : 1.f;
  return error;
}

// Turn and aim as a hand would tip the phone: x for turning, y for the aim (which is the climb).
void Autopilot::tilt(float turn, float aim) {
  const float x = std::clamp(turn, -1.f, 1.f) * 0.5f;
  const float y = -std::clamp(aim, -0.7f, 0.7f);
  rw::input().feedAccelerometer(Vec3(x, y, -std::sqrt(std::max(0.f, 1 - x * x - y * y))));
}

void Autopilot::sceneUnloaded() {
  // The load ends a frame that lasts a frame's length: counted from it, the new scene's ticks
  // fall at the same times after the load at any rate.
  epoch_ = world_.time().unscaledTime();
  tick_ = -1;
  clockBase_ = clock_;
  lastGoal_ = nullptr;
  intercept_ = {};
  held_.clear();
  taps_.clear();
}

Autopilot::Goal Autopilot::chooseGoal(GameManager& gm) const {
  rw::Object* player = gm.MyPlayer.get();
  Goal best;
  if (!player) return best;
  const Vec3 me = player->transform().position();
  float bestScore = INFINITY;
  // Lower score wins: distance times a weight for what the mission still needs.
  auto consider = [&](rw::Object* o, Goal::Kind kind, float weight) {
    if (!o || !o->activeInHierarchy() || o->destroying()) return;
    // The target it is on keeps the edge: swapping between two circling helicopters hits
    // neither.
    const float stick = o == lastGoal_.get() ? 0.6f : 1.f;
    const float score = flatDistance(me, o->transform().position()) * weight * stick;
    // A later candidate must win clearly: a near tie goes to the first in the scene's order,
    // not to whichever a frame's movement happened to put ahead.
    if (score < bestScore * kClearWin) {
      bestScore = score;
      best = {o, kind};
    }
  };
  const ValuesSettingScript* v = gm.valuesSettingScript.get();
  const bool helisOwed = v && v->enemyHeli < gm.TotalEnemiesHeli;
  int warshipsOwed = 0;
  for (const NextWaveForLevel* waves : world_.findObjectsOfType<NextWaveForLevel>())
    warshipsOwed = std::max(warshipsOwed, waves->warshipsOwed(v ? v->getNumberOfWarships() : 0));
  const std::vector<EnemyTargetGameOver*> failZones =
      world_.findObjectsOfType<EnemyTargetGameOver>();
  for (rw::Object* o : world_.findAllWithTag("supplies")) consider(o, Goal::Crate, 0.4f);
  if (gm.TargetsCounter > 0)
    for (rw::Object* o : world_.findAllWithTag("target")) consider(o, Goal::Zone, 0.8f);
  for (const char* tag : kEnemyTags)
    for (rw::Object* o : world_.findAllWithTag(tag)) {
      const EnemyTankAI* e = o->getComponent<EnemyTankAI>();
      if (!e || e->isDestroyed || autopilot::isJet(*o)) continue;  // jets: interceptGoal
      // What the mission needs first: the helicopters it counts and the crates it owes;
      // other ground units only when they are all that is left, or in the way.
      float weight = 3.f;
      if (std::string_view(tag) == "enemyheli" && helisOwed) weight = 0.6f;
      if (e->isHaveSupplies && gm.RequiredSupples > 0) weight = 0.7f;
      if (std::string_view(tag) == "warship") weight = warshipWeight(*o, warshipsOwed, failZones);
      // In the way: a shooter close by. A long-range gun far off is left for later, or the
      // fight drifts to whatever outranges the helicopter.
      if (e->IsFire && flatDistance(me, o->transform().position()) <
                           std::min(e->FiringDistanceFromPlayer, kInTheWay))
        weight = std::min(weight, 0.5f);
      consider(o, Goal::Enemy, weight);
    }
  return best;
}

void Autopilot::fly(GameManager& gm, const Goal& goal) {
  rw::Object* player = gm.MyPlayer.get();
  HeliController* hc = player ? player->getComponent<HeliController>() : nullptr;
  if (!hc) return;
  const Vec3 me = player->transform().position();
  const float heading = m::toEuler(player->transform().rotation()).y;

  if (!goal.object && goal.kind != Goal::Point) {
    activity_ = "patrol";
    key("w", true);
    tilt(0.3f, 0);
    return;
  }
  const Vec3 to = goal.object ? goal.object->transform().position() : goal.at;
  const float dist = flatDistance(me, to);
  const float bearing = glm::degrees(std::atan2(to.x - me.x, to.z - me.z));
  const float error = steerError(heading, bearing);
  const float turn = std::clamp(error / 25.f, -1.f, 1.f);

  // Height: low over the sea to see ground targets level, higher only to clear what is ahead.
  const float clear = obstacleTopAhead(world_.system<rw::PhysicsWorld>(), me, heading) + 4;
  // A crate, and a jet on a pass, are met at their own height: the gun fires level.
  const bool level = goal.kind == Goal::Crate || (goal.object && autopilot::isJet(*goal.object));
  const float wanted = std::max(level ? to.y : hc->heliMinHeight + 4, clear);
  float aim = std::clamp((wanted - me.y) / 12.f, -0.5f, 0.5f);
  if (std::fabs(error) > 60) aim = 0;

  if (goal.kind == Goal::Zone && dist < 12) {
    // Hold the zone: ease off and hover inside it.
    activity_ = "hold";
    key("w", false);
    if (holdSince_ < 0) holdSince_ = clock_;
    key("s", (clock_ - holdSince_) % 40 < 22);
    tilt(turn * 0.5f, aim);
    return;
  }
  holdSince_ = -1;
  if (goal.kind == Goal::Enemy && goal.object->tag == "enemyheli" && dist < kTooClose) {
    // On top of a helicopter the gun cannot stay on it: back off while turning onto it, in
    // pulses, as held back the engine winds down and the helicopter sinks.
    activity_ = "attack";
    key("w", false);
    key("s", clock_ % 40 < 22);
    tilt(turn, aim);
    key("space", std::fabs(error) < 15);
    return;
  }
  if (goal.kind == Goal::Crate && dist < kCrateApproach) {
    approachCrate(*hc, to, dist, error);
    return;
  }
  key("s", false);
  // Slow for tight turns so the circle stays small.
  key("w", std::fabs(error) < 70 || dist > 150);
  tilt(turn, aim);

  if (goal.kind != Goal::Enemy) {
    activity_ = goal.kind == Goal::Crate ? "collect" : goal.kind == Goal::Zone ? "zone" : "escort";
    key("space", false);
    return;
  }
  activity_ = "attack";
  const bool lined = std::fabs(error) < 12;
  key("space", lined && dist < 220);
  // A missile goes only with something in the sights: without, it flies to a point on the
  // ground, and the missiles are gone when a fight needs them.
  const HeliWeapons* guns = gm.heliWeapons.get();
  const bool sighted = guns && (guns->targetEnemy || guns->currentHitObject);
  if (lined && sighted && clock_ - lastMissile_ > 90) {
    static const char* const kMissiles[] = {"1", "2", "3"};
    press(kMissiles[missileTurn_++ % 3]);
    lastMissile_ = clock_;
  }
  if (dist < 25 && clock_ - lastBomb_ > 60) {
    press("c");
    lastBomb_ = clock_;
  }
}

// A crate is a small box: fly in slowly, nose on it, at its height, braking when too fast, so
// the pass goes through it instead of circling round it.
void Autopilot::approachCrate(const HeliController& hc, Vec3 crate, float dist, float error) {
  activity_ = "collect";
  key("space", false);
  const rw::Rigidbody* rb = hc.body.get();
  const Vec3 v = rb ? rb->velocity() : Vec3(0);
  const float speed = glm::length(rw::Vec2(v.x, v.z));
  const float wantedSpeed = std::clamp(dist * 0.35f, 2.f, 14.f);
  const bool facing = std::fabs(error) < 20;
  key("w", facing && speed < wantedSpeed);
  key("s", speed > wantedSpeed + 3 || (!facing && speed > 3));
  const float aim = std::clamp((crate.y - hc.transform().position().y) / 6.f, -0.6f, 0.6f);
  tilt(std::clamp(error / 15.f, -1.f, 1.f), aim);
}

void Autopilot::endFrame() {
  if (!enabled) {
    if (activity_ != "off") releaseAll();
    activity_ = "off";
    return;
  }
  // Frames of 1/30, 1/60 and 1/120 s all land on each tick; the margin absorbs the clock's
  // rounding.
  const int64_t tick =
      m::saturatingCast<int64_t>((world_.time().unscaledTime() - epoch_) * kTicksPerSecond + 1e-6);
  // Tick 0 is the start itself: no frame ends there, and the first frame ends at different times.
  if (tick == tick_ || tick < 1) return;
  tick_ = tick;
  clock_ = clockBase_ + m::saturatingCast<int>(tick * (60 / kTicksPerSecond));
  for (auto it = taps_.begin(); it != taps_.end();) {
    if (clock_ >= it->second) {
      key(it->first.c_str(), false);
      it = taps_.erase(it);
    } else {
      ++it;
    }
  }
  GameManager* gm = world_.findObjectOfType<GameManager>();
  if (!gm) {
    // Outside a mission: the way back into it, as a player taps it.
    activity_ = "menu";
    // The main menu: the level it last handed over, as a player taps its button.
    MainMenuManagerNew* menu = world_.findObjectOfType<MainMenuManagerNew>();
    if (menu && !menu->IsLoading && clock_ - lastStartPress_ > 60) {
      // A new level card resets the difficulty to easy; the one this run was handed is chosen
      // again before the load ends, by its button where the card has one.
      const float wanted = Handoff::LevelDifficulty;
      menu->OnBtnClick(std::to_string(600 + std::max(1, Handoff::SelectedLevel)));
      if (wanted == 1.5f)
        menu->OnBtnClick("23");
      else if (wanted == 2.f)
        menu->OnBtnClick("24");
      else
        Handoff::LevelDifficulty = wanted;
      lastStartPress_ = clock_;
      return;
    }
    if (clock_ - lastStartPress_ > 60 && world_.find("Canvas/GoButton")) {
      rw::clickWidget(world_, "Canvas/GoButton", nullptr);
      lastStartPress_ = clock_;
    }
    return;
  }
  // A full-screen advert takes every press: a player waits it out, and so does the autopilot.
  if (rw::Services::fullScreenAdShowing()) {
    if (activity_ != "advert") releaseAll();
    activity_ = "advert";
    return;
  }
  switch (gm->CurrentGameState) {
    case GameState::GameStarting:
      activity_ = "briefing";
      if (clock_ - lastStartPress_ > 30) {
        tap(*gm, MissionButton::Start);
        lastStartPress_ = clock_;
      }
      return;
    case GameState::GamePause:
      activity_ = "resume";
      tap(*gm, MissionButton::Resume);
      return;
    case GameState::GameFail:
    case GameState::GameComplete:
      // The rate dialog holds the game until it is answered: "later", as a busy player would.
      if (rw::Object* rate = gm->RateUsPanel.get(); rate && rate->activeInHierarchy())
        rw::clickWidget(world_, "HUD/RateUsPanel/CloseBtn", nullptr);
      if (activity_ != "done") releaseAll();
      activity_ = "done";
      return;
    case GameState::GamePlay:
      break;
  }
  if (rw::Object* rate = gm->RateUsPanel.get(); rate && rate->activeInHierarchy()) {
    rw::clickWidget(world_, "HUD/RateUsPanel/CloseBtn", nullptr);
    return;
  }
  // A new pilot's first mission is the flight school: an old hand skips it and flies the level.
  if (rw::Object* course = gm->TutorialObject.get(); course && course->activeInHierarchy()) {
    activity_ = "skip course";
    if (clock_ - lastStartPress_ > 60) {
      rw::clickWidget(world_, "HUD/TutorialPanel/SkipBtn", nullptr);
      lastStartPress_ = clock_;
    }
    return;
  }
  // Flares on a missile alert, repairs below half health.
  if (rw::Object* alert = gm->MissileAlertImg.get();
      alert && alert->activeInHierarchy() && clock_ - lastFlare_ > 30) {
    press("f");
    lastFlare_ = clock_;
  }
  if (ValuesSettingScript* v = gm->valuesSettingScript.get();
      v && v->totalHealth > 0 && v->GetPlayerHealth() < 0.5f * v->totalHealth &&
      clock_ - lastRepair_ > 120) {
    tap(*gm, MissionButton::EmergencyRepair);
    lastRepair_ = clock_;
  }
  if (finishEscort(*gm)) return;
  if (pullAway(*gm)) return;
  Goal goal = chooseGoal(*gm);
  if (const Goal jet = interceptGoal(*gm, goal); jet.kind != Goal::None) goal = jet;
  if (const Goal defend = defenceGoal(*gm, goal); defend.kind != Goal::None) goal = defend;
  if (const Goal guard = guardAlliesGoal(*gm, goal); guard.kind != Goal::None) goal = guard;
  lastGoal_ = goal.object ? goal.object->weak() : rw::Weak<rw::Object>();
  fly(*gm, goal);
}

// Several enemies in range and health low: turn tail at full speed, away from the middle of
// them, for a few seconds, so the chasers string out and can be fought one by one.
bool Autopilot::pullAway(GameManager& gm) {
  rw::Object* player = gm.MyPlayer.get();
  const ValuesSettingScript* v = gm.valuesSettingScript.get();
  if (!player || !v || v->totalHealth <= 0) return false;
  const Vec3 me = player->transform().position();
  if (clock_ >= retreatUntil_) {
    // Then it turns to fight for a while before it may run again.
    if (clock_ - retreatUntil_ < 600 || v->GetPlayerHealth() > 0.45f * v->totalHealth) return false;
    int threats = 0;
    Vec3 sum(0);
    for (const char* tag : kEnemyTags)
      for (rw::Object* o : world_.findAllWithTag(tag)) {
        const EnemyTankAI* e = o->getComponent<EnemyTankAI>();
        if (!e || e->isDestroyed || !e->IsFire || !o->activeInHierarchy()) continue;
        const Vec3 at = o->transform().position();
        if (flatDistance(me, at) > e->FiringDistanceFromPlayer) continue;
        ++threats;
        sum += at;
      }
    if (threats < kCrowd) return false;
    const Vec3 centre = sum / static_cast<float>(threats);
    retreatBearing_ = glm::degrees(std::atan2(me.x - centre.x, me.z - centre.z));
    retreatUntil_ = clock_ + 300;
  }
  activity_ = "pull away";
  const float heading = m::toEuler(player->transform().rotation()).y;
  const float error = steerError(heading, retreatBearing_);
  key("space", false);
  key("s", false);
  key("w", true);
  tilt(std::clamp(error / 25.f, -1.f, 1.f), 0.2f);
  return true;
}
