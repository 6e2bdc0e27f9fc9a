#include "game/player/HeliDrive.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/input/Input.h"
#include "engine/math/MathUtil.h"
#include "engine/physics/Rigidbody.h"
#include "engine/store/Prefs.h"
#include "engine/ui/Widgets.h"
#include "game/camera/CameraSmoothFollow.h"
#include "game/frontend/ProfileKeys.h"
#include "game/mission/MissionState.h"
#include "game/player/CustomJoyStick.h"
#include "game/player/HeliController.h"

using rw::Vec3;
namespace m = rw::math;

void HeliDrive::onStart() {
  controller_ = getComponent<HeliController>();
  if (HeliController* hc = controller_.get()) gameManager_ = hc->gameManager;
  if (!missionState(gameManager_)) gameManager_ = findMission(world());
  if (HeliController* hc = controller_.get())
    if (rw::Object* b = BoostButton.get()) b->setActive(hc->HaveNitroBtn && b->activeSelf());
}

void HeliDrive::Boost() {
  HeliController* hc = controller_.get();
  if (!hc || !hc->HaveNitroBtn || boostLeft > 0 || refillLeft > 0 || !hc->inGamePlay()) return;
  boostLeft = hc->NitroBoostTime;
  hc->IsNitro = true;
}

void HeliDrive::onUpdate() {
  HeliController* hc = controller_.get();
  const std::optional<GameState> mission = missionState(gameManager_);
  if (!hc || !mission) return;
  const float dt = world().time().deltaTime();

  followMission(*hc, *mission);

  if (boostLeft > 0) {
    boostLeft -= dt;
    if (boostLeft <= 0) {
      boostLeft = 0;
      hc->IsNitro = false;
      refillLeft = hc->NitroRefillTime;
    }
  } else if (refillLeft > 0) {
    refillLeft = std::max(0.f, refillLeft - dt);
  }
  if (rw::Image* g = BoostGauge.get()) {
    if (boostLeft > 0)
      g->setFillAmount(hc->NitroBoostTime > 0 ? boostLeft / hc->NitroBoostTime : 0);
    else
      g->setFillAmount(hc->NitroRefillTime > 0 ? 1 - refillLeft / hc->NitroRefillTime : 1);
  }

  if (rw::Text* t = AltitudeText.get()) t->text = "ALT " + std::to_string(hc->AltitudeOfFighter);
  if (rw::Text* t = SpeedText.get()) t->text = "SPD " + std::to_string(hc->SpeedOfFighter);

  turnInput = 0;
  climb_ = 0;
  if (!hc->EnableControls || !hc->inGamePlay()) return;
  CameraSmoothFollow* cam = hc->cameraFollow.get();
  const rw::Input& in = rw::input();
  if (hc->ControlIndex == 2) {
    if (const CustomJoyStick* j = hc->joystick.get()) turnInput = j->Horizontal;
  } else {
    const float base = cam ? cam->LeftRight : hc->LeftRight;
    turnInput = (in.acceleration().x - base) / std::max(0.05f, TiltForFullTurn);
  }
  turnInput += (hc->isRight ? 1.f : 0.f) - (hc->isLeft ? 1.f : 0.f);
  turnInput = std::clamp(turnInput, -1.f, 1.f);
  if (!hc->takeOff()) return;

  const float sens = rw::prefs().getFloat(keys::lrsens, keys::kDefaultLrsens);
  if (cam && turnInput != 0) {
    rw::Transform& ct = cam->transform();
    ct.rotateAround(transform().position(), Vec3(0, 1, 0), turnInput * TurnRate * sens * dt);
  }
  if (cam) cam->tiltAngle = -turnInput * 8;

  // The aim is the pitch: aiming up raises the held height, down lowers it.
  float aim = -hc->CameraUD;
  if (rw::prefs().getInt(keys::invertAim, 0) == 1) aim = -aim;
  aim = std::fabs(aim) < AimDeadZone ? 0.f : std::clamp(aim, -1.f, 1.f);
  // Aim sensitivity scales the climb rate about the panel's middle setting.
  aim *= std::clamp(rw::prefs().getFloat(keys::udsens, keys::kDefaultUdsens) / keys::kDefaultUdsens,
                    0.25f, 2.f);
  climb_ = aim;
}

