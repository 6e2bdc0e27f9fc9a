#pragma once
// What moves the mission helicopter besides HeliController's hover and limits: forward speed from
// its throttle channels, climbing and diving from the vertical aim (the cap `MaxHeight` follows
// the aim and the body is held at it), turning the follow camera's heading (the helicopter faces
// the camera) from the stick, the tilt or the turn buttons, and the boost button's clock. It
// enables the controls when the mission starts and lets go when it ends, so the helicopter
// lands back.
//
// On the helicopter object, after HeliController (its physics step runs after the controller's).
#include "engine/core/World.h"
#include "game/mission/MissionState.h"

namespace rw {
class Text;
class Image;
}  // namespace rw
class HeliController;
class GameManager;

class HeliDrive : public rw::Component {
  RW_COMPONENT(HeliDrive)
 public:
  float TurnRate = 60;           // degrees per second of heading at full stick or tilt
  float TiltForFullTurn = 0.5f;  // accelerometer x (g) from the baseline for a full turn
  float ClimbSpeed = 10;         // m/s at full aim
  float AimDeadZone = 0.06f;
  float CruiseFraction = 0.5f;  // of MaxSpeed at full throttle without boost
  float Acceleration = 10;      // m/s^2 toward the wanted horizontal velocity
  float HoldGain = 1.5f;        // 1/s toward the held height
  float VerticalAcceleration = 14;
  // The body is held this far under the cap, and at least this high over the level's floor
  // (HeliController lifts it when lower).
  static constexpr float kHoldUnderCap = 0.5f, kHoldOverFloor = 4;

  rw::Weak<rw::Object> BoostButton;
  rw::Weak<rw::Image> BoostGauge;  // radial fill: boost left, then the refill
  rw::Weak<rw::Text> AltitudeText, SpeedText;

  // Boost clock: seconds of boost left, then seconds of refill left.
  float boostLeft = 0, refillLeft = 0;
  float turnInput = 0;  // -1..1, this frame

  void Boost();

  void onStart() override;
  void onUpdate() override;
  void onFixedUpdate() override;

  static void describe(rw::TypeBuilder<HeliDrive>& t);

 private:
  void followMission(HeliController& hc, GameState mission);

  rw::Weak<HeliController> controller_;
  rw::Weak<GameManager> gameManager_;
  int lastState_ = -1;
  float climb_ = 0;  // this frame's aim, as a share of ClimbSpeed: the physics step climbs by it
};
