/*
 * Turns the trigger flags into bullets, bombs and missiles, and keeps the ammunition counts,
 * countdowns and gauges in step with them. The aim and the lock are worked out late in the frame
 * in onOverlay and kept in hitForFire, currentHitObject and targetEnemy, which the shots fired
 * from onUpdate then read. An empty gun or bomb clip refills over time, while a missile kind only
 * waits out a cooldown and its count just goes down. The three missile kinds share one code path
 * through kind(), which bundles references to the members of one kind. Bursts and salvos run on
 * over several frames, so they look up their weak references again after each wait. onCreate has
 * to come first, because the clip sizes that refills and gauges divide by are taken there.
 */
#include "game/player/HeliWeapons.h"

#include <cmath>
#include <set>

#include "engine/core/Log.h"
#include "engine/math/MathUtil.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/scene/Content.h"
#include "engine/ui/Overlay.h"
#include "game/audio/SoundManager.h"
#include "game/frontend/Handoff.h"
#include "game/frontend/MenuWidgets.h"
#include "game/mission/GameManager.h"
#include "game/mission/ValuesSettingScript.h"
#include "game/player/BulletScript.h"
#include "game/player/HelicopterController.h"
#include "game/units/EnemyTankAI.h"

using rw::Vec3;
namespace m = rw::math;

namespace {

// Nothing the player shoots at lies farther: a longer ray only walks more terrain.
constexpr float kAimRayLength = 4000;  // m

using menu::show;
void fill(const rw::Weak<rw::Image>& image, float amount) {
  if (rw::Image* i = image.get()) i->setFillAmount(amount);
}
// The float parameters keep integer counts from dividing to zero: 20 bullets of a clip of 50 give
// 0.4. A clip size of 0 gives an empty gauge instead of a division by zero.
float share(float part, float whole) { return whole > 0 ? part / whole : 0.f; }

// A content problem reported once per process and message.
void warnOnce(const std::string& message) {
  static std::set<std::string> seen;
  // insert reports true only for a message not yet in the set, so a missing template that is met
  // on every shot does not flood the log.
  if (seen.insert(message).second) rw::log::warn("weapons: {}", message);
}

}  // namespace

// [SECTION] Creation

void HeliWeapons::onCreate() {
  if (rw::Object* c = world().findWithTag("MainCamera")) MyCamera = c->getComponent<rw::Camera>();
  CurrentCamera = MyCamera;
  gameManager = world().findObjectOfType<GameManager>();
  // The registered instance is preferred; the search through the world is only the fallback for
  // when none is set yet.
  valuesSettingScript = ValuesSettingScript::instance;
  if (!valuesSettingScript) valuesSettingScript = world().findObjectOfType<ValuesSettingScript>();
  IsBulletRefilling = isBombRefilling = false;
  isFastMissileRefilling = isMedMissileRefilling = isSlowMissileRefilling = false;
  // The starting counts double as the clip sizes, so they must be read before the first shot
  // lowers them. A later refill climbs back to these values.
  BulletsClipSize = Bullets;
  BombsClipSize = TotalBombs;
  iii = 0;
  togglingForMissile = false;

  if (rw::Object* b = rw::loadTemplate(kBulletTemplate)) {
    // The scale is set on the template, so each bullet made from it comes out at that size. It is
    // an absolute value, so running this again for another weapon set does not enlarge the bullets
    // further.
    b->transform().setLocalScale(Vec3(kBulletScale));
    bulletTemplate = b;
  }
  // For a selection outside 0 to 9 nothing is loaded and BombTemplate keeps what it had; if that
  // is empty, bombs() reports it.
  if (Handoff::currentSelectedheli >= 0 && Handoff::currentSelectedheli <= 9)
    BombTemplate = rw::loadTemplate(kBombTemplate);

  // The cast also covers a negative kind: it becomes a huge index and fails the size check below.
  const size_t k = static_cast<size_t>(MissileType);
  if (k < AllMissiles.size()) MissileTemplate = AllMissiles[k].get();
  soundManager = world().findObjectOfType<SoundManager>();
  if (const ValuesSettingScript* v = valuesSettingScript.get())
    AutoDetectionDistance =
        v->playerRow(Handoff::currentSelectedheli).AutoDetectionDistanceForMissile;
  // The flash stays hidden until machineGun() switches it on with the first burst.
  show(MuzzleFlash, false);
  // A kind this helicopter does not carry hangs no missiles on its pylons.
  const std::pair<bool, std::vector<rw::Weak<rw::Object>>*> fitted[] = {
      {IsFastMissile, &SmallMissileModel},
      {IsMidiumMissile, &MediumMissileModel},
      {IsSlowMissile, &BigMissileModel}};
  for (const auto& [on, models] : fitted)
    if (!on)
      for (const auto& model : *models) show(model, false);

  // The bomb gauge sits on the bomb button's first grandchild when the HUD has one there.
  if (const GameManager* gm = gameManager.get())
    if (rw::Object* btn = gm->BombFireBtnObject.get())
      if (rw::Object* c = btn->child(0))
        if (rw::Object* g = c->child(0))
          if (auto* image = g->getComponent<rw::Image>()) BombRefillImage = image;
}

