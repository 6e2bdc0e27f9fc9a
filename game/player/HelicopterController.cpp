/*
 * Flies a helicopter from toggles, key events, a joystick mode or device tilt. Input changes
 * flags, the engine force and the steering pair hMove; onFixedUpdate turns these into lift, yaw
 * and thrust on the rigid body, while onUpdate runs the engine, the drag and the HUD. IsOnGround
 * gates the steering: onUpdate clears it when the spin-up ends, and collisions set and clear it
 * too. onStart picks the rotors that setEngineForce drives, so it has to come before the first
 * force change. Enemy hits arrive through the damage system and end in takeHit, which passes the
 * amount to the level values.
 */
#include "game/player/HelicopterController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Device.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/math/MathUtil.h"
#include "engine/physics/Collider.h"
#include "engine/store/Prefs.h"
#include "engine/ui/Canvas.h"
#include "game/audio/SoundManager.h"
#include "game/frontend/Handoff.h"
#include "game/frontend/MenuWidgets.h"
#include "game/frontend/ProfileKeys.h"
#include "game/mission/ValuesSettingScript.h"
#include "game/player/ControllerHandler.h"
#include "game/player/FollowTargetCamera.h"
#include "game/player/HeliRotorController.h"

// [SECTION] Index: helpers, engine force, operations, hits, input, creation and first enabled,
// per frame, physics step, after frame, contacts, reflection.

namespace {

using rw::math::lerp;

// Both parts of hMove go through this after each added step, so the force formulas can count on
// the range [-1, 1].
float clamp1(float v) { return std::clamp(v, -1.f, 1.f); }

using menu::show;

// A HUD mark's height and its move: widgets are placed by their UiRect, so a mark with one
// moves there; a plain object moves its transform (world y).
float markHeight(const rw::Object& o) {
  if (const auto* r = o.getComponent<rw::UiRect>()) return r->anchoredPosition.y;
  return o.transform().localPosition().y;
}

void moveMark(rw::Object& o, float dy) {
  if (auto* r = o.getComponent<rw::UiRect>()) {
    r->anchoredPosition.y += dy;
    return;
  }
  rw::Vec3 p = o.transform().position();
  p.y += dy;
  o.transform().setPosition(p);
}

// A fixed step for each call, not scaled by time: a mark needs 5000 calls to climb from 0 to 250.
constexpr float kMarkStep = 0.05f;
constexpr float kMarkTop = 250;

}  // namespace

// [SECTION] Engine force

void HelicopterController::setEngineForce(float value) {
  // The rotor speed is worked out afresh from the value, not added up: with rotarSpeed 500, a
  // force of 15 gives 7500. A rotor that is not set is skipped and the force is still stored.
  _engineForce = value;
  if (HeliRotorController* r = MainRotorController.get()) r->setRotarSpeed(rotarSpeed * value);
  if (HeliRotorController* r = SubRotorController.get()) r->setRotarSpeed(rotarSpeed * value);
}

// [SECTION] Operations

void HelicopterController::moveUp() {
  if (SoundManager* sm = sounds()) sm->PlayButtonSound();
  // A toggle: a second press before take-off stops the spin-up, but the delayed call of the first
  // press still runs. Nothing in this class clears startupTime again, so once it is set a later
  // spin-up uses the fast rate from its first frame.
  up = !up;
  // The button stays hidden because onUpdate adds engine force before it tests for a force of 0.
  // It comes back once the force has run down to 0.
  if (rw::Button* b = startEngine.get()) b->object().setActive(false);
  // One game-time delayed call per press (several may be pending); frozen at time scale 0.
  after(kStartupDelay, [this] { startupTime = true; });
}

// Like the toggles below, this flips a flag that lasts until the next call, so a control that
// should act only while held has to call it on press and again on release.
void HelicopterController::moveDown() { down = !down; }
void HelicopterController::moveForward() { forward = !forward; }
void HelicopterController::moveBackward() { backward = !backward; }
void HelicopterController::moveRight() { right = !right; }
void HelicopterController::moveLeft() { left = !left; }

