// The mission helicopter flown through the simulator with the player's own inputs, in both
// control schemes and at 60 and 30 frames a second, plus the camera it steers by.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/core/World.h"
#include "engine/math/MathUtil.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "game/camera/CameraSmoothFollow.h"
#include "game/mission/GameManager.h"
#include "game/player/HeliController.h"
#include "tests/paths.h"
#include "tests/sim_run.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

using rwtest::centis;
using rwtest::Dumps;

Dumps fly(const std::string& args, const std::string& script) {
  rwtest::SimResult r = rwtest::runSimulator("--pref IsTutorial=1 " + args + " --script " + script);
  EXPECT_EQ(r.status, 0) << args;
  return std::move(r.dumps);
}

std::string fixture(const char* name) { return rwtest::fixturePath(name); }

const json& at(const Dumps& d, double t, const std::string& expr) {
  static const json none;
  auto it = d.find({centis(t), expr});
  EXPECT_NE(it, d.end()) << expr << " at " << t;
  return it == d.end() ? none : it->second;
}
float num(const Dumps& d, double t, const std::string& expr, int i = -1) {
  const json& v = at(d, t, expr);
  if (i >= 0) return v.is_array() ? v[i].get<float>() : NAN;
  return v.is_number() ? v.get<float>() : NAN;
}

constexpr const char* kPos = "tag:Player.position";
constexpr const char* kRot = "tag:Player.rotation";
constexpr const char* kEngine = "HeliController.CurEngineForce";

// 30 and 60 fps runs agree to within this many metres and degrees.
constexpr float kMetres = 3, kDegrees = 3;

void expectSameFlight(const Dumps& a, const Dumps& b) {
  for (const auto& [key, va] : a) {
    auto it = b.find(key);
    ASSERT_NE(it, b.end()) << key.second << " at " << key.first / 100.0;
    const json& vb = it->second;
    if (key.second == kPos) {
      for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(va[i], vb[i], kMetres) << "position at " << key.first / 100.0;
    } else if (key.second == kRot) {
      // The roll runs in whole frames: only the heading is compared while rolling.
      EXPECT_NEAR(va[1], vb[1], kDegrees) << "heading at " << key.first / 100.0;
    } else if (va.is_boolean() || va.is_string()) {
      EXPECT_EQ(va, vb) << key.second << " at " << key.first / 100.0;
    }
  }
}

TEST(MissionFlight, TiltSchemeTakesOffLandsFliesClimbsBoostsAndRolls) {
  const Dumps d = fly("--level 1 --heli 0 --seconds 54", fixture("flight_tilt.script"));
  // On the pad during the briefing, engine off.
  EXPECT_EQ(num(d, 0.5, kEngine), 0);
  EXPECT_LT(num(d, 0.5, kPos, 1), 2);
  // Play starts: the engine passes the take-off threshold and the helicopter rises above the
  // level's floor (8) plus its 4 m margin.
  EXPECT_GT(num(d, 5, kEngine), 0.3f * 2000);
  EXPECT_GT(num(d, 5, kPos, 1), 11.5f);
  // The altitude reading is 7 x the height cap (here raised over the ground by the sensor).
  EXPECT_EQ(at(d, 5, "ui:HUD/GamePlayePanel/AltitudeTxt.text"),
            "ALT " + std::to_string(static_cast<int>(7 * num(d, 5, "HeliController.MaxHeight"))));
  // The engine loop follows the engine: loud and near pitch 1 once it is running.
  EXPECT_GT(num(d, 5, "Player:AudioSource.volume"), 0.2f);
  EXPECT_NEAR(num(d, 5, "Player:AudioSource.pitch"), 1.1f, 0.25f);
  // Controls off: the engine winds down and it sets down on the pad.
  EXPECT_EQ(num(d, 12, kEngine), 0);
  EXPECT_NEAR(num(d, 12, kPos, 1), 1.3f, 0.3f);
  // Forward held: it flies on along its heading (+z).
  EXPECT_GT(num(d, 24, kPos, 2) - num(d, 18, kPos, 2), 30);
  EXPECT_NEAR(num(d, 24, "HeliController.ud"), 1, 0.01f);
  // Right edge down turns it right.
  EXPECT_GT(num(d, 27, kRot, 1), 60);
  // Aiming up climbs to the level's ceiling (60) and holds there, level.
  EXPECT_EQ(num(d, 36, kRot, 0), 0);
  EXPECT_NEAR(num(d, 40, "HeliController.MaxHeight"), 60, 0.5f);
  EXPECT_NEAR(num(d, 40, kPos, 1), 59.5f, 1);
  EXPECT_NEAR(num(d, 44, kPos, 1), 59.5f, 1);
  EXPECT_EQ(at(d, 40, "ui:HUD/GamePlayePanel/AltitudeTxt.text"),
            "ALT " + std::to_string(static_cast<int>(7 * num(d, 40, "HeliController.MaxHeight"))));
  // Boost: for its five seconds the speed multiplier doubles and the speed reading rises.
  EXPECT_EQ(at(d, 46, "HeliController.IsNitro"), true);
  EXPECT_EQ(num(d, 46, "HeliController.SpeedMultiplier"), 2);
  EXPECT_GT(num(d, 48, "HeliController.SpeedOfFighter"),
            1.5f * num(d, 44, "HeliController.SpeedOfFighter"));
  EXPECT_EQ(at(d, 50, "HeliController.IsNitro"), false);
  // A swipe to the right in the upper right rolls three turns to the right, over in 2 s.
  EXPECT_EQ(at(d, 50.3, "HeliController.shouldRotate"), true);
  EXPECT_EQ(num(d, 50.3, "HeliController.NumberOfRotations"), -3);
  EXPECT_GT(num(d, 51.2, kRot, 2), 90);
  EXPECT_EQ(at(d, 53, "HeliController.shouldRotate"), false);

  const Dumps d30 = fly("--level 1 --heli 0 --seconds 54 --fps 30", fixture("flight_tilt.script"));
  expectSameFlight(d, d30);
}