// [SECTION] Gates

bool HeliWeapons::playing() const {
  // Without a game manager the answer is false, so neither triggers nor lock marks run.
  const GameManager* gm = gameManager.get();
  return gm && gm->CurrentGameState == GameManager::GameState::GamePlay;
}

bool HeliWeapons::controlEnabled() const {
  const rw::Object* h = _heli.get();
  const HelicopterController* hc = h ? h->getComponent<HelicopterController>() : nullptr;
  // Firing is blocked only by a controller that says so: a missing helicopter or one without a
  // HelicopterController counts as enabled.
  return !hc || hc->EnableControl;
}

// [SECTION] Per frame

void HeliWeapons::onUpdate() {
  // Runs ahead of the GamePlay check so that missiles already launched still get their blast
  // radius when the game state changes right after the launch.
  fitStartedBlasts();
  if (!playing()) return;
  const float dt = time().deltaTime();
  // A reload counts down only while it runs; a shot adds the next reload to what is left (at most
  // a frame under zero), so the rate of fire does not round up to whole frames.
  for (float* c : {&_curBulletReload, &_curBombReload, &_curRocketReload})
    if (*c > 0) *c -= dt;
  // The countdowns above go on while control is off, but refills, cooldowns and triggers stand
  // still until it returns.
  if (!controlEnabled()) return;

  // Refills come before the triggers, so a clip emptied by the last frame's shot is marked as
  // refilling before machineGun() or bombs() looks at it.
  refillGun(dt);
  refillBombs(dt);
  for (auto k : {StingMissileType::SmartAndFast, StingMissileType::MediumAndMediumSpeed,
                 StingMissileType::FatAndSlow})
    missileCooldown(kind(k), dt);
  machineGun();
  bombs();
  missiles();
}

// Gathers what differs between the missile kinds. Count, refilling flag, clock, gauge and models
// are references, so writing through a Kind, even a copied one, changes the members of this
// object; the reload time, speed and stay delay are copies taken at the call. An unknown value is
// treated as the fast kind.
HeliWeapons::Kind HeliWeapons::kind(StingMissileType k) {
  switch (k) {
    case StingMissileType::MediumAndMediumSpeed:
      return {RocketsMedium,
              isMedMissileRefilling,
              DaltaTimeMedMissileRefill,
              MedMissileReloadTime,
              MediumMissileSpeed,
              StayDelayTimeAfterFireMedium,
              MediumMissileRefillImage,
              MediumMissileModel,
              12,
              &ValuesSettingScript::AddMediumMissileCost};
    case StingMissileType::FatAndSlow:
      return {RocketsSlow,
              isSlowMissileRefilling,
              DaltaTimeSlowMissileRefill,
              SlowMissileReloadTime,
              SlowMissileSpeed,
              StayDelayTimeAfterFireSlow,
              SlowMissileRefillImage,
              BigMissileModel,
              13,
              &ValuesSettingScript::AddSlowMissilePrice};
    case StingMissileType::SmartAndFast:
    default:
      return {RocketsFast,
              isFastMissileRefilling,
              DaltaTimeFastMissileRefill,
              FastMissileReloadTime,
              FastMissileSpeed,
              StayDelayTimeAfterFireFast,
              FastMissileRefillImage,
              SmallMissileModel,
              11,
              &ValuesSettingScript::AddFastMissileCost};
  }
}

// [SECTION] Refills and gauges

