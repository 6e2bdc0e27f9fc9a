#pragma once
// Weapon set of one catalogue helicopter: machine gun, bombs and three kinds of guided missile
// (fast, medium, slow) with their counts, countdowns, refills and HUD gauges, the aim every
// weapon shares, and the missiles' target lock. The mission controller picks the set of the
// chosen helicopter and drives it through the trigger flags its fire buttons set; every shot is
// charged to the level's ammunition bill (ValuesSettingScript).
//
// Lifecycle (one main loop):
//   onCreate   camera, controller, level values and sound manager; clip sizes; the bullet and
//              bomb templates loaded by path; the lock search radius of the chosen helicopter.
//   onUpdate   only in GamePlay: countdowns; then, while the helicopter's EnableControl allows
//              it, refills and gauges and the gun, bomb and missile triggers.
//   onOverlay  only in GamePlay: the aim (while EnableControl allows it), taken from the
//              camera's final view of the frame (the follow camera stands at the helicopter
//              during the per-frame steps) and used by the next frame's triggers; then, with
//              AutoDetectEnemies, the lock refresh every 20th frame, the choice of the locked
//              unit and the lock marks.
// Bursts and salvos are timed sequences of this component: they end with it, and freeze with
// the time scale.
//
// Missile ammunition is spent per missile launched: a salvo that runs out of missiles stops,
// and a trigger held while the salvo countdown runs costs nothing until the salvo fires.
//
// Section index: [SECTION] Ammunition, Timing, Aim, Content, Gauges, Working state, Lock-on,
// Operations.
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/ui/UiTypes.h"
#include "engine/ui/Widgets.h"
#include "game/player/MissileScript.h"

namespace rw {
class Camera;
}
class GameManager;
class ValuesSettingScript;
class SoundManager;

class HeliWeapons : public rw::Component {
  RW_COMPONENT(HeliWeapons)
 public:
  enum class StingMissileType { SmartAndFast = 0, MediumAndMediumSpeed = 1, FatAndSlow = 2 };

  static constexpr const char* kBulletTemplate = "Bullets/Bullet_BlazingRed_Medium_Projectile";
  static constexpr const char* kBombTemplate = "Bullets/cannonRocket";
  static constexpr float kBulletScale = 2;
  static constexpr float kBurstGap = 0.8f;       // s between the fire points of one burst
  static constexpr float kSalvoGap = 0.25f;      // s between the missiles of one salvo
  static constexpr float kArmedWhileRefill = 1;  // s, the countdown re-armed while refilling
  static constexpr float kAimViewportX = 0.475f, kAimViewportY = 0.45f;
  static constexpr float kAimMiss = 900;      // m along the aim ray when it hits nothing
  static constexpr float kAimLift = 0.11f;    // added to the camera's forward for the sphere
  static constexpr float kSphereAt = 40;      // m at which the sphere has SetSphereRadius
  static constexpr float kMarkerSeconds = 5;  // open-air aim markers live this long
  static constexpr float kLockCone = 40;      // degrees off the line of fire
  // The lock list is rebuilt every 20th frame at 60 fps: a third of a game second at any rate.
  static constexpr int kRefreshFrames = 20;
  static constexpr double kRefreshSeconds = kRefreshFrames / 60.0;
  static constexpr float kMarkInFront = 0.5f;  // marks need this dot with the view axis

  // [SECTION] Ammunition. Bullets and TotalBombs start at the clip size.
  int Bullets = 50;     // machine-gun bursts left
  int TotalBombs = 10;  // bomb releases left
  int RocketsFast = 30;
  int RocketsMedium = 25;
  int RocketsSlow = 20;
  // The kind is fitted on this helicopter.
  bool IsFastMissile = true;
  bool IsMidiumMissile = true;
  bool IsSlowMissile = true;
  StingMissileType MissileType = StingMissileType::SmartAndFast;
  int NumberOfMissileFiredAtOnce = 2;  // missiles per salvo

  // [SECTION] Timing (seconds). The three reload times have no default: content sets them.
  float BulletReloadTime = 0, BombReloadTime = 0, RocketReloadTime = 0;
  float FastMissileReloadTime = 2, MedMissileReloadTime = 2, SlowMissileReloadTime = 2;
  float FastMissileSpeed = 150, MediumMissileSpeed = 100, SlowMissileSpeed = 50;
  // Blast radius (m) of each kind's missiles, by kind; empty (or 0) keeps the missile's own.
  std::vector<float> MissileDamageRange;
  float StayDelayTimeAfterFireFast = 0.05f, StayDelayTimeAfterFireMedium = 0.1f,
        StayDelayTimeAfterFireSlow = 0.15f;

  // [SECTION] Aim and lock search
  float AutoDetectionDistance = 70;  // m; at creation the chosen helicopter's value
  bool AutoDetectEnemies = false;
  float maxDistance = 0;  // m, length of the aim sphere cast
  float SetSphereRadius = 3;
  LayerMask layerMask;  // what the aim sphere sees (leave the helicopter's own layer out)