// Reads the flag as it stands, so it has to be called after moveForward() for the caption to match
// the new state.
void HelicopterController::changeText() {
  if (rw::Text* t = moveforward.get()) t->text = forward ? "Stop" : "Forward";
}

// Closes a share of the remaining gap equal to the frame time: from pitch 1 with a 0.02 s frame it
// goes to 1.005. It nears 1.25 ever more slowly and needs a call each frame; onUpdate makes those
// once the start-up ramp has set pitchIncrease.
void HelicopterController::increasePitch() {
  if (rw::AudioSource* s = HelicopterSound.get())
    s->pitch = lerp(s->pitch, 1.25f, time().deltaTime());
}

void HelicopterController::decreasePitch() {
  if (rw::AudioSource* s = HelicopterSound.get())
    s->pitch = lerp(s->pitch, 1.f, time().deltaTime());
}

rw::Vec3 HelicopterController::ForRay(float Distance) {
  // A point Distance ahead along the world forward axis; enemy aircraft aim at it.
  return transform().localPosition() + rw::Vec3(0, 0, Distance);
}

// [SECTION] Hits

SoundManager* HelicopterController::sounds() {
  // Searched on first need and kept as a weak handle. If the manager goes away, the handle tests
  // false and the next call searches again. The result can still be null, so callers test it.
  if (!soundManager) soundManager = world().findObjectOfType<SoundManager>();
  return soundManager.get();
}

ValuesSettingScript* HelicopterController::levelValues() {
  // The shared instance is tried first and the search of the world runs only when there is none.
  // onStart may already have filled the handle, in which case neither happens.
  if (!valuesSettingScript) valuesSettingScript = ValuesSettingScript::instance;
  if (!valuesSettingScript) valuesSettingScript = world().findObjectOfType<ValuesSettingScript>();
  return valuesSettingScript.get();
}

// Wraps the power in an enemy bullet hit and hands it to the damage system instead of calling
// takeHit() directly, so a call by name takes the common route for hits.
void HelicopterController::EnemyBulletHitToPlayer(float BulletPower) {
  damage::deliver(*this, damage::enemyBullet(BulletPower, transform().position()));
}

// Only the side is tested here. The kind of ammunition is sorted out in takeHit(), where an enemy
// hit that is neither bullet nor rocket has no effect.
bool HelicopterController::accepts(const damage::Hit& hit) const {
  return hit.from == damage::Side::Enemy;
}

void HelicopterController::takeHit(const damage::Hit& hit) {
  const rw::Vec3 at = transform().position();
  SoundManager* sm = sounds();
  ValuesSettingScript* v = levelValues();
  // An amount carried by the hit wins over the level's own power for that ammunition. Without
  // level values no damage is passed on, but the impact image and the sounds still play.
  if (hit.ammo == damage::kEnemyBullet) {
    if (bulletImpact) {
      show(bulletImpact, true);
      after(1, [this] { show(bulletImpact, false); });
    }
    if (sm) sm->PlayBulletHitSound(at);
    if (v) v->SetPlayerDamage(hit.amount.value_or(v->EnemyBulletPower));
    if (sm) sm->PlayArtillarySound(at);
  } else if (hit.ammo == damage::kEnemyRocket) {
    if (v) v->SetPlayerDamage(hit.amount.value_or(v->EnemyMissilePower));
    if (sm) sm->PlayArtillarySound(at);
  }
}

void HelicopterController::onTriggerEnter(rw::Collider& other) {
  damage::touchedBy(*this, other.object());
}

// [SECTION] Input

