/*
 * Flies the player's helicopter under two schemes: buttons with device tilt (ControlIndex 1) and
 * the on-screen stick (2). Each frame onUpdate derives the forward or backward value ud, moves the
 * follow camera, turns the craft to face it and applies barrel rolls. onLateUpdate turns tilt or
 * stick into FinalCamVal, which the next onUpdate uses for camera height. The physics step keeps
 * an engine force whose level decides whether lift, drift and the speed limit apply. Enemy hits
 * end in takeHit, which passes the damage to ValuesSettingScript.
 */
#include "game/player/HeliController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/math/MathUtil.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/store/Prefs.h"
#include "engine/ui/Widgets.h"
#include "game/audio/SoundManager.h"
#include "game/camera/CameraSmoothFollow.h"
#include "game/frontend/Handoff.h"
#include "game/frontend/MenuWidgets.h"
#include "game/frontend/ProfileKeys.h"
#include "game/mission/GameManager.h"
#include "game/mission/ValuesSettingScript.h"
#include "game/player/CustomJoyStick.h"

using rw::Vec2;
using rw::Vec3;
namespace m = rw::math;

namespace {
using menu::show;
}  // namespace

// [SECTION] Creation and start

void HeliController::onCreate() {
  LeftRightSens = rw::prefs().getFloat(keys::lrsens, keys::kDefaultLrsens);
  upDownSens = 4;
  if (rw::Object* c = world().findWithTag("MainCamera"))
    cameraFollow = c->getComponent<CameraSmoothFollow>();
  valuesSettingScript = world().findObjectOfType<ValuesSettingScript>();
  soundManager = world().findObjectOfType<SoundManager>();
  // The game manager is reached through the settings object. If either is absent, inGamePlay stays
  // false and camera steering is off.
  if (ValuesSettingScript* v = valuesSettingScript.get())
    gameManager = v->getComponent<GameManager>();
  // The tilt at creation is the neutral one; onLateUpdate measures from UpDown until calibration
  // replaces it.
  const Vec3 a = rw::input().acceleration();
  UpDown = a.y;
  LeftRight = a.x;
  SpeedMultiplier = 0.4f;
  // A reference already wired by the scene wins; the search by name only fills a gap.
  if (!SpeedParticles) SpeedParticles = object().findChild("Particles");
  show(SpeedParticles, false);
  if (!heliPivot && !object().children().empty())
    heliPivot = object().child(0)->findChild("HeliPivot");
  body = getComponent<rw::Rigidbody>();
}

void HeliController::onStart() {
  GameManager* gm = gameManager.get();
  if (gm) joystick = gm->getComponent<CustomJoyStick>();
  ControlIndex = Handoff::ControlIndex;

  // Levels count from 1, and a selection of zero or less falls back to level 1. Level 3 therefore
  // uses PlayerPosition[2] and height row 2.
  const int level = std::max(1, Handoff::SelectedLevel);
  if (gm && level - 1 < static_cast<int>(gm->PlayerPosition.size()))
    if (rw::Object* start = gm->PlayerPosition[level - 1].get()) {
      // Every level starts the helicopter on its own pad.
      transform().setPositionAndRotation(start->transform().position(),
                                         start->transform().rotation());
      // The ceiling starts at the pad's own height; onUpdate then forces it into the level's
      // limits.
      MaxHeight = start->transform().position().y;
    }
  if (ValuesSettingScript* v = valuesSettingScript.get()) {
    const PlayerMinMaxHeight& row = v->heightRow(level - 1);
    heliMinHeight = static_cast<float>(row.MinHeliHeight);
    HeliMaxHeight = static_cast<float>(row.maxHeliHeight);
  }
  if (!NitroAfterBurner) IsHaveAfterBurner = false;
  show(NitroAfterBurner, false);
  // steerCamera offsets its targets from this fixed base, since the live distance changes every
  // frame.
  TempDistanceCamera = MainCameraDistance;
  // Starting from the camera's present height keeps the first eased frame from jumping.
  AfterLerpHeight = cameraHeight();

  const float w = static_cast<float>(rw::input().screenWidth());
  const float h = static_cast<float>(rw::input().screenHeight());
  // The swipe area, as x, y, width and height. A 1000 x 500 screen gives x 350 to 850 and y 250 to
  // 450.
  bounds = rw::Vec4(0.35f * w, 0.5f * h, 0.5f * w, 0.4f * h);

  // The helicopter being flown, not the scene's default (a menu hand-off picks it).
  const int heli = Handoff::currentSelectedheli;
  if (heli == 1 || heli == 2 || heli == 6 || heli == 7) {
    if (rw::Slider* s = HeightChangeSlider.get()) s->object().setActive(true);
    JoyStickVerticalVal = 0.5f;
    rw::Object* model = nullptr;
    if (gm && heli < static_cast<int>(gm->Helis.size())) model = gm->Helis[heli].get();
    if (model && model->parent()) {
      // Rolls turn the model about a point 4 units above its own origin.
      rw::Object* pivot = world().createObject("NewHeliChild", model->parent());
      pivot->transform().setLocalPosition(model->transform().localPosition() + Vec3(0, 4, 0));
      pivot->transform().setLocalRotation(model->transform().localRotation());
      model->setParent(pivot, true);
    }
  }
  // Must follow the block above, which may just have shown the slider; the button scheme hides it
  // for every helicopter.
  if (ControlIndex == 1)
    if (rw::Slider* s = HeightChangeSlider.get()) s->object().setActive(false);
}

