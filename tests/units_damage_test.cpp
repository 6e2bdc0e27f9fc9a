// How enemy units take damage and are destroyed: the reward and the tallies, what each kind
// leaves behind, supplies, carried helicopters, missile contacts, and the impact of player and
// allied projectiles (ExplodingProjectile).
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/ext/RadarMarker.h"
#include "engine/ext/SplineFollower.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/ModelRenderer.h"
#include "engine/ui/Animator.h"
#include "game/player/BulletScript.h"
#include "game/player/MissileScript.h"
#include "game/units/EnemyAircraftMovement.h"
#include "game/units/ExplodingProjectile.h"
#include "tests/units_fixture.h"

namespace {

using unitstest::UnitsWorld;

// Enemy units are damaged by direct calls, by the tagged bullet and missile entry points, and by
// projectiles whose contact is delivered by hand; the results are read from health, the counters
// in `values`, the saved `countTarget` and the scene. The usual order is to build the units, set
// shared values, run frames so that the units start and take their health, and only then override
// fields and hit. Many checks follow a hit without a frame between, because objects marked for
// removal can still be read then. The last fixture calls CheckCollision itself instead of waiting
// for physics.
constexpr const char* kTutorialCounter = "GamePlayTutorial.enemyCount";

class EnemyDamage : public UnitsWorld {
 protected:
  // Takes the health to exactly 0 and then lets OnHit run the destruction. Exactly 0 matters:
  // while the tutorial runs, damage past zero also raises its counter.
  void kill(EnemyTankAI* u) {
    u->ApplyDamage(u->health);
    u->OnHit();
  }
  // Finds the counter by its registered field name, so a test table can hold the name as text. An
  // unknown name gives -1, which fails a check for 1 instead of passing as an untouched 0.
  int tally(const std::string& counter) {
    const rw::FieldInfo* f = values->type().field(counter);
    return f ? f->write(values).get<int>() : -1;
  }
};

TEST_F(EnemyDamage, RewardIsAFifthOfTheStartingHealthAndTheTallyRisesOnce) {
  EnemyTankAI *big, *small;
  build([&] {
    big = unit("Tank A", "tank", rw::Vec3(0, 0, 50));
    small = unit("Tank B", "tank", rw::Vec3(10, 0, 50));
  });
  // Set before the first frame, when the units read it; a fifth of 240 is the 48 expected below.
  values->TotalHealthTower = 240;  // generic names take the tower's health
  frames(1);
  // Overridden after the start so that the start cannot refill it. 14 / 5 is 2.8, and the reward
  // keeps the whole part, 2.
  small->TotalHealth = small->health = 14;
  // Ten hits in the same frame: the destruction runs once.
  for (int i = 0; i < 10; ++i) {
    // The third hit would take 240 below zero, so health is held at 0, and the other seven land on
    // a destroyed unit and must pay nothing.
    big->ApplyDamage(100);
    big->OnHit();
  }
  EXPECT_EQ(big->health, 0) << "health never goes below 0";
  EXPECT_EQ(values->DestroyReward, 48);
  kill(small);
  EXPECT_EQ(values->DestroyReward, 48 + 2);
  EXPECT_EQ(values->tanks, 2);
  EXPECT_EQ(rw::prefs().getInt("countTarget"), 2);
  EXPECT_TRUE(gm->IsDestroyRewardAnim);
}

TEST_F(EnemyDamage, EachTagRaisesItsOwnCounter) {
  struct Case {
    const char* name;
    const char* tag;
    const char* counter;
  };
  // The tag decides, not the name: Boss Tank carries the tag enemy and so raises enemies, not
  // tanks.
  const Case cases[] = {
      {"Tank", "tank", "tanks"},       {"Boss Tank", "enemy", "enemies"},
      {"Ship", "warship", "warships"}, {"Heli", "enemyheli", "enemyHeli"},
      {"Mast", "antenna", "Antinas"},  {"Post", "watchtower", "checkposts"},
      {"Truck", "truck", "Trucks"},    {"Gun", "turret", "Turrets"},
  };
  std::vector<EnemyTankAI*> units;
  build([&] {
    float x = 0;
    for (const Case& c : cases) units.push_back(unit(c.name, c.tag, rw::Vec3(x += 10, 0, 80)));
    units.push_back(unit("Odd", "enemy2", rw::Vec3(x += 10, 0, 80)));
  });
  frames(1);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    kill(units[i]);
    EXPECT_EQ(tally(cases[i].counter), 1);
  }
  const int before = values->DestroyReward;
  kill(units.back());  // an unknown tag raises nothing but still pays and counts
  EXPECT_GT(values->DestroyReward, before);
  EXPECT_EQ(rw::prefs().getInt("countTarget"), static_cast<int>(std::size(cases)) + 1);
  for (const Case& c : cases) EXPECT_EQ(tally(c.counter), 1) << c.counter;
}

