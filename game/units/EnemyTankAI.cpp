/*
 * Runs one enemy unit from spawn to wreck: it takes range, health and weapon from the level's
 * values by object name, fires at the player or at allies, draws its markers, and turns hits into
 * damage. onStart() must resolve the kind before it copies health and picks a rocket template.
 * During play onUpdate() measures the distance that firing, markers and missile hits share, while
 * onFixedUpdate() refreshes the ally list. Hits enter through takeHit(), which charges them with
 * ApplyDamage() and then calls OnHit(); that calls destroyUnit() once, when health has run out.
 */
#include "game/units/EnemyTankAI.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "engine/core/Globals.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/ext/RadarMarker.h"
#include "engine/ext/SplineFollower.h"
#include "engine/math/MathUtil.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ModelRenderer.h"
#include "engine/scene/Content.h"
#include "engine/store/Prefs.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Overlay.h"
#include "game/audio/SoundManager.h"
#include "game/frontend/Handoff.h"
#include "game/frontend/ProfileKeys.h"
#include "game/mission/ValuesSettingScript.h"
#include "game/services/Achievements.h"
#include "game/units/AlliesScript.h"
#include "game/units/EnemyAircraftMovement.h"
#include "game/units/EnemyRocket.h"
#include "game/units/ExplodingProjectileEnemy.h"
#include "game/units/UnitHelpers.h"

namespace {

using GameState = GameManager::GameState;

constexpr const char* kBulletTemplate = "Bullets/BulletForEnemy";
constexpr const char* kDefaultRocketTemplate = "Bullets/EnemyRocket";
constexpr const char* kSuppliesTemplate = "Supplies";
constexpr const char* kHealthBarTexture = "HealthBar";
constexpr const char* kArrowTexture = "arrowdown";
constexpr const char* kEnemyBlackMaterial = "BlackMaterial";
constexpr const char* kTutorialCounter = "GamePlayTutorial.enemyCount";

constexpr float kRadarMarkerSize = 15;
constexpr float kRocketPacing = 1;           // seconds between a rocket volley's shots
constexpr float kBulletVolleyDelay = 0.75f;  // seconds between bullet volleys after the first
constexpr float kBurstShotDelay = 0.07f;     // seconds between a burst's shots
// Nearly all round: only a player within 30 degrees of straight behind the tail is out of the
// aircraft's fire.
constexpr float kAircraftFireCone = 150;     // degrees from the nose
constexpr float kAllyScanSeconds = 1;
constexpr float kAllyBulletRaise = 3;  // metres above the muzzle
constexpr float kAllyRocketSpeedFactor = 20;
// Added to the unit's own firing range in onOverlay(): a range of 100 shows the markers from 140
// metres.
constexpr float kMarkerRange = 40;  // metres beyond the firing range
constexpr float kInView = 0.5f;     // cosine of the half-angle of the marker view cone
constexpr float kLabelMetres = 13;  // the label's scale from world units
constexpr float kDebrisMass = 50;
constexpr float kDebrisAngularDrag = 10;
constexpr float kDebrisUpwards = 3;

bool contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

void showObject(rw::Object* o, bool on) {
  if (o) o->setActive(on);
}

// Visits o and its descendants in hierarchy order (parents first, children in order).
void inHierarchyOrder(rw::Object& o, const std::function<void(rw::Object&)>& fn) {
  // The child lists are walked in place, so a callback must not reparent or remove objects during
  // the walk. Both users only collect what they find and act on it afterwards.
  fn(o);
  for (rw::Object* c : o.children()) inHierarchyOrder(*c, fn);
}

// Removal through the world; the object may already be on its way out.
void removeAtEndOfFrame(rw::Object& o) { o.world().destroy(&o); }

}  // namespace

// A true result also means that gameManager and Player were alive at the time of the call, so
// onUpdate() and onFixedUpdate() go on to use them without null checks of their own.
bool EnemyTankAI::playing() const {
  const GameManager* gm = gameManager.get();
  return gm && Player && gm->CurrentGameState == GameState::GamePlay;
}

// [SECTION] Creation and start

void EnemyTankAI::onCreate() {
  isShouldCountTarget = true;
  gameManager = world().findObjectOfType<GameManager>();
  // Counted at creation, one for each carrier; dropSupplies() makes the matching object when the
  // unit is destroyed.
  if (isHaveSupplies)
    if (GameManager* gm = gameManager.get()) gm->RequiredSupples += 1;
}