void HeliController::followControlScheme() {
  // The mission switches schemes with its buttons after this controller started; a copy taken
  // only at start would leave the joystick scheme without steering.
  const int scheme = Handoff::ControlIndex;
  // Values other than 1 and 2 are ignored, and an unchanged scheme returns at once, so this can
  // run every frame.
  if ((scheme != 1 && scheme != 2) || scheme == ControlIndex) return;
  ControlIndex = scheme;
  if (CameraSmoothFollow* c = cameraFollow.get()) {
    c->controlIndex = scheme;
    if (scheme == 1) c->calibration();
  }
  const int heli = Handoff::currentSelectedheli;
  const bool slider = scheme == 2 && (heli == 1 || heli == 2 || heli == 6 || heli == 7);
  if (rw::Slider* s = HeightChangeSlider.get()) s->object().setActive(slider);
}

bool HeliController::inGamePlay() const {
  const GameManager* gm = gameManager.get();
  return gm && gm->CurrentGameState == GameManager::GameState::GamePlay;
}

// Returns a reference so that callers write straight into the camera. Without a camera the writes
// land in scratch_, which cameraDistance shares, so the two values are not kept apart then.
float& HeliController::cameraHeight() {
  if (CameraSmoothFollow* c = cameraFollow.get()) return c->height;
  return scratch_;
}

float& HeliController::cameraDistance() {
  if (CameraSmoothFollow* c = cameraFollow.get()) return c->distance;
  return scratch_;
}

// [SECTION] Per frame

void HeliController::steerCamera(float dt) {
  float& dist = cameraDistance();
  const float base = TempDistanceCamera;
  auto toward = [&](float target, float factor) {
    dist = m::smoothStepPerFrame(dist, target, dt, factor);
  };
  // The branch order sets the priority: a roll comes before nitro or direction. The stick scheme
  // sets ud at once, while the button scheme eases it. With a vertical value of 0.5 the camera
  // aims for base + 2, and with 1 for base + 4 with the speed particles on.
  if (ControlIndex == 2) {
    if (shouldRotate) {
      ud = JoyStickVerticalVal;
      toward(base + 50, 4);
    } else if (IsNitro) {
      ud = 1;
      toward(base + 2, 4);
    } else {
      ud = JoyStickVerticalVal;
      toward(base + 4 * JoyStickVerticalVal, 10);
      show(SpeedParticles, JoyStickVerticalVal == 1);
    }
  } else if (shouldRotate) {
    toward(base + 15, 4);
  } else if (IsForward) {
    ud = m::smoothStepPerFrame(ud, 1, dt, 15);
    toward(IsNitro ? base + 2 : base + 1, 5);
  } else if (isBackword) {
    ud = m::smoothStepPerFrame(ud, -1, dt, 11);
    toward(base - 0.5f, 5);
  } else {
    // With no button held ud settles at 0.5, not 0, so the idle craft still counts as having
    // forward input.
    ud = m::smoothStepPerFrame(ud, 0.5f, dt, 2.5f);
    toward(base, 5);
  }
}