void HeliWeapons::refillGun(float dt) {
  // The goal lies at one and a half clips because easing towards the clip size itself would slow
  // down and never quite arrive. For a clip of 50 the accumulator heads for 75 and passes 50 after
  // about 2.2 s (2 ln 3).
  if (IsBulletRefilling) {
    Bulletss = m::lerp(Bulletss, 1.5f * BulletsClipSize, dt * 0.5f);
    fill(BulletRefillImage, share(Bulletss, BulletsClipSize));
    // Bulletss holds the fraction that the integer count would lose; adding small steps to Bullets
    // directly would stall. The count is already above zero during the refill, which is why
    // machineGun() tests IsBulletRefilling as well.
    Bullets = rw::math::saturatingCast<int>(Bulletss);
    if (Bullets >= BulletsClipSize) {
      IsBulletRefilling = false;
      // The accumulator goes back to zero so that the next refill starts from an empty clip.
      Bulletss = 0;
    }
  } else {
    fill(BulletRefillImage, share(Bullets, BulletsClipSize));
    if (Bullets <= 0) IsBulletRefilling = true;
  }
}

void HeliWeapons::refillBombs(float dt) {
  if (isBombRefilling) {
    // Same scheme as refillGun() but at twice the rate: a clip of 10 heads for 15 and is full
    // after about 1.1 s.
    Bombss = m::lerp(Bombss, 1.5f * BombsClipSize, dt);
    fill(BombRefillImage, share(Bombss, BombsClipSize));
    TotalBombs = rw::math::saturatingCast<int>(Bombss);
    if (TotalBombs >= BombsClipSize) {
      isBombRefilling = false;
      Bombss = 0;
    }
  } else {
    fill(BombRefillImage, share(TotalBombs, BombsClipSize));
    if (TotalBombs <= 0) isBombRefilling = true;
  }
}

// The clock was set to zero by missiles() when the salvo was triggered, and launch() raised the
// refilling flag. Kind is passed by value, yet its references carry the changes back to the
// members.
void HeliWeapons::missileCooldown(Kind k, float dt) {
  if (k.refilling) {
    k.clock += dt;
    // A reload time of zero shows a full gauge instead of dividing by zero, and the next line ends
    // the cooldown in the same frame.
    fill(k.gauge, k.reloadTime > 0 ? k.clock / k.reloadTime : 1.f);
    if (k.clock >= k.reloadTime) k.refilling = false;
  } else {
    fill(k.gauge, 1);
  }
}

// [SECTION] Aim

uint32_t HeliWeapons::aimRayMask() const {
  // Everything a ray normally sees except the helicopter itself.
  uint32_t mask = rw::Layers::kAll;
  // The index is negative when no such layer exists, and shifting by a negative amount is
  // undefined, so it is checked first.
  if (const int ignore = rw::Layers::index("Ignore Raycast"); ignore >= 0) mask &= ~(1u << ignore);
  if (const rw::Object* h = _heli.get()) mask &= ~(1u << h->layer);
  return mask;
}

// Works out two things: hitForFire, a point under the reticle that is set even when nothing is
// hit, and currentHitObject, found by a sphere cast along a slightly raised view axis. turnToAim()
// prefers the object and falls back to the point.
void HeliWeapons::aim() {
  const rw::Camera* cam = MyCamera.get();
  // Without a camera the previous aim stays in force.
  if (!cam) return;
  const rw::Transform& ct = cam->transform();
  origin = ct.position();
  direction = ct.forward() + Vec3(0, kAimLift, 0);

  const rw::Ray ray = cam->viewportPointToRay(rw::Vec2(kAimViewportX, kAimViewportY));
  rw::RaycastHit hit;
  if (rw::physics::raycast(ray.origin, ray.direction, hit, kAimRayLength, aimRayMask()))
    hitForFire = hit.point;
  else
    hitForFire = ray.getPoint(kAimMiss);

  bool found = false;
  if (maxDistance > 0) {
    found = sphereRadius > 0
                ? rw::physics::sphereCast(origin, sphereRadius, direction, hit, maxDistance,
                                          layerMask.bits)
                : rw::physics::raycast(origin, direction, hit, maxDistance, layerMask.bits);
    // A unit off the line is found by the wide sphere a miss leaves, and lost by the narrower
    // one that find leaves: the aim would flicker between it and nothing every frame, so what
    // a shot flies at would hang on the frame rate. A miss looks again as wide as the next
    // frame would.
    const float missRadius = maxDistance / kSphereAt * SetSphereRadius;
    if (!found && sphereRadius < missRadius)
      found =
          rw::physics::sphereCast(origin, missRadius, direction, hit, maxDistance, layerMask.bits);
  }
  if (found) {
    currentHitObject = hit.object;
    currentHitDistacne = hit.distance;
  } else {
    currentHitObject = nullptr;
    currentHitDistacne = maxDistance;
  }
  // The sphere for the next frame grows with the distance, so it covers about the same angle near
  // and far. With SetSphereRadius 3, a hit at 80 m gives 80 / 40 * 3 = 6 m and one at 20 m gives
  // 1.5 m.
  sphereRadius = currentHitDistacne / kSphereAt * SetSphereRadius;
}