TEST(MissionFlight, JoystickSchemeThrottlesTurnsClimbsAndKeepsItsFinger) {
  const Dumps d = fly("--level 2 --heli 1 --seconds 61", fixture("flight_joystick.script"));
  // Level 2's own pad, and the helicopter being flown (1) has the height slider.
  EXPECT_NEAR(num(d, 5, kPos, 0), -400, 1);
  EXPECT_GT(num(d, 5, kPos, 1), 11.5f);
  EXPECT_EQ(num(d, 5, "HeliController.JoyStickVerticalVal"), 0.5f);
  // The height toggle flips the slider to full throttle.
  EXPECT_EQ(num(d, 6.5, "HeliController.JoyStickVerticalVal"), 1);
  EXPECT_EQ(num(d, 6.5, "ui:HUD/GamePlayePanel/ControlsParent/JoystickControls/HeightSlider.value"),
            1);
  // 50 px right of where the thumb landed: 50 / 60 of a full deflection; it turns right.
  EXPECT_NEAR(num(d, 9, "CustomJoyStick.Horizontal"), 50.f / 60, 1e-4f);
  EXPECT_NEAR(num(d, 11, kRot, 1), 46, 5);
  // 90 px up is cut to the 60 px range; a second finger elsewhere changes nothing, and a thumb
  // that slides out of the stick's area holds the output until it lifts.
  EXPECT_EQ(num(d, 11.5, "CustomJoyStick.Vertical"), 1);
  EXPECT_EQ(num(d, 13, "CustomJoyStick.Vertical"), 1);
  EXPECT_EQ(num(d, 13.1, "CustomJoyStick.Vertical"), 1);
  EXPECT_EQ(num(d, 13.2, "CustomJoyStick.Vertical"), 0);
  EXPECT_EQ(at(d, 13.2, "CustomJoyStick.IsTouchDetected"), false);
  // Pushing up aimed up: it climbed to the ceiling and stays there.
  EXPECT_NEAR(num(d, 30, kPos, 1), 59.5f, 1);
  EXPECT_EQ(at(d, 31, "HeliController.IsNitro"), true);
  // A swipe to the left rolls left.
  EXPECT_EQ(num(d, 36.3, "HeliController.NumberOfRotations"), 3);
  EXPECT_EQ(at(d, 39, "HeliController.shouldRotate"), false);
  // Controls off: no engine, no lift; it comes down to the surface.
  EXPECT_EQ(num(d, 60, kEngine), 0);
  EXPECT_LT(num(d, 60, kPos, 1), 2);

  const Dumps d30 =
      fly("--level 2 --heli 1 --seconds 61 --fps 30", fixture("flight_joystick.script"));
  expectSameFlight(d, d30);
}

