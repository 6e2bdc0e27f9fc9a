/*
 * Runs one ally's cycle of finding, shooting and being shot. Scans fill TargetedObjects and
 * onUpdate fires at its first entry; the scan clock advances in onUpdate but is tested and reset
 * in onFixedUpdate. Hits arrive through the damage functions, which call takeHit, and the hit that
 * brings health to 0 leads to die. From then on IsAlive keeps both update methods idle until the
 * object is removed.
 */
#include "game/units/AlliesScript.h"

#include <algorithm>
#include <cmath>

#include "engine/ext/RadarMarker.h"
#include "engine/math/MathUtil.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/ModelRenderer.h"
#include "engine/scene/Content.h"
#include "engine/ui/Animator.h"
#include "game/mission/ValuesSettingScript.h"
#include "game/units/ExplodingProjectile.h"
#include "game/units/UnitHelpers.h"

namespace {

constexpr const char* kAllyBlackMaterial = "BlackMaterial";
constexpr const char* kDefaultBullet = "Bullets/AllyBullet";
// The upper limit must not exceed kScanClockCap. The clock stops growing once it reaches 1.2, so a
// drawn wait of 1.5 might never be reached and periodic scans would end.
constexpr float kScanMin = 0.9f, kScanMax = 1.2f;  // seconds between periodic scans
const rw::Color kAllyMarker{0.25f, 0.9f, 0.35f, 1};

}  // namespace

bool AlliesScript::playing() const {
  // A missing controller counts as not playing, so such an ally stands idle instead of failing.
  const GameManager* gm = gameManager.get();
  return gm && gm->CurrentGameState == GameManager::GameState::GamePlay;
}

void AlliesScript::onCreate() {
  // The shared instance may not be set yet when this runs, hence the search of the world as a
  // second try.
  valuesSettingScript = ValuesSettingScript::instance;
  if (!valuesSettingScript) valuesSettingScript = world().findObjectOfType<ValuesSettingScript>();
  gameManager = world().findObjectOfType<GameManager>();
  if (ProtectMe)
    if (ValuesSettingScript* v = valuesSettingScript.get()) v->SetTotalAllies();
  FireDelay = world().random(rw::World::RandomStream::Units).range(FireDelayMin, FireDelayMax);
}

void AlliesScript::onStart() {
  BlackMaterial = rw::MaterialRef(kAllyBlackMaterial);
  shouldActive = true;
  // A bullet assigned in the level is kept. If the default cannot be loaded either, the ally still
  // aims its pivots but spawns nothing.
  if (!AlliesBullet)
    if (rw::Object* t = rw::loadTemplate(kDefaultBullet)) AlliesBullet = t->weak();
  if (!getComponent<rw::RadarMarker>())
    object().addComponent<rw::RadarMarker>()->color = kAllyMarker;
}

void AlliesScript::onUpdate() {
  // A dead ally neither scans nor fires while its wreck waits to be removed.
  if (!shouldActive || !shouldFire || !IsAlive || !playing()) return;
  const float dt = time().deltaTime();
  if (!TargetedObjects.empty()) {
    rw::Object* target = TargetedObjects.front().get();
    if (units::liveEnemy(target)) {
      // The clock runs only while a live enemy heads the list, and losing the target does not
      // reset it: 0.5 s already waited counts towards the shot at the next one.
      FireDaltaTime += dt;
      if (FireDaltaTime >= FireDelay) {
        FireDaltaTime = rw::math::cooldownCarry(FireDaltaTime, FireDelay, dt);
        fireAt(*target);
        // The next wait is drawn once a shot, not once a frame: a roll every frame would fire
        // sooner the higher the frame rate.
        FireDelay =
            world().random(rw::World::RandomStream::Units).range(FireDelayMin, FireDelayMax);
      }
    } else {
      // Gone, or a wreck that kept its collider: look again instead of shooting it.
      ReScan();
    }
  }
  // This is the only place the scan clock advances, and the early return above skips it, so
  // turning shouldFire off also stops the periodic scans.
  if (ScanningDaltaTime < kScanClockCap) ScanningDaltaTime += dt;
}

void AlliesScript::fireAt(const rw::Object& target) {
  const rw::Vec3 at = target.transform().position();
  // The point looked at is level with the ally, so its body turns without tipping: at height 2
  // with an enemy at height 30 it looks at height 2. The pivots below take up the slope.
  if (ShouldFaceToEnemy) transform().lookAt(rw::Vec3(at.x, transform().position().y, at.z));
  rw::Object* bullet = AlliesBullet.get();
  // Every pivot that still exists fires, so three pivots mean three bullets for one FireDelay.
  for (auto& p : firePivot) {
    rw::Object* pivot = p.get();
    if (!pivot) continue;
    // The pivot must turn before the copy is made, because the bullet takes its rotation as the
    // direction of flight.
    pivot->transform().lookAt(units::aimPoint(target));
    if (!bullet) continue;
    rw::Object* copy =
        units::spawnCopy(*bullet, pivot->transform().position(), pivot->transform().rotation());
    if (auto* shot = copy ? copy->getComponent<ExplodingProjectile>() : nullptr)
      shot->IsAutoFired = true;
  }
}