// The order matters: the scheme is refreshed before anything branches on it, ud is set before it
// is split into input, and barrelRoll runs after faceCamera because it rebuilds the rotation from
// the yaw found there.
void HeliController::onUpdate() {
  const float dt = world().time().deltaTime();
  followControlScheme();
  if (EnableControls && inGamePlay()) steerCamera(dt);

  if (EnableControls) {
    CameraUD = FinalCamVal;
    if (IsNitro) {
      SpeedMultiplier = BoostSpeedMultiplyr;
      if (IsHaveAfterBurner) show(NitroAfterBurner, true);
      show(SpeedParticles, true);
    } else {
      // With ud at zero or below, the multiplier keeps its previous value.
      if (ud > 0) SpeedMultiplier = 1;
      show(NitroAfterBurner, false);
    }
    // Splits the signed ud into two magnitudes: -0.4 gives input[2] = 0 and input[3] = 0.4. The
    // physics step uses input[3] for the backward drift.
    input[2] = std::max(ud, 0.f);
    input[3] = std::max(-ud, 0.f);
    anyInput = input[2] > 0 || input[3] > 0;
    float& camH = cameraHeight();
    if (camH >= -10 && camH <= 20) {
      // Maps the camera value to a height: 0 gives 2 and 0.5 gives 9.8. The stick's limits of -0.7
      // and 0.7 give -8.92 and 12.92, inside the clamp below.
      const float target = CameraUD * 1.2f * 13 + 2;
      // The lower limit is applied last and so wins if a level's limits are reversed, a case in
      // which std::clamp would be undefined.
      MaxHeight = std::max(std::min(MaxHeight, HeliMaxHeight), heliMinHeight);
      if (ControlIndex == 2) {
        camH = target;
      } else {
        AfterLerpHeight = m::lerp(AfterLerpHeight, target, dt * upDownSens);
        camH = AfterLerpHeight;
      }
    }
    // Also brings back a camera that was outside the range above: a height of 30 becomes 15 and is
    // driven again next frame.
    camH = std::clamp(camH, -10.f, 15.f);
  }

  if (ControlIndex == 2) heightToggle();
  faceCamera(dt);
  if (rw::input().keyPressed("r")) HeliRotate("right");
  barrelRoll(dt);
  swipe();
}

// Flips between half and full height once per press; ChangeHeight must drop to false before
// another flip can happen.
void HeliController::heightToggle() {
  rw::Slider* s = HeightChangeSlider.get();
  if (!ChangeHeight) {
    heightFlipArmed_ = true;
    return;
  }
  if (!heightFlipArmed_) return;
  heightFlipArmed_ = false;
  // With no slider, the current setting is read back from JoyStickVerticalVal, where 1 means full.
  const float v = s ? s->value : (JoyStickVerticalVal == 1 ? 1.f : 0.f);
  const float flipped = v == 1 ? 0.f : 1.f;
  if (s) s->setValue(flipped);
  // The low slider position stands for half, not zero: a slider at 1 flips to 0 and the vertical
  // value becomes 0.5.
  JoyStickVerticalVal = flipped == 0 ? 0.5f : flipped;
}

void HeliController::faceCamera(float dt) {
  CameraSmoothFollow* c = cameraFollow.get();
  if (!c) return;
  rw::Transform& tr = transform();
  const rw::Quat camRot = c->transform().rotation();
  // The stick scheme takes the camera's yaw at once; otherwise the craft turns toward the camera
  // by at most 70 * dt per frame.
  if (ControlIndex == 2) {
    Vec3 e = m::toEuler(tr.rotation());
    e.y = m::toEuler(camRot).y;
    tr.setRotation(m::fromEuler(e));
  } else {
    tr.setRotation(m::rotateTowards(tr.rotation(), camRot, 70 * dt));
  }
}