// Aims at the position of the touched object, not at the spot where the sphere met it. An object
// destroyed since the aim was taken reads as null, and the point from the aim ray is used instead.
void HeliWeapons::turnToAim(rw::Object& point) const {
  if (const rw::Object* o = currentHitObject.get())
    point.transform().lookAt(o->transform().position());
  else
    point.transform().lookAt(hitForFire);
}

// [SECTION] Machine gun and bombs

void HeliWeapons::machineGun() {
  if (isMachineGunFire && Bullets > 0 && !IsBulletRefilling && _curBulletReload <= 0 &&
      !FireBulletsPivot.empty()) {
    startSequence(burst());
    // One unit pays for the whole burst, however many fire points it has.
    Bullets -= 1;
    if (rw::Object* flash = MuzzleFlash.get()) {
      // Switching off first makes the activation count as a new one when the flash is still on
      // from the previous burst.
      flash->setActive(false);
      flash->setActive(true);
    }
    if (ValuesSettingScript* v = valuesSettingScript.get()) v->AddBulletCost();
    // Adding keeps the overshoot of the last frame: with 0.01 s overshot and a reload time of 0.5
    // s, the countdown starts at 0.49 s.
    _curBulletReload += BulletReloadTime;
  }
  // Keeps the countdown running during a refill, so up to one second of it can be left to wait out
  // once the clip is full.
  if (_curBulletReload <= 0 && IsBulletRefilling) _curBulletReload = kArmedWhileRefill;
}

// Fires the points one after another, so two points shoot 0.8 s apart. Each shot reads the aim as
// it is at that moment, not as it was at the trigger. Nothing waits for a running burst to end, so
// bursts overlap when BulletReloadTime is shorter than they last.
rw::Sequence HeliWeapons::burst() {
  if (SoundManager* sm = soundManager.get()) sm->PlayBulletFireSound();
  // A copy: the list may be edited while the burst runs.
  const std::vector<rw::Weak<rw::Object>> points = FireBulletsPivot;
  for (const auto& p : points) {
    if (SoundManager* sm = soundManager.get()) sm->PlayBulletFireSound();
    rw::Object* point = p.get();
    rw::Object* tpl = bulletTemplate.get();
    if (point && tpl) {
      turnToAim(*point);
      const rw::Transform& pt = point->transform();
      rw::Object* bullet = world().instantiate(*tpl, pt.position(), pt.rotation());
      // With nothing under the aim sphere the bullet gets no target from here and only has the
      // direction of its fire point.
      if (rw::Object* aimed = currentHitObject.get())
        if (auto* bs = bullet->getComponent<BulletScript>()) bs->target = aimed;
    } else if (!tpl) {
      warnOnce(std::string("no bullet template \"") + kBulletTemplate + "\"");
    }
    co_await rw::seconds(kBurstGap);
  }
}

void HeliWeapons::bombs() {
  if (isBombFire && TotalBombs > 0 && !isBombRefilling && _curBombReload <= 0 &&
      !FireBombPivot.empty()) {
    rw::Object* tpl = BombTemplate.get();
    if (!tpl) warnOnce(std::string("no bomb template \"") + kBombTemplate + "\"");
    // Unlike the gun, all bomb points release in the same frame, and together they cost one unit
    // of TotalBombs.
    for (const auto& p : FireBombPivot) {
      rw::Object* point = p.get();
      if (!point) continue;
      turnToAim(*point);
      if (tpl)
        world().instantiate(*tpl, point->transform().position(), point->transform().rotation());
      if (SoundManager* sm = soundManager.get()) sm->PlayBombFireSound();
    }
    TotalBombs -= 1;
    if (ValuesSettingScript* v = valuesSettingScript.get()) v->AddBombCost();
    _curBombReload += BombReloadTime;
  }
  if (_curBombReload <= 0 && isBombRefilling) _curBombReload = kArmedWhileRefill;
}