void HelicopterController::OnKeyPressed(const std::vector<PressedKeyCode>& obj) {
  // Each axis starts with a step back towards centre, and a key then replaces that step. With h =
  // 0.02 and no key, 0.5 goes to 0.48. Close to centre the step overshoots, so 0.01 goes to -0.01
  // and back again instead of settling at 0.
  const float h = time().fixedDeltaTime();
  // Without a key the steering drifts back to centre by one step.
  tempY = hMove.y > 0 ? -h : (hMove.y < 0 ? h : 0.f);
  tempX = hMove.x > 0 ? -h : (hMove.x < 0 ? h : 0.f);
  rw::Rigidbody* body = HelicopterModel.get();
  // Codes are handled in list order, so of two opposite keys the later one decides the step. The
  // speed keys add up instead, and they work on the ground as well.
  for (PressedKeyCode code : obj) {
    switch (code) {
      case PressedKeyCode::SpeedUpPressed:
        setEngineForce(EngineForce() + kKeySpeedUp);
        break;
      case PressedKeyCode::SpeedDownPressed:
        // The floor of 0 matters to onUpdate, which shows the start button on an exact comparison
        // with 0.
        setEngineForce(std::max(0.f, EngineForce() - kKeySpeedDown));
        break;
      case PressedKeyCode::ForwardPressed:
        if (!IsOnGround) tempY = h;
        break;
      case PressedKeyCode::BackPressed:
        if (!IsOnGround) tempY = -h;
        break;
      case PressedKeyCode::LeftPressed:
        if (!IsOnGround) tempX = -h;
        break;
      case PressedKeyCode::RightPressed:
        if (!IsOnGround) tempX = h;
        break;
      case PressedKeyCode::TurnLeftPressed:
      case PressedKeyCode::TurnRightPressed:
        // Turning by key pushes the body directly and leaves hMove alone. The torque weakens as
        // forward steering grows: with turnForcePercent 1.3 it is 1.3 per unit of mass at hMove.y
        // = 0 and 0.3 at full forward.
        if (!IsOnGround && body) {
          const float sign = code == PressedKeyCode::TurnLeftPressed ? -1.f : 1.f;
          body->addRelativeTorque(
              rw::Vec3(0, sign * (turnForcePercent - std::fabs(hMove.y)) * body->mass, 0));
        }
        break;
    }
  }
  hMove.x = clamp1(hMove.x + tempX);
  hMove.y = clamp1(hMove.y + tempY);
}

void HelicopterController::setKeys(const std::string& keyname) {
  const float h = time().fixedDeltaTime();
  if (!IsOnGround) {
    // Each name replaces the step of one axis only, and both steps are then added, so the other
    // axis moves on by its last step. An unlisted name changes neither. With h = 0.02, "W" adds
    // 0.04 a call, or 25 calls from 0 to 1.
    if (keyname == "W")
      tempY = 2 * h;
    else if (keyname == "S")
      tempY = -2 * h;
    else if (keyname == "E")
      tempX = 2 * h;
    else if (keyname == "Q")
      tempX = -2 * h;
  }
  // On the ground the last increments still apply.
  hMove.x = clamp1(hMove.x + tempX);
  hMove.y = clamp1(hMove.y + tempY);
}

void HelicopterController::changeController(int val) {
  if (val != 0) {
    // controllerType is shared by all users of ControllerHandler. This method does not write the
    // stored preference, so the next onStart goes by whatever is saved there.
    ControllerHandler::controllerType = 2;
    isJoystick = true;
    show(TiltMovementpanel, true);
  } else {
    ControllerHandler::controllerType = 1;
    isJoystick = false;
    show(TiltMovementpanel, false);
  }
  if (rw::Object* p = ControlsParent.get()) {
    if (rw::Object* c = p->child(0)) c->setActive(true);
    if (rw::Object* c = p->child(1)) c->setActive(false);
  }
}

void HelicopterController::readInputMode() {
  // A missing preference counts as 1, the button mode. Any other number than 1 selects the
  // joystick mode.
  ControllerHandler::controllerType = rw::prefs().getInt(keys::Controller, 1);
  isJoystick = ControllerHandler::controllerType != 1;
  show(TiltMovementpanel, !isJoystick);
  show(BtnMovementpanel, isJoystick);
}

