// The player's primary flight model and its input companions in small hand-built worlds: the
// engine spin-up, lift and thrust, the HUD readouts, contacts, the keyboard panel and HUD
// steering, input modes, hits, and the rotor, camera, swipe and scheme-switch helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/input/Input.h"
#include "engine/math/MathUtil.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/store/Prefs.h"
#include "engine/ui/Widgets.h"
#include "game/frontend/Handoff.h"
#include "game/mission/ValuesSettingScript.h"
#include "game/player/ControlPanel.h"
#include "game/player/ControllerHandler.h"
#include "game/player/FollowTargetCamera.h"
#include "game/player/HeliRotorController.h"
#include "game/player/HelicopterController.h"
#include "game/player/SimpleSwipe.h"
#include "tests/process_state.h"

namespace {

using rw::Vec3;

// Runs HelicopterController and its helpers through whole World frames and checks the fields and
// objects they leave behind. A typical test builds a few objects, runs one frame so that onStart
// is done, sets the state it needs by hand and then runs more frames. The frame length is chosen
// on purpose: kStep frames advance physics by one step each, so increments can be counted exactly,
// while kFrame frames follow the display rate. Preferences and static fields are not part of a
// World, so tests that depend on them set them before the first frame.
constexpr double kFrame = 1.0 / 60;
constexpr double kStep = 0.02;  // one frame of exactly one physics step
// The step again as a float, so that expected steering values, which are multiples of it, round as
// float arithmetic does.
constexpr float kH = 0.02f;

// Holds one world per test, or one per table case through fresh(). hc and body are plain pointers
// into world_: they are null until heli() sets them, and body stays null when no body is asked
// for.
class FlightModel : public rwtest::WorldTest {
 protected:
  rw::World& w() { return *world_; }
  // A new, empty world for the next case of a table (one world at a time).
  void fresh() {
    // The old world must go first: assigning the new one directly would construct it while the old
    // one still exists.
    world_.reset();
    world_ = std::make_unique<rw::World>();
    hc = nullptr;
    body = nullptr;
  }
  void frames(int n, double dt = kFrame) {
    for (int i = 0; i < n; ++i) w().frame(dt);
  }
  rw::Input& input() { return w().system<rw::Input>(); }

  // The controller on an object at `at`. With a body, the object carries a 2 x 1 x 4 box and a
  // Rigidbody that is HelicopterModel.
  HelicopterController* heli(Vec3 at, bool withBody = false) {
    rw::Object* o = w().createObject("Player");
    o->tag = "Player";
    o->transform().setPosition(at);
    if (withBody) {
      o->addComponent<rw::BoxCollider>()->size = Vec3(2, 1, 4);
      body = o->addComponent<rw::Rigidbody>();
    }
    hc = o->addComponent<HelicopterController>();
    // Null without a body, so those tests also show that the controller runs with no
    // HelicopterModel.
    hc->HelicopterModel = body;
    return hc;
  }
  void ground() {
    rw::Object* g = w().createObject("Ground");
    g->tag = "Terrain";
    // The box is 1 m thick and centred at -0.5, which puts its top at y = 0.
    g->transform().setPosition(Vec3(0, -0.5f, 0));
    g->addComponent<rw::BoxCollider>()->size = Vec3(200, 1, 200);
  }
  ::ControlPanel* panel() {
    // Call heli() first, since the panel is attached through hc.
    auto* p = w().createObject("ControlPanel")->addComponent<::ControlPanel>();
    hc->ControlPanel = p;
    return p;
  }
  rw::Text* text(const char* name) { return w().createObject(name)->addComponent<rw::Text>(); }
  // After the first frame: onStart puts the helicopter on the ground.
  void airborne() {
    frames(1);
    hc->IsOnGround = false;
  }