TEST_F(EnemyDamage, TemporaryUnitsPayButAreNotCounted) {
  EnemyTankAI *temp, *allyKill;
  build(
      [&] {
        temp = unit("Carried", "tempenemy", rw::Vec3(0, 0, 50));
        allyKill = unit("Soldier", "enemy", rw::Vec3(10, 0, 50));
      },
      /*sound=*/true);
  frames(1);
  const int reward = values->DestroyReward;
  kill(temp);
  EXPECT_GT(values->DestroyReward, reward);
  EXPECT_EQ(rw::prefs().getInt("countTarget"), 0);
  EXPECT_EQ(count("Target Destroyed Sound Source") + count("Nice Shot Sound Source"), 0u);
  EXPECT_EQ(count("BlastSound"), 1u) << "the blast still plays";
  EXPECT_EQ(temp->object().tag, "Untagged");

  // A quarter of a bullet per allied hit; a kill by allies pays but counts no target.
  allyKill->bulletHitDamage = 8;
  // A quarter of 8 is 2, so 4 health lasts exactly two allied bullets: 4, 2, 0.
  allyKill->TotalHealth = allyKill->health = 4;
  allyKill->AutoBulletToEnemy("bomb");
  EXPECT_EQ(allyKill->health, 4) << "allied fire is bullets only";
  allyKill->AutoBulletToEnemy("bullet");
  EXPECT_EQ(allyKill->health, 2);
  allyKill->AutoBulletToEnemy("bullet");
  EXPECT_TRUE(allyKill->isDestroyed);
  // The tag is enemy, yet its counter stays at 0 because allied fire made the kill.
  EXPECT_EQ(values->enemies, 0);
  EXPECT_EQ(rw::prefs().getInt("countTarget"), 0);
}

TEST_F(EnemyDamage, HitsPastZeroRaiseTheTutorialCounter) {
  // Static because its address goes into a process-wide registry that may outlive this test.
  static int standIn = 0;
  if (!rw::ProcessValues::has(kTutorialCounter)) rw::ProcessValues::add(kTutorialCounter, &standIn);
  auto counter = [] { return rw::ProcessValues::get(kTutorialCounter).get<int>(); };
  rw::prefs().setInt("IsTutorial", 0);  // the tutorial runs
  EnemyTankAI* u = nullptr;
  build([&] { u = unit("Post", "watchtower", rw::Vec3(0, 0, 50)); });
  frames(1);
  const int start = counter();
  u->ApplyDamage(u->health);  // exactly to 0
  u->OnHit();
  EXPECT_TRUE(u->isDestroyed);
  EXPECT_EQ(counter(), start);
  u->ApplyDamage(5);  // a wreck hit again
  u->OnHit();
  u->ApplyDamage(5);
  EXPECT_EQ(u->health, 0);
  // Two ApplyDamage calls landed past zero; the blow that reached exactly 0 did not count.
  EXPECT_EQ(counter(), start + 2);
}

TEST_F(EnemyDamage, SupplyCrateDropsAtAFlyableHeight) {
  // The expected heights all fit one rule: 3 m above the unit, but no lower than the level's
  // minimum plus 4 and no higher than its maximum plus 2. So 30 gives 33, 5 gives 9 rather than 8,
  // and 60 gives 62 rather than 63.
  struct Case {
    float unitY, crateY;
  };
  // Level heights 5 to 60.
  const Case cases[] = {{2, 9}, {5, 9}, {30, 33}, {60, 62}, {75, 62}};
  std::vector<EnemyTankAI*> units;
  build([&] {
    float x = 0;
    for (const Case& c : cases) {
      EnemyTankAI* u = unit("Truck", "truck", rw::Vec3(x += 20, c.unitY, 80));
      u->isHaveSupplies = true;
      units.push_back(u);
    }
  });
  EXPECT_EQ(gm->RequiredSupples, 5);
  values->HeliMinMaxHeight = {PlayerMinMaxHeight{5, 60}};
  frames(1);
  for (size_t i = 0; i < units.size(); ++i) {
    SCOPED_TRACE(cases[i].unitY);
    const size_t before = w.findAllWithTag("supplies").size();
    kill(units[i]);
    const auto crates = w.findAllWithTag("supplies");
    ASSERT_EQ(crates.size(), before + 1);
    // Trucks stand 20 m apart and a crate keeps its truck's x, so x picks out the new crate. Exact
    // comparison works because no frame moves it in between.
    const float x = units[i]->transform().position().x;
    auto crate = std::find_if(crates.begin(), crates.end(),
                              [&](rw::Object* c) { return c->transform().position().x == x; });
    ASSERT_NE(crate, crates.end());
    EXPECT_EQ((*crate)->transform().position(), rw::Vec3(x, cases[i].crateY, 80));
  }
}