void AlliesScript::onFixedUpdate() {
  if (!shouldActive || !IsAlive || !playing()) return;
  // The wait is drawn once a scan: a roll every step would scan sooner the more steps ran.
  if (ScanningDaltaTime < scanWait_) return;
  ScanningDaltaTime = 0;
  scanWait_ = world().random(rw::World::RandomStream::Units).range(kScanMin, kScanMax);
  scan(FiringDistance);
}

// Looks out to 60 m, beyond the default 55 of the periodic scan, and leaves the scan clock alone.
// An enemy at 58 m can thus be listed here and dropped at the next periodic scan.
void AlliesScript::ReScan() { scan(kScanRadius); }

void AlliesScript::scan(float radius) {
  // Nothing sorts the new list by distance: the first target is the first live enemy the physics
  // query reports.
  TargetedObjects.clear();
  static std::vector<rw::Collider*> found;  // shared by every ally's scans: no allocation each
  rw::physics::overlapSphere(transform().position(), radius, found);
  for (rw::Collider* c : found) {
    rw::Object& o = c->object();
    if (!units::liveEnemy(&o)) continue;
    // A unit with several colliders is listed once.
    const bool listed = std::any_of(TargetedObjects.begin(), TargetedObjects.end(),
                                    [&](const rw::Weak<rw::Object>& w) { return w.get() == &o; });
    if (!listed) TargetedObjects.push_back(o.weak());
  }
}

// Goes straight to deliver, which turns away a dead ally but does not ask accepts. With no impact
// point given, the ally's own position stands for it.
void AlliesScript::EnemyBulletHitToPlayer(float BulletPower) {
  damage::deliver(*this, damage::enemyBullet(BulletPower, transform().position()));
}

bool AlliesScript::accepts(const damage::Hit& hit) const { return hit.from == damage::Side::Enemy; }

void AlliesScript::takeHit(const damage::Hit& hit) {
  // A power of 25 gives 12.5, cut to 12, so 100 health lasts for eight such hits and ends at the
  // ninth. A power below 2, or a hit without an amount, takes nothing.
  TotalHealth -= std::trunc(hit.amount.value_or(0.f) * 0.5f);
  if (TotalHealth <= 0 && !executeOnce) die();
}

// An enemy rocket's volume reaching the ally hurts it as it would the helicopter.
void AlliesScript::onTriggerEnter(rw::Collider& other) { damage::touchedBy(*this, other.object()); }

void AlliesScript::die() {
  // Both flags are set before anything else is called, so a hit arriving during the steps below
  // finds the ally already dead.
  executeOnce = true;
  IsAlive = false;
  if (ProtectMe)
    if (GameManager* gm = gameManager.get()) gm->ProtectedAllyLost(reachedHome);
  rw::Object& self = object();
  // A soldier changes its animation state and shows no blast, even if one is assigned; other
  // allies do the reverse.
  if (isSoldier) {
    if (rw::Object* first = self.child(0))
      if (auto* anim = first->getComponent<rw::Animator>()) anim->setInteger("state", 1);
  } else if (rw::Object* blast = Blastparticle.get()) {
    blast->setActive(true);
  }
  std::vector<rw::ModelRenderer*> renderers;
  self.getComponentsInChildren(renderers);
  for (rw::ModelRenderer* r : renderers) r->material = BlackMaterial;
  if (auto* box = getComponent<rw::BoxCollider>()) box->setEnabled(false);
  if (auto* marker = getComponent<rw::RadarMarker>()) marker->hide();
  // damage::enemyFire ignores a struck object that is not tagged "Player" or "allies", so the
  // wreck stops taking bullets.
  self.tag = "Untagged";
  TargetedObjects.clear();
  // The object stays in the world for these seconds and may still be updated, which is why the
  // update methods test IsAlive.
  world().destroy(&self, kRemoveAfterDeath);
}

void AlliesScript::describe(rw::TypeBuilder<AlliesScript>& t) {
  using C = AlliesScript;
  t.field("FireDelayMin", &C::FireDelayMin)
      .field("FireDelayMax", &C::FireDelayMax)
      .field("TotalHealth", &C::TotalHealth)
      .field("FiringDistance", &C::FiringDistance)
      .field("firePivot", &C::firePivot)
      .field("TargetedObjects", &C::TargetedObjects)
      .field("valuesSettingScript", &C::valuesSettingScript)
      .field("shouldFire", &C::shouldFire)
      .field("ProtectMe", &C::ProtectMe)
      .field("isSoldier", &C::isSoldier)
      .field("ShouldFaceToEnemy", &C::ShouldFaceToEnemy)
      .field("FireDaltaTime", &C::FireDaltaTime)
      .field("ScanningDaltaTime", &C::ScanningDaltaTime)
      .field("FireDelay", &C::FireDelay)
      .field("AlliesBullet", &C::AlliesBullet)
      .field("Blastparticle", &C::Blastparticle)
      .field("BlackMaterial", &C::BlackMaterial)
      .field("shouldActive", &C::shouldActive)
      .field("executeOnce", &C::executeOnce)
      .field("gameManager", &C::gameManager)
      .field("IsAlive", &C::IsAlive)
      .field("reachedHome", &C::reachedHome)
      .method("ReScan", &C::ReScan)
      .method("EnemyBulletHitToPlayer", &C::EnemyBulletHitToPlayer);
}