  std::unique_ptr<rw::World> world_ = std::make_unique<rw::World>();
  HelicopterController* hc = nullptr;
  rw::Rigidbody* body = nullptr;
};

// [SECTION] Engine spin-up

TEST_F(FlightModel, StartButtonSpinsUpSlowlyForFiveSecondsThenFastUntilAirborne) {
  heli(Vec3(0, 0, 0));
  rw::Object* camera = w().createObject("Main Camera");
  auto* follow = camera->addComponent<FollowTargetCamera>();
  // Starts disabled, so finding it enabled later shows that the start command turned it on through
  // cameraObject.
  follow->setEnabled(false);
  hc->cameraObject = camera;
  auto* start = w().createObject("StartBtn")->addComponent<rw::Button>();
  hc->startEngine = start;
  frames(1);
  EXPECT_TRUE(start->object().activeSelf());

  hc->moveUp();
  EXPECT_TRUE(hc->up);
  EXPECT_FALSE(start->object().activeSelf());
  frames(1);
  EXPECT_NEAR(hc->EngineForce(), 0.01f, 1e-6f);
  EXPECT_TRUE(follow->enabled());
  // 281 frames at 0.01 each give 2.81, and 281 / 60 = 4.68 s is still short of the five seconds.
  frames(280);  // 4.7 s after the press: still the slow rate
  EXPECT_FALSE(hc->startupTime);
  EXPECT_NEAR(hc->EngineForce(), 2.81f, 1e-3f);

  input().feedAccelerometer(Vec3(0.1f, 0.3f, -0.9f));
  float last = 0;
  int guard = 0;
  // The guard ends the loop after 600 frames, so a spin-up that never finishes fails the checks
  // below instead of hanging the test.
  while (hc->up && guard++ < 600) {
    // Read before the frame, so after the loop it holds the force from just before the frame that
    // cleared up.
    last = hc->EngineForce();
    frames(1);
  }
  EXPECT_TRUE(hc->startupTime);
  EXPECT_FALSE(hc->up);
  EXPECT_FALSE(hc->IsOnGround);
  // The frame that ends the spin-up adds nothing: the last added step left it at most 15.2.
  EXPECT_GT(hc->EngineForce(), 15.f);
  EXPECT_LE(hc->EngineForce(), 15.2f + 1e-4f);
  EXPECT_FLOAT_EQ(hc->EngineForce(), last);
  // The reading fed before lift-off has become the baseline for tilt steering.
  EXPECT_EQ(hc->initAccel, Vec3(0.1f, 0.3f, -0.9f));
  frames(10);
  EXPECT_FLOAT_EQ(hc->EngineForce(), last);
  EXPECT_FALSE(start->object().activeSelf());
}

TEST_F(FlightModel, SecondStartPressStopsTheSpinUpWithoutShowingTheButton) {
  heli(Vec3(0, 0, 0));
  auto* start = w().createObject("StartBtn")->addComponent<rw::Button>();
  hc->startEngine = start;
  hc->moveUp();
  frames(30);
  hc->moveUp();
  EXPECT_FALSE(hc->up);
  const float held = hc->EngineForce();
  // 30 frames at the slow rate of 0.01 make 0.3.
  EXPECT_NEAR(held, 0.3f, 1e-4f);
  frames(400);  // both startup sequences have fired by now
  EXPECT_TRUE(hc->startupTime);
  EXPECT_FLOAT_EQ(hc->EngineForce(), held);
  EXPECT_FALSE(start->object().activeSelf());

  // Winding down: at exactly 0 the button returns.
  hc->moveDown();
  // Winding down also takes 0.01 a frame, so 0.3 needs 30 frames. Checking after 29 and 31 leaves
  // room for float rounding on both sides.
  frames(29);
  EXPECT_GT(hc->EngineForce(), 0.f);
  EXPECT_FALSE(start->object().activeSelf());
  frames(2);
  EXPECT_EQ(hc->EngineForce(), 0.f);
  EXPECT_TRUE(start->object().activeSelf());
}

TEST_F(FlightModel, EngineSoundPitchRisesWithTheStartCommandAndLatches) {
  heli(Vec3(0, 0, 0));
  auto* sound = hc->object().addComponent<rw::AudioSource>();
  sound->pitch = 0;
  hc->HelicopterSound = sound;
  frames(10);
  EXPECT_EQ(sound->pitch, 0.f);  // a silent engine stays silent until started
  hc->up = true;
  frames(10);
  // The pitch climbs 0.005 a frame: 10 x 0.005 = 0.05.
  EXPECT_NEAR(sound->pitch, 0.05f, 1e-5f);
  hc->up = false;
  // From 0.05 the remaining 0.95 takes 190 frames, so 200 reach the top. The tolerance below is
  // just over one step.
  frames(200);  // rises on its own once above 0, to 1, then latches
  EXPECT_TRUE(hc->pitchIncrease);
  EXPECT_NEAR(sound->pitch, 1.f, 0.006f);
}

// [SECTION] Rotors

TEST_F(FlightModel, RotorSpeedFollowsTheEngineForceUpToItsCap) {
  heli(Vec3(0, 0, 0));
  std::vector<HeliRotorController*> mains, tails;
  for (int i = 0; i < 3; ++i) {
    mains.push_back(
        w().createObject("Main" + std::to_string(i))->addComponent<HeliRotorController>());
    tails.push_back(
        w().createObject("Tail" + std::to_string(i))->addComponent<HeliRotorController>());
    hc->heliRotars.push_back(mains.back());
    hc->helisub.push_back(tails.back());
  }
  // Must be set before the first frame, by the end of which the controller has picked its rotor
  // pair from the two lists with this index.
  Handoff::currentSelectedheli = 1;
  frames(1);
  ASSERT_EQ(hc->MainRotorController.get(), mains[1]);
  ASSERT_EQ(hc->SubRotorController.get(), tails[1]);

  struct Case {
    float force, rotor;
  } cases[] = {{0, 0}, {2, 1000}, {5.9f, 2950}, {6, 3000}, {7, 3000}, {40, 3000}, {-1, 0}};
  for (const Case& c : cases) {
    hc->setEngineForce(c.force);
    EXPECT_FLOAT_EQ(mains[1]->RotarSpeed(), c.rotor) << c.force;
    EXPECT_FLOAT_EQ(tails[1]->RotarSpeed(), c.rotor) << c.force;
    // A rotor that was not selected must stay still.
    EXPECT_EQ(mains[0]->RotarSpeed(), 0.f);
  }
}

TEST_F(FlightModel, RotorSpinsAboutItsAxisAndKeepsTheOtherAngles) {
  rw::Object* o = w().createObject("Tail");
  o->transform().setLocalEulerAngles(Vec3(0, 30, 0));
  auto* r = o->addComponent<HeliRotorController>();
  r->RotateAxis = HeliRotorController::Axis::X;
  frames(1);
  // The speed is in degrees per second, so 600 / 60 gives 10 degrees a frame.
  r->setRotarSpeed(600);
  frames(3);  // 10 degrees a frame
  EXPECT_NEAR(r->rotateDegree, 30.f, 1e-3f);
  const Vec3 e = o->transform().localEulerAngles();
  EXPECT_NEAR(e.x, 30.f, 1e-2f);
  EXPECT_NEAR(e.y, 30.f, 1e-2f);
  // Another 360 degrees would bring the count to 390, so it has to wrap to stay inside the range.
  frames(36);
  EXPECT_GE(r->rotateDegree, 0.f);
  EXPECT_LT(r->rotateDegree, 360.f);

  auto* menu = w().createObject("MenuRotor")->addComponent<HeliRotorController>();
  // A menu rotor has no engine to follow and takes its own fixed speed in the first frame.
  menu->isMenu = true;
  frames(1);
  EXPECT_EQ(menu->RotarSpeed(), 800.f);
}

// [SECTION] Lift and thrust

TEST_F(FlightModel, LiftFadesWithHeightAndStopsAt25) {
  // Velocity gained in one physics step without gravity: EngineForce x (1 - k) x h, whatever
  // the mass.
  struct Case {
    // fraction is what remains of the lift: 1 - height / 100, held at 1 below the ground and cut
    // to 0 from 25 m up. At 10 m the expected gain is 10 x 0.9 x 0.02 = 0.18 m/s; at 24.9 m the
    // fraction is still 0.751, so the lift ends in a jump and not in a fade to zero.
    float height, fraction;
  } cases[] = {{0, 1}, {-3, 1}, {10, 0.9f}, {24.9f, 0.751f}, {25, 0}, {60, 0}};
  for (const Case& c : cases) {
    fresh();
    rw::World& local = w();
    rw::Object* o = local.createObject("Heli");
    o->transform().setPosition(Vec3(0, c.height, 0));
    auto* b = o->addComponent<rw::Rigidbody>();
    b->useGravity = false;
    b->mass = 3;
    auto* h = o->addComponent<HelicopterController>();
    h->HelicopterModel = b;
    h->setEngineForce(10);
    local.frame(kStep);
    EXPECT_NEAR(b->velocity().y, 10 * c.fraction * kH, 1e-4f) << c.height;
  }
}

TEST_F(FlightModel, ThrustAndYawFollowTheSteeringWhileTheDriveIsOn) {
  heli(Vec3(0, 10, 0), true);
  body->useGravity = false;
  body->mass = 2;
  airborne();
  hc->forwardMovement = true;
  hc->movementMultiplier = -0.9f;
  hc->hMove = rw::Vec2(0.5f, 1);
  w().frame(kStep);
  // Backward: a positive forward steering with the negative multiplier.
  EXPECT_NEAR(hc->speed, -0.9f * 10 * 2, 1e-4f);
  EXPECT_LT(body->velocity().z, 0.f);
  // x' = 0.5 x (1.5 - 1) = 0.25; hTurn = lerp(0, 3 x 0.25, 0.06) x 0.45.
  EXPECT_NEAR(hc->hTurn, 0.75f * 0.06f * 0.45f, 1e-5f);
  EXPECT_GT(body->angularVelocity().y, 0.f);

  // Negative forward steering gives no thrust at all.
  hc->hMove = rw::Vec2(0, -1);
  // The multiplier is still negative here, so a plain product would come out positive; the
  // expected 0 shows that the sign of the steering is tested first.
  w().frame(kStep);
  EXPECT_EQ(hc->speed, 0.f);
}

TEST_F(FlightModel, ForwardOffStopsTheDriveOnlyHighUpOrNoseDown) {
  struct Case {
    const char* name;
    float height, pitch;
    bool stops;
    // Rate at which the drag is pulled toward 50 when the drive stops; it is 0 in the cases that
    // keep it. Exactly 25 m does not count as high up, and a positive pitch is nose down.
    float factor;
  } cases[] = {
      {"low and level", 10, 0, false, 0},  {"at 25", 25, 0, false, 0},
      {"above 25", 30, 0, true, 2},        {"low, nose down", 10, 10, true, 2.5f},
      {"low, nose up", 10, -10, false, 0},
  };
  for (const Case& c : cases) {
    fresh();
    rw::World& local = w();
    rw::Object* o = local.createObject("Heli");
    o->transform().setPosition(Vec3(0, c.height, 0));
    o->transform().setEulerAngles(Vec3(c.pitch, 0, 0));
    auto* b = o->addComponent<rw::Rigidbody>();
    b->isKinematic = true;  // the per-frame rules only; nothing moves
    b->drag = 2;
    auto* h = o->addComponent<HelicopterController>();
    h->HelicopterModel = b;
    local.frame(kFrame);
    // Set back after the start frame, so that the expected drag is counted from a known value.
    b->drag = 2;
    h->IsOnGround = false;
    h->forwardMovement = true;
    h->movementMultiplier = 0.9f;
    h->hMove = rw::Vec2(0, 1);
    local.frame(kFrame);
    EXPECT_EQ(h->forwardMovement, !c.stops) << c.name;
    EXPECT_FLOAT_EQ(h->movementMultiplier, c.stops ? 0.f : 0.9f) << c.name;
    const float dt = static_cast<float>(kFrame);
    float y = 1;
    // The stop and the ordinary decay each take a share of hMove.y in the same frame: 1 x (1 - 1.3
    // / 60) x (1 - 1.5 / 60) is about 0.954, against 0.975 when the drive goes on.
    if (c.stops) y = rw::math::lerp(y, 0, dt * 1.3f);
    y = rw::math::lerp(y, 0, dt * 1.5f);
    EXPECT_NEAR(h->hMove.y, y, 1e-5f) << c.name;
    // High up this is 2 + 48 / 60 x 2 = 3.6, and nose down 2 + 48 / 60 x 2.5 = 4.
    EXPECT_NEAR(b->drag, c.stops ? 2 + 48 * dt * c.factor : 2.f, 1e-4f) << c.name;
    if (!c.stops) {
      // A frame of kStep makes sure that a physics step runs, which is where the thrust is worked
      // out.
      local.frame(kStep);
      EXPECT_GT(h->speed, 0.f) << c.name;  // thrust continues while hMove.y decays
    }
  }
}

// [SECTION] HUD readouts

TEST_F(FlightModel, SpeedReadoutShowsTheWholeThrust) {
  heli(Vec3(0, 0, 0));
  rw::Text* t = text("Speed");
  hc->speedText = t;
  struct Case {
    float speed;
    // The sign is dropped and the fraction cut off, not rounded: -12.7 shows 12 and 0.51 shows 0.
    const char* shown;
  } cases[] = {{0.3f, "0 KN"},  {-12.7f, "12 KN"}, {0.5f, "0 KN"},
               {0.51f, "0 KN"}, {9.9f, "9 KN"},    {-0.2f, "0 KN"}};
  for (const Case& c : cases) {
    hc->speed = c.speed;
    frames(1);
    EXPECT_EQ(t->text, c.shown) << c.speed;
  }
}

TEST_F(FlightModel, HeightReadoutKeepsItsLastValueAtOrBelowOne) {
  heli(Vec3(0, 2, 0));
  rw::Text* t = text("Height");
  t->text = "start";
  hc->heightText = t;
  frames(1);
  EXPECT_EQ(t->text, "100 Ft");
  hc->transform().setPosition(Vec3(0, 12.345f, 0));
  // The readout shows 50 feet per unit of height, cut to a whole number: 12.345 x 50 = 617.25
  // gives 617.
  frames(1);
  EXPECT_EQ(t->text, "617 Ft");
  // Exactly 1 is included because the text is only rewritten above it.
  for (float at : {1.f, 0.4f, -2.f}) {
    hc->transform().setPosition(Vec3(0, at, 0));
    frames(1);
    EXPECT_EQ(t->text, "617 Ft") << at;
  }
}

TEST_F(FlightModel, ForwardCaptionFollowsTheToggle) {
  heli(Vec3(0, 0, 0));
  rw::Text* caption = text("Caption");
  hc->moveforward = caption;
  hc->moveForward();
  // The caption names what the next press will do, so it reads Stop while the drive is on.
  hc->changeText();
  EXPECT_EQ(caption->text, "Stop");
  hc->moveForward();
  hc->changeText();
  EXPECT_EQ(caption->text, "Forward");
}

// [SECTION] Contacts

TEST_F(FlightModel, AnyContactCountsAsGroundAndLeavingItClearsIt) {
  ground();
  rw::Object* hut = w().createObject("Hut");  // untagged: a building counts as well
  hut->transform().setPosition(Vec3(30, 1, 0));
  hut->addComponent<rw::BoxCollider>()->size = Vec3(4, 2, 4);

  heli(Vec3(0, 3, 0), true);
  frames(1);
  // onStart has marked the helicopter as grounded although it hangs at 3 m. Clearing the flag
  // means that the later true must come from a real contact.
  hc->IsOnGround = false;
  frames(90);
  EXPECT_TRUE(hc->IsOnGround);

  // Enough lift to beat gravity, so the body leaves the ground and the contact ends.
  hc->setEngineForce(20);
  frames(30);
  EXPECT_GT(body->position().y, 1.f);
  EXPECT_FALSE(hc->IsOnGround);

  hc->setEngineForce(0);
  // The hut's top is at y = 2 and the body's half height is 0.5, so it starts half a metre above
  // the roof.
  body->setPosition(Vec3(30, 3, 0));
  // Without this the speed from the climb would carry it on upward.
  body->setVelocity(Vec3(0));
  frames(90);
  EXPECT_TRUE(hc->IsOnGround);
}

// [SECTION] Keyboard panel

TEST_F(FlightModel, KeyboardPanelRaisesTheHeldCodesEveryPhysicsStep) {
  auto* p = w().createObject("ControlPanel")->addComponent<::ControlPanel>();
  auto* music = p->object().addComponent<rw::AudioSource>();
  music->volume = 0.2f;
  p->MusicSound = music;
  std::vector<std::vector<PressedKeyCode>> got;
  const auto token =
      p->KeyPressed.subscribe([&](const std::vector<PressedKeyCode>& c) { got.push_back(c); });
  // The event is raised once per physics step even with no key held; its list is then empty. The
  // helicopter relies on these empty calls to bring the steering back to centre.
  frames(5, kStep);
  ASSERT_EQ(got.size(), 5u);
  EXPECT_TRUE(got.back().empty());

  // Code order, whatever order the keys went down in.
  for (const char* k : {"e", "d", "w", "space"}) input().feedKey(k, true);
  input().feedKey("m", true);
  got.clear();
  w().frame(kStep);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], (std::vector<PressedKeyCode>{
                        PressedKeyCode::SpeedUpPressed, PressedKeyCode::ForwardPressed,
                        PressedKeyCode::RightPressed, PressedKeyCode::TurnRightPressed}));
  // M adds no code to the list above; its effect is the music volume going from 0.2 to 1.
  EXPECT_EQ(music->volume, 1.f);

  // The callback writes to a local vector, so it must not stay subscribed beyond this test.
  p->KeyPressed.unsubscribe(token);
  w().frame(kStep);
  EXPECT_EQ(got.size(), 1u);
}