// [SECTION] Missiles

void HeliWeapons::missiles() {
  // A trigger during the cooldown is dropped, so it has to be given again, whereas one that meets
  // only the salvo countdown stays set and fires when that ends.
  if (!isMissileFire) return;
  Kind k = kind(MissileType);
  if (k.refilling) {
    isMissileFire = false;
    return;
  }
  if (k.count <= 0 || _curRocketReload > 0) return;
  // The clock restarts here, once per salvo, and not in launch(); otherwise each further missile
  // of the salvo would lengthen the cooldown.
  k.clock = 0;
  fill(k.gauge, 0);
  if (!FireStingMissilePivot.empty()) startSequence(salvo(MissileType));
  _curRocketReload += RocketReloadTime;
}

// The kind is handed over as a value, so changing MissileType during a salvo does not affect the
// missiles still to come.
rw::Sequence HeliWeapons::salvo(StingMissileType k) {
  const double start = time().time();
  for (int i = 0; i < NumberOfMissileFiredAtOnce; ++i) {
    if (i > 0) co_await rw::seconds(kSalvoGap);
    // The due time is counted from the start of the salvo, so late frames do not add up: for a
    // salvo begun at 10 s the third missile is due at 10.5 s even if its frame comes a little
    // later.
    if (!launch(k, start + i * static_cast<double>(kSalvoGap))) co_return;
  }
}

// Launches one missile, or returns false to end the salvo when ammunition, template or launch
// point is missing. The refilling flag is deliberately not tested, since the first missile of a
// salvo raises it and the second would then never leave.
bool HeliWeapons::launch(StingMissileType type, double due) {
  Kind k = kind(type);
  if (k.count <= 0) return false;
  const size_t kindIndex = static_cast<size_t>(type);
  rw::Object* tpl = kindIndex < AllMissiles.size() ? AllMissiles[kindIndex].get() : nullptr;
  if (!tpl) {
    warnOnce(object().name + ": no missile template for kind " + std::to_string(kindIndex));
    return false;
  }
  // A set with one launch point fires every missile from it.
  int s = iii;
  // The sign is tested before the cast, because a negative index would turn into a huge one.
  if (s < 0 || static_cast<size_t>(s) >= FireStingMissilePivot.size()) s = 0;
  rw::Object* point = FireStingMissilePivot.empty() ? nullptr : FireStingMissilePivot[s].get();
  if (!point) return false;

  // Ammunition and cost are booked only after the checks above, so a launch that cannot happen
  // costs nothing.
  k.count -= 1;
  MissileTemplate = tpl;
  if (ValuesSettingScript* v = valuesSettingScript.get()) (v->*k.charge)();
  if (SoundManager* sm = soundManager.get()) sm->PlayMissileFireSound(k.launchCue);
  if (static_cast<size_t>(s) < k.models.size())
    if (rw::Object* model = k.models[s].get()) {
      model->setActive(false);
      // The timer outlives this call and the model may be destroyed in the meantime, so it holds a
      // weak reference instead of the raw pointer.
      rw::Weak<rw::Object> back = model;
      after(k.reloadTime, [back] { show(back, true); });
      // Moves the launch point to the hanging model, so the missile appears where the model has
      // just vanished.
      point->transform().setPosition(model->transform().position());
    }
  k.refilling = true;

  rw::Transform& pt = point->transform();
  // An object under the aim only steers the launch direction when a unit is locked: targetEnemy
  // takes precedence as the target. On this path the missile keeps its own speed and stay delay,
  // and the launch side does not change.
  if (rw::Object* aimed = currentHitObject.get()) {
    pt.lookAt(aimed->transform().position());
    rw::Object* missile = world().instantiate(*tpl, pt.position(), pt.rotation());
    if (auto* ms = missile->getComponent<MissileScript>()) {
      ms->target = targetEnemy ? targetEnemy.get() : aimed;
      ms->launchedAt = due;
    }
    fitBlast(missile, type);
    return true;
  }
  pt.lookAt(hitForFire);
  // The missile's target is an object, not a position, so a shot into the open needs a temporary
  // one placed at the aim point.
  rw::Object* marker = world().createObject("TempTargetForMissile");
  marker->transform().setPosition(hitForFire);
  world().destroy(marker, kMarkerSeconds);
  rw::Object* missile = world().instantiate(*tpl, pt.position(), pt.rotation());
  if (auto* ms = missile->getComponent<MissileScript>()) {
    ms->target = targetEnemy ? targetEnemy.get() : marker;
    ms->StayDelayTimeAfterFire = k.stayDelay;
    ms->SpeedOfMissile = k.speed;
    ms->launchedAt = due;
  }
  fitBlast(missile, type);
  // Swaps sides for the next launch: from iii 0 the first missile leaves point 0, the second point
  // 1, and the third point 0 again.
  togglingForMissile = !togglingForMissile;
  iii = togglingForMissile ? 1 : 0;
  return true;
}

