// Guided missiles in a hand-built range: the values worked out at launch, the wait on the pylon,
// steering and the final approach, lost targets, the sweep check and the trigger phase, hits on
// units and on the ground (area damage and blow-up once each), the blast push, and the chase
// camera.
#include <algorithm>
#include <cmath>

#include "game/player/missileFollowCamera.h"
#include "tests/weapons_fixture.h"

namespace {

using Type = MissileScript::MissileTypes;

class Missile : public weapons_test::Range {
 protected:
  void SetUp() override {
    Range::SetUp();
    build([](HeliWeapons& h) { h.AutoDetectEnemies = false; });
    boom = w.createTemplate("Boom");
  }

  // A missile of `kind` at `at`, facing +Z, steering at `target`.
  MissileScript* launch(Type kind, rw::Vec3 at, rw::Object* target, float speed = 150) {
    const size_t k = static_cast<size_t>(kind);
    rw::Object* m = w.instantiate(*hw->AllMissiles[k].get(), at, rw::Quat(1, 0, 0, 0));
    auto* ms = m->getComponent<MissileScript>();
    ms->target = target;
    ms->SpeedOfMissile = speed;
    ms->Explosion = TemplateRef(boom);
    return ms;
  }
  rw::Object* marker(rw::Vec3 at) {
    rw::Object* o = w.createObject("Marker");
    o->tag = "temp";
    o->transform().setPosition(at);
    return o;
  }
  int explosions() {
    int n = 0;
    w.forEachActive([&](rw::Object& o) {
      n += o.name == "Boom";
      return true;
    });
    return n;
  }