TEST_F(FlightModel, KeysSetTheSteeringIncrementsLaterCodesWinning) {
  struct Case {
    const char* name;
    std::vector<const char*> keys;
    bool onGround;
    // Increments expected after one step. Which key wins depends on the code order and not on the
    // order of pressing, as the two cases with w and s show.
    float tempX, tempY;
  } cases[] = {
      {"none: back toward centre", {}, false, -kH, kH},
      {"w and s: s wins", {"w", "s"}, false, -kH, -kH},
      {"s then w down: still s", {"s", "w"}, false, -kH, -kH},
      {"d and a: d wins", {"d", "a"}, false, kH, kH},
      {"w", {"w"}, false, -kH, kH},
      {"on the ground keys do not steer", {"w", "d"}, true, -kH, kH},
  };
  for (const Case& c : cases) {
    fresh();
    rw::World& local = w();
    rw::Object* o = local.createObject("Heli");
    auto* h = o->addComponent<HelicopterController>();
    h->ControlPanel = local.createObject("Panel")->addComponent<::ControlPanel>();
    local.frame(kStep);
    h->isJoystick = true;  // no HUD command is on: the frame leaves hMove and tempX/Y alone
    h->IsOnGround = c.onGround;
    // Opposite signs on the two axes make the return visible both ways: with no key, x falls from
    // 0.5 to 0.48 and y rises from -0.5 to -0.48. On the ground the keys are ignored, but this
    // return still runs.
    h->hMove = rw::Vec2(0.5f, -0.5f);
    for (const char* k : c.keys) local.system<rw::Input>().feedKey(k, true);
    local.frame(kStep);
    EXPECT_FLOAT_EQ(h->tempX, c.tempX) << c.name;
    EXPECT_FLOAT_EQ(h->tempY, c.tempY) << c.name;
    EXPECT_NEAR(h->hMove.x, 0.5f + c.tempX, 1e-6f) << c.name;
    EXPECT_NEAR(h->hMove.y, -0.5f + c.tempY, 1e-6f) << c.name;
  }
}

