// Enemy rockets and bullets from their templates: flight, the missile alert and flares,
// what a bullet's hit ray damages, and how each ends.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/math/MathUtil.h"
#include "game/units/EnemyRocket.h"
#include "game/units/ExplodingProjectileEnemy.h"
#include "tests/units_fixture.h"

namespace {

using unitstest::UnitsWorld;

// Moves its object along +x in the physics step, as a flown helicopter moves.
class FixedStepDrift : public rw::Component {
  RW_COMPONENT(FixedStepDrift)
 public:
  float speed = 0;  // m/s
  void onFixedUpdate() override {
    // World space keeps the drift along +x however the object is turned. Scaling by the fixed step
    // gives the same speed at any frame rate.
    transform().translate(rw::Vec3(speed * time().fixedDeltaTime(), 0, 0), rw::Space::World);
  }
  static void describe(rw::TypeBuilder<FixedStepDrift>&) {}
};

class EnemyProjectiles : public UnitsWorld {
 protected:
  rw::Object* spawn(const char* path, rw::Vec3 at, rw::Vec3 facing) {
    rw::Object& t = w.system<rw::Content>().loadTemplate(path);
    return w.instantiate(t, at, rw::math::lookRotation(facing));
  }
  // Starts out facing -Z, towards the player's usual place. The guided flag is set before the
  // rocket's first frame, and the fields a test changes straight after the call are in time as
  // well.
  EnemyRocket* rocket(rw::Vec3 at, bool guided) {
    auto* r = spawn("Bullets/EnemyRocket", at, rw::Vec3(0, 0, -1))->getComponent<EnemyRocket>();
    r->IsGuidedMissile = guided;
    return r;
  }
  ExplodingProjectileEnemy* bullet(rw::Vec3 at, rw::Vec3 facing) {
    return spawn("Bullets/BulletForEnemy", at, facing)->getComponent<ExplodingProjectileEnemy>();
  }
  // Projectiles tell these boxes apart by tag; the name serves only to identify them.
  rw::Object* box(const char* tag, rw::Vec3 at, rw::Vec3 size) {
    rw::Object* o = w.createObject(std::string("Box ") + tag);
    o->tag = tag;
    o->transform().setPosition(at);
    o->addComponent<rw::BoxCollider>()->size = size;
    return o;
  }
  bool alertShown() { return gm->MissileAlertImg->activeSelf(); }
};

TEST_F(EnemyProjectiles, TheAlertStaysOnWhileAnyGuidedRocketFlies) {
  // The alert sound is checked too, so this mission needs the sound manager.
  build({}, /*sound=*/true);
  play();
  EnemyRocket* a = rocket(rw::Vec3(-30, 10, 200), true);
  EnemyRocket* b = rocket(rw::Vec3(30, 10, 200), true);
  frames(2);
  ASSERT_TRUE(alertShown());
  auto* sm = w.findObjectOfType<SoundManager>();
  EXPECT_TRUE(sm->MissileAlertSnd->isPlaying());
  // Takes effect within the call: the first two children are hidden and the rocket stops, though
  // the object itself lives on for half a second.
  a->DestroyMissile();
  EXPECT_TRUE(alertShown()) << "the other guided rocket still flies";
  EXPECT_FALSE(a->object().child(0)->activeSelf());
  EXPECT_FALSE(a->object().child(1)->activeSelf());
  EXPECT_FALSE(a->isMoving);
  b->DestroyMissile();
  EXPECT_FALSE(alertShown());
  EXPECT_FALSE(sm->MissileAlertSnd->isPlaying());
  int blasts = 0;  // copies at the scene root; each rocket also keeps its hidden template
  for (rw::Object* e : named("Explosion")) blasts += e->parent() == nullptr && e->activeSelf();
  EXPECT_EQ(blasts, 2);
  // A weak handle, because the plain pointer could not be asked about the rocket once it has been
  // removed.
  rw::Weak<rw::Object> gone = a->object().weak();
  seconds(0.6);
  EXPECT_FALSE(gone) << "removed half a second after it exploded";
}

TEST_F(EnemyProjectiles, FlaresDestroyEveryRocketAndEndTheAlert) {
  build();
  play();
  std::vector<rw::Weak<rw::Object>> rockets;
  // The middle rocket, at x = 0, is unguided, so the test also shows that flares destroy rockets
  // that raise no alert.
  for (float x : {-20.f, 0.f, 20.f})
    rockets.push_back(rocket(rw::Vec3(x, 10, 200), x != 0)->object().weak());
  frames(2);
  ASSERT_TRUE(alertShown());
  // No frame runs between the click and the checks, so the button must act on the rockets at once.
  // They can still be read through their handles because removal comes later.
  gm->OnBtnClick(12);
  EXPECT_FALSE(alertShown());
  for (auto& r : rockets) {
    EXPECT_FALSE(r->getComponent<EnemyRocket>()->isMoving);
    EXPECT_FALSE(r->getComponent<EnemyRocket>()->IsGuidedMissile);
  }
  seconds(0.6);
  for (auto& r : rockets) EXPECT_FALSE(r);
}

TEST_F(EnemyProjectiles, RocketsFlyAtTheirSpeedPastTargetTimersAndEndAfterSixSeconds) {
  build();
  play();
  // Stands across the path from z = 50 to the player, and the rocket is due to meet it after about
  // 2 s.
  box("targettimer", rw::Vec3(0, 10, 30), rw::Vec3(10, 10, 1));
  // Fired away from the player, it turns to face it when it starts.
  EnemyRocket* toPlayer = rocket(rw::Vec3(0, 10, 50), false);
  toPlayer->transform().setRotation(rw::math::lookRotation(rw::Vec3(1, 0, 0)));
  EnemyRocket* lost = rocket(rw::Vec3(300, 10, 300), false);
  lost->transform().setRotation(rw::math::lookRotation(rw::Vec3(1, 0, 0)));
  // Without a player to turn to, this rocket keeps its heading along +x, away from everything, so
  // only its lifetime can end it.
  lost->FireToPlayer = false;
  frames(1);
  EXPECT_EQ(toPlayer->speed, 10);
  EXPECT_LT(rw::math::angle(toPlayer->transform().forward(), rw::Vec3(0, 0, -1)), 0.5f);
  seconds(3);
  EXPECT_TRUE(toPlayer->isMoving) << "target timers do not stop rockets";
  // Three seconds at 10 m/s bring it to z = 20, beyond the timer box at z = 30.
  EXPECT_NEAR(toPlayer->transform().position().z, 50 - 30, 0.5f);
  // The player's box is 8 m long, so its near face is at z = 4 and the rocket reaches it after 4.6
  // s. At 5 s that rocket is gone while the other one still has a second to fly.
  seconds(2);
  EXPECT_FALSE(toPlayer->isMoving) << "it blew up on the player's box";
  EXPECT_TRUE(lost->isMoving);
  seconds(1.1);
  EXPECT_FALSE(lost->isMoving) << "six seconds after launch it blows up in the air";
}

TEST_F(EnemyProjectiles, ABulletStopsSteeringOnceItIsPastThePlayer) {
  build();
  play();
  player->getComponent<rw::BoxCollider>()->setEnabled(false);  // nothing to touch: it flies by
  ExplodingProjectileEnemy* b = bullet(rw::Vec3(-60, 10, 8), rw::Vec3(1, 0, 0));
  // With an empty mask the hit ray finds nothing, so neither the player nor an obstacle can end
  // the flight early.
  b->mask = 0;
  frames(1);
  EXPECT_EQ(b->homingSensitivity, 10);
  float closest = 1e9f;
  // The limit on the timer ends the loop even if the bullet keeps steering; the assertion after it
  // then reports the failure.
  while (b->homingSensitivity > 0 && b->timer < 2) {
    frames(1);
    closest =
        std::min(closest, glm::distance(b->transform().position(), player->transform().position()));
  }
  ASSERT_EQ(b->homingSensitivity, 0);
  EXPECT_GT(b->transform().position().x, -10) << "it stopped steering near or past the player";
  // Taken only once steering has ended, so any later turn would count as an error.
  const rw::Quat course = b->transform().rotation();
  const rw::Vec3 at = b->transform().position();
  frames(10);
  EXPECT_LT(rw::math::angle(course, b->transform().rotation()), 1e-3f) << "it flies straight";
  // At 150 m/s, ten frames of 1/60 s cover 25 m.
  EXPECT_NEAR(glm::distance(b->transform().position(), at), 150 * 10 / 60.f, 0.1f);
  (void)closest;
}

TEST_F(EnemyProjectiles, ABulletChasingAMovingPlayerKeepsSteeringAtThirtyFps) {
  // At 30 fps some frames hold two physics steps: in the second the bullet has not moved while
  // the player has, which is no sign that the bullet went past.
  build();
  play();
  player->getComponent<rw::BoxCollider>()->setEnabled(false);
  player->addComponent<FixedStepDrift>()->speed = 20;
  ExplodingProjectileEnemy* b = bullet(rw::Vec3(-80, 10, 0), rw::Vec3(1, 0, 0));
  b->mask = 0;
  for (int i = 0; i < 9; ++i) w.frame(1.0 / 30);  // 0.3 s: still 40 m short of the player
  // In 0.3 s the bullet flies 45 m, from -80 to about -35, while the player drifts to about 6. The
  // gap of some 41 m leaves no doubt that the bullet is still short of its target.
  EXPECT_LT(b->transform().position().x, player->transform().position().x - 20);
  EXPECT_EQ(b->homingSensitivity, 10);
}

TEST_F(EnemyProjectiles, BulletsKeepTheirCourseWithABodyThatHasNoVelocity) {
  build();
  play();
  player->transform().setPosition(rw::Vec3(0, 10, -500));  // far behind: little homing
  ExplodingProjectileEnemy* b = bullet(rw::Vec3(0, 10, 60), rw::Vec3(0, 0, -1));
  b->mask = 0;
  seconds(0.2);
  // A dot product of 0.99 allows about 8 degrees of deviation, room for the little homing that
  // remains.
  EXPECT_GT(glm::dot(b->transform().forward(), rw::Vec3(0, 0, -1)), 0.99f);
  // At 150 m/s the bullet covers 30 m in 0.2 s; asking for 25 leaves a margin for the frames
  // around the launch.
  EXPECT_LT(b->transform().position().z, 60 - 25);
}

TEST_F(EnemyProjectiles, TheHitRayDamagesThePlayerAndAlliesOnly) {
  rw::Object* a = nullptr;
  build([&] {
    // The top of the ally's box is at y = 11 and that of the terrain at y = 1, so each bullet
    // fired downwards has only 3 m to go.
    a = ally(rw::Vec3(40, 10, 30));
    box("Terrain", rw::Vec3(-40, 0, 30), rw::Vec3(10, 2, 10));
  });
  play();
  values->EnemyBulletPower = 15;
  const float health = values->PlayerHealth;
  const float allyBefore = unitstest::allyHealth(*a);
  // Straight at the player; straight down at the ally and at the ground: each hits what is in
  // its way before it can steer away.
  ExplodingProjectileEnemy* toPlayer = bullet(rw::Vec3(0, 10, 40), rw::Vec3(0, 0, -1));
  ExplodingProjectileEnemy* toAlly = bullet(rw::Vec3(40, 14, 30), rw::Vec3(0, -1, 0));
  ExplodingProjectileEnemy* toGround = bullet(rw::Vec3(-40, 4, 30), rw::Vec3(0, -1, 0));
  for (auto* b : {toPlayer, toAlly, toGround}) b->mask = 201;
  rw::Weak<rw::Object> g = toGround->object().weak();
  // Half a second is 75 m of flight, enough even for the bullet that starts 40 m from the player.
  seconds(0.5);
  EXPECT_EQ(values->PlayerHealth, health - 15);
  EXPECT_EQ(unitstest::allyHealth(*a), allyBefore - 7) << "the ally takes 15 x 0.5, truncated";
  EXPECT_FALSE(g) << "the ground stops the bullet, with no damage";
}

TEST_F(EnemyProjectiles, BulletsAimAtTheHelicoptersBodyNotItsOrigin) {
  build();
  play();
  // As in the mission: the helicopter's origin at its skids, its box above it. A bullet from
  // the ground aimed at the origin would pass under the box.
  player->transform().setPosition(rw::Vec3(0, 20, 0));
  auto* box = player->getComponent<rw::BoxCollider>();
  // The box reaches from 0.1 to 2.7 m above the origin, so the origin lies just outside it, and a
  // bullet that held its first course would miss.
  box->center = rw::Vec3(0, 1.4f, 0);
  box->size = rw::Vec3(3, 2.6f, 8);
  frames(2);  // the physics world places the moved box
  values->EnemyBulletPower = 10;
  const float health = values->PlayerHealth;
  const rw::Vec3 from(0, 0, 60);
  ExplodingProjectileEnemy* b = bullet(from, player->transform().position() - from);
  b->mask = 201;
  // The way is about 63 m, some 0.42 s of flight, so a second is ample.
  seconds(1);
  EXPECT_EQ(values->PlayerHealth, health - 10);
}

TEST_F(EnemyProjectiles, ContactsStopBulletsButNeverDamage) {
  build();
  play();
  // The boxes are far from both bullets and serve only as arguments: the contact handler is called
  // by hand, so its answer to each tag is tested without a real collision.
  auto* fx = box("FX", rw::Vec3(0, 50, 0), rw::Vec3(1));
  auto* other = box("bullet", rw::Vec3(0, 50, 0), rw::Vec3(1));
  auto* wall = box("Untagged", rw::Vec3(0, 50, 0), rw::Vec3(1));
  ExplodingProjectileEnemy* plain = bullet(rw::Vec3(200, 10, 200), rw::Vec3(1, 0, 0));
  ExplodingProjectileEnemy* missile = bullet(rw::Vec3(-200, 10, 200), rw::Vec3(1, 0, 0));
  missile->Missile = true;
  frames(1);
  const float health = values->PlayerHealth;
  plain->onTriggerEnter(*fx->getComponent<rw::Collider>());
  plain->onTriggerEnter(*other->getComponent<rw::Collider>());
  EXPECT_FALSE(plain->object().destroying()) << "effects and bullets are passed";
  plain->onTriggerEnter(*wall->getComponent<rw::Collider>());
  EXPECT_TRUE(plain->object().destroying());
  missile->onTriggerEnter(*wall->getComponent<rw::Collider>());
  EXPECT_FALSE(missile->object().destroying()) << "missile mode lingers";
  // With its collider off, the lingering missile can report no further contacts.
  EXPECT_FALSE(missile->object().getComponent<rw::Collider>()->enabled());
  EXPECT_EQ(values->PlayerHealth, health);
  rw::Weak<rw::Object> m = missile->object().weak();
  seconds(5.1);
  EXPECT_FALSE(m);
}

TEST_F(EnemyProjectiles, ABulletThatHitsNothingExplodesAfterThreeSeconds) {
  build();
  play();
  ExplodingProjectileEnemy* b = bullet(rw::Vec3(0, 300, 0), rw::Vec3(0, 1, 0));
  b->mask = 0;
  b->explosionTemplate = w.createTemplate("Puff")->weak();
  rw::Weak<rw::Object> o = b->object().weak();
  // The checks at 2.9 s and 3.1 s enclose the three-second limit, so ending too early fails as
  // well as ending too late.
  seconds(2.9);
  EXPECT_TRUE(o);
  seconds(0.2);
  EXPECT_FALSE(o);
  EXPECT_EQ(count("Puff"), 1u);
}

}  // namespace