TEST_F(EnemyDamage, EachKindLeavesItsWreckOrGoes) {
  EnemyTankAI *tower, *tank, *soldier, *heli, *keeper;
  rw::Object* explosionTemplate = nullptr;
  build([&] {
    tower = unit("WatchTower", "watchtower", rw::Vec3(0, 0, 60));
    tower->object().addComponent<rw::ModelRenderer>();
    // One renderer sits on the tower and one on its child, to show that the blackening reaches
    // down the hierarchy.
    w.createObject("Guard", &tower->object())->addComponent<rw::ModelRenderer>();
    tower->object().addComponent<rw::SplineFollower>();
    tank = unit("Tank", "tank", rw::Vec3(20, 0, 60));
    tank->object().addComponent<rw::Rigidbody>();
    soldier = unit("Soldier", "enemy", rw::Vec3(40, 0, 60));
    w.createObject("Body", &soldier->object())->addComponent<rw::Animator>();
    heli = unit("Enemy Heli", "enemyheli", rw::Vec3(60, 30, 60));
    keeper = unit("Enemy Heli 2", "enemyheli", rw::Vec3(80, 30, 60));
    keeper->isColliderOn = true;
    explosionTemplate = w.createTemplate("Blast");
  });
  // Only `heli` is given this explosion, so exactly one Blast is expected although two helicopters
  // are destroyed.
  heli->Explosion = explosionTemplate->weak();
  // Level 1 would hide the tower's first child, which is checked below as still active.
  Handoff::SelectedLevel = 2;
  frames(1);
  for (EnemyTankAI* u : {tower, tank, soldier, heli, keeper}) kill(u);

  // The tower stays: black, untagged, on the default layer, without collider or marker.
  EXPECT_FALSE(tower->object().destroying());
  EXPECT_EQ(tower->object().tag, "Untagged");
  EXPECT_EQ(tower->object().layer, 0);
  EXPECT_FALSE(tower->IsFire);
  EXPECT_FALSE(tower->object().getComponent<rw::BoxCollider>()->enabled());
  std::vector<rw::ModelRenderer*> parts;
  tower->object().getComponentsInChildren(parts);
  ASSERT_EQ(parts.size(), 2u);
  for (auto* r : parts) EXPECT_EQ(r->material.path(), "BlackMaterial");
  EXPECT_TRUE(tower->object().child(0)->activeSelf()) << "only level 1 hides the tower's child";
  auto* marker = tower->object().getComponent<rw::RadarMarker>();
  EXPECT_FALSE(marker->enabled());
  EXPECT_EQ(marker->markerSize, 0);
  auto* path = tower->object().getComponent<rw::SplineFollower>();
  EXPECT_FALSE(path->enabled());
  EXPECT_EQ(path->speed, 0);

  // Only marked for removal at this point: no frame has run since the kill, so its Rigidbody can
  // still be read. Being non-kinematic leaves the wreck to the physics.
  EXPECT_TRUE(tank->object().destroying());
  EXPECT_FALSE(tank->object().getComponent<rw::Rigidbody>()->isKinematic);
  EXPECT_TRUE(soldier->object().destroying());
  EXPECT_EQ(soldier->object().child(0)->getComponent<rw::Animator>()->getInteger("state"), 1);
  EXPECT_TRUE(heli->object().destroying());
  EXPECT_EQ(count("Blast"), 1u) << "a helicopter blows up";
  EXPECT_TRUE(keeper->object().getComponent<rw::BoxCollider>()->enabled())
      << "isColliderOn keeps the collider";
}