TEST_F(FlightModel, EngineKeysAndTurnKeys) {
  heli(Vec3(0, 10, 0), true);
  body->useGravity = false;
  panel();
  frames(1, kStep);

  input().feedKey("space", true);
  frames(10, kStep);
  // Ten steps at 0.1 each.
  EXPECT_NEAR(hc->EngineForce(), 1.f, 1e-4f);
  input().feedKey("space", false);
  input().feedKey("c", true);
  frames(10, kStep);
  EXPECT_EQ(hc->EngineForce(), 0.f);  // never below 0
  input().feedKey("c", false);

  // Turn keys: no torque on the ground, then E turns right (+yaw) and Q left.
  input().feedKey("e", true);
  frames(10, kStep);
  EXPECT_NEAR(body->angularVelocity().y, 0.f, 1e-4f);
  hc->IsOnGround = false;
  frames(10, kStep);
  EXPECT_GT(body->angularVelocity().y, 1.f);
  input().feedKey("e", false);
  input().feedKey("q", true);
  // Longer than the right turn above, because Q must first cancel the spin that E built up.
  frames(40, kStep);
  EXPECT_LT(body->angularVelocity().y, -1.f);
}

TEST_F(FlightModel, SteeringReturnsToCentreWithinHalfASecond) {
  heli(Vec3(0, 0, 0));
  // The panel is needed although no key is pressed: its event on each physics step is what moves
  // the steering back.
  panel();
  frames(1, kStep);
  hc->IsOnGround = false;
  hc->hMove = rw::Vec2(0.5f, -0.5f);
  double t = 0;
  // 0.5 / 0.02 = 25 steps cover the distance in exactly half a second. The small margin keeps
  // rounding in the summed time from adding an extra frame.
  while (t < 0.5 - 1e-9) {
    w().frame(kFrame);
    t += kFrame;
  }
  EXPECT_LE(std::fabs(hc->hMove.x), kH + 1e-5f);
  EXPECT_LE(std::fabs(hc->hMove.y), kH + 1e-5f);
  // The return step has a fixed size, so it crosses 0 and comes back; the bound is therefore one
  // step and not 0.
  for (int i = 0; i < 60; ++i) {  // then it dithers about 0
    w().frame(kFrame);
    ASSERT_LE(std::fabs(hc->hMove.x), kH + 1e-5f);
    ASSERT_LE(std::fabs(hc->hMove.y), kH + 1e-5f);
  }
}

