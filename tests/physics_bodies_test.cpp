// Rigid bodies: resting on terrain, forces, time scale, constraints, kinematic moves.
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/math/MathUtil.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/HeightField.h"

namespace {

using namespace rw;

constexpr double kFrame = 1.0 / 60.0;

// Rounds to the nearest whole number of frames: adding 0.5 before the cast keeps a quotient such
// as 0.3 / kFrame, which may land just under 18, from losing a frame.
void run(World& w, double seconds) {
  for (int i = 0; i < static_cast<int>(seconds / kFrame + 0.5); ++i) w.frame(kFrame);
}

// `size` is the full edge length, so a box of size 1 rests with its centre 0.5 above the surface.
Rigidbody* boxBody(World& w, const char* name, Vec3 at, Vec3 size, float mass = 1) {
  Object* o = w.createObject(name);
  o->transform().setPosition(at);
  o->addComponent<BoxCollider>()->size = size;
  auto* rb = o->addComponent<Rigidbody>();
  rb->mass = mass;
  return rb;
}

// The box is 1 m thick and centred half a metre below `topY`, which puts its upper face exactly
// there. With no Rigidbody it stays static.
Object* ground(World& w, float topY = 0) {
  Object* g = w.createObject("Ground");
  g->transform().setPosition(Vec3(0, topY - 0.5f, 0));
  g->addComponent<BoxCollider>()->size = Vec3(200, 1, 200);
  return g;
}

// A planar field (exact under any triangulation) lifted well off zero, so a wrong vertical
// centring or corner placement shows up as a height error.
TEST(PhysicsBodies, BoxesComeToRestOnTerrainAtTheSurface) {
  World w;
  const int n = 33;
  const float cell = 2;
  // Row by row along x: sample (x, z) is at z * n + x. The 33 samples span 32 cells of 2 m, so the
  // field is 64 m on a side and every case below lies inside it.
  std::vector<float> h(n * n);
  for (int z = 0; z < n; ++z)
    for (int x = 0; x < n; ++x) h[z * n + x] = 7.f + 0.08f * x * cell + 0.04f * z * cell;
  auto field = std::make_shared<const HeightField>(n, n, cell, h);

  Object* terrain = w.createObject("Terrain");
  terrain->transform().setPosition(Vec3(-20, -3, -10));  // the corner
  auto* tc = terrain->addComponent<TerrainCollider>();
  tc->setHeightField(field);

  struct Case {
    Vec3 local;  // on the field, metres from the corner
    float half;
  } cases[] = {{{10, 0, 10}, 0.5f}, {{40, 0, 25}, 0.25f}, {{55, 0, 50}, 1.0f}};
  std::vector<Rigidbody*> bodies;
  for (auto& c : cases) {
    // Each box starts 3 m above its spot. For the first, the field height is 7 + 0.8 + 0.4 = 8.2,
    // so the surface is at 5.2 in the world and the box starts at (-10, 8.2, 0).
    const Vec3 at = terrain->transform().position() + c.local +
                    Vec3(0, field->heightAt(c.local.x, c.local.z) + 3, 0);
    bodies.push_back(boxBody(w, "Box", at, Vec3(c.half * 2)));
  }
  run(w, 4);

  // One normal serves all the cases because the field is a plane. Its y is about 0.996, so the box
  // with `half` 1 rests with its centre about 1.004 above the surface measured vertically.
  const Vec3 normal = field->normalAt(10, 10);
  for (size_t i = 0; i < bodies.size(); ++i) {
    const Vec3 p = bodies[i]->position();
    const float surface = tc->sampleHeight(p);
    // Resting flat on the plane: the centre is `half` from the plane along its normal.
    const float distanceToPlane = (p.y - surface) * normal.y;
    EXPECT_NEAR(distanceToPlane, cases[i].half, 0.03f) << "case " << i;
    EXPECT_LT(glm::length(bodies[i]->velocity()), 0.05f) << "case " << i;
  }
}

// The terrain stays at the origin, so field and world coordinates agree and the ball drops onto
// the flat at (60, 60). The x check shows that it did not roll away.
TEST(PhysicsBodies, SphereRestsOnGeneratedTerrainPlateau) {
  World w;
  HeightField::Generator g;
  g.seed = 11;
  g.amplitude = 12;
  g.flats.push_back({60, 60, 15, 10, 4.5f});
  auto field = std::make_shared<const HeightField>(HeightField::generate(65, 65, 2, g));
  Object* terrain = w.createObject("Terrain");
  terrain->addComponent<TerrainCollider>()->setHeightField(field);
  Object* ball = w.createObject("Ball");
  ball->transform().setPosition(Vec3(60, 12, 60));
  ball->addComponent<SphereCollider>()->radius = 0.5f;
  ball->addComponent<Rigidbody>();
  run(w, 4);
  EXPECT_NEAR(ball->transform().position().y, 4.5f + 0.5f, 0.03f);
  EXPECT_NEAR(ball->transform().position().x, 60, 0.05f);
}

TEST(PhysicsBodies, TimeScaleZeroFreezesBodies) {
  World w;
  ground(w);
  Rigidbody* rb = boxBody(w, "Falling", Vec3(0, 10, 0), Vec3(1));
  rb->setVelocity(Vec3(2, 0, 0));
  // Half a second drops the box only about 1.2 m from 10, so it is still in mid-air when time
  // stops; a box already at rest would prove nothing.
  run(w, 0.5);
  const Vec3 p = rb->position();
  const Vec3 v = rb->velocity();
  w.time().setTimeScale(0);
  run(w, 1);
  // Exact equality is intended: with time stopped no step may touch the state, not even by a
  // rounding error.
  EXPECT_EQ(rb->position(), p);
  EXPECT_EQ(rb->velocity(), v);
  w.time().setTimeScale(1);
  run(w, 0.1);
  EXPECT_LT(rb->position().y, p.y);
}

// Impulses change the velocity at once, so no frame is run. By the same linear fall-off Far, whose
// nearest face is 6.5 m away, would get 35, and Out, at 19.5 m, is beyond the radius and gets
// nothing.
TEST(PhysicsBodies, ExplosionPushesAwayAndUpAndFallsOffWithDistance) {
  World w;
  w.system<PhysicsWorld>().setGravity(Vec3(0));
  Rigidbody* near = boxBody(w, "Near", Vec3(3, 0, 0), Vec3(1));
  Rigidbody* far = boxBody(w, "Far", Vec3(0, 0, -7), Vec3(1));
  Rigidbody* out = boxBody(w, "Out", Vec3(0, 0, 20), Vec3(1));
  for (Rigidbody* rb : {near, far, out})
    rb->addExplosionForce(100, Vec3(0), 10, 1, ForceMode::Impulse);
  EXPECT_GT(near->velocity().x, 0);
  EXPECT_GT(near->velocity().y, 0);
  EXPECT_LT(far->velocity().z, 0);
  EXPECT_GT(far->velocity().y, 0);
  EXPECT_GT(glm::length(near->velocity()), glm::length(far->velocity()));
  EXPECT_EQ(out->velocity(), Vec3(0));
  // Linear fall-off to the nearest point: 2.5 m of 10 leaves 75% of 100 N*s on 1 kg.
  EXPECT_NEAR(glm::length(near->velocity()), 75, 0.5f);
}

TEST(PhysicsBodies, ForceModesAndDrag) {
  World w;
  PhysicsWorld& pw = w.system<PhysicsWorld>();
  pw.setGravity(Vec3(0));
  Rigidbody* rb = boxBody(w, "B", Vec3(0), Vec3(1), 4);
  // An impulse is divided by the mass, 8 / 4 = 2, while VelocityChange below ignores it and adds
  // 1, giving 3. Both show before any step runs.
  rb->addForce(Vec3(8, 0, 0), ForceMode::Impulse);
  EXPECT_NEAR(rb->velocity().x, 2, 1e-4f);
  rb->addForce(Vec3(1, 0, 0), ForceMode::VelocityChange);
  EXPECT_NEAR(rb->velocity().x, 3, 1e-4f);
  rb->setVelocity(Vec3(0));
  rb->addForce(Vec3(0, 0, 5), ForceMode::Acceleration);  // one step of 5 m/s^2
  pw.fixedStep(Time::kFixedStep);
  EXPECT_NEAR(rb->velocity().z, 5 * Time::kFixedStep, 1e-4f);

  rb->setVelocity(Vec3(10, 0, 0));
  rb->drag = 2;
  pw.fixedStep(Time::kFixedStep);
  // Drag divides the velocity instead of subtracting from it. With a 0.02 s step that is 10 / 1.04
  // = 9.615; 10 * (1 - 0.04) = 9.6 would miss the tolerance.
  EXPECT_NEAR(rb->velocity().x, 10 / (1 + 2 * Time::kFixedStep), 1e-3f);

  rb->setAngularVelocity(Vec3(0, 90, 0));
  EXPECT_NEAR(rb->angularVelocity().y, 90, 1e-3f);
}

// Gravity pulls on the frozen axis and the torque on the frozen rotation, so both constraints have
// something to resist. Once cleared, half a second of falling takes the body well below 9.5.
TEST(PhysicsBodies, ConstraintsFreezeAndClearAtRunTime) {
  World w;
  Rigidbody* rb = boxBody(w, "B", Vec3(0, 10, 0), Vec3(1));
  rb->constraints = RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezeRotation;
  rb->addTorque(Vec3(0, 50, 0), ForceMode::Impulse);
  run(w, 0.5);
  EXPECT_NEAR(rb->position().y, 10, 1e-4f);
  EXPECT_LT(math::angle(rb->rotation(), kIdentity), 0.01f);
  rb->constraints = RigidbodyConstraints::None;
  run(w, 0.5);
  EXPECT_LT(rb->position().y, 9.5f);
}

TEST(PhysicsBodies, KinematicMoveCarriesThroughAndPushes) {
  World w;
  w.system<PhysicsWorld>().setGravity(Vec3(0));
  Rigidbody* pusher = boxBody(w, "Pusher", Vec3(0), Vec3(1));
  pusher->isKinematic = true;
  Rigidbody* crate = boxBody(w, "Crate", Vec3(2, 0, 0), Vec3(1));
  for (int i = 0; i < 60; ++i) {
    pusher->movePosition(pusher->position() + Vec3(0.05f, 0, 0));
    // One frame per fixed step, so each target is reached before the next is computed from
    // position(). At 1/60 s some frames would run no step and their 0.05 m would be lost; 60 moves
    // must add up to 3.
    w.frame(Time::kFixedStep);
  }
  EXPECT_NEAR(pusher->position().x, 3, 1e-3f);
  // The pusher's front face ends at 3.5, having met the crate's near face at 1.5 on the way.
  EXPECT_GT(crate->position().x, 3.4f);
  EXPECT_GT(crate->velocity().x, 0);
}

TEST(PhysicsBodies, SleepAndWake) {
  World w;
  ground(w);
  Rigidbody* rb = boxBody(w, "B", Vec3(0, 0.5f, 0), Vec3(1));
  run(w, 0.1);
  rb->sleep();
  EXPECT_TRUE(rb->isSleeping());
  // The impulse must wake the body immediately, before a step runs. On 1 kg it gives 100 m/s, far
  // more than needed to clear 1 m in a tenth of a second.
  rb->addForce(Vec3(0, 100, 0), ForceMode::Impulse);
  EXPECT_FALSE(rb->isSleeping());
  run(w, 0.1);
  EXPECT_GT(rb->position().y, 1);
}

// Sleeping bodies do not look for contacts: whatever changes under them must wake them.
TEST(PhysicsBodies, SleepersWakeWhenTheirSupportChangesOrGoes) {
  World w;
  Object* floor = ground(w);
  Object* shelf = w.createObject("Shelf");
  shelf->transform().setPosition(Vec3(0, 2, 0));
  auto* shelfBox = shelf->addComponent<BoxCollider>();
  shelfBox->size = Vec3(4, 0.2f, 4);
  // The shelf's top is at 2.1, so this box settles at 2.6. The other stands at x = 5, past the
  // shelf's edge at 2, and depends on the floor alone.
  Rigidbody* onShelf = boxBody(w, "OnShelf", Vec3(0, 2.61f, 0), Vec3(1));
  Rigidbody* onFloor = boxBody(w, "OnFloor", Vec3(5, 0.51f, 0), Vec3(1));
  run(w, 0.3);
  onShelf->sleep();
  onFloor->sleep();
  const float floorY = onFloor->position().y;

  floor->layer = 3;  // the floor's pairs are rebuilt: the sleeper must keep standing
  run(w, 0.2);
  EXPECT_NEAR(onFloor->position().y, floorY, 0.01f);

  shelf->setActive(false);  // the shelf goes: its sleeper falls to the floor
  run(w, 1.5);
  EXPECT_NEAR(onShelf->position().y, 0.5f, 0.03f);

  shelf->setActive(true);
  shelfBox->size = Vec3(4, 0.2f, 4);
  onShelf->transform().setPosition(Vec3(0, 2.61f, 0));
  run(w, 0.3);
  onShelf->sleep();
  shelfBox->size = Vec3(0.2f, 0.2f, 0.2f);  // shrinks out from under it
  run(w, 0.1);
  // At x = 1 the box spans about 0.5 to 1.5 while the shelf now ends at 0.1, so only the floor can
  // stop it, with its centre at 0.5.
  onShelf->transform().setPosition(onShelf->position() + Vec3(1, 0, 0));  // off the small shelf
  run(w, 1.5);
  EXPECT_NEAR(onShelf->position().y, 0.5f, 0.03f);
}

TEST(PhysicsBodies, TeleportThroughTransformAndCentreOfMass) {
  World w;
  w.system<PhysicsWorld>().setGravity(Vec3(0));
  Object* o = w.createObject("Heli");
  auto* rb = o->addComponent<Rigidbody>();
  Object* a = w.createObject("A", o);
  a->transform().setLocalPosition(Vec3(2, 0, 0));
  a->addComponent<BoxCollider>();
  Object* b = w.createObject("B", o);
  b->transform().setLocalPosition(Vec3(-1, 0, 0));
  b->addComponent<BoxCollider>()->size = Vec3(1, 1, 2);  // twice the volume
  // The centre is weighted by volume over the child colliders, (1 * 2 + 2 * -1) / 3 = 0, and
  // already counts those added after the body.
  EXPECT_NEAR(rb->worldCenterOfMass().x, 0, 1e-4f);
  o->transform().setPosition(Vec3(10, 5, 0));
  // The step must take up the new transform rather than write the body's old pose back over it.
  w.frame(Time::kFixedStep);
  EXPECT_NEAR(rb->worldCenterOfMass().x, 10, 1e-4f);
  EXPECT_NEAR(o->transform().position().y, 5, 1e-4f);
}

TEST(PhysicsBodies, CollidersFollowTheirBodyComingAndGoing) {
  World w;
  Object* o = w.createObject("Crate");
  o->transform().setPosition(Vec3(0, 10, 0));
  auto* box = o->addComponent<BoxCollider>();
  run(w, 0.2);
  EXPECT_EQ(box->attachedRigidbody(), nullptr);
  EXPECT_FLOAT_EQ(o->transform().position().y, 10);  // static

  auto* rb = o->addComponent<Rigidbody>();
  // Attachment changes as soon as the body is added, without waiting for a frame.
  EXPECT_EQ(box->attachedRigidbody(), rb);
  run(w, 0.5);
  const float y = o->transform().position().y;
  EXPECT_LT(y, 9);

  w.destroy(rb);
  // Without its body the box turns static where it was, so `y` must match exactly. The ray then
  // checks that the collider itself is there too, with its top 0.5 above the centre.
  run(w, 0.5);
  EXPECT_EQ(box->attachedRigidbody(), nullptr);
  EXPECT_FLOAT_EQ(o->transform().position().y, y);
  RaycastHit hit;
  ASSERT_TRUE(w.system<PhysicsWorld>().raycast(Vec3(0, 20, 0), Vec3(0, -1, 0), hit));
  EXPECT_EQ(hit.collider, box);
  EXPECT_NEAR(hit.point.y, y + 0.5f, 1e-3f);

  // Re-parented under a body: now a part of it.
  Object* heli = w.createObject("Heli");
  heli->transform().setPosition(Vec3(0, 30, 0));
  auto* heliBody = heli->addComponent<Rigidbody>();
  // Relies on setParent keeping the world position: if the old position were taken as local to the
  // heli at 30, the crate would jump to nearly 39 and fail the last check.
  o->setParent(heli);
  run(w, 0.1);
  EXPECT_EQ(box->attachedRigidbody(), heliBody);
  EXPECT_LT(o->transform().position().y, y);  // falling with the heli
}

}  // namespace