// [SECTION] Kinds: the first row whose name part the object's name contains. Fire delays are
// seconds, [min, max] drawn at random when they differ; a negative min keeps the scene's value.
namespace {

using Values = ValuesSettingScript;
using Weapon = EnemyTankAI::Weapon;

// A min of -1 means the kind names no delay of its own, while {0, 0} is a real delay of zero,
// which lets the first volley go off at once.
struct Delay {
  float min = -1, max = -1;
};

// Range and health are pointers to members of the level's values, so resolveKind() reads the
// numbers from the values in force and the static table holds none of them.
struct Kind {
  std::vector<const char*> names;
  float Values::*range;   // null: the scene's firing range
  float Values::*health;  // starting health
  std::optional<Weapon> weapon;
  Delay bulletDelay, rocketDelay;  // by the weapon after `weapon` applies
};

const std::vector<Kind>& kinds() {
  // Built on the first call and kept, so the references kindOf() hands out stay valid.
  static const std::vector<Kind> rows = {
      {{"WatchTower"}, &Values::FiringDistanceTower, &Values::TotalHealthTower, {}, {}, {}},
      {{"Enemy Heli", "EnemyAircraft", "Enemy Aircraft"},
       &Values::FiringDistanceHeli,
       &Values::TotalHealthHeli,
       {},
       {0.05f, 0.05f},
       {10, 15}},
      {{"Boss Tank"},
       &Values::FiringDistanceBossTank,
       &Values::TotalHealthBossTank,
       Weapon::Rocket,
       {},
       {4, 7}},
      {{"Heavy Tank"},
       &Values::FiringDistanceTank,
       &Values::TotalHealthTank,
       Weapon::Rocket,
       {},
       {4, 6}},
      {{"Boats Bullet"}, &Values::FiringDistanceBoats, &Values::TotalHealthBoats, {}, {}, {}},
      {{"Warship HighPower", "Warship Aircraft"},
       &Values::FiringDistanceWarshipHigh,
       &Values::TotalHealthWarshipHigh,
       Weapon::bullets,
       {0, 0},
       {}},
      {{"Warship Mediam"},
       &Values::FiringDistanceWarshipMed,
       &Values::TotalHealthWarshipMed,
       Weapon::Rocket,
       {},
       {5, 10}},
      {{"Soldier"},
       &Values::FiringDistanceSoldier,
       &Values::TotalHealthSoldier,
       Weapon::bullets,
       {0.6f, 2},
       {}},
      {{"Turret"},
       &Values::FiringDistanceTurrets,
       &Values::TotalHealthTurrets,
       Weapon::bullets,
       {0.8f, 2},
       {}},
      {{"Truck"}, nullptr, &Values::TotalHealthTruck, {}, {}, {}},
  };
  return rows;
}

// Any other name: the tower's health, the scene's range, weapon and delay.
const Kind kOtherKind{{}, nullptr, &Values::TotalHealthTower, {}, {}, {}};

// Rows are tried in table order and the match is a case-sensitive substring, so the order decides
// for a name that fits two rows: "Soldier Truck" is a Soldier. A "Light Tank" fits no row and gets
// kOtherKind.
const Kind& kindOf(const std::string& name) {
  for (const Kind& k : kinds())
    for (const char* part : k.names)
      if (contains(name, part)) return k;
  return kOtherKind;
}

}  // namespace

void EnemyTankAI::resolveKind() {
  const ValuesSettingScript* v = valuesSettingScript.get();
  if (!v) {
    rw::log::warn("unit {}: no level values; its kind keeps the scene's values", object().name);
    return;
  }
  const Kind& k = kindOf(object().name);
  if (k.range) FiringDistanceFromPlayer = v->*k.range;
  TotalHealth = v->*k.health;
  if (k.weapon) currentWeapon = *k.weapon;
  // The weapon is settled first because it picks the delay. A Heavy Tank becomes a rocket unit and
  // draws 4 to 6 s; an aircraft keeps the scene's weapon and gets 0.05 s for bullets or 10 to 15 s
  // for rockets.
  const Delay d = currentWeapon == Weapon::bullets ? k.bulletDelay : k.rocketDelay;
  if (d.min < 0) return;
  fireDelayTime =
      d.min == d.max ? d.min : world().random(rw::World::RandomStream::Units).range(d.min, d.max);
}

// The order matters: first the level's values, then resolveKind(), then what depends on the kind,
// such as the rocket template and the starting health.
void EnemyTankAI::onStart() {
  // Set before resolveKind(), so a kind with no delay of its own starts from 0.2 s.
  fireDelayTime = 0.2f;
  if (!gameManager) gameManager = world().findObjectOfType<GameManager>();
  GameManager* gm = gameManager.get();
  if (gm) valuesSettingScript = gm->valuesSettingScript;
  // The manager's values win; the shared instance serves only when there is no manager or it has
  // none.
  if (!valuesSettingScript) valuesSettingScript = ValuesSettingScript::instance;
  resolveKind();

  if (gm) Player = gm->MyPlayer;
  // Tested after resolveKind(), which can switch the unit to rockets. A rocket set in the scene is
  // kept; next comes the mission's, then the default template.
  if (currentWeapon == Weapon::Rocket && !Rocket) {
    if (gm) Rocket = gm->EnemyRocket;
    // A mission that names no default rocket still arms its rocket units.
    if (!Rocket)
      if (rw::Object* t = rw::loadTemplate(kDefaultRocketTemplate)) Rocket = t->weak();
  }
  enemyAircraftMovement = getComponent<EnemyAircraftMovement>();
  if (gm) {
    style = gm->style;
    if (rw::Object* cam = gm->MyCamera.get()) CurrentCamera = cam->getComponent<rw::Camera>();
    soundManager = gm->soundManager;
  }
  if (!soundManager) soundManager = world().findObjectOfType<SoundManager>();
  // These two overwrite whatever the scene stored. debrisPush() uses them for its search sphere
  // and the strength of its push.
  radius = 15;
  power = 2000;
  // Copied only after resolveKind() has set TotalHealth; the bar in onOverlay() shows the ratio of
  // the two.
  health = TotalHealth;

  BlackMaterial = rw::MaterialRef(kEnemyBlackMaterial);
  if (healthBar.empty()) healthBar = kHealthBarTexture;
  // What a bullet or bomb costs this unit depends on the helicopter the player selected, not on
  // the unit's kind. priceOf() hands out both values.
  if (const ValuesSettingScript* v = valuesSettingScript.get()) {
    const PlayerParameters& p = v->playerRow(Handoff::currentSelectedheli);
    bulletHitDamage = p.Bulletpower;
    bombDamage = p.BombPower;
  }
  if (rw::Object* p = Player.get())
    distance = glm::distance(transform().position(), p->transform().position());

  if (auto* marker = getComponent<rw::RadarMarker>())
    marker->markerSize = kRadarMarkerSize;
  else
    object().addComponent<rw::RadarMarker>();

  arrowdown = kArrowTexture;
  isFirstTimeHit = false;

  if (object().tag == "tank" || contains(object().name, "Tank"))
    if (auto* body = getComponent<rw::Rigidbody>()) body->isKinematic = true;

  // Having the movement component is what makes a unit an aircraft. Its route follower is switched
  // off so that the two do not both move the object.
  if (enemyAircraftMovement) {
    if (auto* path = getComponent<rw::SplineFollower>()) path->setEnabled(false);
    isAircraft = true;
    if (currentWeapon == Weapon::bullets) {
      NumberOfBulletsBurst = 8;
      BurstDelayTime = 5;
    }
  }

  // A negative index leaves the unit on the layer it already has.
  if (const int layer = rw::Layers::index("enemy"); layer >= 0) object().layer = layer;
  if (rw::Object* t = rw::loadTemplate(kBulletTemplate)) EnemyBulletTemplate = t->weak();
  if (gm && (object().tag == "enemyheli" || object().tag == "warship"))
    gm->AddObjectToList(&object());
}