// Increments use the physics step although they run once a frame.
void HelicopterController::advanceButtonSteering() {
  // With forwardSpeed 15 and a physics step of 0.02 this is 0.3 a frame, so hMove.y goes from 0 to
  // 1 in four frames. Backward flight uses the same positive step; its direction comes from
  // movementMultiplier.
  tempY = forwardSpeed * time().fixedDeltaTime();
  hMove.x = clamp1(hMove.x + tempX);
  hMove.y = clamp1(hMove.y + tempY);
}

void HelicopterController::advanceJoystickSteering() {
  if (IsOnGround) return;
  const float h = time().fixedDeltaTime();
  // With the default forwardSpeed and a 0.02 s physics step, forward adds 0.3 to y. When right and
  // left are both set, right wins here and below.
  if (forward) {
    tempY = forwardSpeed * h;
    if (right)
      tempX = 2.5f * h;
    else if (left)
      tempX = -2.5f * h;
    hMove.x = clamp1(hMove.x + tempX);
    hMove.y = clamp1(hMove.y + tempY);
  }
  if (right) {
    tempX = 2.5f * h;
    hMove.x = clamp1(hMove.x + tempX);
  } else if (left) {
    tempX = -2.5f * h;
    hMove.x = clamp1(hMove.x + tempX);
  }
}

void HelicopterController::tiltSteering(float h) {
  // Tilt is measured from the reading that onUpdate stored at take-off, so the way the device was
  // held then counts as level.
  const rw::Vec3 d = world().system<rw::Input>().acceleration() - initAccel;
  // Yaw adds up with every physics step, while lean and pitch only approach a target. With d.x =
  // 0.2 and the default tuning, yaw grows by 0.5 a step and the lean heads for -10, to the
  // opposite side.
  euler.y += d.x * turnSpeed;
  euler.z = lerp(euler.z, -d.x * maxTurnLean, h);
  euler.x = lerp(euler.x, d.y * 1.1f * maxTilt, h);
  rw::Transform& tr = transform();
  // The share is clamped to 1, so the default sensitivity of 1.5 takes over the new rotation at
  // once and the smoothing comes from the lerps above. Only values below 1 add a further lag.
  tr.setRotation(
      rw::math::nlerp(tr.rotation(), rw::math::fromEuler(euler), rw::math::clamp01(sensitivity)));
}

// [SECTION] Creation and first enabled

void HelicopterController::onCreate() {
  // A controller created later leaves the first in place. Because the handle is weak, one created
  // after the first is gone can take over.
  if (!instance) instance = this;
  rw::Device::setOrientation(horizontalOrientation ? rw::ScreenOrientation::LandscapeLeft
                                                   : rw::ScreenOrientation::Portrait);
}

void HelicopterController::chooseRotors() {
  const int heli = Handoff::currentSelectedheli;
  auto pick = [heli](const std::vector<rw::Weak<HeliRotorController>>& list,
                     rw::Weak<HeliRotorController>& out, const char* what) {
    if (list.empty()) return;  // the scene set the rotor directly, or has none
    int i = heli;
    // The hand-off number is brought to the nearest valid index: in a list of three, 5 becomes 2
    // and -1 becomes 0. The empty list has to be ruled out first, since it has no valid index to
    // clamp to.
    if (i < 0 || i >= static_cast<int>(list.size())) {
      i = std::clamp(i, 0, static_cast<int>(list.size()) - 1);
      rw::log::warn("HelicopterController: no {} rotor for helicopter {}, using {}", what, heli, i);
    }
    out = list[i];
  };
  pick(heliRotars, MainRotorController, "main");
  pick(helisub, SubRotorController, "tail");
}