  rw::Object* boom = nullptr;
};

TEST_F(Missile, LaunchWorksOutTurningRateCruiseLifetimeAndRange) {
  struct Case {
    Type kind;
    float distance, speed;
    float turningRate, cruise, lifetime, range;
  };
  // Turning rate 100 / (a + 100) x 15 x b / 100, a from the distance, b from the speed.
  const Case cases[] = {
      {Type::ThinFastSpeed, 300, 150, 100.f / 140 * 15 * 2, 375, 4, 7},       // a 40, b 200
      {Type::mediamNormalSpeed, 100, 100, 15, 200, 6, 10},                    // a 0, b 100
      {Type::ThinFastSpeed, 40, 60, 100.f / 80 * 15 * 0.6f, 150, 4, 7},       // a -20, b 60
      {Type::mediamNormalSpeed, 600, 300, 100.f / 200 * 15 * 5, 600, 6, 10},  // a 100, b 500
      {Type::ThickSlowSpeed, 100, 50, 15 * 0.75f, 150, 8, 14},                // standing: v = 75
  };
  std::vector<MissileScript*> ms;
  for (const Case& c : cases)
    ms.push_back(launch(c.kind, {0, 50, 0}, marker({0, 50, c.distance}), c.speed));
  frames(1);
  for (size_t i = 0; i < ms.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(ms[i]->FinalHomingSens, cases[i].turningRate, 1e-3f);
    EXPECT_NEAR(ms[i]->FinalSpeed, cases[i].cruise, 1e-3f);
    EXPECT_EQ(ms[i]->lifetime, cases[i].lifetime);
    EXPECT_EQ(ms[i]->DamageRange, cases[i].range);
  }
  EXPECT_EQ(ms[0]->MissileHitPower, 80);  // the helicopter's FastMissilePower
}

TEST_F(Missile, ASlowMissileAddsTheHelicoptersSpeed) {
  auto* body = player->addComponent<rw::Rigidbody>();
  body->useGravity = false;
  frames(1);
  body->setVelocity({0, 0, 20});
  MissileScript* m = launch(Type::ThickSlowSpeed, {0, 50, 0}, marker({0, 50, 200}), 50);
  frames(1);
  EXPECT_NEAR(m->FinalSpeed, (20 + 50) * 1.5f * 2, 1e-3f);
}

TEST_F(Missile, ItWaitsOnThePylonThenEasesTowardItsCruise) {
  MissileScript* m = launch(Type::ThinFastSpeed, {0, 50, 0}, marker({0, 50, 300}));
  m->StayDelayTimeAfterFire = 0.2f;
  frames(10);
  EXPECT_FALSE(m->isMoving);
  EXPECT_EQ(m->transform().position(), rw::Vec3(0, 50, 0));
  EXPECT_EQ(m->speed, MissileScript::kStartSpeed);
  frames(5);
  EXPECT_TRUE(m->isMoving);
  frames(30);
  EXPECT_GT(m->speed, 0.6f * m->FinalSpeed);
  EXPECT_LT(m->speed, m->FinalSpeed);
  EXPECT_GT(m->transform().position().z, 50);
}

// The same launch flown for a second at 30 and at 120 fps turns the same way by the same angle
// and flies the same curve to the same point.
TEST_F(Missile, ItTurnsAsFarAndFliesAsFarInASecondAtAnyFrameRate) {
  rw::Vec3 heading[2], flown[2];
  const int rates[2] = {30, 120};
  for (int i = 0; i < 2; ++i) {
    const rw::Vec3 at(0, 50, -1000.f * i);
    MissileScript* m = launch(Type::mediamNormalSpeed, at, marker(at + rw::Vec3(250, 0, 300)), 100);
    // Off the pylon at the same instant at both rates, so only the flight itself is compared.
    m->StayDelayTimeAfterFire = 10;
    frames(1);
    m->isMoving = true;
    for (int f = 0; f < rates[i]; ++f) w.frame(1.0 / rates[i]);
    heading[i] = m->transform().forward();
    flown[i] = m->transform().position() - at;
  }
  const float turned = glm::degrees(std::acos(std::clamp(heading[1].z, -1.f, 1.f)));
  EXPECT_GT(turned, 5.f) << "it steers toward the marker";
  EXPECT_LT(rw::math::angle(heading[0], heading[1]), 0.05f * turned);
  EXPECT_GT(glm::length(flown[1]), 100.f);
  EXPECT_LT(glm::distance(flown[0], flown[1]), 0.05f);
}

// A target that moves between frames: the steps of a long frame steer at where it stood at each
// step's end, so the curve after a second is the same at 30 and at 120 fps.
TEST_F(Missile, ItChasesAMovingTargetAlongTheSameCurveAtAnyFrameRate) {
  rw::Vec3 flown[2];
  const int rates[2] = {30, 120};
  for (int i = 0; i < 2; ++i) {
    const rw::Vec3 at(0, 50, -1000.f * i);
    rw::Object* target = marker(at + rw::Vec3(-150, 0, 300));
    MissileScript* m = launch(Type::mediamNormalSpeed, at, target, 100);
    m->StayDelayTimeAfterFire = 10;
    frames(1);
    m->isMoving = true;
    const rw::Vec3 start = target->transform().position();
    double t = 0;
    for (int f = 0; f < rates[i]; ++f) {
      // 60 m/s across the missile's path, placed before the frame's steps as a unit's own
      // per-frame move would be.
      t += 1.0 / rates[i];
      target->transform().setPosition(start + rw::Vec3(60 * static_cast<float>(t), 0, 0));
      w.frame(1.0 / rates[i]);
    }
    flown[i] = m->transform().position() - at;
  }
  EXPECT_GT(glm::length(flown[1]), 100.f);
  EXPECT_LT(glm::distance(flown[0], flown[1]), 0.05f);
}

// Off the pylon when its launch was due, however long the frames that first run it: a second
// after the launch it has flown as far at 30 as at 120 fps.
TEST_F(Missile, ItFliesFromItsLaunchNotFromItsFirstFrames) {
  rw::Vec3 flown[2];
  const int rates[2] = {30, 120};
  for (int i = 0; i < 2; ++i) {
    const rw::Vec3 at(0, 50, -1000.f * i);
    MissileScript* m = launch(Type::ThinFastSpeed, at, marker(at + rw::Vec3(0, 0, 600)), 100);
    m->StayDelayTimeAfterFire = 0.1f;
    m->launchedAt = w.time().time();
    for (int f = 0; f < rates[i]; ++f) w.frame(1.0 / rates[i]);
    flown[i] = m->transform().position() - at;
  }
  EXPECT_GT(glm::length(flown[1]), 50.f);
  EXPECT_LT(glm::distance(flown[0], flown[1]), 0.05f);
}

TEST_F(Missile, ALostTargetLeavesItFlyingStraight) {
  EnemyTankAI* u = unit("Target", {150, 50, 200});
  MissileScript* m = launch(Type::mediamNormalSpeed, {0, 50, 0}, &u->object(), 100);
  frames(20);
  const rw::Vec3 early = m->transform().forward();
  EXPECT_GT(early.x, 0.01f) << "it steers toward the unit";
  u->isDestroyed = true;
  frames(1);
  EXPECT_FALSE(m->target);
  const rw::Vec3 heading = m->transform().forward();
  frames(20);
  EXPECT_GT(glm::dot(m->transform().forward(), heading), 0.99999f);
}

TEST_F(Missile, NearTheTargetAndClearOfTheHelicopterItPointsStraightAtIt) {
  rw::Object* t = marker({25, 1, 40});
  MissileScript* m = launch(Type::mediamNormalSpeed, {0, 1, 0}, t, 100);
  int straight = 0;
  for (int i = 0; i < 60 && m->target; ++i) {
    frames(1);
    if (!m->isMoving || m->DistanceFormPlayer <= MissileScript::kClearOfPlayer) continue;
    const rw::Vec3 to = t->transform().position() - m->transform().position();
    if (glm::length(to) < 1) break;
    EXPECT_GT(glm::dot(m->transform().forward(), glm::normalize(to)), 0.9999f) << "frame " << i;
    ++straight;
  }
  EXPECT_GT(straight, 3);
  EXPECT_LT(m->DistanceFormtarget, MissileScript::kApproachDistance);
}

TEST_F(Missile, ADirectHitDealsTheAreaDamageOnceThroughTheUnit) {
  EnemyTankAI* hit = unit("Hit", {0, 1, 100});
  EnemyTankAI* near = unit("Near", {7, 1, 100});  // its box 5.5 m from the struck one's middle
  EnemyTankAI* far = unit("Far", {12, 1, 100});   // 10.5 m: beyond a fast missile's 7
  MissileScript* m = launch(Type::ThinFastSpeed, {0, 1, 0}, &hit->object());
  rw::Weak<MissileScript> wm = m;
  frames(2);
  for (int i = 0; i < 120 && wm; ++i) frames(1);
  ASSERT_FALSE(wm) << "blew up";
  EXPECT_EQ(hit->health, 180 - 80);
  EXPECT_EQ(near->health, 180 - 80);
  EXPECT_EQ(far->health, 180);
  EXPECT_EQ(explosions(), 1);
}

TEST_F(Missile, AGroundHitDealsItsOwnAreaDamageAndBlowsUpOnce) {
  rw::Object* ground = w.createObject("Ground");
  ground->tag = "Terrain";
  ground->layer = rw::Layers::index("Terrain");
  ground->transform().setPosition({0, -0.5f, 60});
  ground->addComponent<rw::BoxCollider>()->size = {40, 1, 40};
  EnemyTankAI* beside = unit("Beside", {5, 1, 60});
  rw::Object* spot = marker({0, -1, 60});
  MissileScript* m = launch(Type::ThinFastSpeed, {0, 20, 20}, spot);
  m->transform().lookAt(spot->transform().position());
  rw::Weak<MissileScript> wm = m;
  for (int i = 0; i < 120 && wm; ++i) frames(1);
  ASSERT_FALSE(wm);
  EXPECT_EQ(beside->health, 180 - 80);
  EXPECT_EQ(explosions(), 1);
}

TEST_F(Missile, TheBlastPushesBodiesWithin25Metres) {
  auto body = [&](const char* name, float x) {
    rw::Object* o = w.createObject(name);
    o->transform().setPosition({x, 50, 0});
    o->addComponent<rw::BoxCollider>();
    auto* b = o->addComponent<rw::Rigidbody>();
    b->useGravity = false;
    b->mass = 100;
    return b;
  };
  rw::Rigidbody* close = body("Close", 10);
  rw::Rigidbody* away = body("Away", 30);
  MissileScript* m = launch(Type::ThinFastSpeed, {0, 50, 0}, marker({0, 50, 100}));
  frames(2);
  m->DestroyMissile();
  frames(2);
  EXPECT_GT(close->velocity().x, 0.05f);
  EXPECT_EQ(glm::length(away->velocity()), 0);
  EXPECT_EQ(explosions(), 1);
  EXPECT_EQ(w.time().timeScale(), 1);
}

TEST_F(Missile, ItTurnsSolidOnceClearOfWhatItOverlappedOrAfter0Point4Seconds) {
  rw::Object* box = w.createObject("Box");
  box->tag = "Player";
  box->transform().setPosition({0, 50, 0});
  box->addComponent<rw::BoxCollider>()->size = {4, 4, 4};
  MissileScript* clearing = launch(Type::ThinFastSpeed, {0, 50, 0}, marker({0, 50, 300}));
  MissileScript* open = launch(Type::ThinFastSpeed, {30, 50, 0}, marker({30, 50, 300}), 10);
  auto* clearingBox = clearing->getComponent<rw::BoxCollider>();
  auto* openBox = open->getComponent<rw::BoxCollider>();
  const double launched = w.time().time();
  frames(3);
  EXPECT_EQ(clearing->Colliders, 1);
  EXPECT_TRUE(clearingBox->isTrigger);
  for (int i = 0; i < 20 && clearing->Colliders > 0; ++i) frames(1);
  EXPECT_EQ(clearing->Colliders, 0);
  EXPECT_FALSE(clearingBox->isTrigger);
  EXPECT_LT(w.time().time() - launched, MissileScript::kTriggerSeconds);
  EXPECT_TRUE(openBox->isTrigger);
  frames(24);
  EXPECT_FALSE(openBox->isTrigger);
}

TEST_F(Missile, TheSweepStopsItAtAWallItWouldJumpThrough) {
  rw::Object* wall = w.createObject("Wall");
  wall->transform().setPosition({0, 50, 300});
  wall->addComponent<rw::BoxCollider>()->size = {10, 10, 0.2f};
  // Cruising at 1000 m/s: some 16 m a frame, far more than its own length and the wall's.
  MissileScript* m = launch(Type::ThinFastSpeed, {0, 50, 0}, marker({0, 50, 600}), 400);
  rw::Weak<MissileScript> wm = m;
  float stride = 0;
  for (int i = 0; i < 240 && wm; ++i) {
    const float z = m->transform().position().z;
    frames(1);
    if (wm) stride = std::max(stride, m->transform().position().z - z);
  }
  ASSERT_FALSE(wm);
  EXPECT_GT(stride, 10) << "metres per frame";
  // Stopped at the wall (its 2.6 m box meets it, or the sweep parks it on the face), it blew up
  // there.
  rw::Object* fx = nullptr;
  w.forEachActive([&](rw::Object& o) {
    if (o.name == "Boom") fx = &o;
    return !fx;
  });
  ASSERT_NE(fx, nullptr);
  EXPECT_GT(fx->transform().position().z, 298.4f);
  EXPECT_LT(fx->transform().position().z, 300);
}

TEST_F(Missile, TheChaseCameraTrailsItsTargetAndHandsBackTheMainCamera) {
  rw::Object* t = w.createObject("Chased");
  t->transform().setPosition({0, 20, 0});
  rw::Object* c = w.createObject("Chase");
  c->tag = "cam2";
  c->transform().setPosition({0, 0, -50});
  auto* chaseCam = c->addComponent<rw::Camera>();
  auto* follow = c->addComponent<missileFollowCamera>();
  follow->target = t;
  frames(1);
  EXPECT_EQ(follow->prevDistance, 10);
  t->transform().setRotation(rw::math::fromEuler({0, 90, 0}));
  for (int i = 0; i < 180; ++i) {
    t->transform().translate({0, 0, 0.5f});
    frames(1);
  }
  // Behind the target along its heading, 5 above it, looking its way.
  const rw::Vec3 expected = t->transform().position() - rw::Vec3(10, 0, 0) + rw::Vec3(0, 5, 0);
  EXPECT_LT(glm::distance(c->transform().position(), expected), 1.f);
  EXPECT_LT(rw::math::angle(c->transform().rotation(), t->transform().rotation()), 0.1f);

  cam->setEnabled(false);
  follow->distance = 3;
  w.time().setTimeScale(0.5f);
  MissileScript* m = launch(Type::ThinFastSpeed, {0, 50, 0}, marker({0, 50, 100}));
  m->camSwitch();
  EXPECT_TRUE(cam->enabled());
  EXPECT_FALSE(chaseCam->enabled());
  EXPECT_EQ(follow->distance, 10);
  EXPECT_EQ(w.time().timeScale(), 1);
}

}  // namespace