// [SECTION] Engagement

void EnemyTankAI::onUpdate() {
  if (!playing()) return;
  // Kept in a field because onOverlay() and missileStrike() use it too.
  distance = glm::distance(transform().position(), Player->transform().position());
  // An aircraft does not reach allyEngagement(). A ground unit turns to allies only while the
  // player is out of range; with the player in range and IsFire off it does nothing.
  if (isAircraft) {
    aircraftFire();
  } else if (distance < FiringDistanceFromPlayer) {
    if (IsFire) groundFire();
  } else if (IsFire) {
    allyEngagement();
  }
}

void EnemyTankAI::groundFire() {
  if (Firepoints.empty()) return;
  // The timer is shared with allyEngagement(), so time spent waiting on one kind of target counts
  // toward the next shot at the other.
  daltaTime += time().deltaTime();
  if (daltaTime < fireDelayTime) return;
  daltaTime = rw::math::cooldownCarry(daltaTime, fireDelayTime, time().deltaTime());
  SoundManager* sm = soundManager.get();
  if (currentWeapon == Weapon::Rocket) {
    if (sm) sm->PlayEnemyMissileFireSound(transform().position());
    startSequence(FireStart(kRocketPacing));
  } else {
    if (sm) sm->PlayBulletShootSound(transform().position(), 0.15f, 0.23f);
    startSequence(FireStart(0));
    // Only the first bullet volley uses the kind's delay. A Soldier that drew 1.6 s waits that
    // long once and then fires about every 0.75 s; rocket units keep the delay they drew.
    fireDelayTime = kBulletVolleyDelay;
  }
}

void EnemyTankAI::aircraftFire() {
  // The timer also runs out of range, so an aircraft coming into range can fire at once. It stops
  // growing about 2 s past the delay: with a delay of 5 it halts just above 7.
  if (daltaTime <= fireDelayTime + 2) daltaTime += time().deltaTime();
  if (!(distance < FiringDistanceFromPlayer) || !IsFire || Firepoints.empty()) return;
  const rw::Vec3 toPlayer = Player->transform().position() - transform().position();
  if (rw::math::angle(transform().forward(), toPlayer) >= kAircraftFireCone) return;
  if (daltaTime < fireDelayTime) return;
  // Must run before the burst starts, since FireStartForBurstBullets() replaces fireDelayTime and
  // this step needs the delay that has just passed.
  daltaTime = rw::math::cooldownCarry(daltaTime, fireDelayTime, time().deltaTime());
  SoundManager* sm = soundManager.get();
  if (currentWeapon == Weapon::Rocket) {
    if (sm) sm->PlayEnemyMissileFireSound(transform().position());
    startSequence(FireStart(kRocketPacing));
  } else {
    if (sm) sm->PlayBulletShootSound(transform().position(), 0.15f, 0.23f);
    startSequence(FireStartForBurstBullets(kBurstShotDelay));
  }
}

void EnemyTankAI::allyEngagement() {
  // onFixedUpdate() waits for this to reach 1 s. It has to grow while the list is still empty, or
  // the first ally would not be found.
  ScanningDaltaTime += time().deltaTime();
  if (AlliesObjects.empty()) return;
  daltaTime += time().deltaTime();
  if (daltaTime < fireDelayTime) return;
  rw::Object* ally = AlliesObjects.front().get();
  // The shot timer is left full here, so if the new scan finds an ally the unit can fire on its
  // next update.
  if (units::gone(ally)) {
    scanAgain();
    return;
  }
  // The whole unit turns to face an ally, whereas fire at the player leaves the unit's own heading
  // alone.
  transform().lookAt(ally->transform().position());
  daltaTime = rw::math::cooldownCarry(daltaTime, fireDelayTime, time().deltaTime());
  allyVolley(*ally);
  // Shots at allies land, so they keep the pace of volleys at the player.
  if (currentWeapon == Weapon::bullets) fireDelayTime = std::max(fireDelayTime, kBulletVolleyDelay);
}

// [SECTION] Fire

rw::Object* EnemyTankAI::spawnBullet(rw::Vec3 position, rw::Quat rotation) {
  // Null when there is no bullet template. FireStart() ignores the result, while allyVolley()
  // checks it before aiming the bullet.
  rw::Object* t = EnemyBulletTemplate.get();
  return t ? units::spawnCopy(*t, position, rotation) : nullptr;
}

// Fires one shot per fire point, spread over time: four fire points with a delay of 1 shoot at
// about 0, 1, 2 and 3 s. Fire points and player are looked up again after each wait because they
// may be gone by then.
rw::Sequence EnemyTankAI::FireStart(float delay) {
  if (!playing()) co_await rw::nextFrame();
  for (size_t i = 0; i < Firepoints.size(); ++i) {
    if (rw::Object* fp = Firepoints[i].get()) {
      rw::Object* player = Player.get();
      if (currentWeapon == Weapon::bullets) {
        if (player) fp->transform().lookAt(units::aimPoint(*player));
        spawnBullet(fp->transform().position(), fp->transform().rotation());
      } else if (rw::Object* tmpl = Rocket.get()) {
        rw::Object* rocket =
            units::spawnCopy(*tmpl, fp->transform().position(), fp->transform().rotation());
        if (auto* r = rocket->getComponent<EnemyRocket>()) {
          // The rocket's update tests IsGuidedMissile before FireToPlayer, so rockets of a guided
          // unit turn hard and the others turn gently.
          if (IsHasGuidedMissile) r->IsGuidedMissile = true;
          r->FireToPlayer = true;
        }
        if (player) rocket->transform().lookAt(units::aimPoint(*player));
        rocket->transform().setPosition(fp->transform().position());
      }
    }
    // A zero wait still hands over to the next frame: one muzzle per frame.
    if (delay > 0)
      co_await rw::seconds(delay);
    else
      co_await rw::nextFrame();
  }
}