TEST_F(EnemyDamage, InLevelOneAFallenTowerHidesItsFirstChild) {
  EnemyTankAI* tower = nullptr;
  build([&] {
    tower = unit("WatchTower", "watchtower", rw::Vec3(0, 0, 60));
    w.createObject("Guard", &tower->object());
  });
  // The level is not set here, so the test relies on the fixture starting in level 1.
  frames(1);
  kill(tower);
  EXPECT_FALSE(tower->object().child(0)->activeSelf());
}

TEST_F(EnemyDamage, FirstHitReleasesTheCarriedHelicopters) {
  EnemyTankAI* carrier = nullptr;
  std::vector<EnemyTankAI*> carried;
  rw::Object* parked = nullptr;
  build([&] {
    carrier = unit("Warship Aircraft", "warship", rw::Vec3(0, 0, 120), rw::Vec3(20, 6, 60));
    carrier->IsHaveHeli = true;
    for (int i = 0; i < 3; ++i) {
      rw::Object* h = w.createObject("Enemy Heli " + std::to_string(i), &carrier->object());
      h->tag = i == 2 ? "tempenemy" : "enemyheli";
      h->transform().setLocalPosition(rw::Vec3(0, 5, -20.f + 15 * i));
      // Collider, movement and AI are off while the helicopter rides along; the release has to
      // turn on all three as well as detach it.
      h->addComponent<rw::BoxCollider>()->setEnabled(false);
      h->addComponent<EnemyAircraftMovement>()->setEnabled(false);
      auto* ai = h->addComponent<EnemyTankAI>();
      ai->setEnabled(false);
      carried.push_back(ai);
    }
    parked = w.createObject("Enemy Heli parked", &carrier->object());
    parked->tag = "enemyheli";
    parked->addComponent<EnemyTankAI>()->setEnabled(false);
    // Being inactive is enough to keep this one aboard, even though its tag matches the others.
    parked->setActive(false);
  });
  play();
  carrier->BulletHitToEnemy("bullet");
  EXPECT_FALSE(carrier->IsHaveHeli);
  for (EnemyTankAI* ai : carried) {
    EXPECT_EQ(ai->object().parent(), nullptr);
    EXPECT_TRUE(ai->enabled());
    EXPECT_TRUE(ai->object().getComponent<rw::BoxCollider>()->enabled());
    EXPECT_TRUE(ai->object().getComponent<EnemyAircraftMovement>()->enabled());
  }
  EXPECT_EQ(parked->parent(), &carrier->object()) << "an inactive helicopter stays aboard";
  // The AI was disabled until its release, so it only starts in these frames and takes its health
  // from `values`.
  frames(2);
  EXPECT_TRUE(carried[0]->isAircraft) << "released helicopters start their own life";
  EXPECT_EQ(carried[0]->TotalHealth, values->TotalHealthHeli);
}

TEST_F(EnemyDamage, AMissileThatMissesACarrierStillLaunchesItsFirstHelicopter) {
  EnemyTankAI* carrier = nullptr;
  EnemyTankAI* first = nullptr;
  rw::Object* second = nullptr;
  build([&] {
    carrier = unit("Warship Aircraft", "warship", rw::Vec3(0, 0, 120), rw::Vec3(20, 6, 60));
    carrier->IsHaveHeli = true;
    for (int i = 0; i < 2; ++i) {
      rw::Object* h = w.createObject("Enemy Heli " + std::to_string(i), &carrier->object());
      h->tag = "enemyheli";
      h->addComponent<rw::BoxCollider>()->setEnabled(false);
      h->addComponent<EnemyAircraftMovement>()->setEnabled(false);
      auto* ai = h->addComponent<EnemyTankAI>();
      ai->setEnabled(false);
      if (i == 0) first = ai;
      if (i == 1) second = h;
    }
  });
  play();
  rw::Object* m = w.createObject("Missile");
  m->tag = "missile";
  m->transform().setPosition(rw::Vec3(0, 0, 200));  // its blast reaches nothing
  auto* ms = m->addComponent<MissileScript>();
  // The carrier's box ends at z 150, 50 m short of the missile, so a radius of 1 cannot touch it
  // and the release must come from the contact alone.
  ms->DamageRange = 1;
  rw::Collision c;
  c.object = &carrier->object();
  ms->onCollisionEnter(c);
  EXPECT_EQ(first->object().parent(), nullptr);
  EXPECT_TRUE(first->enabled());
  EXPECT_TRUE(first->object().getComponent<rw::BoxCollider>()->enabled());
  EXPECT_TRUE(first->object().getComponent<EnemyAircraftMovement>()->enabled())
      << "the released helicopter flies";
  EXPECT_EQ(second->parent(), &carrier->object()) << "only the first on this path";
  EXPECT_TRUE(carrier->IsHaveHeli) << "the next hit releases the rest";
}

