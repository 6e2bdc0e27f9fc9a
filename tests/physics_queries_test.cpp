// Ray, sphere-cast and overlap queries against a small fixed scene.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/HeightField.h"
#include "tests/process_state.h"

namespace {

using namespace rw;

// Along +Z from the origin: a trigger at z=5, a box (layer 1) at z=10, a sphere (layer 2) at
// z=20, a two-part body (layer 3) at z=30; flat terrain below at y=-5.
class PhysicsQueries : public rwtest::WorldTest {
 protected:
  void SetUp() override {
    pw = &w.system<PhysicsWorld>();
    pw->setGravity(Vec3(0));
    zone = make("Zone", Vec3(0, 0, 5), 0);
    auto* zb = zone->addComponent<BoxCollider>();
    zb->size = Vec3(2);
    zb->isTrigger = true;
    box = make("Box", Vec3(0, 0, 10), 1);
    box->addComponent<BoxCollider>()->size = Vec3(2);
    sphere = make("Sphere", Vec3(0, 0, 20), 2);
    sphere->addComponent<SphereCollider>()->radius = 1;
    body = make("Body", Vec3(0, 0, 30), 3);
    rb = body->addComponent<Rigidbody>();
    front = make("Front", Vec3(0, 0, -1), 3, body);
    front->addComponent<BoxCollider>();
    back = make("Back", Vec3(0, 0, 1), 3, body);
    back->addComponent<CapsuleCollider>()->direction = 2;
    terrain = make("Terrain", Vec3(-50, -5, -50), 4);
    terrain->addComponent<TerrainCollider>()->setHeightField(
        std::make_shared<const HeightField>(3, 3, 50.f, std::vector<float>(9, 0.f)));
    w.frame(Time::kFixedStep);
  }
  Object* make(const char* name, Vec3 at, int layer, Object* parent = nullptr) {
    Object* o = w.createObject(name, parent);
    if (parent)
      o->transform().setLocalPosition(at);
    else
      o->transform().setPosition(at);
    o->layer = layer;
    return o;
  }
  static uint32_t bit(int layer) { return 1u << layer; }