// Each round fires every fire point once, with a wait after each. Eight rounds over two fire
// points take 16 waits of 0.07 s, about 1.1 s in all.
rw::Sequence EnemyTankAI::FireStartForBurstBullets(float delay) {
  if (!playing()) co_await rw::nextFrame();
  // The kind's delay served only for the first burst. From now on the pause is BurstDelayTime,
  // which onStart() sets to 5 for aircraft with bullets.
  fireDelayTime = static_cast<float>(BurstDelayTime);
  for (int shot = 0; shot < NumberOfBulletsBurst; ++shot) {
    for (size_t i = 0; i < Firepoints.size(); ++i) {
      rw::Object* fp = Firepoints[i].get();
      // Checked again for each shot, as the unit can be destroyed between two waits. The wait
      // below runs either way, so a missing fire point leaves a gap and does not speed up the
      // rest.
      if (fp && currentWeapon == Weapon::bullets && !isDestroyed) {
        if (rw::Object* player = Player.get()) fp->transform().lookAt(units::aimPoint(*player));
        spawnBullet(fp->transform().position(), fp->transform().rotation());
      }
      co_await rw::seconds(delay);
    }
  }
}

// Shoots from all fire points in the same frame, unlike the sequences used against the player.
// FireToPlayer is not set here, so a rocket homes on the ally only if it is guided or its template
// says so.
void EnemyTankAI::allyVolley(rw::Object& ally) {
  const rw::Vec3 at = ally.transform().position();
  for (auto& f : Firepoints) {
    rw::Object* fp = f.get();
    if (!fp) continue;
    if (currentWeapon == Weapon::bullets) {
      fp->transform().lookAt(at);
      if (rw::Object* b = spawnBullet(fp->transform().position() + rw::Vec3(0, kAllyBulletRaise, 0),
                                      fp->transform().rotation())) {
        b->transform().lookAt(units::aimPoint(ally));
        // It steers toward what it was fired at, not toward the helicopter.
        if (auto* shot = b->getComponent<ExplodingProjectileEnemy>()) shot->player = ally.weak();
      }
    } else if (rw::Object* tmpl = Rocket.get()) {
      rw::Object* rocket =
          units::spawnCopy(*tmpl, fp->transform().position(), fp->transform().rotation());
      if (auto* r = rocket->getComponent<EnemyRocket>()) {
        // The speed comes from the firing unit's own body, not from the rocket's. A unit moving at
        // 1.5 metres per second adds 30 to the rocket's base of 10; one standing still adds
        // nothing.
        if (auto* body = getComponent<rw::Rigidbody>())
          r->MissileSpeedOffSet = kAllyRocketSpeedFactor * glm::length(body->velocity());
        if (IsHasGuidedMissile) r->IsGuidedMissile = true;
        // Must be set before the rocket's onStart(), which takes the player when no target is
        // named and aims the rocket at whatever it has.
        r->Myplayer = ally.weak();
      }
      rocket->transform().lookAt(units::aimPoint(ally));
      rocket->transform().setPosition(fp->transform().position());
    }
  }
}

// [SECTION] Ally scan

void EnemyTankAI::scanAllies(float scanRadius) {
  // Reset before the early returns, so a scan that finds nothing also makes onFixedUpdate() wait a
  // full second for the next.
  ScanningDaltaTime = 0;
  AlliesObjects.clear();
  const rw::TypeInfo* allies = rw::Registry::find("AlliesScript");
  if (!allies) return;
  // Only the layers allies are on: the query then skips the shots and units around, which the
  // filter below would drop anyway. A collider in the world belongs to an active object, so every
  // ally the scan could list is among these.
  uint32_t layers = 0;
  // One bit per layer: allies on layers 3 and 5 give 8 + 32 = 40. The & 31 keeps the shift inside
  // the 32-bit mask.
  for (const AlliesScript* a : world().findObjectsOfType<AlliesScript>())
    layers |= 1u << (a->object().layer & 31);
  if (!layers) return;
  // One buffer for every unit's scans: a scan a second per unit would otherwise allocate each time.
  static std::vector<rw::Collider*> found;
  rw::physics::overlapSphere(transform().position(), scanRadius, found, layers);
  for (rw::Collider* c : found) {
    rw::Object& o = c->object();
    // A dead ally waiting to be removed is no target; one with several colliders is listed once.
    if (!o.getComponent(*allies) || units::gone(&o)) continue;
    // Nothing here sorts by distance, so the front entry, which allyEngagement() shoots at, need
    // not be the nearest ally.
    if (std::none_of(AlliesObjects.begin(), AlliesObjects.end(),
                     [&](const rw::Weak<rw::Object>& w) { return w.get() == &o; }))
      AlliesObjects.push_back(o.weak());
  }
}

void EnemyTankAI::onFixedUpdate() {
  if (!playing()) return;
  // The turn is asked for only after the second has passed. When the manager refuses, the timer
  // keeps its value and the unit asks again on the next physics step.
  if (ScanningDaltaTime >= kAllyScanSeconds && gameManager->takeAllyScanTurn())
    scanAllies(FiringDistanceFromPlayer);
}

// Scans at once, without asking the manager for a turn. With level values it uses the tank range
// for every kind of unit, so it may reach farther or less far than the regular scan.
void EnemyTankAI::scanAgain() {
  const ValuesSettingScript* v = valuesSettingScript.get();
  scanAllies(v ? v->FiringDistanceTank : FiringDistanceFromPlayer);
}