void HeliWeapons::fitBlast(rw::Object* missile, StingMissileType k) {
  const size_t i = static_cast<size_t>(k);
  // Written as a negated comparison so that NaN is turned away along with zero and negative radii.
  // A list too short for this kind also leaves the missile's own radius alone.
  if (i >= MissileDamageRange.size() || !(MissileDamageRange[i] > 0)) return;
  if (auto* ms = missile->getComponent<MissileScript>())
    blasts_.push_back({ms, MissileDamageRange[i]});
}

// A missile sets its blast radius when it starts (its lifetime is set then); it can strike only
// after its stay on the pylon, so setting the radius on the first frame after its start is in
// time.
void HeliWeapons::fitStartedBlasts() {
  // An entry leaves the list when its missile is gone or has received the radius; one whose
  // lifetime is still zero has not started and is kept for a later frame.
  std::erase_if(blasts_, [](const auto& b) {
    MissileScript* ms = b.first.get();
    if (!ms) return true;
    if (ms->lifetime <= 0) return false;
    ms->DamageRange = b.second;
    return true;
  });
}

// [SECTION] Lock-on

float HeliWeapons::angleTo(const rw::Object& unit) const {
  const rw::Object* h = _heli.get();
  // Without a helicopter the line is measured from this object's own position.
  const Vec3 from = h ? h->transform().position() : transform().position();
  return m::angle(transform().forward(), unit.transform().position() - from);
}

void HeliWeapons::refreshTargets() {
  TargetedObjects.clear();
  NonGuidedTargets.clear();
  for (rw::Collider* c :
       rw::physics::overlapSphere(transform().position(), AutoDetectionDistance)) {
    rw::Object& o = c->object();
    // The unit is recognised by an EnemyTankAI on the collider's own object; whatever else lies in
    // the sphere is passed over.
    const EnemyTankAI* unit = o.getComponent<EnemyTankAI>();
    if (!unit) continue;
    (unit->canBeLocked ? TargetedObjects : NonGuidedTargets).push_back(o.weak());
  }
}

// Flips y, because the screen counts from the bottom and the overlay from the top. Shifting by
// 1/14 of the texture, close to half of the 0.15 size, nearly centres the mark: a 140 pixel
// texture at (400, 300) on a screen 720 high gives x 390, y 410 and a size of 21 by 21.
rw::Rect HeliWeapons::markRect(rw::Vec2 screen, float screenHeight, rw::Vec2 texture) {
  return {screen.x - texture.x / 14, screenHeight - screen.y - texture.y / 14, 0.15f * texture.x,
          0.15f * texture.y};
}

void HeliWeapons::drawMark(const rw::Object& unit, const std::string& texture) {
  const rw::Camera* cam = CurrentCamera.get();
  // TargetLockedTexture must be set even for the other mark, because its size is used for both
  // below.
  if (!cam || !cam->isActiveAndEnabled() || texture.empty() || TargetLockedTexture.empty()) return;
  const Vec3 camPos = cam->transform().position();
  const Vec3 toUnit = m::normalizeSafe(unit.transform().position() - camPos);
  // A dot of 0.5 is 60 degrees off the view axis. This also rules out units behind the camera,
  // whose projected point could otherwise fall on the screen.
  if (glm::dot(toUnit, cam->transform().forward()) <= kMarkInFront) return;
  rw::Overlay& o = rw::overlay();
  const rw::Vec2 size = o.textureSize(TargetLockedTexture);
  const Vec3 p = cam->worldToScreenPoint(unit.transform().position());
  o.texture(markRect(rw::Vec2(p.x, p.y), o.screenSize().y, size), texture);
}