void HelicopterController::onStart() {
  IsOnGround = true;
  // The leading :: names the class, which the member of the same name hides. The test of
  // subscribedPanel_ keeps a second subscription from being made while the first panel lives.
  if (::ControlPanel* panel = ControlPanel.get(); panel && !subscribedPanel_) {
    // The panel keeps this callback, so it holds a weak handle: an event that comes after the
    // controller is gone does nothing.
    rw::Weak<HelicopterController> self = this;
    keyToken_ = panel->KeyPressed.subscribe([self](const std::vector<PressedKeyCode>& codes) {
      if (HelicopterController* c = self.get()) c->OnKeyPressed(codes);
    });
    // Remembered apart from the public ControlPanel field, so that onDestroy unsubscribes from the
    // panel that issued the token even if the field has been pointed elsewhere.
    subscribedPanel_ = panel;
  }
  chooseRotors();
  readInputMode();
  if (auto* v = world().findObjectOfType<ValuesSettingScript>()) valuesSettingScript = v;
}

void HelicopterController::onDestroy() {
  if (::ControlPanel* panel = subscribedPanel_.get()) panel->KeyPressed.unsubscribe(keyToken_);
  subscribedPanel_ = nullptr;
}

// [SECTION] Per frame

float HelicopterController::bodyHeight() const {
  // The body may sit on another object than this component. The lift and brake limits go by the
  // body's height, while the height readout uses this object's own.
  const rw::Rigidbody* body = HelicopterModel.get();
  return body ? body->transform().localPosition().y : transform().localPosition().y;
}