TEST_F(EnemyDamage, BulletsAndBombsByTagAndFlyingUnitsBreakAway) {
  EnemyTankAI* heli = nullptr;
  build([&] {
    heli = unit("Enemy Heli", "enemyheli", rw::Vec3(0, 30, 60));
    heli->canChange = true;
    auto* fly = heli->object().addComponent<EnemyAircraftMovement>();
    fly->FinalSpeed = 0;
  });
  play();
  heli->bulletHitDamage = 5;
  heli->bombDamage = 30;
  const float full = heli->health;
  auto* fly = heli->object().getComponent<EnemyAircraftMovement>();
  // Moved far from where the break-away puts it, so the final check cannot pass by chance. From
  // the helicopter at (0, 30, 60) the throw is 5 up and 30 along the nose.
  fly->target->transform().setPosition(rw::Vec3(0, 0, 0));
  heli->BulletHitToEnemy("missile");
  EXPECT_EQ(heli->health, full) << "other tags do no damage";
  heli->BulletHitToEnemy("bullet");
  EXPECT_EQ(heli->health, full - 5);
  heli->BulletHitToEnemy("bomb");
  EXPECT_EQ(heli->health, full - 35);
  EXPECT_EQ(fly->target->transform().position(), rw::Vec3(0, 35, 90)) << "thrown ahead and up";
}

TEST_F(EnemyDamage, AMissileFromBeyondTheRangeTeachesTheUnitTheDistance) {
  EnemyTankAI *far, *near;
  build([&] {
    far = unit("Bunker", "enemy", rw::Vec3(0, 10, 150));
    near = unit("Bunker", "enemy", rw::Vec3(30, 10, 150));
    far->FiringDistanceFromPlayer = near->FiringDistanceFromPlayer = 100;
  });
  play();
  // A missile whose blast does not reach `far`, and one whose blast reaches `near`; the
  // contacts arrive before the missiles have run a frame of their own.
  auto missile = [&](rw::Vec3 at, float reach) {
    rw::Object* m = w.createObject("Missile");
    m->tag = "missile";
    m->transform().setPosition(at);
    auto* ms = m->addComponent<MissileScript>();
    ms->DamageRange = reach;
    ms->MissileHitPower = 50;
    m->addComponent<rw::Rigidbody>();
    m->addComponent<rw::BoxCollider>()->setEnabled(false);
    return m;
  };
  rw::Object* miss = missile(rw::Vec3(0, 10, 160), 1);
  // The units stand 30 m apart and this blast reaches 10 m, so it cannot touch `far` as well.
  rw::Object* blast = missile(rw::Vec3(30, 10, 152), 10);
  rw::Collision c;
  far->distance = near->distance = 150;
  c.object = &far->object();
  miss->getComponent<MissileScript>()->onCollisionEnter(c);
  c.object = &near->object();
  blast->getComponent<MissileScript>()->onCollisionEnter(c);
  // The range grows to 165, 15 more than the distance of 150, while health stays full because a
  // blast of 1 m falls short.
  EXPECT_EQ(far->FiringDistanceFromPlayer, 165);
  EXPECT_TRUE(far->isFirstTimeHit);
  EXPECT_EQ(far->health, far->TotalHealth);
  EXPECT_TRUE(miss->getComponent<rw::Rigidbody>()->isKinematic);
  EXPECT_TRUE(miss->getComponent<rw::BoxCollider>()->enabled());
  EXPECT_EQ(near->FiringDistanceFromPlayer, 100) << "the blast reached it: a normal first hit";
  EXPECT_EQ(near->health, near->TotalHealth - 50);
}

// [SECTION] Player and allied projectiles

