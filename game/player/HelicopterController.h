#pragma once
// Primary flight controller of the player helicopter, and the component the rest of the game
// addresses as "the player's helicopter controller" (hits, fire permission, aim points).
//
// The model: an engine force that the start button spins up (0.01 a frame for the first 5 s
// after the press, then 0.2 a frame; airborne once it passes 15), a lift of EngineForce per unit
// mass that fades linearly with the body's height and is 0 from 25 up, and, while the drive is
// on, a forward thrust and a yaw torque from the steering state hMove (x turn, y forward, each in
// [-1, 1]). Input writes hMove: the keyboard panel every physics step (OnKeyPressed), the HUD
// toggles every frame (moveForward...), setKeys one step per call, device tilt while
// startPosition is set.
//
// Frame order of its work:
//   onCreate       becomes `instance` if first; sets the screen orientation.
//   onStart        first enabled: ground state, key subscription, rotors, input mode, level values.
//   onUpdate       strip, height readout and mark, engine, start button, movement commands.
//   onFixedUpdate  lift, thrust and yaw, tilt steering.
//   onLateUpdate   engine-sound pitch, speed readout.
//   contacts       any collision sets IsOnGround, its end clears it; volumes that hurt
//   (game/units/Damage.h)
//                  deal their hit.
//
// Disabled use: the mission scene carries this component disabled on the player object (another
// controller flies there). Only `instance`, EnableControl, ForRay() and EnemyBulletHitToPlayer()
// are meant to work then; every reference may be missing and is tested before use.
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Widgets.h"
#include "game/player/ControlPanel.h"
#include "game/units/Damage.h"

class HeliRotorController;
class SoundManager;
class ValuesSettingScript;

class HelicopterController : public rw::Component, public damage::Receiver {
  RW_COMPONENT(HelicopterController)
 public:
  // The first controller created; tests false once its object is gone.
  static inline rw::Weak<HelicopterController> instance;

  static constexpr float kSpinUpSlow = 0.01f;  // engine force per 60 fps frame before startupTime
  static constexpr float kSpinUpFast = 0.2f;   // ... after it
  static constexpr float kAirborneForce = 15;  // spin-up ends above this
  static constexpr float kStartupDelay = 5;    // seconds from the press to startupTime
  static constexpr float kLiftCeiling = 25;    // no lift at or above this body height
  static constexpr float kSpinDown = 0.01f;    // engine force per 60 fps frame while `down`
  static constexpr float kKeySpeedUp = 0.1f;   // engine force per physics step (key)
  static constexpr float kKeySpeedDown = 0.12f;

  // [SECTION] References (scene)
  rw::Weak<rw::Rigidbody> HelicopterModel;
  rw::Weak<rw::AudioSource> HelicopterSound;
  std::vector<rw::Weak<HeliRotorController>> heliRotars;  // main rotor, by helicopter number
  std::vector<rw::Weak<HeliRotorController>> helisub;     // tail rotor, by helicopter number
  // Chosen at start from the two arrays by the hand-off helicopter number (the nearest entry
  // when out of range); left as the scene set them when an array is empty.
  rw::Weak<HeliRotorController> MainRotorController, SubRotorController;
  rw::Weak<rw::Object> cameraObject;  // carries the FollowTargetCamera enabled at spin-up
  rw::Weak<::ControlPanel> ControlPanel;
  rw::Weak<rw::Object> TiltMovementpanel, BtnMovementpanel, ControlsParent;
  rw::Weak<rw::Text> heightText, speedText;
  // HUD marks that slide vertically. "Height" of a mark is its UiRect's anchored y when it has
  // one (layout ignores the transform), else its transform's local y.
  rw::Weak<rw::Object> heightBar, speedBar;
  rw::Weak<rw::Image> temp;  // strip whose texture rectangle scrolls with the yaw
  rw::Weak<rw::Button> startEngine;
  rw::Weak<rw::Text> moveforward;     // caption of the forward toggle
  rw::Weak<rw::Object> bulletImpact;  // may be absent
  rw::Weak<SoundManager> soundManager;
  rw::Weak<ValuesSettingScript> valuesSettingScript;  // found at start

  // [SECTION] Tuning
  float TurnForce = 3;
  float ForwardForce = 10;
  float EffectiveHeight = 100;
  float turnTiltForcePercent = 1.5f;
  float turnForcePercent = 1.3f;
  float rotarSpeed = 500;  // rotor degrees per second per unit of engine force
  float forwardSpeed = 15;
  float turnSpeed = 2.5f;
  float maxTurnLean = 50;
  float maxTilt = 50;
  float sensitivity = 1.5f;
  bool horizontalOrientation = true;
  float HoverBrake = 25;       // m/s^2 the hover assist takes off the climb or sink
  float HoverTurnBrake = 360;  // deg/s^2 it takes off the turn

  // [SECTION] State
  rw::Vec2 hMove{0, 0};
  float tempX = 0, tempY = 0;
  float hTurn = 0;
  float movementMultiplier = 0.9f;
  float speed = 0;  // thrust of the last physics step, N
  bool up = false, down = false, forward = false, backward = false, right = false, left = false;
  bool IsOnGround = true;
  bool isJoystick = false;
  bool EnableControl = true;  // weapons may fire
  bool startupTime = false;
  bool pitchIncrease = false;
  bool forwardMovement = false;
  bool startPosition = false;
  rw::Vec3 euler{0, 0, 0};
  rw::Vec3 initAccel{0, 0, 0};

  // Setting the engine force also sets both chosen rotors to rotarSpeed x value.
  float EngineForce() const { return _engineForce; }
  void setEngineForce(float value);

  // [SECTION] Operations (HUD and other components)
  void moveUp();  // the start button
  void moveDown();
  void moveForward();
  void moveBackward();
  void moveRight();
  void moveLeft();
  void changeText();
  void increasePitch();
  void decreasePitch();
  // By name: an enemy bullet of BulletPower struck the helicopter.
  void EnemyBulletHitToPlayer(float BulletPower);
  // damage::Receiver: enemy fire. Bullet hits are this controller's even while it is disabled
  // (it shows the impact); rocket volumes reach it through its trigger report when enabled.
  bool accepts(const damage::Hit& hit) const override;
  void takeHit(const damage::Hit& hit) override;
  // The helicopter's local position plus (0, 0, Distance).
  rw::Vec3 ForRay(float Distance);
  void OnKeyPressed(const std::vector<PressedKeyCode>& obj);
  void setKeys(const std::string& keyname);  // "W", "S", "E" or "Q"
  void changeController(int val);
  void tutorialMsgs() {}
  void callTutMsgFunc() {}

  // [SECTION] Hooks
  void onCreate() override;
  void onStart() override;
  void onUpdate() override;
  void onFixedUpdate() override;
  void onLateUpdate() override;
  void onCollisionEnter(const rw::Collision& c) override;
  void onCollisionExit(const rw::Collision& c) override;
  void onTriggerEnter(rw::Collider& other) override;
  void onDestroy() override;

  static void describe(rw::TypeBuilder<HelicopterController>& t);

 private:
  void hoverAssist(float h);
  void chooseRotors();
  void readInputMode();
  // The frame's steering advance of the movement commands.
  void advanceButtonSteering();
  void advanceJoystickSteering();
  void tiltSteering(float h);
  SoundManager* sounds();
  ValuesSettingScript* levelValues();
  float bodyHeight() const;

  float _engineForce = 0;
  rw::Weak<::ControlPanel> subscribedPanel_;
  ::ControlPanel::KeyEvent::Token keyToken_ = 0;
};