// Locks the unit with the smallest angle inside the cone. With angles 25, 10 and 50, the first is
// taken, the second replaces it and the third is outside 40 degrees, so the unit at index 1
// becomes targetEnemy. On equal angles the earlier one stays.
void HeliWeapons::chooseTarget() {
  for (const auto& u : NonGuidedTargets)
    if (const rw::Object* unit = u.get(); unit && angleTo(*unit) < kLockCone)
      drawMark(*unit, TargetLockOnTexture);
  if (TargetedObjects.empty()) {
    targetEnemy = nullptr;
    return;
  }
  tempAngle = 0;
  AngleNumber = -1;
  for (size_t i = 0; i < TargetedObjects.size(); ++i) {
    const rw::Object* unit = TargetedObjects[i].get();
    // The lists are rebuilt only about three times a second, so a unit may have been destroyed
    // since then.
    if (!unit) continue;
    const float a = angleTo(*unit);
    if (a >= kLockCone) continue;
    // The first unit in the cone is the best so far even when it lies dead ahead (angle 0).
    if (AngleNumber < 0 || a < tempAngle) {
      tempAngle = a;
      AngleNumber = static_cast<int>(i);
    }
    drawMark(*unit, TargetLockOnTexture);
  }
  if (AngleNumber >= 0) {
    rw::Object* best = TargetedObjects[AngleNumber].get();
    // Drawn after the loop, so the mark of the locked unit comes on top of the one it received
    // there.
    drawMark(*best, TargetLockedTexture);
    targetEnemy = best;
  } else {
    targetEnemy = nullptr;
  }
}

void HeliWeapons::onOverlay() {
  // Outside GamePlay the aim and the lock keep their last values.
  if (!playing()) return;
  // The follow camera stands at the helicopter during the per-frame steps and takes its view
  // in the after-frame step; the aim is taken from that view, the one the reticle is drawn on,
  // and serves the next frame's triggers.
  if (controlEnabled()) aim();
  if (!AutoDetectEnemies) return;
  // The same game instants at every frame rate (a frame on or just past each third of a second).
  const int64_t slot = rw::math::saturatingCast<int64_t>(time().time() / kRefreshSeconds + 1e-6);
  // At 10.0 s and 10.2 s the slot is 30, at 10.34 s it is 31, so the search runs once for the new
  // slot. The choice below still runs each frame, so the lock follows the helicopter's turning
  // between two searches.
  if (slot != refreshSlot_) {
    refreshSlot_ = slot;
    refreshTargets();
  }
  chooseTarget();
}

// [SECTION] Description