// [SECTION] Markers

void EnemyTankAI::onOverlay() {
  if (!playing() || rw::overlay().hidden()) return;
  const rw::Camera* cam = CurrentCamera.get();
  if (!cam) return;
  const rw::Vec3 here = transform().position();
  const rw::Transform& ct = cam->transform();
  const rw::Vec3 toUnit = rw::math::normalizeSafe(here - ct.position());
  // The dot product of two unit vectors is the cosine of the angle between them, so 0.5 drops
  // units 60 degrees or more off the camera's forward, those behind it included.
  if (glm::dot(toUnit, ct.forward()) <= kInView) return;

  rw::Overlay& ov = rw::overlay();
  const rw::Vec3 p = cam->worldToScreenPoint(here);
  const float H = ov.screenSize().y;
  const rw::Vec2 bar = ov.textureSize(healthBar);
  const float W = bar.x, V = bar.y;
  // 150 of 200 health gives 0.75 and a bar of three quarters width. The test avoids a division by
  // zero.
  const float left = TotalHealth > 0 ? health / TotalHealth : 0.f;
  // Screen points count y from the bottom and the overlay counts it from the top, hence H - p.y
  // here and below.
  const float labelY = H - p.y - (object().tag == "warship" ? 5.f : 52.f);
  // Centred on the unit whatever its health; nearer units keep their label's place.
  rw::LabelStyle label = style.label();
  label.backing = true;
  label.declutter = distance;
  // Drawn before the marker tests below, so a unit without a bar still shows its distance. 100.7
  // metres is floored to 100 and shown as "1300 m".
  ov.label(rw::Rect{p.x - W / 10, labelY, 0.2f * W, 0.3f * V},
           std::to_string(rw::math::saturatingCast<long long>(std::floor(distance)) *
                          static_cast<long long>(kLabelMetres)) +
               " m",
           label);

  const std::string& tag = object().tag;
  const bool markedKind =
      tag == "tank" || tag == "watchtower" || tag == "warship" || tag == "enemyheli";
  const bool near = distance <= FiringDistanceFromPlayer + kMarkerRange;
  // A unit that has been hit passes whatever its range or tag; any other must be close and of a
  // marked kind.
  if (!((near && markedKind) || isFirstTimeHit)) return;
  if (!cam->enabled() || isDestroyed) return;
  if (tag != "tempenemy" && tag != "Untagged") {
    const rw::Vec2 a = ov.textureSize(arrowdown);
    ov.texture(rw::Rect{p.x - a.x / 30, H - p.y - 7 * a.y / 45, 0.06f * a.x, 0.05f * a.y},
               arrowdown);
  }
  // The left edge stays fixed and only the width follows the health, so the bar empties toward the
  // left.
  ov.texture(rw::Rect{p.x - W / 10, H - p.y - V / 5, left * 0.2f * W, 0.3f * V}, healthBar);
}

// [SECTION] Damage

void EnemyTankAI::ApplyDamage(float damage) {
  health -= damage;
  if (health >= 0) return;
  // With 30 left, a hit of 50 gives -20, which is put back to 0 so that the bar does not get a
  // negative width.
  health = 0;
  // The in-mission tutorial counts the hits that go past a unit's last health.
  if (rw::prefs().getInt(keys::IsTutorial) == 0) {
    const rw::Json n = rw::ProcessValues::get(kTutorialCounter);
    if (n.is_number_integer())
      rw::ProcessValues::set(kTutorialCounter, std::to_string(n.get<int>() + 1));
  }
}

// Acts on a hit already charged by ApplyDamage(). Carried helicopters are released before the
// health test, so they are off the object before destroyUnit() asks for its removal.
void EnemyTankAI::OnHit() {
  if (!isFirstTimeHit) isFirstTimeHit = true;
  if (IsHaveHeli) {
    IsHaveHeli = false;
    releaseCarriedHelis();
  }
  if (health > 0 || Onetime) return;
  destroyUnit();
}

void EnemyTankAI::releaseCarriedHelis() {
  // Collected first and detached afterwards, because setParent() changes the child lists the walk
  // goes through. Weak references cover an object that goes away in between.
  std::vector<rw::Weak<rw::Object>> carried;
  inHierarchyOrder(object(), [&](rw::Object& o) {
    if (o.activeInHierarchy() && (o.tag == "enemyheli" || o.tag == "tempenemy"))
      carried.push_back(o.weak());
  });
  for (auto& w : carried) {
    rw::Object* o = w.get();
    if (!o) continue;
    // The walk starts at the unit itself, so it can be in the list, and it must keep its own
    // parent.
    if (o != &object()) o->setParent(nullptr);
    if (auto* ai = o->getComponent<EnemyTankAI>()) ai->setEnabled(true);
    if (auto* path = o->getComponent<rw::SplineFollower>()) path->setEnabled(true);
    if (auto* fly = o->getComponent<EnemyAircraftMovement>()) fly->setEnabled(true);
    if (auto* box = o->getComponent<rw::BoxCollider>()) box->setEnabled(true);
  }
}

void EnemyTankAI::breakAway() {
  // canChange only blocks the change of course; damage is charged either way.
  if (!canChange) return;
  if (EnemyAircraftMovement* fly = enemyAircraftMovement.get()) fly->ChangeDirectionOnAttack();
}

// This and AutoBulletToEnemy() differ only in the side they name, by which takeHit() tells
// playerShot() from alliedShot().
void EnemyTankAI::BulletHitToEnemy(const std::string& AmmoTag) {
  damage::deliver(*this, damage::shot(AmmoTag, damage::Side::Player, transform().position()));
}

void EnemyTankAI::AutoBulletToEnemy(const std::string& AmmoTag) {
  damage::deliver(*this, damage::shot(AmmoTag, damage::Side::Ally, transform().position()));
}