// The engine step comes before the movement commands because it clears IsOnGround at take-off,
// which lets steering begin in the same frame. Early returns below end the whole method, not just
// their own step.
void HelicopterController::onUpdate() {
  const float dt = time().deltaTime();
  const rw::Vec3 accel = world().system<rw::Input>().acceleration();
  // The readout shows this height times 50, cut to a whole number: 2.5 reads as "125 Ft".
  const float height = transform().localPosition().y;
  rw::Rigidbody* body = HelicopterModel.get();

  // 1. Scrolling strip, while the device is tilted sideways.
  if (rw::Image* strip = temp.get(); strip && (accel.x > 0.09f || accel.x < -0.09f))
    strip->uvRect.x += transform().localEulerAngles().y / 1000.f;

  // 2-3. Height readout and mark; at or below 1 both keep their last state.
  if (height > 1)
    if (rw::Text* t = heightText.get())
      t->text = std::to_string(rw::math::saturatingCast<int>(height * 50)) + " Ft";
  if (rw::Object* bar = heightBar.get(); bar && markHeight(*bar) < kMarkTop && height > 1)
    moveMark(*bar, kMarkStep);

  // 4. Engine.
  if (up && EngineForce() <= kAirborneForce) {
    // The factor dt * 60 makes the rates independent of the frame rate. From 0, the slow rate
    // gives 0.6 a second, about 3 after the 5 s delay; the fast one then gives 12 a second, so the
    // force passes 15 roughly 6 s after the press.
    setEngineForce(EngineForce() + (startupTime ? kSpinUpFast : kSpinUpSlow) * dt * 60);
    if (rw::Object* cam = cameraObject.get())
      if (auto* follow = cam->getComponent<FollowTargetCamera>()) follow->setEnabled(true);
  } else if (up) {
    // Reached on the first frame that starts with the force above 15. The force stays where it is
    // from then on until keys or `down` change it.
    up = false;
    setEngineForce(EngineForce());
    // This reading becomes the neutral position for tiltSteering().
    initAccel = accel;
    IsOnGround = false;
  } else if (down) {
    if (body) body->drag = lerp(body->drag, 2, dt * 3);
    // Runs only while `up` is off. At 0.6 a second a force of 15 takes 25 s to reach 0.
    setEngineForce(std::max(0.f, EngineForce() - kSpinDown * dt * 60));
  }

  // 5. The start button stands for a stopped engine.
  if (rw::Button* b = startEngine.get()) b->object().setActive(EngineForce() == 0);

  // 6. Movement commands.
  if (isJoystick) {
    // The return keeps the drag, speed mark and sound pitch steps below for the button mode.
    advanceJoystickSteering();
    return;
  }
  rw::Object* bar = speedBar.get();
  if (forward) {
    if (body) {
      // Braking may have raised the drag towards 50, so it has to come down again or the thrust
      // would hardly move the body. A kinematic body would not answer to forces at all.
      body->drag = lerp(body->drag, 2, dt * 3);
      body->isKinematic = false;
    }
    movementMultiplier = 0.9f;
    forwardMovement = true;
    // The drive is already switched on at this point, but on the ground the steering does not
    // advance, and the backward command below is not reached.
    if (IsOnGround) return;
    if (bar && markHeight(*bar) < kMarkTop) moveMark(*bar, kMarkStep);
    advanceButtonSteering();
    if (pitchIncrease) increasePitch();
  } else {
    if (bar && markHeight(*bar) > 1) moveMark(*bar, -kMarkStep);
    // High up, or nose down, the drive stops and the drag brakes the helicopter.
    float factor = 0;
    // The nose test reads the x part of the rotation quaternion, not an angle. For a pure pitch
    // that is the sine of half the angle, so 0.02 stands for about 2.3 degrees.
    if (body && bodyHeight() > kLiftCeiling)
      factor = 2;
    else if (body && body->transform().rotation().x > 0.02f)
      factor = 2.5f;
    // The drag closes on 50 quickly: with dt = 0.02 and factor 2 it goes from 2 to 3.92 in one
    // frame. Below the ceiling and without the nose down, only the slower fade of hMove.y that
    // follows applies.
    if (factor > 0) {
      hMove.y = lerp(hMove.y, 0, dt * 1.3f);
      body->drag = lerp(body->drag, 50, dt * factor);
      forwardMovement = false;
      movementMultiplier = 0;
    }
    hMove.y = lerp(hMove.y, 0, dt * 1.5f);
    if (pitchIncrease) decreasePitch();
  }
  // Comes after the forward part so that it can switch the drive back on when the brake above has
  // just switched it off. With both commands set, the backward multiplier is the one that stays.
  if (backward) {
    if (body) body->isKinematic = false;
    if (IsOnGround) return;
    if (bar && markHeight(*bar) > -kMarkTop) moveMark(*bar, -kMarkStep);
    if (body) body->drag = lerp(body->drag, 2, dt * 3);
    // hMove.y stays positive in backward flight, because onFixedUpdate cuts a negative value to 0.
    // The sign here is what turns the thrust round.
    movementMultiplier = -0.9f;
    forwardMovement = true;
    advanceButtonSteering();
    if (pitchIncrease) increasePitch();
  } else {
    if (bar && markHeight(*bar) < -1) moveMark(*bar, kMarkStep);
    // Clears the forward step, which a later setKeys() call for the other axis would otherwise add
    // once more.
    tempY = 0;
    if (pitchIncrease) decreasePitch();
  }
}

// [SECTION] Physics step