// Runs a roll over about two seconds. NumberOfRotations is 3 or -3, so ZRotVal reaches 540 in size
// after one second and 1080, three full turns, after two.
void HeliController::barrelRoll(float dt) {
  if (shouldRotate) {
    if (DaltaTimeRot <= 2) {
      DaltaTimeRot += dt;
      ZRotVal = DaltaTimeRot * 0.5f * NumberOfRotations * 360;
    } else {
      shouldRotate = false;
    }
  }
  const float yaw = m::toEuler(transform().rotation()).y;
  // Runs every frame, rolling or not, so pitch is always reset to zero and roll comes from ZRotVal
  // alone.
  transform().setRotation(m::fromEuler(Vec3(0, yaw, ZRotVal)));
}

void HeliController::swipe() {
  rw::Input& in = rw::input();
  auto inside = [&](Vec2 p) {
    return p.x >= bounds.x && p.x <= bounds.x + bounds.z && p.y >= bounds.y &&
           p.y <= bounds.y + bounds.w;
  };
  if (!IsTouchDetected) {
    // Nitro or a height change stops a new swipe from starting, but one already tracked carries
    // on.
    if (IsNitro || ChangeHeight) return;
    for (const rw::Touch& t : in.touches()) {
      if (t.phase == rw::TouchPhase::Ended || t.phase == rw::TouchPhase::Canceled) continue;
      if (!inside(t.position)) continue;
      IsTouchDetected = true;
      OneTimeRotate = false;
      fingerIndex = t.fingerId;
      InitialPos = t.position;
      break;
    }
    return;
  }
  // Tracked by finger id: a finger lifting elsewhere never hands the swipe to another one.
  const rw::Touch* t = in.findTouch(fingerIndex);
  if (!t || t->phase == rw::TouchPhase::Ended || t->phase == rw::TouchPhase::Canceled) {
    IsTouchDetected = false;
    OneTimeRotate = false;
    fingerIndex = -1;
    return;
  }
  TouchDistance = glm::length(t->position - InitialPos);
  // One roll per touch: OneTimeRotate stays set until the finger lifts, however far it moves. The
  // drag must exceed 5 pixels and still be inside the area.
  if (TouchDistance > 5 && inside(t->position) && !shouldRotate && !OneTimeRotate) {
    OneTimeRotate = true;
    if (GameManager* gm = gameManager.get()) gm->OnBtnClick(12);
    // Only the horizontal direction counts: moving from x 400 to 408 rolls right, while a purely
    // vertical drag rolls left.
    HeliRotate(t->position.x > InitialPos.x ? "right" : "left");
  }
}

// Tilt sets the camera value directly as the difference from neutral, whereas the stick
// accumulates it, so a released stick holds the last height. Cubing keeps the sign and softens
// small moves: half stick changes it by 0.00225 per 60 fps frame against 0.018 at full.
void HeliController::onLateUpdate() {
  if (!inGamePlay()) return;
  if (ControlIndex == 1) {
    FinalCamVal = rw::input().acceleration().y - UpDown;
  } else if (ControlIndex == 2) {
    const float v = joystick ? joystick->Vertical : 0.f;
    // 0.018 per 60 fps frame at full stick, the same per second at any frame rate.
    const float frames = world().time().deltaTime() * 60;
    FinalCamVal = std::clamp(FinalCamVal - 0.018f * v * v * v * frames, -0.7f, 0.7f);
  }
}

// [SECTION] Physics step