TEST(MissionFlight, RollsNeedAFreeSwipeAndNeverRestartMidRoll) {
  const Dumps d = fly("--level 1 --heli 0 --seconds 14", fixture("flight_roll.script"));
  // A swipe that starts while boosting does not register.
  EXPECT_EQ(at(d, 6.4, "HeliController.shouldRotate"), false);
  // One roll per swipe: swinging back the other way in the same swipe starts no second one,
  // and a new swipe during the roll neither restarts nor reverses it.
  EXPECT_EQ(num(d, 12.4, "HeliController.NumberOfRotations"), -3);
  EXPECT_EQ(num(d, 12.8, "HeliController.NumberOfRotations"), -3);
  EXPECT_EQ(num(d, 13.4, "HeliController.NumberOfRotations"), -3);
  EXPECT_NEAR(num(d, 13.4, "HeliController.DaltaTimeRot"), 1.2f, 0.05f);
}

TEST(MissionFlight, StartUsesTheFlownHelicopterAndTheLevelsCeiling) {
  // The scene's default helicopter is 0; the hand-off decides. Level 5's ceiling is 50 while
  // the helicopter number (7) would read level 8's row (60).
  const rwtest::TempDir dir("flight");
  const fs::path script = dir / "start.script";
  {
    std::FILE* f = std::fopen(script.c_str(), "w");
    std::fputs(
        "0.5 dump HeliController.JoyStickVerticalVal\n"
        "0.5 dump PlayerHeightSetting.HeightToReturn\n"
        "0.5 dump Player/NewHeliChild/Heli7:ModelRenderer.enabled\n",
        f);
    std::fclose(f);
  }
  const Dumps d7 = fly("--level 5 --heli 7 --seconds 0.6", script.string());
  EXPECT_EQ(num(d7, 0.5, "HeliController.JoyStickVerticalVal"), 0.5f);
  EXPECT_EQ(num(d7, 0.5, "PlayerHeightSetting.HeightToReturn"), 50);
  EXPECT_EQ(at(d7, 0.5, "Player/NewHeliChild/Heli7:ModelRenderer.enabled"), true);
  const Dumps d0 = fly("--level 5 --heli 0 --seconds 0.6", script.string());
  EXPECT_EQ(num(d0, 0.5, "HeliController.JoyStickVerticalVal"), 0);
}

TEST(MissionFlight, ADiveToTheFloorKeepsTheCruiseSpeed) {
  // The drive holds the body 4 m over the floor at the lowest; a cap left under that height
  // had the controller brake it to half speed until the aim was raised again.
  const rwtest::TempDir dir("flight");
  const fs::path script = dir / "dive.script";
  std::ofstream(script)
      << "1 button 11\n8 key w down\n20 dump tag:Player.position\n25 dump tag:Player.position\n"
         "26 tilt 0 0.45 -0.89\n30 tilt 0 0 -1\n35 dump tag:Player.position\n"
         "40 dump tag:Player.position\n40 dump HeliController.MaxHeight\n";
  for (const char* fps : {"60", "30"}) {
    SCOPED_TRACE(fps);
    const Dumps d =
        fly(std::string("--level 1 --heli 0 --seconds 41 --fps ") + fps, script.string());
    const float before = num(d, 25, kPos, 2) - num(d, 20, kPos, 2);
    const float after = num(d, 40, kPos, 2) - num(d, 35, kPos, 2);
    EXPECT_GT(before, 90);
    EXPECT_NEAR(after, before, 2);
    // At the floor (8) plus the 4 m the drive keeps, with the cap above it.
    EXPECT_NEAR(num(d, 40, kPos, 1), 12, 0.1f);
    EXPECT_GT(num(d, 40, "HeliController.MaxHeight"), num(d, 40, kPos, 1));
  }
}