void EnemyTankAI::UnlockAchievement(const std::string& id) { achievements::UnlockAchievement(id); }

bool EnemyTankAI::accepts(const damage::Hit& hit) const { return hit.from != damage::Side::Enemy; }

bool EnemyTankAI::alive() const { return !Onetime && !isDestroyed; }

// No value means the unit has no price for this ammo, which differs from a price of 0:
// playerShot() stops there, while an area hit goes on with 0 and still runs OnHit().
std::optional<float> EnemyTankAI::priceOf(const std::string& ammo) const {
  if (ammo == damage::kBullet) return bulletHitDamage;
  if (ammo == damage::kBomb) return bombDamage;
  return std::nullopt;
}

void EnemyTankAI::takeHit(const damage::Hit& hit) {
  using damage::Reach;
  // An amount carried by the hit beats the unit's own price. Touches other than bullets and
  // particles are ignored, and a direct or glancing missile goes to missileStrike() whichever side
  // fired it.
  switch (hit.reach) {
    case Reach::Area:
      // Splash and blasts leave the count flag and the course alone.
      ApplyDamage(hit.amount.value_or(priceOf(hit.ammo).value_or(0.f)));
      OnHit();
      return;
    case Reach::Touch:
      if (hit.ammo == damage::kBullet) {
        bulletTouch(hit);
      } else if (hit.ammo == damage::kParticle) {
        ApplyDamage(hit.amount.value_or(bulletHitDamage));
        OnHit();
      }
      return;
    case Reach::Direct:
    case Reach::Glance:
      if (hit.ammo == damage::kMissile)
        missileStrike(hit);
      else if (hit.from == damage::Side::Ally)
        alliedShot(hit);
      else
        playerShot(hit);
      return;
  }
}

void EnemyTankAI::playerShot(const damage::Hit& hit) {
  // Must come before OnHit(), because destroyUnit() reads the flag to decide whether the kill
  // counts. The latest shot decides: allied hits followed by the player's finishing shot still
  // count.
  isShouldCountTarget = true;
  if (isAircraft) breakAway();
  const std::optional<float> price = priceOf(hit.ammo);
  if (!price) return;
  ApplyDamage(hit.amount.value_or(*price));
  OnHit();
}

void EnemyTankAI::alliedShot(const damage::Hit& hit) {
  // An aircraft downed by allies would count for nobody, and the waves wait for the player's
  // tally: allied fire leaves aircraft to the player.
  if (hit.ammo != damage::kBullet || isAircraft) return;
  // If this bullet finishes the unit, the kill is not counted. A bullet that carries no amount
  // costs a quarter of the player's: with bulletHitDamage at 40 it takes 10.
  isShouldCountTarget = false;
  ApplyDamage(hit.amount.value_or(bulletHitDamage * 0.25f));
  OnHit();
}

// Works on the direct children only; deeper parts get no body of their own here. A child that
// already has a body keeps its collider as it is and just gets the new mass and drag.
void EnemyTankAI::fallApart() {
  const bool tower = object().tag == "watchtower";
  for (rw::Object* child : object().children()) {
    rw::Rigidbody* body = child->getComponent<rw::Rigidbody>();
    if (!body && !tower) {
      body = child->addComponent<rw::Rigidbody>();
      auto* box = child->addComponent<rw::BoxCollider>();
      // Fitted to the part's model, as a box collider added in the editor would be.
      if (auto* model = child->getComponent<rw::ModelRenderer>()) {
        const rw::Aabb b = model->localBounds();
        if (b.valid) {
          box->size = b.size();
          box->center = b.center();
        }
      }
    }
    if (body) {
      body->mass = 60;
      body->angularDrag = 10;
    }
  }
  // Without its tag the unit is not counted by destroyUnit(), which can then recognise it by name
  // only.
  object().tag = "Untagged";
}

void EnemyTankAI::missileStrike(const damage::Hit& hit) {
  // A unit already at 0 health (not yet destroyed) falls apart under the blast.
  const std::string& tag = object().tag;
  if (health <= 0 && (tag == "enemy" || tag == "tank" || tag == "enemyheli")) fallApart();
  if (hit.reach == damage::Reach::Direct) {
    ApplyDamage(hit.amount.value_or(0.f));
    OnHit();
  }
  if (isAircraft) breakAway();
  // A direct hit stops here, since OnHit() has just set the flag. Only a glance on a unit that was
  // not hit before goes on.
  if (isFirstTimeHit) return;
  // The blast did not reach this unit: it still learns where the attacker is.
  isFirstTimeHit = true;
  // At 120 metres with a range of 80 the range grows to 135, which puts the player inside it at
  // once.
  if (distance > FiringDistanceFromPlayer) FiringDistanceFromPlayer = distance + 15;
  if (!IsHaveHeli) return;
  rw::Object* heli = nullptr;
  // The walk cannot be stopped early, so the null test keeps the first match. Detaching waits
  // until the walk is over.
  inHierarchyOrder(object(), [&](rw::Object& o) {
    if (!heli && o.tag == "enemyheli") heli = &o;
  });
  if (!heli) return;
  if (auto* ai = heli->getComponent<EnemyTankAI>()) ai->setEnabled(true);
  if (auto* box = heli->getComponent<rw::BoxCollider>()) box->setEnabled(true);
  // The released helicopter flies off on its own movement (or its route); the carrier's own
  // movement has nothing to do with it.
  if (auto* fly = heli->getComponent<EnemyAircraftMovement>())
    fly->setEnabled(true);
  else if (auto* path = heli->getComponent<rw::SplineFollower>())
    path->setEnabled(true);
  if (heli != &object()) heli->setParent(nullptr);
}

void EnemyTankAI::bulletTouch(const damage::Hit& hit) {
  ApplyDamage(hit.amount.value_or(bulletHitDamage));
  if (health <= 0) units::spawnEffect(Explosion, transform().position());
  OnHit();
  if (isAircraft) breakAway();
  isFirstTimeHit = true;
}

