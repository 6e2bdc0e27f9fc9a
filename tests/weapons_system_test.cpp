// The weapon set in a hand-built range: what gates firing, bursts, refills, bomb releases, the
// aim, the two missile launch paths and the missile ammunition (one count per missile launched).
#include <cmath>
#include <tuple>

#include "engine/core/Layers.h"
#include "game/player/BulletScript.h"
#include "tests/params.h"
#include "tests/weapons_fixture.h"

namespace {

using weapons_test::kTemplateSpeed;
using Kind = HeliWeapons::StingMissileType;

class WeaponSet : public weapons_test::Range {
 protected:
  // A unit on the aim sphere's line (the camera's forward plus 0.11 up), `z` metres ahead.
  EnemyTankAI* unitInAim(float z) { return unit("Aimed", rw::Vec3(0, 3 + 0.11f * (z + 14), z)); }
  float cost() const { return values->GetTotalAmmoCost(); }
};

TEST_F(WeaponSet, ControlsOffStopsFiringAndGaugesButNotTheCountdowns) {
  build();
  gunGauge->setFillAmount(0.3f);
  hw->_curBulletReload = 0.5f;
  hw->_curRocketReload = 0.5f;
  hw->Bullets = 0;  // would start the refill
  hw->isMachineGunFire = hw->isBombFire = hw->isMissileFire = true;
  controller->EnableControl = false;
  frames(12);
  EXPECT_NEAR(hw->_curBulletReload, 0.3f, 1e-3f);
  EXPECT_NEAR(hw->_curRocketReload, 0.3f, 1e-3f);
  EXPECT_FALSE(hw->IsBulletRefilling);
  EXPECT_FLOAT_EQ(gunGauge->fillAmount, 0.3f);
  EXPECT_EQ(hw->TotalBombs, 10);
  EXPECT_EQ(hw->RocketsFast, 30);
  EXPECT_EQ(count("bomb") + count("missile"), 0);
  EXPECT_EQ(cost(), 0);
  // Controls back: everything the flags ask for happens.
  controller->EnableControl = true;
  frames(2);
  EXPECT_TRUE(hw->IsBulletRefilling);
  EXPECT_EQ(hw->TotalBombs, 9);
}

// Held fire for 3 s: the same number of bursts at 30 and at 120 fps, as a 0.14 s reload does
// not round up to whole frames.
TEST_F(WeaponSet, TheGunFiresAsOftenAtAnyFrameRate) {
  build([](HeliWeapons& h) { h.BulletReloadTime = 0.14f; });
  int bursts[2] = {0, 0};
  const int rates[2] = {30, 120};
  for (int i = 0; i < 2; ++i) {
    hw->Bullets = 50;
    hw->_curBulletReload = 0;
    hw->isMachineGunFire = true;
    for (int f = 0; f < 3 * rates[i]; ++f) w.frame(1.0 / rates[i]);
    hw->isMachineGunFire = false;
    bursts[i] = 50 - hw->Bullets;
    frames(30);  // lets the last burst's reload run out
  }
  EXPECT_EQ(bursts[0], 22);  // at 0, 0.14, ... 2.94 s
  EXPECT_EQ(bursts[1], 22);
}

TEST_F(WeaponSet, AGunWithoutFirePointsNeitherFiresNorSpends) {
  build([](HeliWeapons& h) { h.FireBulletsPivot.clear(); });
  hw->isMachineGunFire = true;
  frames(30);
  EXPECT_EQ(hw->Bullets, 50);
  EXPECT_EQ(count("bullet"), 0);
  EXPECT_EQ(cost(), 0);
}

TEST_F(WeaponSet, ABurstFiresEachPointOnce0Point8SecondsApartAfterTheRelease) {
  build();
  EnemyTankAI* aimed = unitInAim(150);  // beyond a bullet's first 0.8 s
  frames(3);                            // the unit starts; the aim sphere grows onto it
  ASSERT_EQ(hw->currentHitObject.get(), &aimed->object());
  hw->isMachineGunFire = true;
  frames(1);
  hw->isMachineGunFire = false;
  EXPECT_EQ(hw->Bullets, 49);
  EXPECT_EQ(cost(), 1);
  auto bullets = w.findAllWithTag("bullet");
  ASSERT_EQ(bullets.size(), 1u);
  EXPECT_NEAR(glm::distance(bullets[0]->transform().position(), gun1->transform().position()), 0,
              1e-3f);
  // The gun point turned to the aimed unit, and the bullet carries it as its target.
  EXPECT_EQ(bullets[0]->getComponent<BulletScript>()->target.get(), &aimed->object());
  EXPECT_GT(glm::dot(bullets[0]->transform().forward(),
                     glm::normalize(aimed->transform().position() - gun1->transform().position())),
            0.9999f);
  frames(46);  // 0.8 s after the first less two frames
  EXPECT_EQ(count("bullet"), 1);
  frames(3);
  bullets = w.findAllWithTag("bullet");
  ASSERT_EQ(bullets.size(), 2u);
  // From the second point, at most a frame's flight ago.
  EXPECT_LE(glm::distance(bullets[1]->transform().position(), gun2->transform().position()),
            BulletScript::kBulletSpeed / 60 + 1e-2f);
  EXPECT_EQ(hw->Bullets, 49);
  EXPECT_EQ(cost(), 1);
}

// An empty gun or bomb rack refills to its clip (the accumulator eases toward 1.5 x clip) and
// stays silent meanwhile; the countdown re-armed while refilling holds it up to a second more.
struct RefillCase {
  const char* name;
  bool HeliWeapons::*trigger;
  int HeliWeapons::*count;
  bool HeliWeapons::*refilling;
  float HeliWeapons::*countdown;
  float seconds;
};

void PrintTo(const RefillCase& c, std::ostream* os) { *os << c.name; }

class Refill : public WeaponSet, public ::testing::WithParamInterface<RefillCase> {};

TEST_P(Refill, FromEmptyToTheClipThenAtMostASecondMore) {
  const RefillCase& c = GetParam();
  build();
  const int clip = hw->*c.count;
  hw->*c.count = 0;
  hw->*c.trigger = true;
  frames(1);
  ASSERT_TRUE(hw->*c.refilling);
  int n = 0;
  while (hw->*c.refilling && n < 600) {
    EXPECT_EQ(cost(), 0) << "fired while refilling";
    frames(1);
    ++n;
  }
  EXPECT_NEAR(n / 60.f, c.seconds, 2.f / 60);
  EXPECT_EQ(hw->*c.count, clip);
  EXPECT_GT(hw->*c.countdown, 0);
  EXPECT_LE(hw->*c.countdown, HeliWeapons::kArmedWhileRefill);
  frames(static_cast<int>(std::ceil(hw->*c.countdown * 60)) + 1);
  EXPECT_GT(cost(), 0);
}

// 2 ln 3 s for the gun (factor dt / 2), ln 3 s for the bombs (factor dt).
INSTANTIATE_TEST_SUITE_P(
    GunAndBombs, Refill,
    ::testing::Values(RefillCase{"Gun", &HeliWeapons::isMachineGunFire, &HeliWeapons::Bullets,
                                 &HeliWeapons::IsBulletRefilling, &HeliWeapons::_curBulletReload,
                                 2 * std::log(3.f)},
                      RefillCase{"Bombs", &HeliWeapons::isBombFire, &HeliWeapons::TotalBombs,
                                 &HeliWeapons::isBombRefilling, &HeliWeapons::_curBombReload,
                                 std::log(3.f)}),
    rwtest::ByName());

TEST_F(WeaponSet, ABombReleaseDropsOneBombPerPointForOneCount) {
  build();
  hw->isBombFire = true;
  frames(1);
  hw->isBombFire = false;
  EXPECT_EQ(count("bomb"), 2);
  EXPECT_EQ(hw->TotalBombs, 9);
  EXPECT_EQ(cost(), 6);
  EXPECT_NEAR(hw->_curBombReload, 0.5f, 1e-6f);
}

TEST_F(WeaponSet, WithoutAnAimLengthWeaponsAimAtTheRayPoint) {
  build([](HeliWeapons& h) { h.maxDistance = 0; });
  unitInAim(40);
  frames(3);
  EXPECT_FALSE(hw->currentHitObject);
  EXPECT_EQ(hw->currentHitDistacne, 0);
  EXPECT_EQ(hw->sphereRadius, 0);
  // Nothing under the ray: the point 900 m along it.
  const rw::Ray ray = cam->viewportPointToRay(rw::Vec2(0.475f, 0.45f));
  EXPECT_NEAR(glm::distance(hw->hitForFire, ray.getPoint(900)), 0, 1e-2f);
  hw->isMachineGunFire = true;
  frames(1);
  EXPECT_GT(glm::dot(gun1->transform().forward(),
                     glm::normalize(hw->hitForFire - gun1->transform().position())),
            0.9999f);
}

TEST_F(WeaponSet, TheAimSphereGrowsWithTheDistanceOfWhatItTouches) {
  build();
  EnemyTankAI* aimed = unitInAim(66);
  frames(3);
  ASSERT_EQ(hw->currentHitObject.get(), &aimed->object());
  // Its radius is SetSphereRadius (3) at 40 m, in proportion elsewhere.
  EXPECT_NEAR(hw->sphereRadius, hw->currentHitDistacne / 40 * 3, 1e-4f);
  EXPECT_GT(hw->currentHitDistacne, 70);
  EXPECT_LT(hw->currentHitDistacne, 80);
  w.destroy(&aimed->object());
  frames(2);
  EXPECT_FALSE(hw->currentHitObject);
  EXPECT_EQ(hw->currentHitDistacne, 200);
  EXPECT_NEAR(hw->sphereRadius, 15, 1e-4f);
}

// Off the line, inside the wide sphere a miss leaves but outside the narrower one its find
// leaves: the aim holds the unit on every frame instead of every other one.
TEST_F(WeaponSet, AUnitAtTheEdgeOfTheAimIsHeldOnEveryFrame) {
  build();
  rw::Object* edge = &unit("Edge", rw::Vec3(10, 3 + 0.11f * (100 + 14), 100))->object();
  frames(3);
  for (int i = 0; i < 6; ++i) {
    frames(1);
    EXPECT_EQ(hw->currentHitObject.get(), edge) << "frame " << i;
  }
  EXPECT_LT(hw->sphereRadius, 15);
}

TEST_F(WeaponSet, AimedLaunchKeepsTheTemplateSpeedAndSideOpenAirGetsTheKindsAndSwitches) {
  build([](HeliWeapons& h) {
    h.AutoDetectEnemies = false;
    h.NumberOfMissileFiredAtOnce = 1;
    h.RocketReloadTime = 0;
    h.FastMissileReloadTime = 0.1f;
  });
  EnemyTankAI* aimed = unitInAim(60);
  frames(3);
  ASSERT_EQ(hw->currentHitObject.get(), &aimed->object());
  auto fire = [&] {
    hw->isMissileFire = true;
    frames(1);
    hw->isMissileFire = false;
    return missiles().back();
  };
  rw::Object* modelL = hw->SmallMissileModel[0].get();
  rw::Object* modelR = hw->SmallMissileModel[1].get();

  // Aimed: the template's speed and delay, the same side next time, the aimed unit as target.
  MissileScript* m = fire();
  EXPECT_EQ(m->SpeedOfMissile, kTemplateSpeed);
  EXPECT_FLOAT_EQ(m->StayDelayTimeAfterFire, 0.02f);
  EXPECT_EQ(m->target.get(), &aimed->object());
  EXPECT_EQ(hw->iii, 0);
  // The side's pylon model hides until the kind's reload time has passed, and the launch point
  // has moved onto it.
  EXPECT_FALSE(modelL->activeSelf());
  EXPECT_NEAR(glm::distance(left->transform().position(), modelL->transform().position()), 0,
              1e-4f);
  frames(8);
  EXPECT_TRUE(modelL->activeSelf());

  // Open air: the kind's speed and delay, a marker at the aim point, and the sides alternate.
  w.destroy(&aimed->object());
  frames(3);
  ASSERT_FALSE(hw->currentHitObject);
  m = fire();
  EXPECT_EQ(m->SpeedOfMissile, hw->FastMissileSpeed);
  EXPECT_FLOAT_EQ(m->StayDelayTimeAfterFire, hw->StayDelayTimeAfterFireFast);
  ASSERT_TRUE(m->target);
  EXPECT_EQ(m->target->name, "TempTargetForMissile");
  EXPECT_NEAR(glm::distance(m->target->transform().position(), hw->hitForFire), 0, 1e-3f);
  EXPECT_EQ(hw->iii, 1);
  frames(8);
  m = fire();
  EXPECT_FALSE(modelR->activeSelf());
  EXPECT_NEAR(glm::distance(m->transform().position(), modelR->transform().position()), 0, 1e-3f);
  EXPECT_EQ(hw->iii, 0);
  // Each marker removes itself 5 s after its launch.
  frames(5 * 60 - 10);
  EXPECT_NE(w.find("TempTargetForMissile"), nullptr);
  frames(12);
  EXPECT_EQ(w.find("TempTargetForMissile"), nullptr);
}

TEST_F(WeaponSet, ALockedUnitIsTheTargetOnBothPaths) {
  build([](HeliWeapons& h) { h.NumberOfMissileFiredAtOnce = 1; });
  EnemyTankAI* locked = unit("Locked", ahead(5, 50));
  unitInAim(60)->canBeLocked = false;
  toRefresh();
  ASSERT_EQ(hw->targetEnemy.get(), &locked->object());
  ASSERT_TRUE(hw->currentHitObject);
  hw->isMissileFire = true;
  frames(1);
  ASSERT_EQ(missiles().size(), 1u);
  EXPECT_EQ(missiles()[0]->target.get(), &locked->object());
  EXPECT_EQ(missiles()[0]->SpeedOfMissile, kTemplateSpeed);
}

TEST_F(WeaponSet, AHeldTriggerSpendsOneCountPerMissileLaunchedAndNoneWhileWaiting) {
  build([](HeliWeapons& h) {
    h.AutoDetectEnemies = false;
    h.RocketReloadTime = 3;  // the salvo countdown outlasts every kind's cooldown
    h.FastMissileReloadTime = h.MedMissileReloadTime = h.SlowMissileReloadTime = 0.5f;
  });
  hw->isMissileFire = true;
  frames(20);
  EXPECT_EQ(missiles().size(), 2u);
  EXPECT_EQ(hw->RocketsFast, 28);
  EXPECT_FALSE(hw->isMissileFire) << "cleared by the cooldown";
  EXPECT_EQ(cost(), 2 * 15);

  // Medium held for a second while the salvo countdown runs: nothing spent, nothing fired.
  hw->MissileType = Kind::MediumAndMediumSpeed;
  hw->isMissileFire = true;
  frames(60);
  EXPECT_EQ(hw->RocketsMedium, 25);
  EXPECT_EQ(missiles().size(), 2u);
  // The countdown runs out: one salvo, two counts.
  frames(120);
  EXPECT_EQ(hw->RocketsMedium, 23);
  EXPECT_EQ(cost(), 2 * 15 + 2 * 23);

  // The last missile of a kind: a salvo of two launches one and stops.
  hw->MissileType = Kind::FatAndSlow;
  hw->RocketsSlow = 1;
  hw->_curRocketReload = 0;
  hw->isMissileFire = true;
  frames(30);
  EXPECT_EQ(hw->RocketsSlow, 0);
  EXPECT_EQ(cost(), 2 * 15 + 2 * 23 + 30);

  // A press during the kind's cooldown is dropped.
  hw->MissileType = Kind::MediumAndMediumSpeed;
  hw->isMedMissileRefilling = true;
  hw->DaltaTimeMedMissileRefill = 0;
  hw->isMissileFire = true;
  frames(1);
  EXPECT_FALSE(hw->isMissileFire);
  EXPECT_EQ(hw->RocketsMedium, 23);
}

TEST_F(WeaponSet, OneLaunchPointFiresEveryMissileFromIt) {
  build([](HeliWeapons& h) {
    h.AutoDetectEnemies = false;
    h.FireStingMissilePivot.resize(1);
    h.SmallMissileModel.clear();
  });
  hw->isMissileFire = true;
  frames(1);
  ASSERT_EQ(missiles().size(), 1u);
  EXPECT_NEAR(glm::distance(missiles()[0]->transform().position(), left->transform().position()), 0,
              1e-3f);
  frames(15);
  ASSERT_EQ(missiles().size(), 2u);
  EXPECT_NEAR(glm::distance(missiles()[1]->transform().position(), left->transform().position()), 0,
              1e-3f);
  EXPECT_EQ(hw->RocketsFast, 28);
}

TEST_F(WeaponSet, KindsNotFittedHangNoMissiles) {
  build([](HeliWeapons& h) { h.IsSlowMissile = false; });
  for (const auto& m : hw->BigMissileModel) EXPECT_FALSE(m->activeSelf());
  for (const auto& m : hw->SmallMissileModel) EXPECT_TRUE(m->activeSelf());
}

}  // namespace