void HeliDrive::followMission(HeliController& hc, GameState mission) {
  // Controls follow the mission: on when play starts, off when it ends.
  const int state = static_cast<int>(mission);
  if (state == lastState_) return;
  if (mission == GameState::GamePlay && lastState_ == static_cast<int>(GameState::GameStarting))
    hc.EnableControls = true;
  if (mission == GameState::GameFail || mission == GameState::GameComplete)
    hc.EnableControls = false;
  lastState_ = state;
}

void HeliDrive::onFixedUpdate() {
  HeliController* hc = controller_.get();
  // Also here: the first physics steps after the start take the controls at any frame rate,
  // not only once the frame's update runs.
  if (hc)
    if (const std::optional<GameState> mission = missionState(gameManager_))
      followMission(*hc, *mission);
  rw::Rigidbody* rb = hc ? hc->body.get() : nullptr;
  if (!rb || !hc->EnableControls || !hc->takeOff()) return;
  const float h = world().time().fixedDeltaTime();
  if (climb_ != 0) {
    // In the step that holds the helicopter to it: moved once a frame, the cap ran a frame's
    // climb ahead, and a descent easing off near the floor left it under the held height at
    // 30 fps (braking the helicopter there for good) but not at 60.
    const float y = transform().position().y;
    // Start from where the helicopter is, so a climb after a descent answers at once.
    float cap = climb_ > 0 ? std::max(hc->MaxHeight, y - 0.5f) : std::min(hc->MaxHeight, y + 0.5f);
    cap += climb_ * ClimbSpeed * h;
    hc->MaxHeight = std::max(std::min(cap, hc->HeliMaxHeight), hc->heliMinHeight);
  }
  // The body is never held lower than kHoldOverFloor above the floor. The controller brakes
  // whatever flies above the cap, so a cap under that height (after a dive to the floor, or
  // before the first climb) halved the speed for as long as the aim was not raised again.
  const float lowest = hc->heliMinHeight + kHoldOverFloor;
  hc->MaxHeight = std::max(hc->MaxHeight, std::min(lowest + kHoldUnderCap, hc->HeliMaxHeight));
  Vec3 v = rb->velocity();

  Vec3 fwd = transform().forward();
  fwd.y = 0;
  fwd = m::normalizeSafe(fwd);
  const float wanted = hc->MaxSpeed * CruiseFraction * hc->input[2] * hc->SpeedMultiplier;
  const Vec3 flat = m::moveTowards(Vec3(v.x, 0, v.z), fwd * wanted, Acceleration * h);

  const float y = transform().position().y;
  const float hold = std::max(hc->MaxHeight - kHoldUnderCap, lowest);
  const float vyWanted = std::clamp((hold - y) * HoldGain, -ClimbSpeed, ClimbSpeed);
  const float vy = m::moveTowards(v.y, vyWanted, VerticalAcceleration * h);
  rb->setVelocity(Vec3(flat.x, vy, flat.z));
  hc->accelerationSpeed = hc->MaxSpeed > 0 ? 0.3f * glm::length(flat) / hc->MaxSpeed : 0;
}

void HeliDrive::describe(rw::TypeBuilder<HeliDrive>& t) {
  using D = HeliDrive;
  t.field("TurnRate", &D::TurnRate)
      .field("TiltForFullTurn", &D::TiltForFullTurn)
      .field("ClimbSpeed", &D::ClimbSpeed)
      .field("AimDeadZone", &D::AimDeadZone)
      .field("CruiseFraction", &D::CruiseFraction)
      .field("Acceleration", &D::Acceleration)
      .field("HoldGain", &D::HoldGain)
      .field("VerticalAcceleration", &D::VerticalAcceleration)
      .field("BoostButton", &D::BoostButton)
      .field("BoostGauge", &D::BoostGauge)
      .field("AltitudeText", &D::AltitudeText)
      .field("SpeedText", &D::SpeedText)
      .field("boostLeft", &D::boostLeft)
      .field("refillLeft", &D::refillLeft)
      .field("turnInput", &D::turnInput)
      .method("Boost", &D::Boost);
}