// Touches by things with no weapon behaviour of their own; a missile reports its own contact.
void EnemyTankAI::onCollisionEnter(const rw::Collision& c) {
  if (!c.object || c.object->tag != "bullet") return;
  // Without contact points the unit's own position stands in for the place of the hit.
  const rw::Vec3 at = c.contacts.empty() ? transform().position() : c.contacts.front().point;
  damage::deliver(*this, damage::touch(damage::kBullet, at, c.object));
}

void EnemyTankAI::onParticleCollision(rw::Object& emitter) {
  damage::deliver(*this, damage::touch(damage::kParticle, transform().position(), &emitter));
}

// [SECTION] Destruction

void EnemyTankAI::destroyUnit() {
  rw::Object& self = object();
  const rw::Vec3 at = transform().position();
  SoundManager* sm = soundManager.get();
  if (ValuesSettingScript* v = valuesSettingScript.get()) v->SetDestroyReward(TotalHealth);
  // A burst still under way tests this flag before each shot and spawns no more bullets.
  isDestroyed = true;
  if (Handoff::SelectedLevel == 1 && self.tag == "watchtower") showObject(self.child(0), false);
  self.layer = 0;  // "Default"
  IsFire = false;
  Onetime = true;

  auto* body = getComponent<rw::Rigidbody>();
  auto* box = getComponent<rw::BoxCollider>();
  // A reference, not a copy: it follows self.tag, which must therefore keep its value until the
  // counting below is done.
  const std::string& tag = self.tag;
  if (tag == "enemy" || tag == "tank" || contains(self.name, "Tank") || tag == "truck") {
    removeAtEndOfFrame(self);
    if (body) body->isKinematic = false;
    // Set before debrisPush(), which turns the trigger off again for a unit tagged "tank".
    if (box) box->isTrigger = true;
    debrisPush();
  } else if (tag == "warship") {
    if (sm) sm->PlayTargetDestroyedSound(at);
    removeAtEndOfFrame(self);
    if (body) {
      body->isKinematic = false;
      body->constraints = rw::RigidbodyConstraints::None;
      if (box) box->isTrigger = true;
    }
  } else if (tag == "enemyheli") {
    units::spawnEffect(Explosion, at);
    removeAtEndOfFrame(self);
    if (body) {
      body->constraints = rw::RigidbodyConstraints::None;
      // With isColliderOn the wreck stays kinematic with a trigger box. Otherwise physics moves
      // it, and the last line of this method disables the box.
      body->isKinematic = isColliderOn;
      if (box) box->isTrigger = isColliderOn;
    }
  } else if ((tag == "watchtower" || tag == "antenna" || tag == "turret") && body) {
    // This branch asks for no removal: the structure stays in place, blackened and without its box
    // collider.
    body->isKinematic = true;
    if (box) box->setEnabled(false);
  }

  if (contains(self.name, "Soldier")) {
    removeAtEndOfFrame(self);
    IsFire = false;
    if (rw::Object* first = self.child(0))
      if (auto* anim = first->getComponent<rw::Animator>()) anim->setInteger("state", 1);
  }
  if (tag == "tempenemy") {
    if (box) {
      box->isTrigger = true;
      box->setEnabled(false);
    }
    removeAtEndOfFrame(self);
  }

  if (isHaveSupplies) dropSupplies();
  // Comes before the tag is cleared, since countTarget() picks the tally by tag. Units tagged
  // "tempenemy" and kills by allied bullets are left out.
  if (tag != "tempenemy" && tag != "Untagged" && isShouldCountTarget) countTarget();

  self.tag = "Untagged";
  if (auto* path = getComponent<rw::SplineFollower>()) {
    path->stop();
    path->speed = 0;
    path->setEnabled(false);
  }
  if (sm) sm->PlayBlastSound(at);

  std::vector<rw::ModelRenderer*> renderers;
  self.getComponentsInChildren(renderers);
  for (rw::ModelRenderer* r : renderers) r->material = BlackMaterial;

  if (auto* marker = getComponent<rw::RadarMarker>()) {
    marker->setEnabled(false);
    marker->hide();
    marker->markerSize = 0;
  }
  // Applies to each kind of unit: without isColliderOn the wreck loses the box it had, whatever
  // the branches above did with it.
  if (!isColliderOn && box) box->setEnabled(false);
}

// Gives the rendered parts a box and a body, then pushes them away from the unit's position. The
// bodies must come first, because the push skips a collider whose object has none.
void EnemyTankAI::debrisPush() {
  std::vector<rw::ModelRenderer*> renderers;
  object().getComponentsInChildren(renderers);
  for (rw::ModelRenderer* r : renderers) {
    rw::Object& part = r->object();
    if (!part.getComponent<rw::BoxCollider>()) {
      auto* box = part.addComponent<rw::BoxCollider>();
      const rw::Aabb b = r->localBounds();
      box->center = (b.min + b.max) * 0.5f;
      // A flat part would give a box with no thickness: 2 x 0 x 3 becomes 2 x 0.1 x 3.
      box->size = glm::max(b.max - b.min, rw::Vec3(0.1f));
    }
    auto* body = part.getComponent<rw::Rigidbody>();
    if (!body) body = part.addComponent<rw::Rigidbody>();
    body->mass = kDebrisMass;
    body->angularDrag = kDebrisAngularDrag;
  }
  if (object().tag == "tank")
    if (auto* box = getComponent<rw::BoxCollider>()) box->isTrigger = false;

  const rw::Vec3 at = transform().position();
  // The push reaches other objects with a body inside the sphere too, not just this unit's parts.
  // An object with several colliders there is pushed once for each.
  for (rw::Collider* c : rw::physics::overlapSphere(at, radius))
    if (auto* body = c->object().getComponent<rw::Rigidbody>())
      body->addExplosionForce(power, at, radius, kDebrisUpwards);
}