TEST_F(FlightModel, SetKeysStepsTheSteeringAndOnTheGroundRepeatsTheLastStep) {
  heli(Vec3(0, 0, 0));
  airborne();
  // Each call adds both increments, the one it set and the other's last value.
  hc->setKeys("W");
  EXPECT_EQ(hc->hMove, rw::Vec2(0, 2 * kH));
  hc->setKeys("E");
  // E adds its own 0.04 to x, and the 0.04 left over from W is added to y a second time.
  EXPECT_EQ(hc->hMove, rw::Vec2(2 * kH, 4 * kH));
  hc->setKeys("X");  // unknown: the last increments again
  EXPECT_EQ(hc->hMove, rw::Vec2(4 * kH, 6 * kH));
  hc->IsOnGround = true;
  hc->setKeys("S");  // on the ground: no new increment, the last ones still apply
  EXPECT_EQ(hc->hMove, rw::Vec2(6 * kH, 8 * kH));
  hc->hMove = rw::Vec2(0.99f, 0.99f);
  hc->setKeys("W");
  // 0.99 + 0.04 would be 1.03, so both axes are held at 1.
  EXPECT_EQ(hc->hMove, rw::Vec2(1, 1));
}

// [SECTION] HUD commands

TEST_F(FlightModel, ForwardOnTheGroundReleasesTheBodyButDoesNotSteer) {
  heli(Vec3(0, 0, 0), true);
  // Starts held in place, so that the release can be seen as the result of the Forward press.
  body->isKinematic = true;
  body->drag = 0.5f;
  rw::Object* bar = w().createObject("SpeedBar");
  hc->speedBar = bar;
  frames(1);
  // Cleared after the start frame, so the values checked below can only come from the press.
  hc->forwardMovement = false;
  hc->movementMultiplier = 0;
  hc->moveForward();
  frames(1);
  EXPECT_FALSE(body->isKinematic);
  EXPECT_TRUE(hc->forwardMovement);
  EXPECT_FLOAT_EQ(hc->movementMultiplier, 0.9f);
  EXPECT_GT(body->drag, 0.5f);
  EXPECT_EQ(hc->hMove.y, 0.f);
  EXPECT_EQ(bar->transform().position().y, 0.f);

  // The Forward command stays on after the press: once the ground flag clears, it steers without a
  // second call.
  hc->IsOnGround = false;
  frames(1);
  EXPECT_FLOAT_EQ(hc->hMove.y, 15 * kH);
  EXPECT_FLOAT_EQ(bar->transform().position().y, 0.05f);
  frames(5);
  // Six frames at 0.3 would add up to 1.8, so the value is held at 1.
  EXPECT_EQ(hc->hMove.y, 1.f);
}

