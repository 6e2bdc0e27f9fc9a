#pragma once
// One player guided missile. The weapon set (HeliWeapons) copies a missile template, hands it
// `target` and, on the open-air path, SpeedOfMissile and StayDelayTimeAfterFire; the missile then
// waits on the pylon, accelerates toward its cruising speed, steers toward the target with a
// turning rate worked out at launch, points straight at it on the final approach, and blows up
// on contact, parks at a sweep hit, or blows up in the air when its lifetime ends.
//
// Damage: its blast (an area hit through game/units/Damage.h) reaches every damage receiver with
// a collider within DamageRange, once each; what it struck takes its share as the direct hit,
// or a glancing one when the blast misses its colliders. It deals its damage at most once and
// blows up at most once, however many contacts report it.
//
// Lifecycle:
//   onStart        first enabled: speeds, lifetime, power, turning rate, delayed calls.
//   onUpdate       flight while isMoving.
//   onFixedUpdate  sweep check from the previous physics step's position.
//   triggers       Colliders counts overlaps at launch; the box turns solid when it is clear,
//                  and after 0.4 s in any case.
//   contacts       what it struck decides (see onCollisionEnter).
// The template carries a Rigidbody (gravity is turned off here), a BoxCollider that starts as a
// trigger, and the tag "missile".
//
// Also here: TemplateRef and LayerMask, the weapons' content field types.
#include <cstdint>
#include <string>

#include "engine/core/Layers.h"
#include "engine/core/World.h"

namespace rw {
class Rigidbody;
class BoxCollider;
}  // namespace rw
class SoundManager;
namespace damage {
struct AreaHit;
}

// A template named in content by its resource path ("Missiles/StandardFast"). Reading a scene
// loads it at once, so a bad path stops the load with the scene's file and line. Code may set
// `object` directly (templates built in code).
struct TemplateRef {
  std::string path;
  rw::Weak<rw::Object> object;

  TemplateRef() = default;
  TemplateRef(rw::Object* o) : object(o) {}
  // The template; loads it by path on first use when only the path is known. Null when unset
  // or missing (logged by the loader).
  rw::Object* get() const;
  explicit operator bool() const { return get() != nullptr; }
};

// Layers a query sees: content gives a list of layer names (["enemy", "Terrain"]) or a number
// with bit i for layer i (-1: every layer).
struct LayerMask {
  uint32_t bits = rw::Layers::kAll;
  LayerMask() = default;
  LayerMask(uint32_t b) : bits(b) {}
  operator uint32_t() const { return bits; }
};

namespace rw {
template <>
struct FieldCodec<TemplateRef> {
  static void read(const Json& v, TemplateRef& out, ReadContext& ctx);
  static Json write(const TemplateRef& v);
};
template <>
struct FieldCodec<LayerMask> {
  static void read(const Json& v, LayerMask& out, ReadContext& ctx);
  static Json write(const LayerMask& v) {
    return static_cast<int64_t>(static_cast<int32_t>(v.bits));
  }
};
}  // namespace rw

class MissileScript : public rw::Component {
  RW_COMPONENT(MissileScript)
 public:
  // Matches HeliWeapons::StingMissileType by number.
  enum class MissileTypes { ThinFastSpeed = 0, mediamNormalSpeed = 1, ThickSlowSpeed = 2 };

  static constexpr float kStartSpeed = 5;          // m/s when first enabled
  static constexpr float kTriggerSeconds = 0.4f;   // the box turns solid by then
  static constexpr float kStep60 = 1.f / 60;       // the frame step the homing is tuned for
  static constexpr float kFlightStep = 1.f / 120;  // s, one step of the flight
  static constexpr float kApproachDistance = 50;   // final approach inside this of the target
  static constexpr float kClearOfPlayer = 20;      // ... once this far from the helicopter
  static constexpr float kBlastUpwards = 3;        // explosion-force upward modifier, metres
  static constexpr float kExplosionSeconds = 4;    // explosion effect copies are removed after