  // [SECTION] Content
  std::vector<rw::Weak<rw::Object>> FireBulletsPivot;
  std::vector<rw::Weak<rw::Object>> FireBombPivot;
  std::vector<rw::Weak<rw::Object>> FireStingMissilePivot;  // 0 and 1 are the two sides
  // Missiles hanging on the pylons, per side, hidden while that side reloads.
  std::vector<rw::Weak<rw::Object>> SmallMissileModel, MediumMissileModel, BigMissileModel;
  std::vector<TemplateRef> AllMissiles;  // by kind: fast, medium, slow
  rw::Weak<rw::Object> MuzzleFlash;
  rw::Weak<rw::Object> _heli;  // the helicopter; its HelicopterController gates firing

  // Trigger flags, written by the mission's fire buttons.
  bool isMachineGunFire = false;
  bool isBombFire = false;
  bool isMissileFire = false;

  // [SECTION] Gauges (fill 0..1) and lock marks (texture paths)
  rw::Weak<rw::Image> BulletRefillImage, BombRefillImage, FastMissileRefillImage,
      MediumMissileRefillImage, SlowMissileRefillImage;
  std::string TargetLockedTexture, TargetLockOnTexture;

  // [SECTION] Working state
  int BulletsClipSize = 0, BombsClipSize = 0;
  bool IsBulletRefilling = false, isBombRefilling = false, isFastMissileRefilling = false,
       isMedMissileRefilling = false, isSlowMissileRefilling = false;
  float Bulletss = 0, Bombss = 0;  // refill accumulators
  float DaltaTimeFastMissileRefill = 0, DaltaTimeMedMissileRefill = 0,
        DaltaTimeSlowMissileRefill = 0;                                  // cooldown clocks
  float _curBulletReload = 0, _curBombReload = 0, _curRocketReload = 0;  // countdowns
  rw::Vec3 origin{0.f}, direction{0.f};
  rw::Vec3 hitForFire{0.f};               // where the aim ray met something (or 900 m along it)
  rw::Weak<rw::Object> currentHitObject;  // what the aim sphere touches
  float currentHitDistacne = 0;
  float sphereRadius = 0;
  bool togglingForMissile = false;
  int iii = 0;  // launch side of the next open-air missile
  rw::Weak<rw::Camera> MyCamera, CurrentCamera;
  rw::Weak<GameManager> gameManager;
  rw::Weak<ValuesSettingScript> valuesSettingScript;
  rw::Weak<SoundManager> soundManager;
  rw::Weak<rw::Object> bulletTemplate, BombTemplate, MissileTemplate;

  // [SECTION] Lock-on
  std::vector<rw::Weak<rw::Object>> TargetedObjects;   // lockable units of the last refresh
  std::vector<rw::Weak<rw::Object>> NonGuidedTargets;  // units that cannot be locked
  float tempAngle = 0;
  int AngleNumber = -1;
  rw::Weak<rw::Object> targetEnemy;  // the locked unit

  // [SECTION] Operations
  // Degrees between this set's forward axis and the line from the helicopter to `unit`.
  float angleTo(const rw::Object& unit) const;
  // Rebuilds both lock lists from the units within AutoDetectionDistance.
  void refreshTargets();
  int64_t refreshSlot_ = 0;  // the third of a game second of the last lock list
  // Picks the locked unit from the lists and draws the marks.
  void chooseTarget();
  // Mark rectangle in overlay pixels for a unit at `screen` (pixels, origin bottom-left) on a
  // screen `screenHeight` tall, with a locked-mark texture of `texture` pixels.
  static rw::Rect markRect(rw::Vec2 screen, float screenHeight, rw::Vec2 texture);
  bool playing() const;
  bool controlEnabled() const;

  void onCreate() override;
  void onUpdate() override;
  void onOverlay() override;

  static void describe(rw::TypeBuilder<HeliWeapons>& t);

 private:
  struct Kind {
    int& count;
    bool& refilling;
    float& clock;
    float reloadTime, speed, stayDelay;
    rw::Weak<rw::Image>& gauge;
    std::vector<rw::Weak<rw::Object>>& models;
    int launchCue;
    void (ValuesSettingScript::*charge)();
  };
  Kind kind(StingMissileType k);

  void refillGun(float dt);
  void refillBombs(float dt);
  void missileCooldown(Kind k, float dt);
  void aim();
  void machineGun();
  void bombs();
  void missiles();
  rw::Sequence burst();
  rw::Sequence salvo(StingMissileType k);
  // `due`: the game time the salvo's timing puts this launch at (a frame may come later).
  bool launch(StingMissileType k, double due);
  void turnToAim(rw::Object& point) const;
  void fitBlast(rw::Object* missile, StingMissileType k);
  void fitStartedBlasts();
  // Missiles waiting for their blast radius: a missile sets its own when it starts.
  std::vector<std::pair<rw::Weak<MissileScript>, float>> blasts_;
  void drawMark(const rw::Object& unit, const std::string& texture);
  uint32_t aimRayMask() const;
};