void HeliController::onFixedUpdate() {
  const float h = world().time().fixedDeltaTime();
  rw::Rigidbody* rb = body.get();
  const Vec3 pos = transform().position();
  // On the first step there is no earlier position; copying the current one makes speed and
  // sinking zero.
  if (!havePosition_) {
    lastPosition_ = pos;
    havePosition_ = true;
  }
  // Speed is the distance since the last step times 1600, so 0.5 units reads 800. The altitude
  // follows the MaxHeight ceiling, not the actual position.
  SpeedOfFighter = rw::math::saturatingCast<int>(1600 * glm::length(pos - lastPosition_));
  AltitudeOfFighter = rw::math::saturatingCast<int>(7 * MaxHeight);
  const float threshold = 0.3f * MaxEngineForce;
  // Judged before this step changes the force, so crossing 30 percent of the maximum takes effect
  // on the next step.
  const bool takeoff = CurEngineForce > threshold;

  CurEngineForce -= 0.6f * h;
  if (EnableControls) {
    // Above the takeoff level with no direction held, the engine is drawn to 90 percent of its
    // maximum from either side.
    if (!IsForward && !isBackword && takeoff) {
      const float hover = 0.9f * MaxEngineForce;
      const float stepF = 0.9f * MaxEngineForce * h;
      CurEngineForce += CurEngineForce <= hover ? stepF : -stepF;
    }
    // Within 4 units of the minimum height this branch overrides the backward button: the engine
    // gains power and the craft is pushed up. Sinking adds to the push, so dropping 0.1 units in a
    // step adds 500.
    if (pos.y < heliMinHeight + 4) {
      CurEngineForce += 0.8f * MaxEngineForce * h;
      if (takeoff && rb) {
        const float sank = std::max(0.f, lastPosition_.y - pos.y);
        rb->addForce(Vec3(0, 0.8f * CurEngineForce + 5000 * sank, 0));
      }
    } else if (isBackword) {
      CurEngineForce -= 0.15f * MaxEngineForce * h;
      if (takeoff && rb) rb->addForce(Vec3(0, -0.2f * CurEngineForce, 0));
    } else if (takeoff && rb) {
      // Scaled by mass, so every craft gets an acceleration of 9.75, just short of standard
      // gravity at 9.81.
      rb->addForce(Vec3(0, 9.75f * rb->mass, 0));
    }
  } else {
    // With controls off, a full engine falls to the takeoff threshold in a little over two
    // seconds.
    CurEngineForce -= threshold * h;
  }
  CurEngineForce = std::clamp(CurEngineForce, 0.f, MaxEngineForce);

  if (rw::Object* pivot = heliPivot.get()) {
    pivot->transform().setPosition(pos);
    const rw::Quat br = transform().rotation();
    const rw::Quat pr = pivot->transform().rotation();
    // Keeps only the w and y parts, which leaves a turn about the vertical axis. The mix of two
    // rotations is not of unit length, so it is normalised, with identity used when the length is
    // near zero.
    rw::Quat q(pr.w, 0, br.y, 0);  // glm order: w, x, y, z
    const float len = glm::length(q);
    pivot->transform().setRotation(len > 1e-6f ? q / len : rw::Quat(1, 0, 0, 0));
  }

  if (takeoff && rb) {
    // Damps the yaw spin only while neither turn flag is set, so it does not fight a turn in
    // progress.
    if (!isLeft && !isRight) {
      Vec3 av = rb->angularVelocity();
      av.y = m::lerp(av.y, 0.f, h * StabilizationForce * 6);
      rb->setAngularVelocity(av);
    }
    transform().translate(Vec3(0, 0, -TiltSpeed * input[3] * h * 0.3f), rw::Space::Self);
    if (glm::length(rb->velocity()) > MaxSpeed)
      rb->setVelocity(m::clampLength(rb->velocity(), MaxSpeed));
  }
  // Above the ceiling the whole velocity eases toward a fall equal to the excess: 10 units too
  // high aims for -10 vertically and 0 sideways.
  if (rb && pos.y > MaxHeight)
    rb->setVelocity(m::lerp(rb->velocity(), Vec3(0, -(pos.y - MaxHeight), 0), h));
  // Read after the backward drift above, so that shift is not counted in the next step's speed or
  // sinking.
  lastPosition_ = transform().position();
}

// [SECTION] Hits and contacts

void HeliController::playArtilleryOnce() {
  // Bullets and rockets share this flag, so while it stays set neither plays the sound again.
  if (PlayArtillerySoundOnce) return;
  PlayArtillerySoundOnce = true;
  if (SoundManager* sm = soundManager.get()) sm->PlayArtillarySound(transform().position());
}

void HeliController::EnemyBulletHitToPlayer(float BulletPower) {
  damage::deliver(*this, damage::enemyBullet(BulletPower, transform().position()));
}

bool HeliController::accepts(const damage::Hit& hit) const {
  return hit.from == damage::Side::Enemy;
}