  World w;
  PhysicsWorld* pw = nullptr;
  Object *zone, *box, *sphere, *body, *front, *back, *terrain;
  Rigidbody* rb = nullptr;
};

TEST_F(PhysicsQueries, RaycastHitsTheNearestIncludedCollider) {
  const Vec3 o(0), fwd(0, 0, 1);
  struct Case {
    const char* what;
    uint32_t mask;
    bool triggers;
    float maxDistance;
    Object* expect;  // null: miss
    float distance;
  } cases[] = {
      {"skips triggers", Layers::kAll, false, INFINITY, box, 9},
      {"hits triggers when asked", Layers::kAll, true, INFINITY, zone, 4},
      {"mask skips the box", ~bit(1), false, INFINITY, sphere, 19},
      {"only the body", bit(3), false, INFINITY, front, 28.5f},
      {"short of the box", Layers::kAll, false, 8.9f, nullptr, 0},
      {"just reaches the box", Layers::kAll, false, 9.1f, box, 9},
      {"empty mask", 0, true, INFINITY, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RaycastHit hit;
    const bool got = pw->raycast(o, fwd * 3.f, hit, c.maxDistance, c.mask, c.triggers);
    ASSERT_EQ(got, c.expect != nullptr);
    if (!got) continue;
    EXPECT_EQ(hit.object, c.expect);
    EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
    EXPECT_NEAR(hit.point.z, c.distance, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1, 1e-3f);
    EXPECT_EQ(hit.rigidbody, c.expect == front ? rb : nullptr);
  }
}

TEST_F(PhysicsQueries, RaycastDownHitsTerrainAndAllHitsComeInOrder) {
  RaycastHit hit;
  ASSERT_TRUE(pw->raycast(Vec3(30, 10, -30), Vec3(0, -1, 0), hit));
  EXPECT_EQ(hit.object, terrain);
  EXPECT_NEAR(hit.point.y, -5, 1e-3f);
  EXPECT_NEAR(hit.normal.y, 1, 1e-3f);

  auto all = pw->raycastAll(Vec3(0), Vec3(0, 0, 1), 100, Layers::kAll, true);
  std::vector<Object*> order;
  for (auto& h : all) order.push_back(h.object);
  EXPECT_EQ(order, (std::vector<Object*>{zone, box, sphere, front, back}));
  EXPECT_TRUE(std::is_sorted(all.begin(), all.end(),
                             [](auto& a, auto& b) { return a.distance < b.distance; }));
}

// A ray from inside its own object answers as raycastAll's first hit of anything else, to the
// bit: past a whole body, past one part of a body to its other part, and between two colliders
// met at the same distance (the second one added here, a twin of the box).
TEST_F(PhysicsQueries, RaycastPastSelfIsTheFirstOtherHitOfRaycastAll) {
  Object* twin = make("Twin", Vec3(0, 0, 10), 1);
  twin->addComponent<BoxCollider>()->size = Vec3(2);
  w.frame(Time::kFixedStep);
  struct Case {
    Object* self;
    Vec3 origin, direction;
    bool triggers;
  } cases[] = {
      {box, Vec3(0, 0, 10), Vec3(0, 0, 1), false},    // the sphere
      {body, Vec3(0, 0, 30), Vec3(0, 0, -1), false},  // back to the sphere
      {front, Vec3(0, 0, 29), Vec3(0, 0, 1), false},  // its sibling part
      {zone, Vec3(0, 0, 5), Vec3(0, 0, 1), true},     // box and twin tie
      {sphere, Vec3(0, 0, 20), Vec3(0, 0, -1), true},
      {sphere, Vec3(0, 0, 20), Vec3(0, 1, 0), false},  // nothing else
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.self->name);
    const Object* expect = nullptr;
    RaycastHit want;
    for (const RaycastHit& h : pw->raycastAll(c.origin, c.direction, 50, Layers::kAll, c.triggers))
      if (h.object != c.self && !h.object->isChildOf(*c.self)) {
        want = h;
        expect = h.object;
        break;
      }
    RaycastHit hit;
    ASSERT_EQ(pw->raycastPast(*c.self, c.origin, c.direction, hit, 50, Layers::kAll, c.triggers),
              expect != nullptr);
    if (!expect) continue;
    EXPECT_EQ(hit.object, expect);
    EXPECT_EQ(hit.collider, want.collider);
    EXPECT_EQ(hit.distance, want.distance);
    EXPECT_EQ(hit.point, want.point);
    EXPECT_EQ(hit.normal, want.normal);
  }
}

// The ground's own ray walk stops past its first hit: what lies before that hit, or beyond it
// with the ground masked out, is still found, with one ground tile or two.
TEST_F(PhysicsQueries, RaycastThroughThingsAndGround) {
  Object* buried = make("Buried", Vec3(0, -9, 8), 5);  // under the ground, in the ray's path
  buried->addComponent<BoxCollider>()->size = Vec3(2);
  w.frame(Time::kFixedStep);
  struct Case {
    const char* what;
    Vec3 from, dir;
    uint32_t mask;
    Object* expect;
    float z;  // of the hit point
  } cases[] = {
      {"the box before the ground", {0, 0.2f, 0}, {0, -0.12f, 1}, Layers::kAll, box, 9},
      {"the ground past the others", {0, 0.2f, 0}, {0, -0.12f, 1}, ~bit(1), terrain, 43.33f},
      {"the ground before the buried box", {0, -2, -20}, {0, -0.25f, 1}, Layers::kAll, terrain, -8},
      {"the buried box without the ground", {0, -2, -20}, {0, -0.25f, 1}, ~bit(4), buried, 7},
  };
  for (int tiles = 1; tiles <= 2; ++tiles) {
    if (tiles == 2) {
      Object* more = make("MoreGround", Vec3(50, -5, -50), 4);
      more->addComponent<TerrainCollider>()->setHeightField(
          std::make_shared<const HeightField>(3, 3, 50.f, std::vector<float>(9, 0.f)));
      w.frame(Time::kFixedStep);
    }
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (tiles == 2 ? ", two tiles" : ""));
      RaycastHit hit;
      ASSERT_TRUE(pw->raycast(c.from, c.dir, hit, 500, c.mask));
      EXPECT_EQ(hit.object, c.expect);
      EXPECT_NEAR(hit.point.z, c.z, 1e-2f);
    }
  }
}

