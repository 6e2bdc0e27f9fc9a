// Lock-on and the aiming reticle in a hand-built range: the 40-degree cone, the choice among
// lockable units, marks only for units in view, the refresh every 20 frames, and the reticle's
// textures, rectangle and tint.
#include "game/player/Crosshair.h"
#include "tests/weapons_fixture.h"

namespace {

class LockOn : public weapons_test::Range {
 protected:
  void SetUp() override {
    Range::SetUp();
    build([](HeliWeapons& h) {
      h.TargetLockOnTexture = "LockOn";
      h.TargetLockedTexture = "LockLocked";
      h.maxDistance = 0;  // no aim sphere: only the lock picks targets here
    });
  }
  rw::Object* lockedUnit() const { return hw->targetEnemy.get(); }
};

TEST_F(LockOn, TheConeEndsAt40DegreesAndTheLockedMarkSitsOnTheUnit) {
  EnemyTankAI* in = unit("In", ahead(39, 40));
  unit("Out", ahead(41, 30));
  toRefresh();
  EXPECT_EQ(hw->TargetedObjects.size(), 2u);
  EXPECT_EQ(lockedUnit(), &in->object());
  EXPECT_NEAR(hw->tempAngle, 39, 0.01f);
  // One mark per unit in the cone, and the locked mark on the locked one; the unit at 41
  // degrees is in view too, so the missing mark is the cone's doing.
  EXPECT_EQ(drawn("LockOn"), 1);
  EXPECT_EQ(drawn("LockLocked"), 1);
  const rw::Vec3 p = cam->worldToScreenPoint(in->transform().position());
  const rw::Rect expected = HeliWeapons::markRect({p.x, p.y}, 720, {256, 256});
  for (const auto& c : rw::overlay().commands())
    if (c.texture == "LockLocked") {
      EXPECT_EQ(c.rect, expected);
    }
  EXPECT_NEAR(expected.w, 0.15f * 256, 1e-4f);
  EXPECT_NEAR(expected.x, p.x - 256.f / 14, 1e-3f);
  EXPECT_NEAR(expected.y, 720 - p.y - 256.f / 14, 1e-3f);
}

TEST_F(LockOn, TheSmallestAngleWinsAndTiesKeepTheEarlierUnit) {
  rw::Object* dead = &unit("Dead", ahead(0, 40))->object();
  rw::Object* five = &unit("Five", ahead(5, 40))->object();
  rw::Object* plus = &unit("Plus", ahead(10, 50))->object();
  rw::Object* minus = &unit("Minus", ahead(-10, 50))->object();
  frames(1);
  struct Case {
    std::vector<rw::Object*> list;
    rw::Object* locked;
  };
  // A unit dead ahead (angle 0) stays the best whatever follows it.
  for (const Case& c : {Case{{dead, five}, dead}, Case{{five, dead}, dead},
                        Case{{plus, minus}, plus}, Case{{minus, plus}, minus}}) {
    hw->TargetedObjects.clear();
    for (rw::Object* o : c.list) hw->TargetedObjects.push_back(o->weak());
    hw->chooseTarget();
    EXPECT_EQ(lockedUnit(), c.locked) << c.list[0]->name << ", " << c.list[1]->name;
  }
}

TEST_F(LockOn, AUnitOutOfViewIsLockedWithoutAMark) {
  EnemyTankAI* u = unit("Below", ahead(5, 20));
  // The camera looks steeply down: the unit lies in the weapons' cone but not in view.
  cam->transform().setRotation(rw::math::fromEuler({80, 0, 0}));
  toRefresh();
  EXPECT_EQ(lockedUnit(), &u->object());
  EXPECT_EQ(drawn("LockOn") + drawn("LockLocked"), 0);
}

TEST_F(LockOn, UnlockableUnitsAreMarkedButNeverLocked) {
  unit("Decoy", ahead(5, 40), false);
  toRefresh();
  EXPECT_TRUE(hw->TargetedObjects.empty());
  EXPECT_EQ(hw->NonGuidedTargets.size(), 1u);
  EXPECT_EQ(lockedUnit(), nullptr);
  EXPECT_EQ(drawn("LockOn"), 1);
  EXPECT_EQ(drawn("LockLocked"), 0);
}

TEST_F(LockOn, BetweenRefreshesTheLockFollowsTheTurn) {
  EnemyTankAI* right = unit("Right", ahead(15, 50));
  EnemyTankAI* leftUnit = unit("Left", ahead(-20, 50));
  toRefresh();
  EXPECT_EQ(lockedUnit(), &right->object());
  player->transform().setRotation(rw::math::fromEuler({0, -25, 0}));
  frames(1);
  ASSERT_NE(w.time().frameCount() % HeliWeapons::kRefreshFrames, 0);
  EXPECT_EQ(lockedUnit(), &leftUnit->object());
}

TEST_F(LockOn, ArrivalsWaitForTheNextRefreshAndDeparturesAreSkipped) {
  EnemyTankAI* old = unit("Old", ahead(0, 40));
  toRefresh();
  EXPECT_EQ(lockedUnit(), &old->object());
  EnemyTankAI* fresh = unit("Fresh", ahead(3, 30));
  w.destroy(&old->object());
  for (int i = 1; i < HeliWeapons::kRefreshFrames; ++i) {
    frames(1);
    ASSERT_EQ(hw->TargetedObjects.size(), 1u) << "frame " << i;  // the dead one, skipped
    EXPECT_EQ(lockedUnit(), nullptr);
  }
  frames(1);
  EXPECT_EQ(hw->TargetedObjects.size(), 1u);
  EXPECT_EQ(lockedUnit(), &fresh->object());
}

TEST_F(LockOn, TheReticleShowsWhetherTheAimTouchesSomethingAndTintsWhatFollows) {
  rw::Object* r = w.createObject("Reticle");
  auto* x = r->addComponent<Crosshair>();
  x->aim1 = "ReticleOpen";
  x->aim2 = "ReticleOnTarget";
  const rw::Rect rect = Crosshair::reticleRect({1280, 720}, {128, 128});
  EXPECT_EQ(rect, (rw::Rect{0.45f * 1280 - 0.03f * 128, 0.53f * 720 - 0.03f * 128, 72, 72}));
  struct Case {
    bool aimed;
    const char* texture;
    rw::Color tint;
  };
  for (const Case& c :
       {Case{false, "ReticleOpen", {0, 1, 0, 1}}, Case{true, "ReticleOnTarget", {1, 0, 0, 1}}}) {
    hw->maxDistance = c.aimed ? 200 : 0;
    if (c.aimed) unit("Aimed", rw::Vec3(0, 3 + 0.11f * 54, 40));
    frames(3);
    ASSERT_EQ(static_cast<bool>(hw->currentHitObject), c.aimed);
    EXPECT_EQ(drawn(c.texture), 1);
    for (const auto& cmd : rw::overlay().commands())
      if (cmd.texture == c.texture) {
        EXPECT_EQ(cmd.rect, rect);
        EXPECT_EQ(cmd.tint, (rw::Color{1, 1, 1, 0.8f}));
      }
    EXPECT_EQ(rw::overlay().tint(), c.tint) << c.texture;
  }
}

}  // namespace
