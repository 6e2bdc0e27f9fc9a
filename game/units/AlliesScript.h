#pragma once
// A friendly soldier, vehicle or position. It scans for enemy units about once a second, turns
// to the first one listed and fires allied bullets at it at a random rate. It takes enemy fire
// through game/units/Damage.h (a bullet striking its "allies" collider, a rocket's blast): each
// hit wears it down by half its power, truncated. A protected ally (ProtectMe) is a mission
// objective: the controller counts the protected allies that survive.
//
// Lifecycle:
//   onCreate       finds the level values and the controller; a protected ally registers.
//   onStart        wreck material, running, radar marker.
//   onUpdate       fire at the first listed enemy; scan clock.        (GamePlay only)
//   onFixedUpdate  periodic scan within FiringDistance.               (GamePlay only)
// Death (health at 0) runs once: the controller learns of a protected loss, the ally turns black,
// loses its tag and collider, stops scanning and firing, and goes 4 s later.
#include <vector>

#include "engine/core/World.h"
#include "engine/render/Material.h"
#include "game/mission/GameManager.h"
#include "game/units/Damage.h"

class ValuesSettingScript;

class AlliesScript : public rw::Component, public damage::Receiver {
  RW_COMPONENT(AlliesScript)
 public:
  static constexpr float kScanRadius = 60;       // metres, ReScan()
  static constexpr float kScanClockCap = 1.2f;   // seconds
  static constexpr float kRemoveAfterDeath = 4;  // seconds

  float FireDelayMin = 0.8f, FireDelayMax = 1.4f;  // seconds
  float TotalHealth = 100;
  float FiringDistance = 55;  // metres, the periodic scan
  std::vector<rw::Weak<rw::Object>> firePivot;
  std::vector<rw::Weak<rw::Object>> TargetedObjects;  // enemy units, in the order found
  rw::Weak<ValuesSettingScript> valuesSettingScript;
  bool shouldFire = true;
  bool ProtectMe = false;
  bool isSoldier = false;
  bool ShouldFaceToEnemy = true;
  float FireDaltaTime = 0;            // seconds
  float ScanningDaltaTime = 0;        // seconds since the last scan, held below kScanClockCap
  float FireDelay = 0.6f;             // seconds
  rw::Weak<rw::Object> AlliesBullet;  // carries ExplodingProjectile; "Bullets/AllyBullet" if unset
  rw::Weak<rw::Object> Blastparticle;
  rw::MaterialRef BlackMaterial;
  bool shouldActive = false;
  bool executeOnce = false;  // death has been processed
  rw::Weak<GameManager> gameManager;
  bool IsAlive = true;
  bool reachedHome = false;  // stood at the end of its route (set by MovementScript)
  float scanWait_ = 1;       // seconds from one periodic scan to the next, drawn at each

  // Clears the list and fills it again within kScanRadius.
  void ReScan();
  // An enemy bullet struck the ally: BulletPower x 0.5, truncated, off its health.
  void EnemyBulletHitToPlayer(float BulletPower);

  // Only enemy fire hurts an ally; a dead one takes nothing more.
  bool accepts(const damage::Hit& hit) const override;
  bool alive() const override { return IsAlive && !executeOnce; }
  void takeHit(const damage::Hit& hit) override;

  void onCreate() override;
  void onStart() override;
  void onUpdate() override;
  void onFixedUpdate() override;
  void onTriggerEnter(rw::Collider& other) override;

  static void describe(rw::TypeBuilder<AlliesScript>& t);

 private:
  bool playing() const;
  void scan(float radius);
  void fireAt(const rw::Object& target);
  void die();
};