void HelicopterController::onFixedUpdate() {
  const float h = time().fixedDeltaTime();
  if (rw::Rigidbody* body = HelicopterModel.get()) {
    const float mass = body->mass;
    const float bh = bodyHeight();
    if (bh < kLiftCeiling) {
      if (rw::Object* bar = heightBar.get(); bar && markHeight(*bar) < kMarkTop &&
                                             transform().localPosition().y < 21.5f && !IsOnGround)
        moveMark(*bar, kMarkStep);
      // At body height 20 with EffectiveHeight 100 and force 16, k is 0.2 and the lift 12.8 per
      // unit of mass. At the ceiling of 25 it would still be 12, so lift ends there with a step,
      // not gradually.
      const float k = rw::math::clamp01(bh / EffectiveHeight);
      const float lift = lerp(0, EngineForce(), 1 - k);
      body->addRelativeForce(rw::Vec3(0, lift * mass, 0));
    }
    if (forwardMovement) {
      // Forward speed takes the edge off turning. With hMove.x = 0.5 the result is 0.5 at hMove.y
      // = 0, but 0.5 * (1.5 - 1) = 0.25 at full forward.
      const float x = lerp(hMove.x, hMove.x * (turnTiltForcePercent - std::fabs(hMove.y)),
                           std::max(0.f, hMove.y));
      // The factor 0.45 is applied to the running value at each step, so hTurn settles far below
      // its target. With x = 0.5 and h = 0.02 the target is 1.5, the first step gives 0.04 and it
      // levels off near 0.07.
      hTurn = lerp(hTurn, TurnForce * x, h * TurnForce) * 0.45f;
      body->addRelativeTorque(rw::Vec3(0, hTurn * mass, 0));
      // The cut at 0 comes before the multiplier, so only the multiplier can make the thrust
      // negative. Full forward with mass 100 gives 10 * 100 * 0.9 = 900, and backward gives -900.
      speed = std::max(0.f, hMove.y * ForwardForce * mass) * movementMultiplier;
      body->addRelativeForce(rw::Vec3(0, 0, speed));
    }
  }
  if (startPosition) tiltSteering(h);
  hoverAssist(h);
}

// Let go of every control in the air and the helicopter holds its height and heading instead of
// drifting (a setting, off by default).
void HelicopterController::hoverAssist(float h) {
  rw::Rigidbody* body = HelicopterModel.get();
  if (!body || IsOnGround || rw::prefs().getInt(keys::hoverAssist, 0) != 1) return;
  // The margin of 0.05 is needed because key steering swings around 0 by up to a step instead of
  // resting on it.
  if (up || down || forward || backward || left || right || std::fabs(hMove.x) > 0.05f ||
      std::fabs(hMove.y) > 0.05f)
    return;
  // Only the vertical part is changed, so sideways and forward drift go on. At HoverBrake 25 and h
  // = 0.02 each step takes off 0.5, and a sink of 2 m/s ends after four steps.
  rw::Vec3 v = body->velocity();
  v.y = rw::math::moveTowards(v.y, 0.f, HoverBrake * h);
  body->setVelocity(v);
  rw::Vec3 w = body->angularVelocity();
  w.y = rw::math::moveTowards(w.y, 0.f, HoverTurnBrake * h);
  body->setAngularVelocity(w);
}

// [SECTION] After frame

void HelicopterController::onLateUpdate() {
  const float frames60 = time().deltaTime() * 60;  // the pitch ramp is tuned per 60 fps frame
  // Start-up ramp of the engine sound, 0.3 a second. A pitch of 0 stays silent until `up` is set.
  // While `up` lasts the pitch climbs even past 1; only afterwards does a pitch of 1 or more set
  // pitchIncrease, which ends the ramp and hands over to increasePitch() and decreasePitch().
  if (rw::AudioSource* s = HelicopterSound.get(); s && !pitchIncrease) {
    if ((s->pitch < 1 && s->pitch != 0) || up)
      s->pitch += 0.005f * frames60;
    else if (s->pitch >= 1)
      pitchIncrease = true;
  }
  if (rw::Text* t = speedText.get()) {
    // Backward thrust is negative and is shown without its sign: -900 reads as "900 KN". Values
    // between -1 and 1 are cut to 0.
    const int shown = rw::math::saturatingCast<int>(speed > 0.5f ? speed : -speed);
    t->text = std::to_string(shown) + " KN";
  }
}

// [SECTION] Contacts: anything touched counts as ground.

void HelicopterController::onCollisionEnter(const rw::Collision&) { IsOnGround = true; }
void HelicopterController::onCollisionExit(const rw::Collision&) { IsOnGround = false; }

// [SECTION] Reflection

