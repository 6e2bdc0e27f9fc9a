#pragma once
// The mission's flight controller. It keeps an engine force that follows the throttle, holds the
// helicopter up once that force passes the take-off threshold, caps height and speed, turns the
// body toward the follow camera's view and steers the camera's distance and height from the
// player's input; a swipe across the upper right of the screen starts a barrel roll.
//
// It gives no forward thrust of its own: the throttle channels (`input`) are read by whatever
// moves the body in the scene (HeliDrive in the mission).
//
// Per-frame work runs only in GamePlay unless noted; physics steps run in every state and
// `EnableControls` decides what applies.
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/math/Types.h"
#include "game/units/Damage.h"

namespace rw {
class Rigidbody;
class Slider;
}  // namespace rw
class GameManager;
class ValuesSettingScript;
class SoundManager;
class CameraSmoothFollow;
class CustomJoyStick;

class HeliController : public rw::Component, public damage::Receiver {
  RW_COMPONENT(HeliController)
 public:
  // [SECTION] Scene values
  bool EnableControls = false;
  bool HaveNitroBtn = true;
  bool IsHaveAfterBurner = true;
  rw::Weak<rw::Object> NitroAfterBurner;
  float NitroBoostTime = 5, NitroRefillTime = 6;  // seconds, for the HUD's boost button
  float BoostSpeedMultiplyr = 2;
  float MainCameraDistance = 10;
  float MaxSpeed = 30;           // m/s
  float MaxEngineForce = 2000;   // N
  float TiltSpeed = 20;          // backward drift
  float StabilizationForce = 5;  // yaw-rate damping

  // [SECTION] Limits and engine
  int ControlIndex = 1;  // 1 tilt, 2 joystick
  float MaxHeight = 0;   // current height cap
  float heliMinHeight = 0, HeliMaxHeight = 0;
  float CurEngineForce = 0;
  std::vector<float> input = std::vector<float>(4, 0.f);  // [2] forward, [3] backward, 0..1
  float ud = 0;                                           // signed throttle
  bool anyInput = false;                                  // a throttle channel is open
  float accelerationSpeed = 0;                            // added to the engine sound's pitch
  bool IsChangingHeightDuringLowerCollider = false;

  // [SECTION] HUD controls (held state)
  bool IsForward = false, isBackword = false, isLeft = false, isRight = false, IsNitro = false,
       ChangeHeight = false;

  // [SECTION] Camera steering
  float UpDown = 0, LeftRight = 0;  // tilt baseline
  float FinalCamVal = 0, CameraUD = 0;
  float JoyStickVerticalVal = 0;
  float upDownSens = 10;
  float LeftRightSens = 1.15f;
  float TempDistanceCamera = 0;
  float AfterLerpHeight = 0;
  float SpeedMultiplier = 0.4f;
  int SpeedOfFighter = 0, AltitudeOfFighter = 0;

  // [SECTION] Barrel roll and swipe
  bool shouldRotate = false;
  float DaltaTimeRot = 0, ZRotVal = 0, NumberOfRotations = 0;
  rw::Vec4 bounds{0, 0, 0, 0};  // x, y, width, height in pixels, origin bottom-left
  bool IsTouchDetected = false, OneTimeRotate = false;
  int fingerIndex = -1;  // finger id of the swipe
  rw::Vec2 InitialPos{0, 0};
  float TouchDistance = 0;

  bool PlayArtillerySoundOnce = false;
  rw::Weak<rw::Object> SpeedParticles, heliPivot;
  rw::Weak<rw::Slider> HeightChangeSlider;

  // [SECTION] Links (found by code)
  rw::Weak<GameManager> gameManager;
  rw::Weak<ValuesSettingScript> valuesSettingScript;
  rw::Weak<SoundManager> soundManager;
  rw::Weak<CameraSmoothFollow> cameraFollow;
  rw::Weak<CustomJoyStick> joystick;
  rw::Weak<rw::Rigidbody> body;

  // [SECTION] Operations
  // By name: an enemy bullet of BulletPower struck the helicopter.
  void EnemyBulletHitToPlayer(float BulletPower);
  // damage::Receiver: enemy fire, rocket volumes and particles that touch it.
  bool accepts(const damage::Hit& hit) const override;
  void takeHit(const damage::Hit& hit) override;
  void HeliRotate(const std::string& LeftOrRight);
  float GetEngineForceValue() const;
  void EngineSlowDown(float value);
  void RotateAround(float force);
  float CameraValues(float cameraVal) const;
  rw::Vec3 ForRay(float Distance);
  void calibration();
  void ExplodeTheHeli() {}
  // HUD press handlers (bound by the scene's hold buttons).
  void SetForward(bool held) { IsForward = held; }
  void SetBackward(bool held) { isBackword = held; }
  void SetLeft(bool held) { isLeft = held; }
  void SetRight(bool held) { isRight = held; }
  void SetChangeHeight(bool held) { ChangeHeight = held; }

  bool inGamePlay() const;
  bool takeOff() const { return CurEngineForce > 0.3f * MaxEngineForce; }

  void onCreate() override;
  void onStart() override;
  void onUpdate() override;
  void onLateUpdate() override;
  void onFixedUpdate() override;
  void onTriggerEnter(rw::Collider& other) override;
  void onParticleCollision(rw::Object& other) override;

  static void describe(rw::TypeBuilder<HeliController>& t);

 private:
  void followControlScheme();
  void steerCamera(float dt);
  void heightToggle();
  void faceCamera(float dt);
  void barrelRoll(float dt);
  void swipe();
  float& cameraHeight();
  float& cameraDistance();
  void playArtilleryOnce();

  bool heightFlipArmed_ = true;
  rw::Vec3 lastPosition_{0, 0, 0};
  bool havePosition_ = false;
  rw::Vec3 rayHit_{0, 0, 0};
  float scratch_ = 0;  // camera values when no follow camera exists
};