TEST_F(PhysicsQueries, SphereCastHitsWhatTheRayMisses) {
  const Vec3 beside(2.5f, 0, 0);  // the box's edge is 1 m off the axis, the ray 2.5 m
  RaycastHit hit;
  EXPECT_FALSE(pw->raycast(beside, Vec3(0, 0, 1), hit, 50));
  ASSERT_TRUE(pw->sphereCast(beside, 2, Vec3(0, 0, 1), hit, 50));
  EXPECT_EQ(hit.object, box);
  EXPECT_LT(hit.point.z, 9.5f);
  EXPECT_FALSE(pw->sphereCast(beside, 2, Vec3(0, 0, 1), hit, 50, ~(bit(1) | bit(2) | bit(3))));
  EXPECT_FALSE(pw->sphereCast(beside, 2, Vec3(0, 0, 1), hit, 5));  // maxDistance
  ASSERT_TRUE(pw->sphereCast(beside, 2, Vec3(0, 0, 1), hit, 50, bit(2)));
  EXPECT_EQ(hit.object, sphere);
}

// Queries end where the ray leaves the world's bounds; distances still count from the origin.
TEST_F(PhysicsQueries, RaysFromFarOutsideTheWorldKeepTheirDistances) {
  RaycastHit hit;
  ASSERT_TRUE(pw->raycast(Vec3(0, 0, -5000), Vec3(0, 0, 1), hit));
  EXPECT_EQ(hit.object, box);
  EXPECT_NEAR(hit.distance, 5009, 1e-2f);
  EXPECT_NEAR(hit.point.z, 9, 1e-2f);

  // Grazing the terrain from 2 km out, and a ray aimed past the world entirely.
  const Vec3 from(30, 15, -2000), down = glm::normalize(Vec3(0, -20, 2020));
  ASSERT_TRUE(pw->raycast(from, down, hit, 5000, bit(4)));
  EXPECT_EQ(hit.object, terrain);
  EXPECT_NEAR(hit.point.y, -5, 1e-2f);
  EXPECT_NEAR(hit.distance, glm::length(hit.point - from), 1e-2f);
  EXPECT_FALSE(pw->raycast(Vec3(0, 0, -5000), Vec3(0, 0, -1), hit));
  EXPECT_FALSE(pw->raycast(Vec3(0, 500, 0), Vec3(1, 0, 0), hit));
  EXPECT_TRUE(pw->raycastAll(Vec3(0, 0, -5000), Vec3(0, 1, 0), 1e5f).empty());
  EXPECT_EQ(pw->raycastAll(Vec3(0, 0, -5000), Vec3(0, 0, 1), 1e5f, bit(1)).size(), 1u);

  // A sphere beside the bounds still reaches what it sweeps past.
  ASSERT_TRUE(pw->sphereCast(Vec3(2.5f, 0, -5000), 2, Vec3(0, 0, 1), hit, 1e5f, bit(1)));
  EXPECT_EQ(hit.object, box);
  EXPECT_NEAR(hit.distance, glm::length(hit.point - Vec3(2.5f, 0, -5000)), 3);
}

TEST_F(PhysicsQueries, OverlapSphereListsEachColliderOnceWithinTheMask) {
  auto names = [](const std::vector<Collider*>& v) {
    std::vector<std::string> n;
    for (Collider* c : v) n.push_back(c->object().name);
    std::sort(n.begin(), n.end());
    return n;
  };
  using V = std::vector<std::string>;
  EXPECT_EQ(names(pw->overlapSphere(Vec3(0, 0, 30), 3)), (V{"Back", "Front"}));
  EXPECT_EQ(names(pw->overlapSphere(Vec3(0, 0, 7.5f), 2)), (V{"Box", "Zone"}));
  EXPECT_EQ(names(pw->overlapSphere(Vec3(0, 0, 7.5f), 2, Layers::kAll, false)), (V{"Box"}));
  EXPECT_EQ(names(pw->overlapSphere(Vec3(0, 0, 15), 4.2f)), (V{"Box", "Sphere"}));
  EXPECT_EQ(names(pw->overlapSphere(Vec3(0, 0, 15), 4.2f, bit(2))), (V{"Sphere"}));
  EXPECT_EQ(names(pw->overlapSphere(Vec3(0, 0, 15), 3.9f)), V{});
  // Box corner at (1, 1, 11): a sphere near the corner but outside it misses.
  EXPECT_EQ(names(pw->overlapSphere(Vec3(2, 2, 12), 1.6f, bit(1))), V{});
  EXPECT_EQ(names(pw->overlapSphere(Vec3(2, 2, 12), 1.8f, bit(1))), (V{"Box"}));
  EXPECT_EQ(names(pw->overlapSphere(Vec3(0, -4, 40), 1.5f)), (V{"Terrain"}));

  std::vector<Collider*> out{nullptr, nullptr};
  EXPECT_EQ(pw->overlapSphere(Vec3(0), 1000, out, Layers::kAll), 6u);
  EXPECT_EQ(out.size(), 6u);
}