void HeliWeapons::describe(rw::TypeBuilder<HeliWeapons>& t) {
  using H = HeliWeapons;
  // Names are given by hand next to the members, so renaming a member does not change its
  // described name. The labels of MissileType follow the order of the enum values 0, 1, 2 and must
  // be changed together with them.
  t.field("Bullets", &H::Bullets)
      .field("TotalBombs", &H::TotalBombs)
      .field("RocketsFast", &H::RocketsFast)
      .field("RocketsMedium", &H::RocketsMedium)
      .field("RocketsSlow", &H::RocketsSlow)
      .field("IsFastMissile", &H::IsFastMissile)
      .field("IsMidiumMissile", &H::IsMidiumMissile)
      .field("IsSlowMissile", &H::IsSlowMissile)
      .field("MissileType", &H::MissileType, {"SmartAndFast", "MediumAndMediumSpeed", "FatAndSlow"})
      .field("NumberOfMissileFiredAtOnce", &H::NumberOfMissileFiredAtOnce)
      .field("MissileDamageRange", &H::MissileDamageRange)
      .field("BulletReloadTime", &H::BulletReloadTime)
      .field("BombReloadTime", &H::BombReloadTime)
      .field("RocketReloadTime", &H::RocketReloadTime)
      .field("FastMissileReloadTime", &H::FastMissileReloadTime)
      .field("MedMissileReloadTime", &H::MedMissileReloadTime)
      .field("SlowMissileReloadTime", &H::SlowMissileReloadTime)
      .field("FastMissileSpeed", &H::FastMissileSpeed)
      .field("MediumMissileSpeed", &H::MediumMissileSpeed)
      .field("SlowMissileSpeed", &H::SlowMissileSpeed)
      .field("StayDelayTimeAfterFireFast", &H::StayDelayTimeAfterFireFast)
      .field("StayDelayTimeAfterFireMedium", &H::StayDelayTimeAfterFireMedium)
      .field("StayDelayTimeAfterFireSlow", &H::StayDelayTimeAfterFireSlow)
      .field("AutoDetectionDistance", &H::AutoDetectionDistance)
      .field("AutoDetectEnemies", &H::AutoDetectEnemies)
      .field("maxDistance", &H::maxDistance)
      .field("SetSphereRadius", &H::SetSphereRadius)
      .field("layerMask", &H::layerMask)
      .field("FireBulletsPivot", &H::FireBulletsPivot)
      .field("FireBombPivot", &H::FireBombPivot)
      .field("FireStingMissilePivot", &H::FireStingMissilePivot)
      .field("SmallMissileModel", &H::SmallMissileModel)
      .field("MediumMissileModel", &H::MediumMissileModel)
      .field("BigMissileModel", &H::BigMissileModel)
      .field("AllMissiles", &H::AllMissiles)
      .field("MuzzleFlash", &H::MuzzleFlash)
      .field("_heli", &H::_heli)
      .field("isMachineGunFire", &H::isMachineGunFire)
      .field("isBombFire", &H::isBombFire)
      .field("isMissileFire", &H::isMissileFire)
      .field("BulletRefillImage", &H::BulletRefillImage)
      .field("BombRefillImage", &H::BombRefillImage)
      .field("FastMissileRefillImage", &H::FastMissileRefillImage)
      .field("MediumMissileRefillImage", &H::MediumMissileRefillImage)
      .field("SlowMissileRefillImage", &H::SlowMissileRefillImage)
      .field("TargetLockedTexture", &H::TargetLockedTexture)
      .field("TargetLockOnTexture", &H::TargetLockOnTexture)
      .field("BulletsClipSize", &H::BulletsClipSize)
      .field("BombsClipSize", &H::BombsClipSize)
      .field("IsBulletRefilling", &H::IsBulletRefilling)
      .field("isBombRefilling", &H::isBombRefilling)
      .field("isFastMissileRefilling", &H::isFastMissileRefilling)
      .field("isMedMissileRefilling", &H::isMedMissileRefilling)
      .field("isSlowMissileRefilling", &H::isSlowMissileRefilling)
      .field("Bulletss", &H::Bulletss)
      .field("Bombss", &H::Bombss)
      .field("DaltaTimeFastMissileRefill", &H::DaltaTimeFastMissileRefill)
      .field("DaltaTimeMedMissileRefill", &H::DaltaTimeMedMissileRefill)
      .field("DaltaTimeSlowMissileRefill", &H::DaltaTimeSlowMissileRefill)
      .field("_curBulletReload", &H::_curBulletReload)
      .field("_curBombReload", &H::_curBombReload)
      .field("_curRocketReload", &H::_curRocketReload)
      .field("origin", &H::origin)
      .field("direction", &H::direction)
      .field("hitForFire", &H::hitForFire)
      .field("currentHitObject", &H::currentHitObject)
      .field("currentHitDistacne", &H::currentHitDistacne)
      .field("sphereRadius", &H::sphereRadius)
      .field("togglingForMissile", &H::togglingForMissile)
      .field("iii", &H::iii)
      .field("MyCamera", &H::MyCamera)
      .field("CurrentCamera", &H::CurrentCamera)
      .field("gameManager", &H::gameManager)
      .field("valuesSettingScript", &H::valuesSettingScript)
      .field("soundManager", &H::soundManager)
      .field("bulletTemplate", &H::bulletTemplate)
      .field("BombTemplate", &H::BombTemplate)
      .field("MissileTemplate", &H::MissileTemplate)
      .field("TargetedObjects", &H::TargetedObjects)
      .field("NonGuidedTargets", &H::NonGuidedTargets)
      .field("tempAngle", &H::tempAngle)
      .field("AngleNumber", &H::AngleNumber)
      .field("targetEnemy", &H::targetEnemy);
}