TEST_F(FlightModel, BackwardDrivesWithTheNegativeMultiplier) {
  heli(Vec3(0, 0, 0), true);
  airborne();
  hc->moveBackward();
  frames(1);
  EXPECT_FLOAT_EQ(hc->movementMultiplier, -0.9f);
  EXPECT_TRUE(hc->forwardMovement);
  // The forward-off decay runs first in the frame, then the backward advance.
  EXPECT_NEAR(hc->hMove.y, 15 * kH, 1e-6f);
  // The second call switches the command off again.
  hc->moveBackward();
  frames(1);
  EXPECT_EQ(hc->tempY, 0.f);
}

TEST_F(FlightModel, JoystickModeSteersButNeverStartsTheDrive) {
  heli(Vec3(0, 10, 0), true);
  body->isKinematic = true;
  body->drag = 0.5f;
  // Written before the first frame, which airborne() runs and in which the mode is read.
  rw::prefs().setInt("Controller", 2);
  airborne();
  ASSERT_TRUE(hc->isJoystick);
  hc->forwardMovement = false;
  hc->movementMultiplier = 0;
  hc->moveForward();
  hc->moveRight();
  frames(1);
  EXPECT_FLOAT_EQ(hc->hMove.y, 15 * kH);
  EXPECT_FLOAT_EQ(hc->hMove.x, 2 * 2.5f * kH);  // once with forward, once for right
  EXPECT_FALSE(hc->forwardMovement);
  EXPECT_EQ(hc->movementMultiplier, 0.f);
  // Drag and isKinematic stay as set, whereas in the other mode the same press changes both.
  EXPECT_EQ(body->drag, 0.5f);
  EXPECT_TRUE(body->isKinematic);

  // The commands are toggles: this second Right and the later Forward switch theirs off, leaving
  // only Left active.
  hc->moveRight();
  hc->moveLeft();
  hc->moveForward();
  hc->hMove = rw::Vec2(0, 0);
  frames(1);
  EXPECT_FLOAT_EQ(hc->hMove.x, -2.5f * kH);
  hc->IsOnGround = true;
  frames(1);
  // On the ground the command is still on but adds nothing; another step would have made it -0.1.
  EXPECT_FLOAT_EQ(hc->hMove.x, -2.5f * kH);
}

// [SECTION] Input modes

TEST_F(FlightModel, InputModeComesFromTheControllerSetting) {
  struct Case {
    int setting;  // -1: missing
    bool joystick;
    // A missing setting behaves like 1. Any other value in the table selects joystick mode and is
    // kept as the type, 0 included.
    int type;
  } cases[] = {{-1, false, 1}, {1, false, 1}, {2, true, 2}, {0, true, 0}};
  for (const Case& c : cases) {
    // The preferences outlive the world, so the value from the previous case would otherwise hide
    // the missing one.
    rw::prefs().deleteAll();
    if (c.setting >= 0) rw::prefs().setInt("Controller", c.setting);
    fresh();
    rw::World& local = w();
    auto* h = local.createObject("Heli")->addComponent<HelicopterController>();
    rw::Object* tilt = local.createObject("Tilt");
    rw::Object* buttons = local.createObject("Buttons");
    h->TiltMovementpanel = tilt;
    h->BtnMovementpanel = buttons;
    local.frame(kFrame);
    EXPECT_EQ(h->isJoystick, c.joystick) << c.setting;
    EXPECT_EQ(ControllerHandler::controllerType, c.type) << c.setting;
    EXPECT_EQ(tilt->activeSelf(), !c.joystick) << c.setting;
    EXPECT_EQ(buttons->activeSelf(), c.joystick) << c.setting;
  }
}