class ProjectileImpact : public UnitsWorld {
 protected:
  // A projectile of `tag` that travelled from `from` to `to` since the last physics step.
  ExplodingProjectile* projectile(const char* tag, rw::Vec3 from, rw::Vec3 to) {
    rw::Object* p = w.createObject("Shot");
    p->tag = tag;
    p->transform().setPosition(to);
    p->addComponent<BulletScript>()->IsMoving = true;
    auto* e = p->addComponent<ExplodingProjectile>();
    // Together with the current position this gives the path the projectile swept, which lets a
    // fast one hit a box it has already passed through.
    e->previousPosition = from;
    return e;
  }
  void ground() {
    rw::Object* g = w.createObject("Ground");
    g->tag = "Terrain";
    // Centred at y -1 with a height of 2, the box has its top at y 0.
    g->transform().setPosition(rw::Vec3(0, -1, 0));
    g->addComponent<rw::BoxCollider>()->size = rw::Vec3(400, 2, 400);
  }
};

TEST_F(ProjectileImpact, SplashReachesUnitsWithinHalfAMetreForBulletsAndFiveForBombs) {
  EnemyTankAI* tank = nullptr;
  build([&] {
    ground();
    tank = unit("Tank", "tank", rw::Vec3(0, 1, 50), rw::Vec3(2));  // faces from x -1 to 1
  });
  values->playerParameters = {PlayerParameters{}};
  values->playerParameters[0].Bulletpower = 6;
  values->playerParameters[0].BombPower = 40;
  play();
  const float full = tank->health;
  // A bullet into the ground with the tank's collider 1 m away: no damage.
  auto* b = projectile("bullet", rw::Vec3(2, 3, 50), rw::Vec3(2, -0.5f, 50));
  // The path runs from y 3 to -0.5 and meets the ground at (2, 0, 50), 1 m from the tank's side at
  // x 1 and outside the 0.5 m splash.
  b->CheckCollision(b->previousPosition);
  EXPECT_EQ(tank->health, full);
  EXPECT_TRUE(b->object().destroying());
  EXPECT_FALSE(b->object().getComponent<BulletScript>()->IsMoving);
  // A bomb into the ground with the collider 4 m away: BombPower.
  auto* bomb = projectile("bomb", rw::Vec3(5, 3, 50), rw::Vec3(5, -0.5f, 50));
  // Strikes at x 5, which is 4 m from the tank's side and within the 5 m a bomb reaches.
  bomb->CheckCollision(bomb->previousPosition);
  EXPECT_EQ(tank->health, full - 40);
  // A double negative: the check holds when the flag is still true.
  EXPECT_FALSE(tank->isShouldCountTarget == false) << "splash leaves the count flag alone";
}

TEST_F(ProjectileImpact, DirectHitsGoThroughTheUnitsEntryPoints) {
  EnemyTankAI* soldier = nullptr;
  build([&] { soldier = unit("Soldier", "enemy", rw::Vec3(0, 1, 50)); });
  play();
  soldier->bulletHitDamage = 8;
  const float full = soldier->health;
  // The shot already stands at z 55, behind the soldier; the box's near face at z 49 is where its
  // path first meets it.
  auto* shot = projectile("bullet", rw::Vec3(0, 1, 40), rw::Vec3(0, 1, 55));
  shot->CheckCollision(shot->previousPosition);
  EXPECT_EQ(soldier->health, full - 8);
  EXPECT_NEAR(shot->transform().position().z, 49, 1e-3) << "moved to the point it struck";
  shot->CheckCollision(rw::Vec3(0, 1, 40));
  EXPECT_EQ(soldier->health, full - 8) << "a projectile delivers once";

  auto* allied = projectile("bullet", rw::Vec3(0, 1, 40), rw::Vec3(0, 1, 55));
  // Sends the hit through the allied entry: a quarter of 8 is 2, so the total loss becomes 8 + 2 =
  // 10.
  allied->IsAutoFired = true;
  allied->CheckCollision(allied->previousPosition);
  EXPECT_EQ(soldier->health, full - 10) << "allied bullets do a quarter";
  EXPECT_FALSE(soldier->isShouldCountTarget);

  // An explode-on-timer projectile stays where it struck.
  auto* timed = projectile("bomb", rw::Vec3(0, 1, 40), rw::Vec3(0, 1, 55));
  // Without this flag the impact marks the projectile for removal, as the bullet in the splash
  // test shows.
  timed->explodeOnTimer = true;
  timed->CheckCollision(timed->previousPosition);
  EXPECT_FALSE(timed->object().destroying());
}

}  // namespace