  // [SECTION] Set on the template
  MissileTypes CurrentMissile = MissileTypes::ThinFastSpeed;
  LayerMask layerMask;               // what the sweep check sees; leave the player's own layer out
  TemplateRef Explosion;             // effect spawned where it blows up
  float StayDelayTimeAfterFire = 0;  // s on the pylon before it moves

  // [SECTION] Set by the launcher before the first frame
  rw::Weak<rw::Object> target;
  float SpeedOfMissile = 100;
  // Game time the launch was due (the second of a salvo comes on the first frame past its
  // time); its flight counts from then. Below 0: from its first frame.
  double launchedAt = -1;

  // [SECTION] Flight state
  float FinalSpeed = 0;  // cruising speed, m/s
  float speed = kStartSpeed;
  float FinalHomingSens = 0;        // turning rate
  float homingSensitivity = 0;      // turning factor of the current frame
  float MissileHitPower = 0;        // damage per enemy unit
  float DamageRange = 0;            // metres
  float radius = 25, power = 2000;  // blast reach (m) and force (N)
  bool isMoving = false;
  float DistanceFormtarget = 0;  // at the last steered frame
  float DistanceFormPlayer = 0;  // this frame
  rw::Vec3 previousPosition{0.f};
  int Colliders = 0;   // trigger volumes overlapped
  float lifetime = 0;  // s from first enabled to the blow-up in the air
  rw::Weak<rw::Object> player;
  rw::Weak<SoundManager> soundManager;
  rw::Weak<rw::Rigidbody> rb;

  // [SECTION] Worked-out values
  // Turning rate for a target `targetDistance` away at cruising parameter `finalSpeed` (before
  // the kind's cruise multiplier): a far target lowers it slowly, a near one raises it, and
  // speed above 100 counts double.
  static float turningRate(float targetDistance, float finalSpeed);
  static float damageRangeOf(MissileTypes kind);   // 7, 10, 14; 6 for any other value
  static float lifetimeOf(MissileTypes kind);      // 4, 6, 8 s
  static float cruiseFactorOf(MissileTypes kind);  // 2.5, 2, 2

  // [SECTION] Operations
  // By name: the blast without a struck object. Runs once per missile (as does a strike); later
  // calls do nothing.
  void ApplyDmage();
  // Blows up now: effect, blast cue, blast push, removal, time scale 1. Runs once.
  void DestroyMissile();
  // Delayed steps, called by name.
  void StartMoving();
  void ColliderTriggerFalse();
  // Back from the missile camera ("cam2") to the main camera. For the scene to call.
  void camSwitch();

  bool damageApplied() const { return damageApplied_; }
  bool blownUp() const { return blownUp_; }

  void onStart() override;
  void onUpdate() override;
  void onFixedUpdate() override;
  void onTriggerEnter(rw::Collider& other) override;
  void onTriggerExit(rw::Collider& other) override;
  void onCollisionEnter(const rw::Collision& c) override;

  static void describe(rw::TypeBuilder<MissileScript>& t);

 private:
  // One step of the flight toward `aim` (the target's position at the step's end): steer, speed
  // up, move.
  void fly(float dt, rw::Vec3 aim);
  void stopLaunchSound();
  void solid();
  damage::AreaHit blast();
  void strike(const rw::Collision& c);

  rw::Weak<rw::BoxCollider> box_;
  bool damageApplied_ = false;
  bool blownUp_ = false;
  float flightClock_ = 0;  // s of flight not yet flown
  float movesAt_ = 0;      // game time StartMoving falls due
  // Where the target stood at the last frame, so the steps of a long frame steer at where it
  // was at each step's end (a straight line between frames), not all at where it ends up.
  rw::Vec3 targetWas_{0.f};
  const rw::Object* targetSeen_ = nullptr;
};