TEST_F(FlightModel, ChangeControllerSwitchesTheModeAtRunTime) {
  heli(Vec3(0, 0, 0));
  rw::Object* tilt = w().createObject("Tilt");
  rw::Object* buttons = w().createObject("Buttons");
  rw::Object* parent = w().createObject("ControlsParent");
  rw::Object* first = w().createObject("Scheme2", parent);
  rw::Object* second = w().createObject("Scheme1", parent);
  hc->TiltMovementpanel = tilt;
  hc->BtnMovementpanel = buttons;
  hc->ControlsParent = parent;
  frames(1);
  ASSERT_FALSE(hc->isJoystick);
  ASSERT_FALSE(buttons->activeSelf());
  // Switched off by hand, so finding it active later shows that changeController turned it on.
  first->setActive(false);

  hc->changeController(3);
  EXPECT_TRUE(hc->isJoystick);
  EXPECT_EQ(ControllerHandler::controllerType, 2);
  EXPECT_TRUE(tilt->activeSelf());
  EXPECT_TRUE(first->activeSelf());
  EXPECT_FALSE(second->activeSelf());
  EXPECT_FALSE(buttons->activeSelf());  // left alone

  // Going back clears the joystick flag and hides the tilt panel, but leaves the two schemes as
  // the first call set them.
  hc->changeController(0);
  EXPECT_FALSE(hc->isJoystick);
  EXPECT_EQ(ControllerHandler::controllerType, 1);
  EXPECT_FALSE(tilt->activeSelf());
  EXPECT_TRUE(first->activeSelf());
  EXPECT_FALSE(second->activeSelf());
}

TEST_F(FlightModel, TiltSteeringTurnsTheHelicopterFromTheBaseline) {
  heli(Vec3(0, 0, 0));
  hc->startPosition = true;
  hc->initAccel = Vec3(0, 0, -1);
  input().feedAccelerometer(Vec3(0.2f, 0.1f, -1));
  w().frame(kStep);
  EXPECT_NEAR(hc->euler.y, 0.5f, 1e-5f);
  EXPECT_NEAR(hc->euler.z, -10 * kH, 1e-5f);
  // The reading's y is 0.1 above the baseline: 0.1 x 1.1 x 50 x 0.02 = 0.11 degrees in one step.
  EXPECT_NEAR(hc->euler.x, 0.1f * 1.1f * 50 * kH, 1e-5f);
  // The default sensitivity is above 1: the rotation is set to the target at once.
  EXPECT_LT(rw::math::angle(hc->transform().rotation(), rw::math::fromEuler(hc->euler)), 1e-2f);

  // Below 1 the sensitivity is the share of the remaining angle turned in a step, so 0.5 must stop
  // halfway.
  hc->sensitivity = 0.5f;
  const rw::Quat before = hc->transform().rotation();
  w().frame(kStep);
  // euler is read after the frame because the step moves the target first and then turns toward
  // it.
  const float toTarget = rw::math::angle(before, rw::math::fromEuler(hc->euler));
  EXPECT_NEAR(rw::math::angle(before, hc->transform().rotation()), toTarget / 2, 1e-2f);
}

// [SECTION] Hits

TEST_F(FlightModel, HitsWorkOnADisabledControllerWithoutAScene) {
  auto* values = w().createObject("GameManager")->addComponent<ValuesSettingScript>();
  values->PlayerHealth = 1000;
  values->EnemyMissilePower = 150;
  heli(Vec3(0, 0, 0));
  hc->setEnabled(false);
  rw::Object* flash = w().createObject("BulletImpact");
  flash->setActive(false);
  hc->bulletImpact = flash;
  // No frame has run and the controller is disabled, so instance cannot depend on onStart.
  EXPECT_EQ(HelicopterController::instance.get(), hc);
  EXPECT_EQ(hc->ForRay(40), Vec3(0, 0, 40));

  hc->EnemyBulletHitToPlayer(25);
  EXPECT_EQ(values->PlayerHealth, 975.f);
  EXPECT_TRUE(flash->activeSelf());
  // 55 frames are 0.92 s and 65 are 1.08 s, so the flash lasts about one second.
  frames(55);
  EXPECT_TRUE(flash->activeSelf());
  frames(10);
  EXPECT_FALSE(flash->activeSelf());

  // Without the impact object the hit still counts.
  hc->bulletImpact = nullptr;
  hc->EnemyBulletHitToPlayer(5);
  EXPECT_EQ(values->PlayerHealth, 970.f);
}

TEST_F(FlightModel, EnemyMissileTriggersHurtAndOtherTriggersDoNot) {
  auto* values = w().createObject("GameManager")->addComponent<ValuesSettingScript>();
  values->PlayerHealth = 1000;
  values->EnemyMissilePower = 150;
  heli(Vec3(0, 10, 0), true);
  body->useGravity = false;
  frames(1, kStep);
  struct Case {
    const char* tag;
    float health;
  } cases[] = {{"bullet", 1000}, {"enemymissile", 850}};
  float x = 0;
  for (const Case& c : cases) {
    rw::Object* m = w().createObject("Volume");
    m->tag = c.tag;
    // Each volume lies 50 m further along, so the body never meets the previous one again.
    m->transform().setPosition(Vec3(x += 50, 10, 0));
    auto* col = m->addComponent<rw::SphereCollider>();
    col->isTrigger = true;
    col->radius = 2;
    // A kinematic body keeps the volume from falling away.
    m->addComponent<rw::Rigidbody>()->isKinematic = true;
    body->setPosition(Vec3(x, 10, 0));
    frames(3, kStep);
    // The health carries over between cases, so the harmless tag comes first. Three steps inside
    // the missile's volume cost 150 once, giving 850 and not less.
    EXPECT_EQ(values->PlayerHealth, c.health) << c.tag;
  }
}

