// The view switcher's sky list and the plane's automatic gun, on small hand-built worlds: the
// sky cycle follows however many skies the scene lists (none: nothing), and the gun fires
// 8 shots a second at a target it keeps finding, stops when it finds none, and skips a shot it
// has no bullet behaviour for; the hangar lights go on weak devices; the play scene keeps only
// the picked plane.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Device.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/scene/Content.h"
#include "game/camera/CameraController.h"
#include "game/frontend/GameController.h"
#include "game/frontend/MenuLightController.h"
#include "game/frontend/SelectPlane.h"
#include "game/plane/PlayerAutoShooting.h"
#include "game/player/BulletScript.h"
#include "tests/near.h"
#include "tests/paths.h"
#include "tests/process_state.h"

namespace {

class ViewSwitch : public rwtest::WorldTest {
 protected:
  CameraController* build(int skies) {
    w.beginBuild();
    rw::Object* main = w.createObject("Main Camera");
    cam = main->addComponent<rw::Camera>();
    auto* c = w.createObject("ViewSwitch")->addComponent<CameraController>();
    c->main_cam = main;
    for (int i = 0; i < skies; ++i) c->skyboxes.emplace_back("Sky" + std::to_string(i));
    w.endBuild();
    return c;
  }
  rw::World w;
  rw::Camera* cam = nullptr;
};

TEST_F(ViewSwitch, SkiesCycleThroughTheListsOwnCountAndAnEmptyListIsSkipped) {
  struct Case {
    int skies;
    std::vector<std::string> shown;  // the main camera's sky after each of five presses
  };
  const Case cases[] = {
      {0, {"", "", "", "", ""}},
      {2, {"Sky0", "Sky1", "Sky0", "Sky1", "Sky0"}},
      {3, {"Sky0", "Sky1", "Sky2", "Sky0", "Sky1"}},
      {5, {"Sky0", "Sky1", "Sky2", "Sky3", "Sky4"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.skies);
    rwtest::resetProcessState();
    CameraController* s = build(c.skies);
    for (const std::string& sky : c.shown) {
      s->changeSkybox();
      EXPECT_EQ(cam->skyMaterial.path(), sky);
      EXPECT_GE(CameraController::skyboxnum, 0);
    }
    if (c.skies == 0) {
      EXPECT_EQ(CameraController::skyboxnum, 0);
    }
    w.destroy(&s->object());
    w.destroy(&cam->object());
    w.frame(1.0 / 60);
  }
}

class AutoGun : public rwtest::WorldTest {
 protected:
  void SetUp() override { w.system<rw::Content>().open(rwtest::contentPath()); }

  // A plane's gun at the origin looking along +Z, and (when `target`) a box on the "enemy" layer
  // 40 m ahead, inside the search.
  PlayerAutoShooting* build(bool target, rw::Object* bullet = nullptr) {
    w.beginBuild();
    rw::Object* plane = w.createObject("Plane");
    rw::Object* gun = w.createObject("Gun", plane);
    rw::Object* muzzle = w.createObject("Muzzle", gun);
    muzzle->transform().setLocalPosition(rw::Vec3(0, 0, 1.3f));
    auto* g = plane->addComponent<PlayerAutoShooting>();
    g->RayOriginobj = plane;
    g->GunMeshParentObj = gun;
    g->FirePointPiviotObj = muzzle;
    g->layerMask = 1u << rw::Layers::index("enemy");
    if (bullet) g->BulletTemplate = bullet;
    if (target) {
      box = w.createObject("Target");
      box->layer = rw::Layers::index("enemy");
      box->transform().setPosition(rw::Vec3(2, -1, 40));
      box->addComponent<rw::BoxCollider>()->size = rw::Vec3(4, 3, 6);
    }
    w.endBuild();
    return g;
  }
  // Frames of 1/64 s: the 0.125 s between shots is exactly 8 of them.
  void seconds(double s) {
    for (int i = 0; i < static_cast<int>(s * 64 + 0.5); ++i) w.frame(1.0 / 64);
  }

  rw::World w;
  rw::Object* box = nullptr;
};

TEST_F(AutoGun, FiresEightShotsASecondAt70WhileItFindsATargetAndStopsWhenItFindsNone) {
  PlayerAutoShooting* g = build(true);
  seconds(1);
  EXPECT_EQ(g->shotsFired, 8);
  EXPECT_EQ(g->currentHitObject.get(), box);
  const std::vector<BulletScript*> bullets = w.findObjectsOfType<BulletScript>();
  ASSERT_FALSE(bullets.empty());
  for (BulletScript* b : bullets) {
    EXPECT_FLOAT_EQ(b->BulletOrBombSpeed, 70);
    rwtest::expectNear(b->transform().localScale(), rw::Vec3(0.5f, 0.5f, 0.25f), 1e-5f);
  }
  w.destroy(box);
  seconds(1);
  EXPECT_EQ(g->shotsFired, 8) << "no target, no shot";
  EXPECT_EQ(g->currentHitObject.get(), nullptr);
  EXPECT_FLOAT_EQ(g->currentHitDistacne, 30);
  EXPECT_FLOAT_EQ(g->sphereRadius, 30) << "the next search is as wide as it is long";
}

TEST_F(AutoGun, AShotWithoutABulletBehaviourIsSkipped) {
  rw::Object* plain = w.createTemplate("NotABullet");
  plain->addComponent<rw::BoxCollider>();
  PlayerAutoShooting* g = build(true, plain);
  seconds(1);
  EXPECT_EQ(g->shotsFired, 0);
  EXPECT_TRUE(w.findObjectsOfType<rw::BoxCollider>().size() == 1) << "only the target's";
  EXPECT_GT(g->firedaltaTime, 0) << "the countdown restarts";
  EXPECT_EQ(g->currentHitObject.get(), box) << "the search goes on";
}

class LegacyScenes : public rwtest::WorldTest {
 protected:
  rw::World w;
};

TEST_F(LegacyScenes, HangarLightsGoBelow2048MegabytesOfMemory) {
  for (const int mb : {1024, 2047, 2048, 8192}) {
    SCOPED_TRACE(mb);
    rw::Device::setSystemMemorySize(mb);
    w.beginBuild();
    rw::Object* a = w.createObject("Light1");
    rw::Object* b = w.createObject("Light2");
    auto* c = w.createObject("Lights")->addComponent<MenuLightController>();
    c->light1 = a;
    c->light2 = b;
    w.endBuild();
    w.frame(1.0 / 60);
    EXPECT_EQ(a->activeSelf(), mb >= 2048);
    EXPECT_EQ(b->activeSelf(), mb >= 2048);
    for (rw::Object* o : {a, b, &c->object()}) w.destroy(o);
    w.frame(1.0 / 60);
  }
  rw::Device::setSystemMemorySize(0);
}

TEST_F(LegacyScenes, ThePlayScenesControllerKeepsOnlyThePickedPlane) {
  for (const int picked : {1, 7}) {  // 7 is past the list: the first plane flies
    SCOPED_TRACE(picked);
    SelectPlane::plane_Num = picked;
    w.beginBuild();
    rw::Object* controls = w.createObject("Controls");
    controls->setActive(false);
    auto* gc = w.createObject("Game")->addComponent<GameController>();
    gc->aircraftcontroller = controls;
    for (int i = 0; i < 3; ++i) {
      rw::Object* p = w.createObject("Plane" + std::to_string(i));
      p->setActive(false);
      gc->planes.emplace_back(p);
    }
    w.endBuild();
    w.frame(1.0 / 60);
    w.frame(1.0 / 60);
    const int kept = picked < 3 ? picked : 0;
    EXPECT_TRUE(controls->activeSelf());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(static_cast<bool>(gc->planes[i]), i == kept) << i;
    EXPECT_TRUE(gc->planes[kept]->activeSelf());
    w.destroy(&gc->object());
    w.destroy(controls);
    w.destroy(gc->planes[kept].get());
    w.frame(1.0 / 60);
  }
  SelectPlane::plane_Num = 0;
}

}  // namespace