TEST_F(PhysicsQueries, QueriesSeeCollidersAddedAndRemovedSinceTheStep) {
  Object* late = make("Late", Vec3(0, 0, 2), 0);
  late->addComponent<SphereCollider>();
  RaycastHit hit;
  ASSERT_TRUE(pw->raycast(Vec3(0), Vec3(0, 0, 1), hit));
  EXPECT_EQ(hit.object, late);
  late->setActive(false);
  ASSERT_TRUE(pw->raycast(Vec3(0), Vec3(0, 0, 1), hit));
  EXPECT_EQ(hit.object, box);
  box->getComponent<Collider>()->setEnabled(false);
  ASSERT_TRUE(pw->raycast(Vec3(0), Vec3(0, 0, 1), hit));
  EXPECT_EQ(hit.object, sphere);
}

TEST_F(PhysicsQueries, ShapesFollowScaleAndFieldEditsAtTheNextStep) {
  RaycastHit hit;
  auto hitX = [&](float z) {
    return pw->raycast(Vec3(10, 0, z), Vec3(-1, 0, 0), hit, 20, bit(1)) ? hit.point.x : -99.f;
  };
  EXPECT_NEAR(hitX(10), 1, 1e-3f);
  box->transform().setLocalScale(Vec3(2, 1, 1));
  w.frame(Time::kFixedStep);
  EXPECT_NEAR(hitX(10), 2, 1e-3f);
  box->getComponent<BoxCollider>()->size = Vec3(3, 2, 2);
  box->getComponent<BoxCollider>()->center = Vec3(0.5f, 0, 0);
  w.frame(Time::kFixedStep);
  EXPECT_NEAR(hitX(10), 4, 1e-3f);  // (0.5 + 1.5) * 2
  const Bounds b = box->getComponent<Collider>()->bounds();
  EXPECT_NEAR(b.min.x, -2, 1e-3f);
  EXPECT_NEAR(b.max.z, 11, 1e-3f);
  // A part of a body scales with the body's object.
  body->transform().setLocalScale(Vec3(3));
  w.frame(Time::kFixedStep);
  ASSERT_TRUE(pw->raycast(Vec3(0, 0, 0), Vec3(0, 0, 1), hit, 100, bit(3)));
  EXPECT_NEAR(hit.point.z, 30 - 3 - 1.5f, 1e-2f);
}

}  // namespace

// Long slabs (ground, decks) answer short rays exactly: the default convex ray cast is off by
// tens of centimetres on boxes a few hundred metres wide and misses outright on a kilometre.
TEST(PhysicsLargeShapes, RaysAreExactOnVeryLargeBoxes) {
  rw::World w;
  rw::Object* ground = w.createObject("Ground");
  ground->transform().setPosition({0, -0.5f, 0});
  rw::BoxCollider* box = ground->addComponent<rw::BoxCollider>();
  box->size = {1200, 1, 1200};
  w.frame(1.0 / 60);
  for (rw::Vec3 at : {rw::Vec3(0, 0.5f, 0), rw::Vec3(400, 0.5f, -300), rw::Vec3(-590, 2, 590)}) {
    rw::RaycastHit hit;
    ASSERT_TRUE(rw::physics::raycast(at, {0, -1, 0}, hit, 2.5f)) << at.x;
    EXPECT_NEAR(hit.distance, at.y, 0.01f) << at.x;
    EXPECT_NEAR(hit.point.y, 0, 0.01f);
  }
}
