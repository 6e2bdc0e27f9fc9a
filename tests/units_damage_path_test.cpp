// The damage path every weapon ends in (game/units/Damage.h): area hits reach a receiver once
// however many colliders it has in range, destroyed units take no further hits, a missile's
// contact and its blast damage once whichever side of the contact reports first, and every hit
// carries its source to whatever receiver the struck object has.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/math/MathUtil.h"
#include "engine/physics/Rigidbody.h"
#include "game/player/BulletScript.h"
#include "game/player/MissileScript.h"
#include "game/units/Damage.h"
#include "game/units/EnemyAircraftMovement.h"
#include "game/units/ExplodingProjectile.h"
#include "game/units/ExplodingProjectileEnemy.h"
#include "tests/units_fixture.h"

namespace {

using unitstest::UnitsWorld;

// A target of no game class: it records what reaches it.
class HitRecorder : public rw::Component, public damage::Receiver {
  RW_COMPONENT(HitRecorder)
 public:
  std::vector<damage::Hit> hits;
  std::vector<std::string> sources;  // names, read while the source still exists
  void takeHit(const damage::Hit& hit) override {
    hits.push_back(hit);
    sources.push_back(hit.source ? hit.source->name : "");
  }
  static void describe(rw::TypeBuilder<HitRecorder>&) {}
};

class DamagePath : public UnitsWorld {
 protected:
  rw::Object* missile(rw::Vec3 at, float reach, float power) {
    rw::Object* m = w.createObject("Missile");
    m->tag = "missile";
    m->transform().setPosition(at);
    auto* ms = m->addComponent<MissileScript>();
    ms->DamageRange = reach;
    ms->MissileHitPower = power;
    return m;
  }
  static rw::Collision contactWith(rw::Object& o) {
    rw::Collision c;
    c.object = &o;
    return c;
  }
  HitRecorder* recorder(const char* tag, rw::Vec3 at) {
    rw::Object* o = w.createObject("Recorder");
    o->tag = tag;
    o->transform().setPosition(at);
    o->addComponent<rw::BoxCollider>()->size = rw::Vec3(2);
    return o->addComponent<HitRecorder>();
  }
};

TEST_F(DamagePath, AnAreaHitReachesEachUnitOnceHoweverManyOfItsCollidersAreInRange) {
  EnemyTankAI *twoBoxes, *oneBox;
  build([&] {
    twoBoxes = unit("Bunker", "enemy", rw::Vec3(0, 0, 50));
    twoBoxes->object().addComponent<rw::BoxCollider>()->center = rw::Vec3(1, 0, 0);
    oneBox = unit("Bunker", "enemy", rw::Vec3(4, 0, 50));
  });
  play();
  const float full = twoBoxes->health;
  ASSERT_EQ(full, oneBox->health);

  damage::AreaHit a;
  a.centre = rw::Vec3(2, 0, 50);
  a.radius = 5;
  a.hit.amount = 30;
  a.hit.ammo = damage::kBomb;
  a.hit.from = damage::Side::Player;
  EXPECT_EQ(damage::area(a), 2);
  EXPECT_EQ(twoBoxes->health, full - 30);
  EXPECT_EQ(oneBox->health, full - 30);

  // A missile's blast by name goes the same way, and only once per missile.
  auto* ms = missile(rw::Vec3(2, 0, 50), 5, 20)->getComponent<MissileScript>();
  ms->ApplyDmage();
  ms->ApplyDmage();
  EXPECT_EQ(twoBoxes->health, full - 50);
  EXPECT_EQ(oneBox->health, full - 50);
}

TEST_F(DamagePath, ADestroyedUnitTakesNoFurtherHits) {
  EnemyTankAI* heli = nullptr;
  build([&] {
    heli = unit("Enemy Heli", "enemyheli", rw::Vec3(0, 30, 60));
    heli->canChange = true;
    heli->isColliderOn = true;  // the wreck keeps its box: area queries still find it
    heli->object().addComponent<EnemyAircraftMovement>()->FinalSpeed = 0;
  });
  play();
  heli->bulletHitDamage = 5;
  heli->ApplyDamage(heli->health);
  heli->OnHit();
  ASSERT_TRUE(heli->isDestroyed);
  const int reward = values->DestroyReward;
  const int counted = rw::prefs().getInt("countTarget");
  auto* fly = heli->object().getComponent<EnemyAircraftMovement>();
  const rw::Vec3 course = fly->target->transform().position();

  damage::Hit shot;
  shot.ammo = damage::kBullet;
  shot.from = damage::Side::Player;
  EXPECT_FALSE(damage::strike(heli->object(), shot));
  heli->BulletHitToEnemy("bomb");
  damage::AreaHit a;
  a.centre = heli->transform().position();
  a.radius = 10;
  a.hit = shot;
  a.hit.amount = 50;
  EXPECT_EQ(damage::area(a), 0);
  EXPECT_EQ(heli->health, 0);
  EXPECT_EQ(values->DestroyReward, reward);
  EXPECT_EQ(rw::prefs().getInt("countTarget"), counted);
  EXPECT_EQ(fly->target->transform().position(), course) << "a wreck does not break away";
  EXPECT_TRUE(damage::destroyed(heli->object())) << "weapons drop it as a target";
}

TEST_F(DamagePath, AMissileStrikeDamagesOnceWhicheverSideOfTheContactReportsFirst) {
  EnemyTankAI *first, *second;
  build([&] {
    first = unit("Bunker", "enemy", rw::Vec3(0, 10, 150));
    second = unit("Bunker", "enemy", rw::Vec3(100, 10, 150));
  });
  play();
  const float full = first->health;
  rw::Object* a = missile(rw::Vec3(0, 10, 149), 5, 40);
  rw::Object* b = missile(rw::Vec3(100, 10, 149), 5, 40);
  // The unit's side of the contact first, then the missile's; and the other way round.
  first->onCollisionEnter(contactWith(*a));
  a->getComponent<MissileScript>()->onCollisionEnter(contactWith(first->object()));
  b->getComponent<MissileScript>()->onCollisionEnter(contactWith(second->object()));
  second->onCollisionEnter(contactWith(*b));
  for (rw::Object* m : {a, b}) {
    m->getComponent<MissileScript>()->ApplyDmage();  // the blast by name after the strike
    EXPECT_TRUE(m->getComponent<MissileScript>()->blownUp());
  }
  EXPECT_EQ(first->health, full - 40) << "one hit: the strike is the unit's share of the blast";
  EXPECT_EQ(second->health, full - 40);
}

TEST_F(DamagePath, EveryWeaponCarriesItsSourceToAnyReceiver) {
  HitRecorder *ally, *target;
  build([&] {
    ally = recorder("allies", rw::Vec3(40, 10, 30));
    target = recorder("Untagged", rw::Vec3(0, 10, 60));
  });
  play();
  values->EnemyBulletPower = 12;

  // An enemy bullet straight down onto the ally.
  rw::Object* eb = w.instantiate(w.system<rw::Content>().loadTemplate("Bullets/BulletForEnemy"),
                                 rw::Vec3(40, 14, 30), rw::math::lookRotation(rw::Vec3(0, -1, 0)));
  eb->getComponent<ExplodingProjectileEnemy>()->mask = 201;
  // A player bullet that has just passed through the target's box.
  rw::Object* pb = w.createObject("Shot");
  pb->tag = "bullet";
  pb->transform().setPosition(rw::Vec3(0, 10, 62));
  pb->addComponent<BulletScript>();
  pb->addComponent<ExplodingProjectile>()->previousPosition = rw::Vec3(0, 10, 50);
  pb->getComponent<ExplodingProjectile>()->CheckCollision(rw::Vec3(0, 10, 50));
  // A missile strike on the target.
  missile(rw::Vec3(0, 10, 59), 3, 70)
      ->getComponent<MissileScript>()
      ->onCollisionEnter(contactWith(target->object()));
  seconds(0.2);

  ASSERT_EQ(ally->hits.size(), 1u);
  const damage::Hit& e = ally->hits[0];
  EXPECT_EQ(e.ammo, damage::kEnemyBullet);
  EXPECT_EQ(e.amount, 12);
  EXPECT_EQ(e.from, damage::Side::Enemy);
  EXPECT_EQ(ally->sources[0], "BulletForEnemy");
  EXPECT_NEAR(e.point.y, 11, 1e-3f) << "where it struck the box";

  ASSERT_EQ(target->hits.size(), 2u);
  const damage::Hit& b = target->hits[0];
  EXPECT_EQ(b.ammo, damage::kBullet);
  EXPECT_FALSE(b.amount) << "a direct bullet hit is priced by its target";
  EXPECT_EQ(b.from, damage::Side::Player);
  EXPECT_EQ(target->sources[0], "Shot");
  EXPECT_NEAR(b.point.z, 59, 1e-3f);
  const damage::Hit& s = target->hits[1];
  EXPECT_EQ(s.ammo, damage::kMissile);
  EXPECT_EQ(s.reach, damage::Reach::Direct);
  EXPECT_EQ(s.amount, 70);
  EXPECT_EQ(target->sources[1], "Missile");
}

TEST_F(DamagePath, AlliedFireIsItsOwnEntryAndEnemyFireSparesEnemyUnits) {
  EnemyTankAI* u = nullptr;
  build([&] { u = unit("Soldier", "enemy", rw::Vec3(0, 0, 50)); });
  play();
  u->bulletHitDamage = 8;
  const float full = u->health;
  EXPECT_TRUE(damage::alliedFire(u->object(), damage::kBullet, rw::Vec3(0, 0, 49), nullptr));
  EXPECT_EQ(u->health, full - 2);
  EXPECT_FALSE(u->isShouldCountTarget);

  damage::Hit enemy;
  enemy.amount = 50;
  enemy.ammo = damage::kEnemyBullet;
  enemy.from = damage::Side::Enemy;
  EXPECT_FALSE(damage::strike(u->object(), enemy));
  EXPECT_FALSE(damage::enemyFire(u->object(), enemy));
  EXPECT_EQ(u->health, full - 2);
}

}  // namespace
