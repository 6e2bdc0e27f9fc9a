#pragma once
// Every hostile target of a mission: tanks, boss and heavy tanks, trucks, turrets, soldiers, watch
// towers, antennas, boats, warships and enemy helicopters and aircraft. One class for all kinds:
// the object's name picks health, firing range, weapon and first fire delay from the level values;
// the tag picks how the unit is counted, destroyed and marked. Flying units also carry an
// EnemyAircraftMovement on the same object.
//
// Lifecycle (one main loop):
//   onCreate       isShouldCountTarget = true; finds the GameManager; a supply carrier adds one
//                  to its RequiredSupples.
//   onStart        first enabled: the kind, links, radar marker, layer "enemy", arrow.
//   onUpdate       engagement: distance, fire clock and volleys at the player or at allies.
//   onFixedUpdate  periodic ally scan (about once a second while engaging allies).
//   onOverlay      distance label, target arrow, health bar.
//   contacts       a "bullet" collision and particle hits damage the unit (a missile's contact
//                  is the missile's to report; trigger volumes do nothing).
// Only in mission state GamePlay with a player present, except creation and start.
//
// Damage: the unit is a damage::Receiver; every weapon reaches it through game/units/Damage.h.
// It ignores enemy fire and takes no hits once destroyed. Its health primitives stay callable by
// name for content and scripts: ApplyDamage(d) then OnHit() right after. Destruction runs once,
// in the OnHit that finds health at 0; hits after it change nothing but keep health at 0.
//
// Section index: [SECTION] Kinds, Creation and start, Engagement, Fire, Ally scan, Markers, Damage,
// Destruction.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Sequence.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "game/mission/GameManager.h"
#include "game/units/Damage.h"

class ValuesSettingScript;
class SoundManager;
class EnemyAircraftMovement;

class EnemyTankAI : public rw::Component, public damage::Receiver {
  RW_COMPONENT(EnemyTankAI)
 public:
  enum class Weapon { Rocket = 0, bullets = 1 };

  // [SECTION] Fields, in the order the design lists them
  bool IsFire = false;              // may fire at all; cleared at destruction
  bool IsHasGuidedMissile = false;  // rockets home on their target
  bool isHaveSupplies = false;      // drops a supply crate when destroyed
  bool IsHaveHeli = false;          // carries helicopters as children, released at the first hit
  bool canChange = false;           // a flying unit that is hit breaks away
  bool canBeLocked = false;         // the player's missiles may lock on
  bool isColliderOn = false;        // keeps its box collider after destruction
  Weapon currentWeapon = Weapon::bullets;
  rw::Weak<rw::Object> Rocket;                   // rocket template; else the mission's EnemyRocket
  rw::Weak<rw::Object> supplies;                 // crate template; else "Supplies" at need
  rw::Weak<rw::Object> Explosion;                // effect template spawned at destruction
  std::vector<rw::Weak<rw::Object>> Firepoints;  // muzzles, in firing order
  rw::Weak<rw::Object> Player;
  rw::Weak<rw::Object> EnemyBulletTemplate;  // "Bullets/BulletForEnemy"
  float fireDelayTime = 0.2f;                // seconds the fire clock must reach
  float FiringDistanceFromPlayer = 0;        // metres; also the ally scan radius
  float radius = 15;                         // debris push reach, metres
  float power = 2000;                        // debris push force
  float bulletHitDamage = 0;                 // one player bullet
  float distance = 0;                        // to the player, metres
  float daltaTime = 0;                       // the fire clock, seconds
  float ScanningDaltaTime = 0;               // since the last ally scan, seconds
  rw::Weak<rw::Camera> CurrentCamera;
  std::string healthBar;  // texture path; "HealthBar" when empty at start
  std::string arrowdown;  // texture path, "arrowdown"
  float TotalHealth = 0;  // from the kind, at start
  float health = 0;       // never below 0
  rw::Weak<GameManager> gameManager;
  rw::Weak<ValuesSettingScript> valuesSettingScript;
  rw::MaterialRef BlackMaterial;
  bool isDestroyed = false;
  bool Onetime = false;  // destruction has run
  bool isFirstTimeHit = false;
  bool isShouldCountTarget = true;
  bool isAircraft = false;
  rw::Weak<SoundManager> soundManager;
  int NumberOfBulletsBurst = 10;                    // shots per firepoint in one burst
  int BurstDelayTime = 5;                           // seconds between bursts
  std::vector<rw::Weak<rw::Object>> AlliesObjects;  // allies found by the last scan
  MarkerTextStyle style;
  float bombDamage = 0;  // one player bomb
  rw::Weak<EnemyAircraftMovement> enemyAircraftMovement;

  // [SECTION] Damage
  // Subtracts damage; health stops at 0.
  void ApplyDamage(float damage);
  // First-hit handling, then the destruction when health is at 0 and it has not run.
  void OnHit();
  // By name: a player projectile struck this unit ("bullet" or "bomb"; other tags only count
  // the target). A direct player hit through the damage path.
  void BulletHitToEnemy(const std::string& AmmoTag);
  // By name: an allied projectile struck this unit ("bullet" only): a quarter of a player
  // bullet, and the unit is no longer counted as a target when it dies.
  void AutoBulletToEnemy(const std::string& AmmoTag);

  // damage::Receiver: player and allied fire; a destroyed unit is no longer alive.
  bool accepts(const damage::Hit& hit) const override;
  bool alive() const override;
  void takeHit(const damage::Hit& hit) override;
  void UnlockAchievement(const std::string& id);

  // [SECTION] Fire
  // Paced volley: one shot or rocket per firepoint, waiting `delay` seconds after each.
  rw::Sequence FireStart(float delay);
  // Burst of a flying unit: NumberOfBulletsBurst shots per firepoint, `delay` seconds apart.
  rw::Sequence FireStartForBurstBullets(float delay);
  // Rebuilds AlliesObjects now, with the level's tank range as radius.
  void scanAgain();

  // [SECTION] Hooks
  void onCreate() override;
  void onStart() override;
  void onUpdate() override;
  void onFixedUpdate() override;
  void onOverlay() override;
  void onCollisionEnter(const rw::Collision& c) override;
  void onParticleCollision(rw::Object& other) override;

  static void describe(rw::TypeBuilder<EnemyTankAI>& t);

 private:
  bool playing() const;
  void resolveKind();
  void groundFire();
  void aircraftFire();
  void allyEngagement();
  void allyVolley(rw::Object& ally);
  void scanAllies(float scanRadius);
  std::optional<float> priceOf(const std::string& ammo) const;
  void playerShot(const damage::Hit& hit);
  void alliedShot(const damage::Hit& hit);
  void missileStrike(const damage::Hit& hit);
  void bulletTouch(const damage::Hit& hit);
  void fallApart();
  void releaseCarriedHelis();
  void destroyUnit();
  void debrisPush();
  void dropSupplies();
  void countTarget();
  void breakAway();
  rw::Object* spawnBullet(rw::Vec3 position, rw::Quat rotation);
};