// A hit without its own amount takes the default power for its kind, and an unknown kind does
// nothing. Particles count as bullets for damage but skip the artillery sound; rockets also shake
// the camera.
void HeliController::takeHit(const damage::Hit& hit) {
  SoundManager* sm = soundManager.get();
  ValuesSettingScript* v = valuesSettingScript.get();
  if (hit.ammo == damage::kEnemyBullet) {
    if (sm) sm->PlayBulletHitSound(transform().position());
    if (v) v->SetPlayerDamage(hit.amount.value_or(v->EnemyBulletPower));
    playArtilleryOnce();
  } else if (hit.ammo == damage::kParticle) {
    if (sm) sm->PlayBulletHitSound(transform().position());
    if (v) v->SetPlayerDamage(hit.amount.value_or(v->EnemyBulletPower));
  } else if (hit.ammo == damage::kEnemyRocket) {
    if (v) v->SetPlayerDamage(hit.amount.value_or(v->EnemyMissilePower));
    if (CameraSmoothFollow* c = cameraFollow.get()) c->StartShakingCam(0.3f, 0.8f);
    playArtilleryOnce();
  }
}

void HeliController::onParticleCollision(rw::Object& emitter) {
  damage::deliver(*this, damage::touch(damage::kParticle, transform().position(), &emitter));
}

void HeliController::onTriggerEnter(rw::Collider& other) {
  rw::Object& o = other.object();
  // Contacts that the damage code handles end here, so a supply crate is considered only when it
  // declines.
  if (damage::touchedBy(*this, o)) return;
  if (o.tag == "supplies") {
    world().destroy(&o);
    if (SoundManager* sm = soundManager.get()) sm->PlaySupplyReceiveSound(transform().position());
    // Counted whenever crates are still owed: carriers that arrive in later waves add them after
    // the supply objective was first looked at.
    if (GameManager* gm = gameManager.get(); gm && gm->RequiredSupples > 0)
      gm->RequiredSupples -= 1;
  }
}

// [SECTION] Operations

void HeliController::HeliRotate(const std::string& LeftOrRight) {
  // Calling this during a roll restarts it from zero. Any text other than "right" rolls left.
  shouldRotate = true;
  NumberOfRotations = LeftOrRight == "right" ? -3.f : 3.f;
  DaltaTimeRot = 0;
  ZRotVal = 0;
}

float HeliController::GetEngineForceValue() const {
  // The guard avoids dividing by zero when no maximum is set.
  return MaxEngineForce > 0 ? CurEngineForce / MaxEngineForce : 0.f;
}

void HeliController::EngineSlowDown(float value) {
  // Scaled by frame time, so it suits a call every frame; it acts only above 75 percent. With a
  // maximum of 100 and a value of 0.5 the loss is 50 per second.
  if (CurEngineForce > 0.75f * MaxEngineForce)
    CurEngineForce -= world().time().deltaTime() * MaxEngineForce * value;
}

void HeliController::RotateAround(float force) {
  rw::Rigidbody* rb = body.get();
  if (!rb || CurEngineForce <= 0) return;
  const Vec3 av = rb->angularVelocity();
  // The target spin grows with engine power: at half power a force of 4 aims for -2. The other two
  // axes keep their spin.
  const Vec3 target(av.x, -GetEngineForceValue() * force, av.z);
  rb->setAngularVelocity(m::lerp(av, target, world().time().deltaTime()));
}

float HeliController::CameraValues(float cameraVal) const { return std::pow(cameraVal, 2.5f); }

rw::Vec3 HeliController::ForRay(float Distance) {
  const Vec3 origin = transform().position();
  rw::RaycastHit hit;
  // The ray runs along the world z axis, whichever way the craft faces. A hit only updates
  // rayHit_, which keeps its old point on a miss; the returned point is at full Distance either
  // way.
  if (rw::physics::raycast(origin, Vec3(0, 0, 1), hit, Distance)) rayHit_ = hit.point;
  return origin + Vec3(0, 0, Distance);
}

// Makes the present tilt neutral for onLateUpdate, so the camera value returns to zero in the tilt
// scheme.
void HeliController::calibration() { UpDown = rw::input().acceleration().y; }