// [SECTION] Companions

TEST_F(FlightModel, FollowCameraEasesOntoItsTargetInWorldSpace) {
  rw::Object* heliObj = w().createObject("Heli");
  heliObj->transform().setPosition(Vec3(100, 0, 0));
  rw::Object* mount = w().createObject("CameraMount", heliObj);
  mount->transform().setLocalPosition(Vec3(0, 4, -10));
  mount->transform().setLocalEulerAngles(Vec3(0, 90, 0));
  rw::Object* cam = w().createObject("Camera");
  auto* follow = cam->addComponent<FollowTargetCamera>();
  follow->target = mount;
  follow->setEnabled(false);
  w().frame(kStep);
  EXPECT_EQ(cam->transform().position(), Vec3(0));

  follow->setEnabled(true);
  w().frame(kStep);  // position factor 5 x 5 x h = 0.5, rotation 5 x h = 0.1
  const Vec3 p = cam->transform().position();
  // The mount is at (100, 4, -10) in world space, and the camera starts at the origin, so half the
  // way is (50, 2, -5).
  EXPECT_NEAR(p.x, 50, 1e-3f);
  EXPECT_NEAR(p.y, 2, 1e-3f);
  EXPECT_NEAR(p.z, -5, 1e-3f);
  const rw::Quat expected =
      rw::math::nlerp(rw::Quat(1, 0, 0, 0), mount->transform().rotation(), 0.1f);
  EXPECT_LT(rw::math::angle(expected, cam->transform().rotation()), 1e-2f);
  // The gap halves with each step, so after 100 steps nothing measurable is left.
  frames(100, kStep);
  EXPECT_NEAR(glm::length(cam->transform().position() - mount->transform().position()), 0, 1e-3f);
}

TEST_F(FlightModel, SwipesLongerThan80PixelsTurnThePlayerAQuarter) {
  struct Case {
    // Positive means a swipe to the left, which turns the player left. Exactly 80 pixels is not
    // enough, while 81 is.
    float d;  // first x - last x
    float yaw;
  } cases[] = {{120, -90}, {-120, 90}, {80, 0}, {-80, 0}, {81, -90}};
  for (const Case& c : cases) {
    fresh();
    rw::World& local = w();
    rw::Object* player = local.createObject("Player");
    auto* s = local.createObject("Swipe")->addComponent<SimpleSwipe>();
    s->player = player;
    rw::Input& in = local.system<rw::Input>();
    in.feedTouch(0, rw::Vec2(600, 300), rw::TouchPhase::Began);
    // Each touch phase gets its own frame, so the swipe component sees the start, the move and the
    // end one after the other.
    local.frame(kFrame);
    in.feedTouch(0, rw::Vec2(600 - c.d, 310), rw::TouchPhase::Moved);
    local.frame(kFrame);
    in.feedTouch(0, rw::Vec2(600 - c.d, 310), rw::TouchPhase::Ended);
    local.frame(kFrame);
    local.frame(kFrame);
    // deltaAngle brings the yaw into the signed range, so a left turn reported as 270 compares as
    // -90.
    const float yaw = rw::math::deltaAngle(0, player->transform().eulerAngles().y);
    EXPECT_NEAR(yaw, c.yaw, 1e-3f) << c.d;
  }
}

TEST_F(FlightModel, ControllerHandlerStoresTheSchemeAndReopensTheMenu) {
  // Builds next to nothing and records the index asked for, so the test can tell which scene was
  // opened.
  struct Source : rw::SceneSource {
    std::vector<int> built;
    int sceneCount() const override { return 4; }
    std::string sceneName(int i) const override { return "s" + std::to_string(i); }
    int sceneIndex(std::string_view) const override { return -1; }
    void build(rw::World& world, int index) override {
      built.push_back(index);
      world.createObject("Root");
    }
  } source;
  w().setSceneSource(&source);
  auto* first = w().createObject("A")->addComponent<ControllerHandler>();
  auto* second = w().createObject("B")->addComponent<ControllerHandler>();
  frames(1);
  // The handler added first keeps the instance; the second does not replace it.
  EXPECT_EQ(ControllerHandler::instance.get(), first);
  // The fallback passed here is 0, so reading 1 shows that the start wrote a default scheme to the
  // preferences.
  EXPECT_EQ(rw::prefs().getInt("controllerType", 0), 1);
  (void)second;

  rw::prefs().setInt("controllerType", 2);
  first->setController(7);
  EXPECT_EQ(ControllerHandler::controllerType, 7);
  EXPECT_EQ(rw::prefs().getInt("controllerType", 0), 7);
  // The reload is checked after one more frame, which gives the requested scene change its chance
  // to run; scene 1 must be built exactly once.
  frames(1);
  EXPECT_EQ(source.built, std::vector<int>{1});
}

}  // namespace