TEST(MissionFlight, SupplyCratesAreCollectedOnContact) {
  rw::World w;
  GameManager* gm = w.createObject("GameManager")->addComponent<GameManager>();
  gm->RequiredSupples = 1;  // one crate carried by a unit
  gm->ShouldSupplies = true;
  rw::Object* heli = w.createObject("Player");
  heli->tag = "Player";
  heli->addComponent<rw::Rigidbody>()->useGravity = false;
  heli->addComponent<rw::BoxCollider>();
  HeliController* hc = heli->addComponent<HeliController>();
  hc->gameManager = gm;
  auto crate = [&](float x) {
    rw::Object* c = w.createObject("Crate");
    c->tag = "supplies";
    c->transform().setPosition({x, 0, 0});
    c->addComponent<rw::BoxCollider>()->isTrigger = true;
    return c->weak();
  };
  rw::Weak<rw::Object> near = crate(0.2f), far = crate(30);
  for (int i = 0; i < 10; ++i) w.frame(1.0 / 60);
  EXPECT_FALSE(near) << "a crate the helicopter touches is taken";
  EXPECT_TRUE(far);
  EXPECT_EQ(gm->RequiredSupples, 0);
  // Another crate once none are required any more: taken, the count stays at 0.
  heli->transform().setPosition({30, 0, 0});
  for (int i = 0; i < 10; ++i) w.frame(1.0 / 60);
  EXPECT_FALSE(far);
  EXPECT_EQ(gm->RequiredSupples, 0);
}

// [SECTION] Follow camera, in a hand-built world

struct CameraRig {
  rw::World w;
  rw::Object* heli = w.createObject("Heli");
  rw::Rigidbody* body = heli->addComponent<rw::Rigidbody>();
  rw::Object* camObj = w.createObject("Cam");
  CameraSmoothFollow* cam = nullptr;

  CameraRig() {
    body->useGravity = false;
    camObj->addComponent<rw::Camera>();
    cam = camObj->addComponent<CameraSmoothFollow>();
    cam->playerCar = heli;
    cam->height = 5;
    cam->distance = 10;
    heli->transform().setPosition({0, 20, 0});
  }
  void run(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) w.frame(1.0 / 60);
  }
};

TEST(FollowCamera, SitsOneUnitLowAtRestAndAtFullHeightFromSpeedSixPointSeven) {
  CameraRig r;
  r.run(6);
  EXPECT_NEAR(r.camObj->transform().position().y, 20 + 5 - 1, 0.05f);
  EXPECT_NEAR(r.camObj->transform().position().z, -10, 0.05f);
  r.body->setVelocity({0, 0, 7});
  r.run(6);
  EXPECT_NEAR(r.camObj->transform().position().y - r.heli->transform().position().y, 5, 0.05f);
}

TEST(FollowCamera, SidewaysFlightDoesNotSwingItAroundAndShakesKeepTheHeading) {
  CameraRig r;
  r.run(1);  // the opening shake
  const float heading = rw::math::toEuler(r.camObj->transform().rotation()).y;
  EXPECT_NEAR(heading, 0, 0.5f);
  r.body->setVelocity({8, 0, 0});
  r.run(3);
  const rw::Vec3 rel = r.camObj->transform().position() - r.heli->transform().position();
  EXPECT_NEAR(rel.z, -10, 0.1f);  // still behind along its own heading
  EXPECT_NEAR(rel.x, 0, 0.1f);
  r.body->setVelocity({0, 0, 0});
  r.cam->StartShakingCam(0.3f, 0.8f);
  float maxX = 0, maxY = 0;
  for (int i = 0; i < 18; ++i) {
    r.w.frame(1.0 / 60);
    maxX = std::max(maxX, std::fabs(r.cam->ShakeAmountX));
    maxY = std::max(maxY, std::fabs(r.cam->ShakeAmountY));
  }
  EXPECT_LE(maxX, 0.8f);
  EXPECT_LE(maxY, 1.2f);
  EXPECT_GT(maxY, 0.f);
  r.run(0.1f);
  EXPECT_FALSE(r.cam->ShouldShakeCam);
  EXPECT_EQ(r.cam->ShakeAmountY, 0);
  EXPECT_NEAR(rw::math::toEuler(r.camObj->transform().rotation()).y, heading, 0.5f);
}

TEST(FollowCamera, DoesNothingWithoutAHelicopter) {
  rw::World w;
  rw::Object* camObj = w.createObject("Cam");
  camObj->transform().setPosition({1, 2, 3});
  camObj->addComponent<CameraSmoothFollow>();
  for (int i = 0; i < 30; ++i) w.frame(1.0 / 60);
  EXPECT_EQ(camObj->transform().position(), rw::Vec3(1, 2, 3));
}

}  // namespace