void HelicopterController::describe(rw::TypeBuilder<HelicopterController>& t) {
  using C = HelicopterController;
  // The quoted names are separate from the C++ ones, as EngineForce and _engineForce show, so a
  // member can be renamed while its string stays. The panel subscription and its token are not
  // listed.
  t.field("HelicopterModel", &C::HelicopterModel)
      .field("HelicopterSound", &C::HelicopterSound)
      .field("heliRotars", &C::heliRotars)
      .field("helisub", &C::helisub)
      .field("MainRotorController", &C::MainRotorController)
      .field("SubRotorController", &C::SubRotorController)
      .field("cameraObject", &C::cameraObject)
      .field("ControlPanel", &C::ControlPanel)
      .field("TiltMovementpanel", &C::TiltMovementpanel)
      .field("BtnMovementpanel", &C::BtnMovementpanel)
      .field("ControlsParent", &C::ControlsParent)
      .field("heightText", &C::heightText)
      .field("speedText", &C::speedText)
      .field("heightBar", &C::heightBar)
      .field("speedBar", &C::speedBar)
      .field("temp", &C::temp)
      .field("startEngine", &C::startEngine)
      .field("moveforward", &C::moveforward)
      .field("bulletImpact", &C::bulletImpact)
      .field("soundManager", &C::soundManager)
      .field("valuesSettingScript", &C::valuesSettingScript)
      .field("TurnForce", &C::TurnForce)
      .field("ForwardForce", &C::ForwardForce)
      .field("EffectiveHeight", &C::EffectiveHeight)
      .field("turnTiltForcePercent", &C::turnTiltForcePercent)
      .field("turnForcePercent", &C::turnForcePercent)
      .field("rotarSpeed", &C::rotarSpeed)
      .field("forwardSpeed", &C::forwardSpeed)
      .field("turnSpeed", &C::turnSpeed)
      .field("maxTurnLean", &C::maxTurnLean)
      .field("maxTilt", &C::maxTilt)
      .field("sensitivity", &C::sensitivity)
      .field("horizontalOrientation", &C::horizontalOrientation)
      .field("HoverBrake", &C::HoverBrake)
      .field("HoverTurnBrake", &C::HoverTurnBrake)
      // Written through reflection it skips the rotor refresh of setEngineForce().
      .field("EngineForce", &C::_engineForce)
      .field("hMove", &C::hMove)
      .field("tempX", &C::tempX)
      .field("tempY", &C::tempY)
      .field("hTurn", &C::hTurn)
      .field("movementMultiplier", &C::movementMultiplier)
      .field("speed", &C::speed)
      .field("up", &C::up)
      .field("down", &C::down)
      .field("forward", &C::forward)
      .field("backward", &C::backward)
      .field("right", &C::right)
      .field("left", &C::left)
      .field("IsOnGround", &C::IsOnGround)
      .field("isJoystick", &C::isJoystick)
      .field("EnableControl", &C::EnableControl)
      .field("startupTime", &C::startupTime)
      .field("pitchIncrease", &C::pitchIncrease)
      .field("forwardMovement", &C::forwardMovement)
      .field("startPosition", &C::startPosition)
      .field("euler", &C::euler)
      .field("initAccel", &C::initAccel)
      .method("moveUp", &C::moveUp)
      .method("moveDown", &C::moveDown)
      .method("moveForward", &C::moveForward)
      .method("moveBackward", &C::moveBackward)
      .method("moveRight", &C::moveRight)
      .method("moveLeft", &C::moveLeft)
      .method("changeText", &C::changeText)
      .method("increasePitch", &C::increasePitch)
      .method("decreasePitch", &C::decreasePitch)
      .method("EnemyBulletHitToPlayer", &C::EnemyBulletHitToPlayer)
      .method("setKeys", &C::setKeys)
      .method("changeController", &C::changeController)
      .method("tutorialMsgs", &C::tutorialMsgs)
      .method("callTutMsgFunc", &C::callTutMsgFunc);
}
