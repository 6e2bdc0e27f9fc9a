// Enemy aircraft flight: the target point, attack runs, obstacles ahead and the break-away.
#include <gtest/gtest.h>

#include "engine/math/MathUtil.h"
#include "game/units/EnemyAircraftMovement.h"
#include "tests/units_fixture.h"

namespace {

using unitstest::UnitsWorld;

// Hovering enemy aircraft are set around a player at (0, 10, 0), a few frames are run, and the
// tests read where each aircraft's target object ended up. The target is created once frames run,
// so a test that needs an exact point moves the target only after play(). Speed and turn rate
// start at zero, which keeps distances and headings exact while targets change; the stop and
// flight tests switch speed back on to see real movement.
class EnemyAircraft : public UnitsWorld {
 protected:
  // A hovering aircraft (no speed, no turn) at `pos`, nose along +Z.
  EnemyAircraftMovement* aircraft(rw::Vec3 pos, const char* name = "Enemy Heli") {
    EnemyTankAI* u = unit(name, "enemyheli", pos);
    auto* fly = u->object().addComponent<EnemyAircraftMovement>();
    fly->FinalSpeed = 0;
    fly->homingSensitivity = 0;
    return fly;
  }
  rw::Object* wall(rw::Vec3 pos, const char* tag = "Untagged") {
    rw::Object* o = w.createObject("Wall");
    o->tag = tag;
    o->transform().setPosition(pos);
    // The box is centred on `pos` and 1 m thick, so its near face lies half a metre before `pos`;
    // its width keeps a slightly offset ray on it.
    o->addComponent<rw::BoxCollider>()->size = rw::Vec3(40, 40, 1);
    return o;
  }
  rw::Vec3 targetAt(EnemyAircraftMovement* f) { return f->target->transform().position(); }
};

TEST_F(EnemyAircraft, StartMakesATargetAheadOfThePlayerAndShrinksTheAircraft) {
  EnemyAircraftMovement* f = nullptr;
  build([&] { f = aircraft(rw::Vec3(0, 30, 60)); });
  // Has to be in place before the first frame, when the aircraft takes its ceiling of 55 from it.
  values->HeliMinMaxHeight = {PlayerMinMaxHeight{8, 55}};
  frames(1);
  ASSERT_TRUE(f->target);
  EXPECT_EQ(f->target->name, "EnemyWaypoint (2)");
  // Base point: 20 m along world +Z from the player (0, 10, 0); offsets within the limits.
  const rw::Vec3 t = targetAt(f);
  const rw::Vec3 base(0, 10, 20);
  // The offset is drawn, so only its range can be checked: on z the point must lie between 20 +
  // LimitDistanceMin.z and 20 + LimitDistanceMax.z.
  for (int i = 0; i < 3; ++i) {
    EXPECT_GE(t[i], base[i] + f->LimitDistanceMin[i]) << "axis " << i;
    EXPECT_LE(t[i], base[i] + f->LimitDistanceMax[i]) << "axis " << i;
  }
  EXPECT_NEAR(f->transform().localScale().x, 0.7f, 1e-6);
  EXPECT_EQ(f->HeliMaxHeight, 55);
  EXPECT_EQ(f->OrgRayLenght, 20);
}

TEST_F(EnemyAircraft, BeyondFiftyMetresItAimsAtThePlayer) {
  EnemyAircraftMovement *far, *near;
  build([&] {
    // One aircraft is 51 m from the player and the other 49 m, a metre either side of the switch.
    far = aircraft(rw::Vec3(51, 10, 0));
    near = aircraft(rw::Vec3(-49, 10, 0));
  });
  play();
  // Targets well inside the limits so that no new point is drawn.
  const rw::Vec3 keep(-20, 10, 30);
  far->target->transform().setPosition(rw::Vec3(20, 10, 30));
  near->target->transform().setPosition(keep);
  frames(2);  // the second frame has the first physics step
  EXPECT_EQ(targetAt(far), player->transform().position());
  EXPECT_FALSE(far->TogglingTheTarget) << "the request is used up by the re-aim";
  EXPECT_EQ(targetAt(near), keep);

  // Back inside 10 m the attack run ends with a fresh point.
  player->transform().setPosition(rw::Vec3(46, 10, 0));
  // The player now stands 5 m from `far`, and the request is set by hand because the re-aim
  // cleared it.
  far->TogglingTheTarget = true;
  const int before = far->WPIndex;
  frames(2);
  EXPECT_GT(far->WPIndex, before);
}

TEST_F(EnemyAircraft, ObstaclesAheadLiftTheTargetPoint) {
  struct Case {
    const char* what;
    float wallZ;  // ahead of the aircraft at z = 0
    const char* tag;
    float rayLength;
    bool lifted;
    float rayAfter;
  };
  const Case cases[] = {
      {"untagged wall 20 m ahead", 20, "Untagged", 20, true, 20},
      {"untagged wall 30 m ahead, ray 35", 30, "Untagged", 35, false, 35},
      {"another aircraft 15 m ahead", 15, "enemyheli", 20, true, 20},
      {"tagged scenery 15 m ahead", 15, "Terrain", 20, false, 15},
  };
  std::vector<EnemyAircraftMovement*> planes;
  build([&] {
    float x = 0;
    for (const Case& c : cases) {
      // Each pair 200 m apart, far from the player.
      planes.push_back(aircraft(rw::Vec3(x, 100, 300)));
      wall(rw::Vec3(x, 100, 300 + c.wallZ), c.tag);
      x += 200;
    }
  });
  for (size_t i = 0; i < planes.size(); ++i) planes[i]->RaycastLength = cases[i].rayLength;
  play();
  for (size_t i = 0; i < planes.size(); ++i) {
    // The target starts 60 m behind the aircraft and level with it, so a lift to the wall shows in
    // both y and z, and an untouched target still matches exactly.
    planes[i]->target->transform().setPosition(planes[i]->transform().position() +
                                               rw::Vec3(0, 0, -60));
    planes[i]->TogglingTargetDistance = 1e6f;  // no attack run in this test
  }
  for (auto* p : planes) p->MaxDistanceFromPlayer = 1e6f;
  frames(2);
  for (size_t i = 0; i < planes.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    const rw::Vec3 at = planes[i]->transform().position();
    const rw::Vec3 t = targetAt(planes[i]);
    if (c.lifted) {
      EXPECT_NEAR(t.y, 110, 1e-3) << "10 m above the hit";
      EXPECT_NEAR(t.z, at.z + c.wallZ, 1e-3) << "at the obstacle's own z";
      EXPECT_NEAR(t.x, at.x + 1, 1e-3) << "the ray starts 1 m right and 4 m ahead";
    } else {
      EXPECT_EQ(t, at + rw::Vec3(0, 0, -60));
    }
    EXPECT_EQ(planes[i]->RaycastLength, c.rayAfter);
  }
}

TEST_F(EnemyAircraft, AHitThrowsTheTargetAheadAndUpOrDownNearTheCeiling) {
  struct Case {
    float height, ceiling, dy;
  };
  const Case cases[] = {{50, 60, 5}, {80, 60, -5}, {80, 100, 5}, {65, 60, 5}};
  std::vector<EnemyAircraftMovement*> planes;
  build([&] {
    float x = 0;
    for (const Case& c : cases) planes.push_back(aircraft(rw::Vec3(x += 50, c.height, 40)));
  });
  play();
  for (size_t i = 0; i < planes.size(); ++i) {
    SCOPED_TRACE(cases[i].height);
    // Set after play(), since starting up writes HeliMaxHeight. At height 65 over a ceiling of 60
    // the target still goes up to 70; at 80 it goes down to 75.
    planes[i]->HeliMaxHeight = cases[i].ceiling;
    planes[i]->ChangeDirectionOnAttack();
    const rw::Vec3 at = planes[i]->transform().position();
    EXPECT_EQ(targetAt(planes[i]), rw::Vec3(at.x, at.y + cases[i].dy, at.z + 30));
  }
}

TEST_F(EnemyAircraft, ADestroyedAircraftDropsItsTargetAndStops) {
  EnemyAircraftMovement* f = nullptr;
  build([&] {
    f = aircraft(rw::Vec3(0, 30, 40));
    f->object().tag = "turret";  // a kind that stays as a wreck, so the movement can be watched
  });
  play();
  // With speed 10 the aircraft would cover about 1.7 m in the ten frames below, so standing still
  // proves the stop.
  f->FinalSpeed = 10;
  // The weak handle turns false once the object is gone, where a plain pointer would dangle.
  rw::Weak<rw::Object> target = f->target;
  auto* ai = f->getComponent<EnemyTankAI>();
  ai->ApplyDamage(1e6f);
  ai->OnHit();
  frames(2);
  EXPECT_FALSE(target) << "the target point is removed";
  EXPECT_FALSE(f->enabled());
  const rw::Vec3 at = f->transform().position();
  frames(10);
  EXPECT_EQ(f->transform().position(), at);
}

TEST_F(EnemyAircraft, ItTurnsTowardItsTargetAndFliesAlongItsNose) {
  EnemyAircraftMovement* f = nullptr;
  build([&] { f = aircraft(rw::Vec3(0, 10, 30)); });
  play();
  f->FinalSpeed = 10;
  f->homingSensitivity = 1.2f;
  f->TogglingTargetDistance = 1e6f;
  f->target->transform().setPosition(rw::Vec3(40, 10, 30));  // 90 degrees to the right
  const rw::Vec3 start = f->transform().position();
  frames(30);
  // Thirty frames are half a second, so 10 m/s gives 5 m; the curved path makes the straight
  // distance slightly shorter, hence the tolerance.
  EXPECT_NEAR(glm::distance(f->transform().position(), start), 10 * 0.5f, 0.2f);
  const float turned = rw::math::angle(rw::Vec3(0, 0, 1), f->transform().forward());
  EXPECT_GT(turned, 20) << "turning toward the point";
  EXPECT_LT(turned, 90);
}

}  // namespace