void HeliController::describe(rw::TypeBuilder<HeliController>& t) {
  using H = HeliController;
  t.field("EnableControls", &H::EnableControls)
      .field("HaveNitroBtn", &H::HaveNitroBtn)
      .field("IsHaveAfterBurner", &H::IsHaveAfterBurner)
      .field("NitroAfterBurner", &H::NitroAfterBurner)
      .field("NitroBoostTime", &H::NitroBoostTime)
      .field("NitroRefillTime", &H::NitroRefillTime)
      .field("BoostSpeedMultiplyr", &H::BoostSpeedMultiplyr)
      .field("MainCameraDistance", &H::MainCameraDistance)
      .field("MaxSpeed", &H::MaxSpeed)
      .field("MaxEngineForce", &H::MaxEngineForce)
      .field("TiltSpeed", &H::TiltSpeed)
      .field("StabilizationForce", &H::StabilizationForce)
      .field("ControlIndex", &H::ControlIndex)
      .field("MaxHeight", &H::MaxHeight)
      .field("heliMinHeight", &H::heliMinHeight)
      .field("HeliMaxHeight", &H::HeliMaxHeight)
      .field("CurEngineForce", &H::CurEngineForce)
      .field("input", &H::input)
      .field("ud", &H::ud)
      .field("anyInput", &H::anyInput)
      .field("accelerationSpeed", &H::accelerationSpeed)
      .field("IsChangingHeightDuringLowerCollider", &H::IsChangingHeightDuringLowerCollider)
      .field("IsForward", &H::IsForward)
      .field("isBackword", &H::isBackword)
      .field("isLeft", &H::isLeft)
      .field("isRight", &H::isRight)
      .field("IsNitro", &H::IsNitro)
      .field("ChangeHeight", &H::ChangeHeight)
      .field("UpDown", &H::UpDown)
      .field("LeftRight", &H::LeftRight)
      .field("FinalCamVal", &H::FinalCamVal)
      .field("CameraUD", &H::CameraUD)
      .field("JoyStickVerticalVal", &H::JoyStickVerticalVal)
      .field("upDownSens", &H::upDownSens)
      .field("LeftRightSens", &H::LeftRightSens)
      .field("TempDistanceCamera", &H::TempDistanceCamera)
      .field("AfterLerpHeight", &H::AfterLerpHeight)
      .field("SpeedMultiplier", &H::SpeedMultiplier)
      .field("SpeedOfFighter", &H::SpeedOfFighter)
      .field("AltitudeOfFighter", &H::AltitudeOfFighter)
      .field("shouldRotate", &H::shouldRotate)
      .field("DaltaTimeRot", &H::DaltaTimeRot)
      .field("ZRotVal", &H::ZRotVal)
      .field("NumberOfRotations", &H::NumberOfRotations)
      .field("bounds", &H::bounds)
      .field("IsTouchDetected", &H::IsTouchDetected)
      .field("OneTimeRotate", &H::OneTimeRotate)
      .field("fingerIndex", &H::fingerIndex)
      .field("InitialPos", &H::InitialPos)
      .field("TouchDistance", &H::TouchDistance)
      .field("PlayArtillerySoundOnce", &H::PlayArtillerySoundOnce)
      .field("SpeedParticles", &H::SpeedParticles)
      .field("heliPivot", &H::heliPivot)
      .field("HeightChangeSlider", &H::HeightChangeSlider)
      .field("gameManager", &H::gameManager)
      .field("valuesSettingScript", &H::valuesSettingScript)
      .field("soundManager", &H::soundManager)
      .field("cameraFollow", &H::cameraFollow)
      .field("joystick", &H::joystick)
      .field("body", &H::body)
      .method("EnemyBulletHitToPlayer", &H::EnemyBulletHitToPlayer)
      .method("HeliRotate", &H::HeliRotate)
      .method("EngineSlowDown", &H::EngineSlowDown)
      .method("RotateAround", &H::RotateAround)
      .method("calibration", &H::calibration)
      .method("ExplodeTheHeli", &H::ExplodeTheHeli)
      .method("SetForward", &H::SetForward)
      .method("SetBackward", &H::SetBackward)
      .method("SetLeft", &H::SetLeft)
      .method("SetRight", &H::SetRight)
      .method("SetChangeHeight", &H::SetChangeHeight);
}