void EnemyTankAI::dropSupplies() {
  if (!supplies)
    if (rw::Object* t = rw::loadTemplate(kSuppliesTemplate)) supplies = t->weak();
  rw::Object* tmpl = supplies.get();
  if (!tmpl) return;
  const rw::Vec3 at = transform().position();
  float y = at.y + 3;
  // The level's flight heights correct the drop. With limits of 20 and 100, a unit at 5 drops at
  // 24, one at 50 drops at 53 and one at 120 drops at 102.
  if (const ValuesSettingScript* v = valuesSettingScript.get()) {
    // Levels count from 1 and rows from 0.
    const PlayerMinMaxHeight& h = v->heightRow(Handoff::SelectedLevel - 1);
    if (at.y <= static_cast<float>(h.MinHeliHeight))
      y = static_cast<float>(h.MinHeliHeight) + 4;
    else if (at.y >= static_cast<float>(h.maxHeliHeight))
      y = static_cast<float>(h.maxHeliHeight) + 2;
  }
  // The identity rotation keeps the drop level however the unit was tilted.
  units::spawnCopy(*tmpl, rw::Vec3(at.x, y, at.z), rw::Quat(1, 0, 0, 0));
}

void EnemyTankAI::countTarget() {
  const rw::Vec3 at = transform().position();
  if (SoundManager* sm = soundManager.get()) {
    if (world().random(rw::World::RandomStream::Effects).range(0, 2) == 1)
      sm->PlayTargetDestroyedSound(at);
    else
      sm->PlayNiceShotSound(at);
  }
  auto& store = rw::prefs();
  // Stored before the level's tally, so the running count is kept even when there are no level
  // values and the method leaves early.
  store.setInt(keys::countTarget, store.getInt(keys::countTarget) + 1);
  store.save();
  ValuesSettingScript* v = valuesSettingScript.get();
  if (!v) return;
  // The level's tally for each counted tag.
  static constexpr std::pair<const char*, void (ValuesSettingScript::*)()> kTallies[] = {
      {"tank", &ValuesSettingScript::setNumberOfTanks},
      {"warship", &ValuesSettingScript::setNumberOfWarships},
      {"enemyheli", &ValuesSettingScript::setNumberOfHelis},
      {"antenna", &ValuesSettingScript::setNumberOfAntinas},
      {"enemy", &ValuesSettingScript::setNumberOfEnemis},
      {"watchtower", &ValuesSettingScript::setNumberOfCheckPosts},
      {"truck", &ValuesSettingScript::SetNumberOfTrucks},
      {"turret", &ValuesSettingScript::setNumberOfTurrets},
  };
  const std::string& tag = object().tag;
  // The first match raises its tally and leaves. A tag outside the table changes only the stored
  // count above and is logged.
  for (const auto& [counted, raise] : kTallies)
    if (tag == counted) return (v->*raise)();
  rw::log::info("Invalid tag: {}", tag);
}

// [SECTION] Description

void EnemyTankAI::describe(rw::TypeBuilder<EnemyTankAI>& t) {
  using C = EnemyTankAI;
  // ApplyDamage() and OnHit() are registered separately: a caller that uses only the first lowers
  // the health but does not destroy the unit.
  t.field("IsFire", &C::IsFire)
      .field("IsHasGuidedMissile", &C::IsHasGuidedMissile)
      .field("isHaveSupplies", &C::isHaveSupplies)
      .field("IsHaveHeli", &C::IsHaveHeli)
      .field("canChange", &C::canChange)
      .field("canBeLocked", &C::canBeLocked)
      .field("isColliderOn", &C::isColliderOn)
      .field("currentWeapon", &C::currentWeapon, {"Rocket", "bullets"})
      .field("Rocket", &C::Rocket)
      .field("supplies", &C::supplies)
      .field("Explosion", &C::Explosion)
      .field("Firepoints", &C::Firepoints)
      .field("Player", &C::Player)
      .field("EnemyBulletTemplate", &C::EnemyBulletTemplate)
      .field("fireDelayTime", &C::fireDelayTime)
      .field("FiringDistanceFromPlayer", &C::FiringDistanceFromPlayer)
      .field("radius", &C::radius)
      .field("power", &C::power)
      .field("bulletHitDamage", &C::bulletHitDamage)
      .field("distance", &C::distance)
      .field("daltaTime", &C::daltaTime)
      .field("ScanningDaltaTime", &C::ScanningDaltaTime)
      .field("CurrentCamera", &C::CurrentCamera)
      .field("healthBar", &C::healthBar)
      .field("arrowdown", &C::arrowdown)
      .field("TotalHealth", &C::TotalHealth)
      .field("health", &C::health)
      .field("gameManager", &C::gameManager)
      .field("valuesSettingScript", &C::valuesSettingScript)
      .field("BlackMaterial", &C::BlackMaterial)
      .field("isDestroyed", &C::isDestroyed)
      .field("Onetime", &C::Onetime)
      .field("isFirstTimeHit", &C::isFirstTimeHit)
      .field("isShouldCountTarget", &C::isShouldCountTarget)
      .field("isAircraft", &C::isAircraft)
      .field("soundManager", &C::soundManager)
      .field("NumberOfBulletsBurst", &C::NumberOfBulletsBurst)
      .field("BurstDelayTime", &C::BurstDelayTime)
      .field("AlliesObjects", &C::AlliesObjects)
      .field("style", &C::style)
      .field("bombDamage", &C::bombDamage)
      .field("enemyAircraftMovement", &C::enemyAircraftMovement)
      .method("ApplyDamage", &C::ApplyDamage)
      .method("OnHit", &C::OnHit)
      .method("BulletHitToEnemy", &C::BulletHitToEnemy)
      .method("AutoBulletToEnemy", &C::AutoBulletToEnemy)
      .method("UnlockAchievement", &C::UnlockAchievement)
      .method("scanAgain", &C::scanAgain);
}
