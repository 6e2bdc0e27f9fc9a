/*
 * Checks camera projection, frustum tests, renderer culling and the choice of main camera against
 * geometry worked out by hand. The tests place cameras in the fixture's world, then compare the
 * results of the conversions with known depths, pixels or rays. Pixel values assume the 1280 by
 * 720 screen that the fixture's reset restores, so a test that resizes the screen affects only
 * itself.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/World.h"
#include "engine/math/MathUtil.h"
#include "engine/render/Camera.h"
#include "engine/render/ModelRenderer.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/Screen.h"
#include "tests/near.h"
#include "tests/process_state.h"

namespace {

using rw::Vec2;
using rw::Vec3;
using rw::Vec4;

// Projects p onto the ray and measures what is left over. The direction must have unit length for
// along to be a distance; it is negative for a point behind the origin. A ray from zero along +Z
// and the point (3, 4, 10) give along 10 and distance 5.
float distanceToRay(const rw::Ray& r, Vec3 p, float* along) {
  *along = glm::dot(p - r.origin, r.direction);
  return glm::length(r.getPoint(*along) - p);
}

class CameraTest : public rwtest::WorldTest {
 protected:
  // Angles are in degrees. The object in the world owns the returned camera, so the pointer is
  // good only until that object is destroyed.
  rw::Camera* makeCamera(Vec3 pos, Vec3 euler, const std::string& name = "Cam") {
    rw::Object* o = world.createObject(name);
    o->transform().setPosition(pos);
    o->transform().setEulerAngles(euler);
    return o->addComponent<rw::Camera>();
  }
  rw::World world;
};

TEST_F(CameraTest, ProjectedPointsLieOnTheirRaysAndComeBack) {
  struct Case {
    Vec3 pos, euler;
    float fov;
    Vec4 rect;
  };
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 0}, 60, {0, 0, 1, 1}},
      {{10, 5, -20}, {15, 30, 0}, 45, {0, 0, 1, 1}},
      {{-3, 40, 7}, {60, -120, 10}, 90, {0.5f, 0.25f, 0.5f, 0.5f}},
  };
  // Points are in camera space, so z is the expected depth. The last one is off screen in all
  // cases: at 90 degrees the view reaches 1 unit up at depth 1, and this point is 5 up. The
  // conversions must hold there too.
  const Vec3 points[] = {{0, 0, 10}, {3, -2, 25}, {-40, 12, 300}, {5, 5, 1}};
  for (const Case& c : cases) {
    rw::Camera* cam = makeCamera(c.pos, c.euler);
    cam->fieldOfView = c.fov;
    cam->rect = c.rect;
    for (Vec3 local : points) {
      // Place the point in front of this camera so every case sees it.
      const Vec3 p = cam->transform().transformPoint(local);
      const Vec3 s = cam->worldToScreenPoint(p);
      // Screen z is the depth along the camera's forward axis in world units, not a 0 to 1 buffer
      // value, so it equals the local z whatever the pose.
      EXPECT_NEAR(s.z, local.z, 1e-3f);
      const rw::Ray ray = cam->screenPointToRay(Vec2(s));
      float along = 0;
      // The tolerance grows with depth because float error does: 0.001 at depth 1, 0.3 at depth
      // 300.
      EXPECT_LT(distanceToRay(ray, p, &along), 1e-3f * local.z);
      EXPECT_GT(along, 0);
      EXPECT_NEAR(glm::length(ray.direction), 1, 1e-5f);
      rwtest::expectNear(cam->screenToWorldPoint(s), p, 1e-3f * local.z);
      const Vec3 v = cam->worldToViewportPoint(p);
      // Only x and y go through the viewport conversion, so the depth is put back by hand before
      // comparing.
      rwtest::expectNear(Vec3(cam->viewportToScreenPoint(Vec2(v)), v.z), s, 1e-2f);
    }
    world.destroy(&cam->object());
    world.frame(0);
  }
}

TEST_F(CameraTest, ScreenCentreIsForwardAndBehindIsNegativeDepth) {
  rw::Camera* cam = makeCamera({10, 5, -20}, {20, 45, 0});
  const Vec3 fwd = cam->transform().forward();
  const Vec3 s = cam->worldToScreenPoint(cam->transform().position() + fwd * 50.f);
  rwtest::expectNear(s, Vec3(640, 360, 50), 1e-3f);
  const rw::Ray r = cam->viewportPointToRay(Vec2(0.5f, 0.5f));
  rwtest::expectNear(r.direction, fwd, 1e-5f);
  // Rays start on the near plane, not at the camera's position.
  rwtest::expectNear(r.origin, cam->transform().position() + fwd * cam->nearClipPlane, 1e-5f);
  EXPECT_NEAR(cam->worldToScreenPoint(cam->transform().position() - fwd * 5.f).z, -5, 1e-4f);

  // Up in the world is up on the screen (origin bottom-left), right is right.
  rw::Camera* level = makeCamera({0, 0, 0}, {0, 0, 0}, "Level");
  EXPECT_GT(level->worldToScreenPoint({0, 1, 10}).y, 360);
  EXPECT_GT(level->worldToScreenPoint({1, 0, 10}).x, 640);
  // The top edge of the view is fieldOfView / 2 above forward.
  const float top = std::tan(glm::radians(30.f)) * 10;
  // At 60 degrees the half angle is 30, so top is about 5.77 units at depth 10 and lands on the
  // upper edge, y 720.
  EXPECT_NEAR(level->worldToScreenPoint({0, top, 10}).y, 720, 1e-2f);
}

TEST_F(CameraTest, GlProjectionMapsNearAndFarToMinusOneAndOne) {
  rw::Camera* cam = makeCamera({0, 0, 0}, {0, 0, 0});
  cam->nearClipPlane = 0.5f;
  cam->farClipPlane = 200;
  const rw::Mat4 vp = cam->viewProjectionMatrix();
  // With the camera unrotated at the origin, world z is the depth. Dividing by w gives the clip
  // range of -1 to 1.
  const Vec4 n = vp * Vec4(0, 0, 0.5f, 1), f = vp * Vec4(0, 0, 200, 1);
  EXPECT_NEAR(n.z / n.w, -1, 1e-5f);
  EXPECT_NEAR(f.z / f.w, 1, 1e-4f);
  EXPECT_NEAR(cam->aspect(), 1280.f / 720.f, 1e-6f);
  // The aspect follows the screen without touching the camera: 600 / 800 is 0.75.
  rw::Screen::setSize(600, 800);
  EXPECT_NEAR(cam->aspect(), 0.75f, 1e-6f);
}

TEST_F(CameraTest, FrustumKeepsWhatIsInFrontAndCullsTheRest) {
  rw::Camera* cam = makeCamera({0, 2, 0}, {0, 90, 0});  // looking along +X
  const rw::Frustum f = cam->frustum();
  auto box = [](Vec3 c, float h) { return rw::Aabb{c - Vec3(h), c + Vec3(h), true}; };
  EXPECT_TRUE(f.intersects(box({20, 2, 0}, 1)));     // ahead
  EXPECT_FALSE(f.intersects(box({-20, 2, 0}, 1)));   // behind
  // At depth 20 the view reaches about 20 * 0.577 * 1.78 = 20.5 units sideways, so a box at 60 is
  // well outside.
  EXPECT_FALSE(f.intersects(box({20, 2, 60}, 1)));   // far off to the side
  EXPECT_FALSE(f.intersects(box({2000, 2, 0}, 1)));  // beyond the far plane
  EXPECT_TRUE(f.intersects(box({0, 2, 0}, 1)));      // around the camera, straddling near
  EXPECT_TRUE(f.contains({20, 2, 0}));
  EXPECT_FALSE(f.contains({0.1f, 2, 0}));  // closer than the near plane

  // Renderers are culled by frustum and by layer mask.
  auto addBox = [&](const char* name, Vec3 pos, int layer) {
    rw::Object* o = world.createObject(name);
    o->layer = layer;
    o->transform().setPosition(pos);
    o->addComponent<rw::ModelRenderer>()->parts.push_back(rw::ModelPart{});
    return o->getComponent<rw::ModelRenderer>();
  };
  rw::ModelRenderer* ahead = addBox("Ahead", {20, 2, 0}, 0);
  addBox("Behind", {-20, 2, 0}, 0);
  rw::ModelRenderer* hiddenLayer = addBox("Hidden", {25, 2, 0}, 5);
  std::vector<rw::ModelRenderer*> seen;
  world.system<rw::RenderWorld>().cull(*cam, seen);
  // Vector equality also fixes the order, which here is the order of creation.
  EXPECT_EQ(seen, (std::vector<rw::ModelRenderer*>{ahead, hiddenLayer}));
  // Clears bit 5 alone, so layer 0 still draws while the box on layer 5 drops out although it is
  // in view.
  cam->cullingMask = ~(1 << 5);
  seen.clear();
  world.system<rw::RenderWorld>().cull(*cam, seen);
  EXPECT_EQ(seen, std::vector<rw::ModelRenderer*>{ahead});
}

TEST_F(CameraTest, MainIsTheFirstEnabledTaggedCamera) {
  EXPECT_EQ(rw::Camera::main(), nullptr);
  rw::Camera* other = makeCamera({0, 0, 0}, {0, 0, 0}, "Other");
  other->depth = 5;
  rw::Camera* a = makeCamera({0, 0, 0}, {0, 0, 0}, "A");
  rw::Camera* b = makeCamera({0, 0, 0}, {0, 0, 0}, "B");
  b->depth = -1;
  a->object().tag = "MainCamera";
  b->object().tag = "MainCamera";
  // B has the lower depth, yet A wins because it was created first; depth plays no part in this
  // choice.
  EXPECT_EQ(rw::Camera::main(), a);
  a->setEnabled(false);
  EXPECT_EQ(rw::Camera::main(), b);
  b->object().setActive(false);
  EXPECT_EQ(rw::Camera::main(), nullptr);
  b->object().setActive(true);
  a->setEnabled(true);
  // The full list, in contrast, is sorted by rising depth: B at -1, then A at its default, then
  // the untagged camera at 5.
  EXPECT_EQ(rw::Camera::allCameras(), (std::vector<rw::Camera*>{b, a, other}));
}

}  // namespace
